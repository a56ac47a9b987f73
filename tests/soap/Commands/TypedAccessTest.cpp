// Typed access to the values of a tws__array, records (SoapData) and the
// command base (SoapCommand), in memory.

#include "SoapCommand.h"
#include "SoapData.h"
#include "TestSupport.h"
#include "TwFile.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A SOAP context whose objects are freed at the end.
struct Context : soap {
    Context() { soap_init(this); }
    ~Context()
    {
        // The order matters: soap_destroy runs the destructors of the objects made with
        // soap_new_*, soap_end then frees the context's remaining data, and soap_done finishes the
        // context that both of them still need.
        soap_destroy(this);
        soap_end(this);
        soap_done(this);
    }
};

// One item of every kind, at the position of its kind.
enum Kind { kInt, kBool, kDouble, kFloat, kString, kCString, kDate, kDateTime, kBinary, kArray, kFile, kEmpty, kKinds };

// The leading zero would cut the data short if it were ever handled as a C string, and 250 does
// not fit a signed char.
const unsigned char kBytes[] = {0, 1, 2, 250};

// Puts a non-default value at the position of its kind, so a getter that answers its default has
// plainly not read the item. The getters test relies on this: a 0, false or empty text here would
// look like a miss.
void FillEveryKind(tws__array& array)
{
    // The slots must exist first, because setters ignore positions at or beyond the count.
    array.Resize(kKinds);
    array.SetInt(kInt, 42);
    array.SetBool(kBool, true);
    array.SetDouble(kDouble, 1.25);
    array.SetFloat(kFloat, 2.5f);
    array.SetString(kString, L"wide \u00e9");
    array.SetCString(kCString, "narrow");
    array.SetDate(kDate, "2024-02-29");
    // Built by hand and put straight into the slot. It is made with the array's own soap, null for
    // the heap array, so that it lives where the array lives, as the getters test checks for the
    // items.
    auto* dateTime = soap_new_xsd__dateTime_(array.soap);
    dateTime->__item = "2024-02-29T10:00:00Z";
    *array.GetItemSlot(kDateTime) = dateTime;
    array.SetBinary(kBinary, kBytes, sizeof(kBytes));
    // The slot is still null here; appending creates the list in it, with 7 as its only element.
    array.AppendIntToList(kArray, 7);
    // There is no file behind this item, only a type and a name, which is enough for both
    // attachment getters to answer.
    array.SetAttachedFile(kFile, nullptr, "LibraryFile", L"lib.indl");
    // kEmpty stays null.
}

