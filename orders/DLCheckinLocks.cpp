/*
 * Keeps a set of document ids on disk per user, so that locks left over from an earlier run can be
 * released. Noting and forgetting go through Update, which reads the whole set, applies the change
 * and writes it back only if something changed. The release asks the server about each id and
 * forgets those it answered. Standard exceptions are logged here and do not reach the callers.
 */
#include "DLCheckinLocks.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

#include <boost/filesystem/fstream.hpp>

#include <exception>
#include <stdexcept>
#include <string>

namespace {

// Empty when no user name is known; the callers then touch no file.
std::wstring NotesPath()
{
    const std::wstring user = ArdoLoginData::GetInstance().GetUserName();
    return user.empty() ? std::wstring() : TwJoinPath(TwGetLocalFolder(user), L"CheckinLocks.txt");
}

std::set<int32_t> Read(const std::wstring& path)
{
    std::set<int32_t> ids;
    // A missing file leaves the stream failed, so the loop never runs and the set is empty.
    boost::filesystem::ifstream in(TwWidePath(path));
    std::string line;
    while (std::getline(in, line)) {
        try {
            size_t used = 0;
            const long id = std::stol(line, &used);
            // The number must fill the line: "12" is kept, but "12x" gives used 2 against size 3
            // and is left out.
            if (used == line.size() && id > 0 && id <= INT32_MAX)
                ids.insert(static_cast<int32_t>(id));
        } catch (const std::exception&) {
            // Not a document id: left out.
        }
    }
    return ids;
}

void Write(const std::wstring& path, const std::set<int32_t>& ids)
{
    if (ids.empty()) {
        TwRemoveFileIfExists(path);
        return;
    }
    const std::wstring temporary = path + L".new";
    {
        boost::filesystem::ofstream out(TwWidePath(temporary), std::ios::trunc);
        for (int32_t id : ids)
            out << id << '\n';
        // Closed before the test so that a failed flush is noticed while the old notes are still
        // in place.
        out.close();
        if (!out)
            throw std::runtime_error("the check-in lock notes cannot be written");
    }
    if (!TwRenameFile(temporary, path, true))
        throw std::runtime_error("the check-in lock notes cannot be replaced");
}

// Changes the notes; a repository that cannot be written is logged.
template <class Change>
void Update(Change change)
{
    try {
        const std::wstring path = NotesPath();
        if (path.empty())
            return;
        std::set<int32_t> ids = Read(path);
        if (change(ids))
            Write(path, ids);
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"Check-in lock notes: " << error.what();
    }
}

}  // namespace

void DLNoteCheckinLock(int32_t documentId)
{
    Update([&](std::set<int32_t>& ids) { return ids.insert(documentId).second; });
}

void DLForgetCheckinLock(int32_t documentId)
{
    Update([&](std::set<int32_t>& ids) { return ids.erase(documentId) != 0; });
}

std::set<int32_t> DLNotedCheckinLocks()
{
    try {
        const std::wstring path = NotesPath();
        return path.empty() ? std::set<int32_t>() : Read(path);
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"Check-in lock notes: " << error.what();
        return {};
    }
}

void DLReleaseCheckinLocks()
{
    // Walks its own copy of the set, so forgetting an id does not disturb the loop. The try is per
    // document: one that throws stays noted and the next is still tried.
    for (int32_t id : DLNotedCheckinLocks()) try {
        SCUnlockDocument unlock;
        unlock.AddDocumentId(id);
        ArdoServerCall call;
        // A refusal is an answer too: the server holds no lock of ours.
        if (call.Execute(unlock, nullptr, false) || unlock.GetErrorCode() != 0) {
            ARDO_LOG(info) << L"Document " << id << L" left locked by an unfinished check-in is unlocked";
            DLForgetCheckinLock(id);
        }
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"Document " << id << L" could not be unlocked: " << error.what();
    }
}
