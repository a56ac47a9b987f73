// The command catalogue, one test per command: code, English name, slot
// count, the fixed values of a fresh request, and the kind each setter puts
// into its slot (every other slot staying as it was), then the request as
// it goes on the wire: every slot filled.

#include "ArdoCommandNames.h"
#include "ArdoServerCommands.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// List and Array are both checked as tws__array; they differ only in that List makes Filled
// compare the number of entries too.
enum class Kind { Int, Bool, Double, Float, Text, CText, Date, Binary, List, Array, File };

// An empty slot fails for each kind, because dynamic_cast of a null pointer gives null. The caller
// therefore needs no separate null check before asking for a kind.
bool IsKind(const xsd__anyType* item, Kind kind)
{
    switch (kind) {
    case Kind::Int: return dynamic_cast<const xsd__int_*>(item) != nullptr;
    case Kind::Bool: return dynamic_cast<const xsd__boolean_*>(item) != nullptr;
    case Kind::Double: return dynamic_cast<const xsd__double_*>(item) != nullptr;
    case Kind::Float: return dynamic_cast<const xsd__float_*>(item) != nullptr;
    case Kind::Text: return dynamic_cast<const xsd__string_*>(item) != nullptr;
    case Kind::CText: return dynamic_cast<const xsd__cstring_*>(item) != nullptr;
    case Kind::Date: return dynamic_cast<const xsd__date_*>(item) != nullptr;
    case Kind::Binary: return dynamic_cast<const xsd__base64Binary_*>(item) != nullptr;
    case Kind::File: return dynamic_cast<const tws__attachedDataFile*>(item) != nullptr;
    case Kind::List:
    case Kind::Array: return dynamic_cast<const tws__array*>(item) != nullptr;
    }
    return false;
}

// Follows the slots of one command as the test fills them.
class SlotChecker {
public:
    // Keeps a reference, so the command must outlive the checker; the test macro declares the
    // command first for that reason.
    explicit SlotChecker(SoapCommand& command) : fCommand(command) {}

    // The fresh request: code, name, slots and fixed values.
    void Fresh(const char* englishName, int code, int slots, const std::vector<ardocommands::SlotDefault>& defaults)
    {
        SoapCommand& command = fCommand;
        EXPECT_EQ(command.GetCode(), code);
        EXPECT_EQ(command.GetRequest()->mCommandType, code);
        EXPECT_EQ(command.GetName(), TwUTF8Conv::Wide(englishName));
        EXPECT_FALSE(command.GetName().empty());
        const tws__array* params = command.GetRequest()->mParams;
        // A command without parameters must have no array at all, which is different from an array
        // whose slots are empty. Nothing else can be checked then.
        if (slots == kArdoNoParams) {
            EXPECT_EQ(params, nullptr);
            return;
        }
        // A failing ASSERT leaves only this method, not the test, so the macro that calls it asks
        // HasFatalFailure afterwards.
        ASSERT_NE(params, nullptr);
        ASSERT_EQ(params->__sizeitem, slots);
        // The slots with fixed values are noted before the loop, so that it can tell them from
        // slots that must still be null. The entries stay for Filled and Prepared, which would
        // otherwise take these slots for untouched ones.
        for (const auto& value : defaults)
            fFilled[value.slot] = value.isBool ? Kind::Bool : Kind::Int;
        for (int k = 0; k < slots; ++k) {
            const xsd__anyType* item = params->item[k];
            auto known = fFilled.find(k);
            if (known == fFilled.end()) {
                EXPECT_EQ(item, nullptr) << "slot " << k << " of a fresh request";
                continue;
            }
            EXPECT_TRUE(IsKind(item, known->second)) << "default of slot " << k;
        }
        // The table keeps the value as a number for both types; for a bool slot anything but 0
        // stands for true.
        for (const auto& value : defaults) {
            if (value.isBool)
                EXPECT_EQ(params->GetBool(value.slot), value.value != 0) << "slot " << value.slot;
            else
                EXPECT_EQ(params->GetInt(value.slot), value.value) << "slot " << value.slot;
        }
    }

    // After a setter of `slot`: the slot holds its kind, the others are
    // unchanged.
    void Filled(int slot, Kind kind, int listLength = 0)
    {
        const tws__array* params = fCommand.GetRequest()->mParams;
        ASSERT_NE(params, nullptr);
        // Stops before item[slot] would be read past the end of the array.
        ASSERT_LT(slot, params->__sizeitem) << "a setter beyond the slots";
        EXPECT_TRUE(IsKind(params->item[slot], kind)) << "slot " << slot;
        if (kind == Kind::List) {
            EXPECT_EQ(fCommand.GetParamListCount(static_cast<uint64_t>(slot)), listLength) << "slot " << slot;
        }
        // Noted before the loop below, or the slot just set would itself be expected to be null.
        fFilled[slot] = kind;
        for (int k = 0; k < params->__sizeitem; ++k) {
            // Only slots that no setter or default has touched are looked at; a slot filled
            // earlier is not compared with its former value.
            if (fFilled.count(k) == 0) {
                EXPECT_EQ(params->item[k], nullptr) << "slot " << k << " after filling slot " << slot;
            }
        }
    }