// Each getter answers its own kind's value and the default for every other
// position, for an array on the heap and one in a SOAP context.
TEST(TypedAccess, EachGetterReadsOnlyItsOwnKind)
{
    // One row per getter: the single position where it may answer, and a probe that tells a value
    // from the default. The float slot has no row, so the GetDouble probe must also answer 0 for
    // the 2.5 stored there.
    struct Getter {
        const char* name;
        Kind kind;
        std::function<bool(const tws__array&, uint64_t)> readsValue;  // true: not the default
    };
    const std::vector<Getter> getters = {
        {"GetInt", kInt, [](const tws__array& a, uint64_t k) { return a.GetInt(k) != 0; }},
        {"GetBool", kBool, [](const tws__array& a, uint64_t k) { return a.GetBool(k); }},
        {"GetDouble", kDouble, [](const tws__array& a, uint64_t k) { return a.GetDouble(k) != 0.0; }},
        {"GetString", kString, [](const tws__array& a, uint64_t k) { return !a.GetString(k).empty(); }},
        {"GetCString", kCString, [](const tws__array& a, uint64_t k) { return !a.GetCString(k).empty(); }},
        {"GetDate", kDate, [](const tws__array& a, uint64_t k) { return !a.GetDate(k).empty(); }},
        {"GetDateTime", kDateTime, [](const tws__array& a, uint64_t k) { return !a.GetDateTime(k).empty(); }},
        {"GetBinary", kBinary,
         [](const tws__array& a, uint64_t k) {
             // Starts at a value that is neither a size nor the default, so a getter that returned
             // null without writing the size would fail the check below.
             int size = -1;
             const unsigned char* bytes = a.GetBinary(k, size);
             EXPECT_EQ(bytes == nullptr, size == 0);
             return bytes != nullptr;
         }},
        {"GetArray", kArray, [](const tws__array& a, uint64_t k) { return a.GetArray(k) != nullptr; }},
        {"GetAttachedFile", kFile, [](const tws__array& a, uint64_t k) { return a.GetAttachedFile(k) != nullptr; }},
        {"GetAttachedFileName", kFile,
         [](const tws__array& a, uint64_t k) { return !a.GetAttachedFileName(k).empty(); }},
    };
    Context context;
    // Has no soap context, so the items its setters make belong to the array itself, while those
    // of the other array belong to the context.
    tws__array heap;
    tws__array* inContext = soap_new_tws__array(&context);
    for (tws__array* array : {&heap, inContext}) {
        SCOPED_TRACE(array->soap != nullptr ? "in a context" : "on the heap");
        FillEveryKind(*array);
        for (const Getter& getter : getters) {
            // With 12 kinds k runs from 0 to 13, so 12 and 13 lie past the end. A getter passes
            // when its probe is true at its own kind and false at the other 13 positions.
            for (uint64_t k = 0; k < kKinds + 2; ++k)  // two positions beyond the end
                EXPECT_EQ(getter.readsValue(*array, k), k == getter.kind) << getter.name << " at " << k;
        }
        // The loop only shows that something other than the default came back; these lines check
        // the values themselves.
        EXPECT_EQ(array->GetInt(kInt), 42);
        EXPECT_EQ(array->GetDouble(kDouble), 1.25);
        EXPECT_EQ(array->GetString(kString), L"wide \u00e9");
        EXPECT_EQ(array->GetDateTime(kDateTime), "2024-02-29T10:00:00Z");
        int size = 0;
        const unsigned char* bytes = array->GetBinary(kBinary, size);
        // Must stop the test on failure, since the next line builds a vector from the pointer and
        // this size.
        ASSERT_EQ(size, 4);
        EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), std::vector<unsigned char>(kBytes, kBytes + 4));
        EXPECT_EQ(array->GetAttachedFileName(kFile), L"lib.indl");
        EXPECT_EQ(array->GetItem(kEmpty), nullptr);
        // The float is read through its text form, which has six decimals: 2.5 gives 2.500000.
        EXPECT_EQ(array->GetItem(kFloat)->ToString(), L"2.500000");
        // Every item the setters made lives where the array lives.
        for (int k = 0; k < kKinds; ++k) {
            // The slot of kEmpty is null and has no context to compare.
            if (array->item[k] != nullptr) {
                EXPECT_EQ(array->item[k]->soap, array->soap) << k;
            }
        }
    }
}

// A setter that meets an item of another kind replaces it, and one that meets its own kind changes
// the item in place, so pointers to that item stay good.
TEST(TypedAccess, SettersReplaceOtherKindsAndKeepTheirOwn)
{
    Context context;
    tws__array* array = soap_new_tws__array(&context);
    array->Resize(2);
    array->SetString(0, L"text");
    array->SetInt(0, 5);
    EXPECT_EQ(array->item[0]->soap_type(), SOAP_TYPE_xsd__int_);
    // Kept to compare addresses: an equal pointer after the next SetInt shows that no new item was
    // made.
    xsd__anyType* before = array->item[0];
    array->SetInt(0, 6);
    EXPECT_EQ(array->item[0], before);  // changed in place
    EXPECT_EQ(array->GetInt(0), 6);

    array->GetOrCreateArray(0);  // an int becomes an empty list
    ASSERT_NE(array->GetArray(0), nullptr);
    EXPECT_EQ(array->GetArray(0)->__sizeitem, 0);

    // Out of order on purpose, so the checks below show that appending keeps the order of the
    // calls and does not sort.
    for (int value : {3, 1, 2})
        array->AppendIntToList(1, value);
    const tws__array* list = array->GetArray(1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->__sizeitem, 3);
    EXPECT_EQ(list->GetInt(0), 3);
    EXPECT_EQ(list->GetInt(1), 1);
    EXPECT_EQ(list->GetInt(2), 2);
    EXPECT_EQ(list->soap, &context);
}

