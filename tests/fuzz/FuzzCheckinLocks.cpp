// The check-in lock notes ("CheckinLocks.txt" in the user's repository) as
// a damaged or hand-edited file may hold them: reading them gives document
// ids only (each above 0), and a note added or forgotten afterwards is
// there or gone when they are read again, the others kept.

#include "ArdoLoginData.h"
#include "DLCheckinLocks.h"
#include "FuzzContent.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

void Check(bool holds, const char* what)
{
    if (!holds)
        ardofuzz::Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    (void)ardofuzz::TheHostDocument();  // the session whose login data names the user
    static const std::string notes = [] {
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(L"fuzz");
        return TwUTF8Conv::Narrow(TwGetLocalFolder(L"fuzz")) + "/CheckinLocks.txt";
    }();
    ardofuzz::Input input(data, size);
    const int32_t added = static_cast<int32_t>(input.U32() & 0x7FFFFFFF);  // 0: none
    const std::string bytes = input.Rest();
    ardofuzz::WriteFile(notes, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

    const std::set<int32_t> noted = DLNotedCheckinLocks();
    for (int32_t id : noted)
        Check(id > 0, "a noted document id that is no id");
    if (added <= 0)
        return 0;
    DLNoteCheckinLock(added);
    std::set<int32_t> expected = noted;
    expected.insert(added);
    Check(DLNotedCheckinLocks() == expected, "a note added is not read back with the others");
    DLForgetCheckinLock(added);
    expected.erase(added);
    Check(DLNotedCheckinLocks() == expected, "a note forgotten is read back, or others are lost");
    std::remove(notes.c_str());
    return 0;
}