    // The request on the wire: the same slots, none of them null.
    void Prepared()
    {
        tws__CRequest* request = fCommand.PrepareRequest();
        if (request->mParams == nullptr)
            return;
        for (int k = 0; k < request->mParams->__sizeitem; ++k) {
            EXPECT_NE(request->mParams->item[k], nullptr) << "slot " << k;
            // A slot that was never filled must go out as an explicit tws__empty, so that later
            // slots keep their positions.
            if (fFilled.count(k) == 0) {
                EXPECT_TRUE(dynamic_cast<const tws__empty*>(request->mParams->item[k]) != nullptr) << "slot " << k;
            }
        }
    }

private:
    SoapCommand& fCommand;
    // Slot index to the kind it holds, from the defaults and from the setters called so far. A
    // missing key means the slot must still be null.
    std::map<int, Kind> fFilled;
};

const unsigned char kBytes[] = {1, 2, 3};

}  // namespace

// Opens a test body and leaves it open: the slot entries that follow in the table become
// statements of this body, and ARDO_END_COMMAND closes it. The trailing arguments form the list of
// defaults, which is empty if there are none. After a fatal failure in Fresh the test ends, since
// the setters would work on slots already known to be wrong.
#define ARDO_COMMAND(Class, code, name, slots, ...)                                   \
    TEST(ServerCommandCatalogue, Class)                                               \
    {                                                                                 \
        Class command;                                                                \
        EXPECT_EQ(Class::kCode, code);                                                \
        SlotChecker checker(command);                                                 \
        checker.Fresh(name, code, slots, {__VA_ARGS__});                              \
        if (::testing::Test::HasFatalFailure())                                       \
            return;
#define ARDO_END_COMMAND   \
    checker.Prepared();    \
    }
// The name is pasted into the setter's name: ARDO_SLOT_INT(PageId, 2) would call
// command.SetPageId(42) and then expect an int in slot 2.
#define ARDO_SLOT_INT(Name, k) command.Set##Name(42); checker.Filled(k, Kind::Int);
#define ARDO_SLOT_BOOL(Name, k) command.Set##Name(true); checker.Filled(k, Kind::Bool);
#define ARDO_SLOT_DOUBLE(Name, k) command.Set##Name(2.5); checker.Filled(k, Kind::Double);
#define ARDO_SLOT_FLOAT(Name, k) command.Set##Name(2.5f); checker.Filled(k, Kind::Float);
#define ARDO_SLOT_TEXT(Name, k) command.Set##Name(L"text"); checker.Filled(k, Kind::Text);
#define ARDO_SLOT_CTEXT(Name, k) command.Set##Name("key"); checker.Filled(k, Kind::CText);
#define ARDO_SLOT_DATE(Name, k) command.Set##Name("2026-12-13"); checker.Filled(k, Kind::Date);
#define ARDO_SLOT_BINARY(Name, k) command.Set##Name(kBytes, 3); checker.Filled(k, Kind::Binary);
// Two additions must end up in one list of two entries in the same slot, not in a replaced value.
#define ARDO_SLOT_INT_LIST(Name, k)  \
    command.Add##Name(1);            \
    command.Add##Name(2);            \
    checker.Filled(k, Kind::List, 2);
// The braces give each record its own scope, so one command can have several record slots without
// a clash of names.
#define ARDO_SLOT_RECORDS(Name, k, Record) \
    {                                      \
        Record record;                     \
        command.Add##Name(record);         \
        checker.Filled(k, Kind::List, 1);  \
    }
#define ARDO_SLOT_RECORD(Name, k, Record) \
    {                                     \
        Record record;                    \
        command.Set##Name(record);        \
        checker.Filled(k, Kind::Array);  \
    }
// No real file is needed: the slot must hold a tws__attachedDataFile even when the file pointer is
// null.
#define ARDO_SLOT_FILE(Name, k, kind) command.Set##Name(nullptr, L"file.bin"); checker.Filled(k, Kind::File);
#define ARDO_SLOT_FILE_TYPED(Name, k) command.Set##Name(nullptr, "PrevioPDF", L"file.pdf"); checker.Filled(k, Kind::File);
// The reply entries of the table expand to nothing here, because these tests only look at
// requests.
#define ARDO_RESULT_INT(Name, p)
#define ARDO_RESULT_BOOL(Name, p)
#define ARDO_RESULT_TEXT(Name, p)
#define ARDO_RESULT_FILE(Name, p)
#define ARDO_RESULT_LIST(Name, p, Record)
#define ARDO_RESULT_FLAT(Name, Record)
#define ARDO_RESULT_AT(Name, p, Record)
#define ARDO_RESULT_OBJECTS(Name, p)
#define ARDO_RESULT_INT_LIST(Name)
#define ARDO_EXTRA(...)

#include "ArdoServerCommandTable.def"