// Position 2 of an array of two is the first one outside it. Setters and creators must neither
// grow the array nor write there, and getters must answer their defaults.
TEST(TypedAccess, PositionsAtTheCountChangeNothing)
{
    tws__array array;
    array.Resize(2);
    array.SetInt(0, 1);
    // Not 0, so the check below proves that GetBinary writes the size even when it finds nothing.
    int size = 9;
    EXPECT_EQ(array.GetOrCreateArray(2), nullptr);
    EXPECT_EQ(array.GetBinary(2, size), nullptr);
    EXPECT_EQ(size, 0);
    const xsd__int_ value(4);
    array.SetValue(2, &value);
    array.SetInt(5, 1);
    array.AppendIntToList(2, 1);
    EXPECT_EQ(array.__sizeitem, 2);
    EXPECT_EQ(array.GetInt(0), 1);
    // The null slot next to the end is untouched too, so nothing was written to a neighbouring
    // position instead.
    EXPECT_EQ(array.GetItem(1), nullptr);
}

// An array may only point to items that live as long as it does. An array of the same context can
// be stored as it is; one from another context, or a value on the stack, has to be copied.
TEST(TypedAccess, NestedArraysAndValuesAreCopiedIntoTheArraysContext)
{
    Context context;
    // Declared after the first context and therefore freed before it, so a pointer to one of its
    // objects left in the array would outlive that object.
    Context other;
    tws__array* array = soap_new_tws__array(&context);
    array->Resize(3);

    tws__array* own = soap_new_tws__array(&context);
    array->SetArray(0, own);
    EXPECT_EQ(array->GetArray(0), own);  // same context: the array itself

    tws__array* foreign = soap_new_tws__array(&other);
    foreign->Resize(1);
    foreign->SetInt(0, 8);
    array->SetArray(1, foreign);
    ASSERT_NE(array->GetArray(1), nullptr);
    EXPECT_NE(array->GetArray(1), foreign);
    EXPECT_EQ(array->GetArray(1)->soap, &context);
    EXPECT_EQ(array->GetArray(1)->GetInt(0), 8);

    // The argument is the very item the slot holds. A setter that cleared the slot before reading
    // its argument would lose the 8.
    array->SetArray(1, array->GetArray(1));  // onto itself: unchanged
    EXPECT_EQ(array->GetArray(1)->GetInt(0), 8);

    const xsd__string_ text(L"copied");
    array->SetValue(2, &text);
    EXPECT_EQ(array->GetString(2), L"copied");
    EXPECT_EQ(array->item[2]->soap, &context);

    tws__array heap;
    heap.Resize(1);
    heap.SetArray(0, foreign);  // a heap array always copies
    EXPECT_NE(heap.GetArray(0), foreign);
    EXPECT_EQ(heap.GetArray(0)->soap, nullptr);
}

// An empty name is filled from the last part of the path, while a given name wins. A file that
// does not exist counts as size 0 and still gets its item.
TEST(TypedAccess, AttachedFileTakesTheFilesNameAndSize)
{
    ardotest::TempDir dir("typed-access");
    ardotest::WriteFile(dir / "page 1.indd", std::string(300, 'x'));
    tws__array array;
    array.Resize(2);
    array.SetAttachedFile(0, new TwFile(TwUTF8Conv::Wide(dir / "page 1.indd"), TwFile::kReadMode, false),
                          "EIEditorDoc", L"");
    array.SetAttachedFile(1, new TwFile(TwUTF8Conv::Wide(dir / "missing"), TwFile::kReadMode, false), "BinariesFile",
                          L"given.bin");
    struct Expected {
        std::wstring name;
        int size;
        std::string type;
        std::string options;
    } expected[] = {{L"page 1.indd", 300, "EIEditorDoc", "page 1.indd:300"}, {L"given.bin", 0, "BinariesFile", "given.bin:0"}};
    for (int k = 0; k < 2; ++k) {
        const tws__attachedDataFile* file = array.GetAttachedFile(k);
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->file, nullptr);
        EXPECT_EQ(file->mName, expected[k].name);
        EXPECT_EQ(file->file->__size, expected[k].size);
        EXPECT_STREQ(file->file->type, expected[k].type.c_str());
        const char* options = file->file->options;
        // The options start with four bytes, the last two of them the length of the text, high
        // byte first. For "page 1.indd:300" these are 0 and 15, so 15 characters are read from
        // offset 4. The casts keep a length byte above 127 from turning negative where char is
        // signed.
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(std::string(options + 4, (unsigned char)options[2] << 8 | (unsigned char)options[3]),
                  expected[k].options);
        // The transfer owns the files; here nobody sent them.
        delete static_cast<TwFile*>(static_cast<void*>(file->file->__ptr));
    }
}

// Records ------------------------------------------------------------------------------

TEST(Records, FreshRecordSendsEveryFieldAndCopiesFollowTheirArrays)
{
    // Five fields, none set yet: the record owns its array and its slots are null until the array
    // is prepared.
    SoapData fresh(5);
    EXPECT_TRUE(fresh.OwnsArray());
    fresh.SetIntField(1, 10);
    fresh.SetStringField(9, L"beyond");  // no such field
    // Preparing fills the null slots with empty items, so the loop below can call IsEmpty on each
    // slot without a null check. Only field 1, set to 10, is not empty.
    tws__array* prepared = fresh.GetPreparedArray();
    ASSERT_EQ(prepared->__sizeitem, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(prepared->item[k]->IsEmpty(), k != 1) << k;
    EXPECT_EQ(fresh.GetIntField(20), 0);

    // A record of a reply shares the reply's array...
    Context context;
    // The context is declared before the records that share this array, so they are destroyed
    // first and do not outlive it.
    tws__array* reply = soap_new_tws__array(&context);
    reply->Resize(2);
    reply->SetInt(0, 77);
    SoapData copy(3);
    // The temporary wraps the reply's array without owning it, so the array survives the
    // temporary, and the assignment takes over the pointer instead of the three fields the record
    // had.
    copy = SoapData(reply);
    EXPECT_EQ(copy.GetArray(), reply);
    EXPECT_FALSE(copy.OwnsArray());
    SoapData heapRecord(3);
    heapRecord = copy;  // ...and so does a heap record assigned from it
    EXPECT_EQ(heapRecord.GetArray(), reply);

    // A record built on the heap is copied.
    SoapData other(2);
    // The source owns its array, so sharing it would leave two owners of one array; the copy gets
    // its own.
    other = fresh;
    EXPECT_NE(other.GetArray(), fresh.GetArray());
    EXPECT_TRUE(other.OwnsArray());
    EXPECT_EQ(other.GetIntField(1), 10);
    // An assignment that freed the old array before copying would lose the 10 here.
    other = other;
    EXPECT_EQ(other.GetIntField(1), 10);
}

TEST(Records, ListElementsAreReadByIndex)
{
    SoapData owner(2);
    for (int id : {4, 5}) {
        SoapData element(2);
        element.SetIntField(0, id);
        // The element is destroyed at the end of each round, so the list has to hold a copy; the 5
        // read back below shows that it does.
        owner.AppendRecordField(1, element);
    }
    owner.SetIntField(0, 3);
    EXPECT_EQ(owner.GetArrayFieldCount(1), 2);
    EXPECT_EQ(owner.GetArrayFieldCount(0), 0);  // a plain value is no list
    SoapData element(2);
    // A marker: after a successful read it must be replaced, and after a failed one it must still
    // be there, since GetRecordField leaves the record alone when it returns false.
    element.SetIntField(0, 99);
    ASSERT_TRUE(owner.GetRecordField(1, 1, element));
    EXPECT_EQ(element.GetIntField(0), 5);
    element.SetIntField(0, 99);
    EXPECT_FALSE(owner.GetRecordField(1, 2, element));  // index equal to the count
    // Field 0 holds the int 3, not a list, so even index 0 has no element.
    EXPECT_FALSE(owner.GetRecordField(0, 0, element));
    EXPECT_EQ(element.GetIntField(0), 99);
}

// Commands ----------------------------------------------------------------------------

class TestCommand : public SoapCommand {
public:
    // Without a request the command makes its own, with the given number of slots. With a given
    // request the CreateParams call below adds none, as GivenRequestIsUsedAsItIs checks.
    explicit TestCommand(int slots, tws__CRequest* request = nullptr) : SoapCommand(58, request)
    {
        CreateParams(slots);
    }
};

TEST(Commands, UnsetSlotsGoOutEmpty)
{
    TestCommand command(4);
    EXPECT_EQ(command.GetRequest()->mCommandType, 58);
    // The name is derived from the command type, 58.
    EXPECT_EQ(command.GetName(), L"Login");
    command.SetIntParam(0, 1);
    command.SetStringParam(2, L"two");
    command.SetIntParam(4, 9);  // beyond the slots
    // PrepareRequest puts empty items into the slots nobody set, here 1 and 3, so the request
    // carries four items and no null. The write to slot 4 added none.
    const tws__array* params = command.PrepareRequest()->mParams;
    ASSERT_EQ(params->__sizeitem, 4);
    EXPECT_TRUE(params->item[1]->IsEmpty());
    EXPECT_TRUE(params->item[3]->IsEmpty());
    EXPECT_EQ(params->GetString(2), L"two");

    // Slot 1 holds the empty item that PrepareRequest left there; appending replaces it with a
    // list.
    command.AppendIntParam(1, 5);
    command.AppendIntParam(1, 6);
    EXPECT_EQ(command.GetParamListCount(1), 2);
    command.SetIntParam(1, 8);  // the list becomes an int
    EXPECT_EQ(command.GetParamListCount(1), 0);
    EXPECT_EQ(command.GetIntParam(1), 8);
}

// The caller's request keeps its own type and missing parameters, and is still readable after the
// command is gone. It lives on the stack, so the command must not delete it.
TEST(Commands, GivenRequestIsUsedAsItIs)
{
    tws__CRequest request;
    request.mCommandType = 3;
    {
        TestCommand command(2, &request);
        EXPECT_EQ(command.GetRequest(), &request);
        EXPECT_EQ(request.mParams, nullptr);
        command.SetIntParam(0, 1);  // no slots: nothing happens
        // Marks the request itself, so the mark outlasts the command.
        command.BeginTransaction();
    }
    EXPECT_EQ(request.mCommandType, 3);
    EXPECT_EQ(request.mTransaction, 1);
}

TEST(Commands, RecordsInSlotsAreCopies)
{
    TestCommand command(2);
    SoapData record(3);
    record.SetIntField(0, 1);
    // Adding appends to a list in the slot, so two calls give two elements; SetRecordParam puts
    // the record into the slot directly. That is why the two copies are reached by different paths
    // below.
    command.AddRecordParam(0, record);
    command.AddRecordParam(0, record);
    command.SetRecordParam(1, record);
    // Changed after the calls: the copies in the slots must still hold 1.
    record.SetIntField(0, 2);
    const tws__array* params = command.GetRequest()->mParams;
    // Also guards the next line, which goes through the list of slot 0 without a null check.
    ASSERT_EQ(command.GetParamListCount(0), 2);
    const tws__array* added = params->GetArray(0)->GetArray(0);
    const tws__array* set = params->GetArray(1);
    for (const tws__array* copy : {added, set}) {
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, record.GetArray());
        EXPECT_EQ(copy->GetInt(0), 1);
        ASSERT_EQ(copy->__sizeitem, 3);
        // The third field was never set; its copy holds an empty item rather than null.
        EXPECT_TRUE(copy->item[2]->IsEmpty());
    }
}

TEST(Commands, ReplyGettersAnswerDefaultsForWhatIsMissing)
{
    // No response yet, so the getters below must cope with none at all.
    TestCommand command(0);
    EXPECT_FALSE(command.HasError());
    EXPECT_EQ(command.GetErrorMessage(), L"");
    EXPECT_EQ(command.GetIntResult(0), 0);
    EXPECT_EQ(command.GetUpdateGroup(), nullptr);
    SoapData record(1);
    EXPECT_FALSE(command.GetResultRecord(0, 0, record));

    auto* reply = new tws__CResponseData;  // a heap reply: the command deletes it
    // A type other than the command's own, to show that SetResponse overwrites it with 58.
    reply->mCommandType = 999;
    reply->mData = new tws__array;
    reply->mData->Resize(6);
    reply->mData->SetString(0, L"5");
    reply->mData->AppendIntToList(1, 11);
    reply->mData->AppendIntToList(1, 12);
    reply->mData->GetOrCreateArray(2)->Resize(1);
    // The temporary record is gone after this statement. That is fine because an array without a
    // context copies what it is given, and the next line writes into that copy.
    reply->mData->GetArray(2)->SetArray(0, SoapData(2).GetArray());
    reply->mData->GetArray(2)->GetArray(0)->SetInt(1, 21);
    reply->mData->SetBool(3, true);
    reply->mInfo = new tws__array;
    // The info array is a run of code and text pairs: pair n has its code at position 2n and its
    // text at 2n + 1. Five items make two whole pairs and a last code without a text.
    reply->mInfo->Resize(5);
    reply->mInfo->SetInt(0, 1);
    reply->mInfo->SetString(1, L"first");
    reply->mInfo->SetInt(2, 2);
    reply->mInfo->SetString(3, L"second");
    reply->mInfo->SetInt(4, 3);
    command.SetResponse(reply);

    EXPECT_EQ(reply->mCommandType, 58);
    EXPECT_FALSE(command.HasError());
    EXPECT_EQ(command.GetErrorMessage(), L"");
    EXPECT_EQ(command.GetIntResult(0), 0);  // a text is no int
    EXPECT_EQ(command.GetStringResult(0), L"5");
    EXPECT_TRUE(command.GetBoolResult(3));
    EXPECT_EQ(command.GetResultItemCount(), 6);
    // Only whole groups count: 6 items make 6 / 2 = 3 pairs and 6 / 4 = 1 quad, with two items
    // left over.
    EXPECT_EQ(command.GetResultPairCount(), 3);
    EXPECT_EQ(command.GetResultQuadCount(), 1);
    EXPECT_EQ(command.GetResultCount(1), 2);
    EXPECT_EQ(command.GetResultCount(), 0);
    EXPECT_EQ(command.GetResultListInt(0), 0);  // position 0 holds no list
    EXPECT_EQ(command.GetInfoCount(), 2);
    EXPECT_EQ(command.GetInfoCode(1), 2);
    EXPECT_EQ(command.GetInfoText(1), L"second");
    // Pair 2 is the incomplete one: its text would be at position 5, past the end, while its code
    // at position 4 is still readable, although GetInfoCount leaves the pair out.
    EXPECT_EQ(command.GetInfoText(2), L"");
    EXPECT_EQ(command.GetInfoCode(2), 3);
    EXPECT_EQ(command.GetInfoCode(-1), 0);
    ASSERT_TRUE(command.GetResultRecord(2, 0, record));
    EXPECT_EQ(record.GetIntField(1), 21);
    EXPECT_TRUE(record.OwnsArray());  // a heap reply's record is a copy
    // The list at position 2 has one element, so index 1 equals its count.
    EXPECT_FALSE(command.GetResultRecord(2, 1, record));
    EXPECT_FALSE(command.GetResultRecordAt(3, record));
    // Takes the array at position 2 as the record itself, not as a list of records, so its field
    // count is the list's length, 1, and not the 2 fields of the record inside.
    ASSERT_TRUE(command.GetResultRecordAt(2, record));
    EXPECT_EQ(record.GetFieldCount(), 1);

    // Added after SetResponse: the command keeps the pointer and looks into the reply on each
    // call, so the error shows at once. Position 0 is the code and position 1 the message.
    reply->mError = new tws__array;
    reply->mError->Resize(2);
    reply->mError->SetInt(0, 17);
    reply->mError->SetString(1, L"Locked");
    EXPECT_TRUE(command.HasError());
    EXPECT_EQ(command.GetErrorCode(), 17);
    EXPECT_EQ(command.GetErrorMessage(), L"Locked");

    // From here on the reply pointer must not be used. The new response has no error array, so the
    // old error is gone with the old reply.
    command.SetResponse(new tws__CResponseData);  // the first reply is deleted
    EXPECT_FALSE(command.HasError());
}

}  // namespace
