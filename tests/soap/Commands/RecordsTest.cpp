// Records and server objects in memory: creating objects by type code, the
// update group, copies of records and auxiliary data, and the records whose
// setters or getters do more than store a value.

#include "../SoapMemory.h"
#include "ArdoServerObjects.h"
#include "TestSupport.h"
#include "TwFile.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using Context = soaptest::Context;  // a reply's memory

// A record in `context` of `count` fields with ints at the front.
tws__array* Ints(struct soap* context, std::initializer_list<int> values, int count = 0)
{
    // The array is allocated in the context and goes away with it, so callers must keep the
    // context alive while they use the record and must not delete it.
    tws__array* array = soap_new_tws__array(context);
    // Whichever is larger wins: two values with a count of 45 give 45 fields with the last 43
    // unset, and a count left at 0 gives a record exactly as long as its values.
    array->Resize(std::max<int>(count, static_cast<int>(values.size())));
    int k = 0;
    for (int value : values)
        array->SetInt(k++, value);
    return array;
}

// Walks the codes one by one and compares the dynamic type of the result with a table, so a code
// wired to the wrong class shows up under its own trace. A code missing from the table must give
// null.
TEST(ServerObjects, CreateMakesTheClassOfTheTypeCode)
{
    const std::map<int, const std::type_info*> classes = {
        {1, &typeid(SOPublication)}, {2, &typeid(SOInstanceGroup)}, {3, &typeid(SOPubInstance)},
        {4, &typeid(SOObjFuncReal)}, {5, &typeid(SOPage)},          {6, &typeid(SOInfEntity)},
        {7, &typeid(SODocument)},    {8, &typeid(SOLibrary)},        {9, &typeid(SOPublicity)},
        {10, &typeid(SOFolder)},     {12, &typeid(SOTask)},          {13, &typeid(SOUser)},
        {14, &typeid(SODepartment)}, {16, &typeid(SOBinaries)},      {18, &typeid(SOSketches)},
    };
    Context context;
    // The range runs past both ends of the known codes, so a negative code and those above 18 have
    // to be turned down too.
    for (int code = -1; code <= 20; ++code) {
        SCOPED_TRACE(code);
        // Field 0 carries the type code and field 1 the id. Code 5 gets id 705, so an object
        // reading the wrong field would not return the expected id.
        tws__array* array = Ints(&context, {code, 700 + code});
        const std::unique_ptr<SOBase> object = SOBase::Create(array);
        const auto known = classes.find(code);
        if (known == classes.end()) {
            EXPECT_EQ(object, nullptr);  // 0, 11, 15, 17 and codes beyond the table
            continue;
        }
        // Has to be an ASSERT: the lines below dereference the pointer, and typeid on a null one
        // would throw.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(typeid(*object), *known->second);
        EXPECT_EQ(object->GetArray(), array);  // wraps, copies nothing
        EXPECT_FALSE(object->OwnsArray());
        EXPECT_EQ(object->GetId(), 700 + code);
    }

    // The code is stored as text here. Although 5 as an integer makes a page, the text "5" is not
    // converted and no object results.
    tws__array* textCode = soap_new_tws__array(&context);
    textCode->Resize(2);
    textCode->SetString(0, L"5");
    EXPECT_EQ(SOBase::Create(textCode), nullptr);
    EXPECT_EQ(SOBase::Create(nullptr), nullptr);

    // The key names cover every code, those without a class too.
    EXPECT_EQ(ArdoObjectTypeNames.size(), 19u);
    EXPECT_EQ(ArdoObjectTypeNames.at(6), "Ei");
    EXPECT_EQ(ArdoObjectTypeNames.at(11), "AdvancePage");
    EXPECT_EQ(ArdoObjectTypeNames.at(18), "Sketch");
    // With 19 names the last valid index is 18, and at() throws for 19 where an unchecked lookup
    // might not.
    EXPECT_THROW((void)ArdoObjectTypeNames.at(19), std::out_of_range);
}

TEST(ServerObjects, FreshObjectsHoldTheirCodeAndTakeListElements)
{
    const SOPage page;
    EXPECT_EQ(page.GetFieldCount(), 45);
    EXPECT_EQ(page.GetObjectType(), kArdoObjectPage);
    EXPECT_EQ(SOUser().GetFieldCount(), 5);
    EXPECT_EQ(SOUser().GetObjectType(), kArdoObjectUser);
    EXPECT_EQ(SODepartment().GetObjectType(), kArdoObjectDepartment);

    // A holder filled from a reply shares the reply's array; one filled from
    // a heap record gets its own copy.
    Context context;
    // Two levels are needed: field 0 of the reply is a list, and the list's element 0 is the page
    // record.
    tws__array* reply = soap_new_tws__array(&context);
    reply->Resize(1);
    reply->SetArray(0, soap_new_tws__array(&context));
    reply->GetArray(0)->Resize(1);
    reply->GetArray(0)->SetArray(0, Ints(&context, {5, 11}, 45));
    SOPage holder;
    ASSERT_TRUE(SoapData(reply).GetRecordField(0, 0, holder));
    // Comparing pointers tells sharing from copying, since equal contents would pass in both
    // cases. A shared holder may be used only as long as the reply's context lives.
    EXPECT_EQ(holder.GetArray(), reply->GetArray(0)->GetArray(0));
    EXPECT_EQ(holder.GetId(), 11);

    SOUser user;
    user.SetIntField(1, 3);
    SOUser other;
    other = user;
    EXPECT_NE(other.GetArray(), user.GetArray());
    EXPECT_TRUE(other.OwnsArray());
    // The source changes after the assignment. Its id becomes 4 while the other keeps 3, which a
    // shared array would not allow.
    user.SetIntField(1, 4);
    EXPECT_EQ(other.GetId(), 3);
}

TEST(ServerObjects, UpdateGroupListsAbsentOrPresent)
{
    Context context;
    tws__array* group = soap_new_tws__array(&context);
    // Three lists fit in the group: field 0 is the modified one, field 1 is left unset and field 2
    // gets an integer. Both unusable forms must count as an empty list.
    group->Resize(3);
    tws__array* modified = group->GetOrCreateArray(0);
    modified->Resize(3);
    modified->SetArray(0, Ints(&context, {kArdoObjectEi, 21}));
    modified->SetArray(1, Ints(&context, {kArdoObjectAuxDataBinary, 22}));  // no class
    modified->SetInt(2, 23);                                                 // no record
    group->SetInt(2, 9);  // a plain value where a list belongs

    const SDUpdateGroup update(group);
    EXPECT_EQ(update.GetCreatedCount(), 0);
    EXPECT_EQ(update.GetCreated(0), nullptr);
    EXPECT_EQ(update.GetDeletedCount(), 0);
    // The count is the length of the list, including the two elements that yield no object. Code
    // that loops up to it must therefore test each result for null.
    ASSERT_EQ(update.GetModifiedCount(), 3);
    const std::unique_ptr<SOBase> entity = update.GetModified(0);
    ASSERT_NE(dynamic_cast<SOInfEntity*>(entity.get()), nullptr);
    EXPECT_EQ(entity->GetId(), 21);
    EXPECT_EQ(update.GetModified(1), nullptr);
    EXPECT_EQ(update.GetModified(2), nullptr);
    EXPECT_EQ(update.GetModified(3), nullptr);
    EXPECT_EQ(update.GetModified(-1), nullptr);

    const SDUpdateGroup none(nullptr);
    EXPECT_EQ(none.GetModifiedCount(), 0);
    EXPECT_EQ(none.GetModified(0), nullptr);
}

// Unlike the server objects, which may wrap a reply's array, auxiliary data assigned from a reply
// ends up with its own heap array. The test changes one side after each copy and reads the other
// to show that nothing is shared.
TEST(ServerObjects, AuxDataIsAlwaysCopied)
{
    Context context;
    // Fields used here: 0 is the definition id, 1 the name, 3 the shown flag and 5 the value.
    tws__array* reply = Ints(&context, {12}, SOAuxData::kFieldCount);
    reply->SetString(1, L"Section");
    reply->SetInt(2, SOAuxData::kText);
    reply->SetBool(3, true);
    reply->SetString(5, L"Sports");

    SOAuxData copy;
    copy = SOAuxData(reply);
    EXPECT_NE(copy.GetArray(), reply);
    EXPECT_TRUE(copy.OwnsArray());
    // Without a context the copy does not depend on the reply's memory and can outlive it.
    EXPECT_EQ(copy.GetContext(), nullptr);
    EXPECT_EQ(copy.GetDefinitionId(), 12);
    EXPECT_EQ(copy.GetName(), L"Section");
    EXPECT_TRUE(copy.GetShown());
    ASSERT_NE(copy.GetValue(), nullptr);
    EXPECT_EQ(copy.GetValue()->ToString(), L"Sports");
    copy.SetValue(L"Weather");
    EXPECT_EQ(reply->GetString(5), L"Sports");  // the reply is untouched

    SOAuxData second;
    second = copy;
    // Replaces the text by an integer in the source, so the second copy must hold its own value
    // object and not just its own array.
    copy.SetValue(7);
    EXPECT_EQ(second.GetValue()->ToString(), L"Weather");
    // Self-assignment has to leave the record intact. Freeing the old array before copying from it
    // would lose the id 12.
    second = second;
    EXPECT_EQ(second.GetDefinitionId(), 12);

    // Fresh in a context: the context frees the array.
    SOAuxData inContext(&context);
    EXPECT_FALSE(inContext.OwnsArray());
    EXPECT_EQ(inContext.GetArray()->__sizeitem, SOAuxData::kFieldCount);
    inContext.SetValue(2.5);
    EXPECT_EQ(inContext.GetArray()->GetDouble(5), 2.5);
    const tws__array* prepared = inContext.GetPreparedArray();
    // The definition id was not set, and in the prepared array its field holds an explicit empty
    // value in place of a null pointer.
    EXPECT_TRUE(prepared->item[0]->IsEmpty());

    // An object's aux list hands out copies.
    tws__array* library = Ints(&context, {kArdoObjectLibrary, 1}, 9);
    // A library keeps its auxiliary list in field 8, the last of the 9 fields made above.
    library->GetOrCreateArray(8)->Resize(1);
    library->GetArray(8)->SetArray(0, reply);
    const SOLibrary object(library);
    ASSERT_EQ(object.GetAuxDataCount(), 1);
    SOAuxData element;
    ASSERT_TRUE(object.GetAuxData(0, element));
    EXPECT_NE(element.GetArray(), reply);
    EXPECT_EQ(element.GetDefinitionId(), 12);
    EXPECT_FALSE(object.GetAuxData(1, element));
}

TEST(ServerObjects, ChannelsAreReadThroughAListMadeWhenMissing)
{
    Context context;
    // The channel list sits at a different index per class: field 28 for this entity and field 38
    // for the pages below, hence the lengths 29 and 39.
    tws__array* withChannels = Ints(&context, {kArdoObjectEi, 1}, 29);
    withChannels->GetOrCreateArray(28)->Resize(1);
    withChannels->GetArray(28)->SetArray(0, Ints(&context, {8}, 3));
    withChannels->GetArray(28)->GetArray(0)->SetString(1, L"Web");
    withChannels->GetArray(28)->GetArray(0)->SetBool(2, true);
    const SOInfEntity entity(withChannels);
    ASSERT_EQ(entity.GetChannelCount(), 1);
    const SDChannel channel = entity.GetChannel(0);
    EXPECT_EQ(channel.GetId(), 8);
    EXPECT_EQ(channel.GetName(), L"Web");
    EXPECT_TRUE(channel.GetFlag());
    // An index past the end returns a channel whose id reads 0, not an error, so the caller has to
    // compare with the count first.
    EXPECT_EQ(entity.GetChannel(1).GetId(), 0);

    // An empty channel field gains an empty list; a record too short keeps
    // its length.
    tws__array* empty = Ints(&context, {kArdoObjectPage, 2}, 39);
    // Asking for the count writes to the wrapped record: the missing list is created in the array
    // itself and remains after the temporary page is gone.
    EXPECT_EQ(SOPage(empty).GetChannelCount(), 0);
    ASSERT_NE(empty->GetArray(38), nullptr);
    EXPECT_EQ(empty->GetArray(38)->__sizeitem, 0);
    // Field 38 does not exist in a record of 30 fields. The count is 0 and the record is not
    // lengthened to make room for a list.
    tws__array* shortRecord = Ints(&context, {kArdoObjectPage, 3}, 30);
    EXPECT_EQ(SOPage(shortRecord).GetChannelCount(), 0);
    EXPECT_EQ(shortRecord->__sizeitem, 30);
}

TEST(ServerObjects, SketchPagesAndDepartmentsReadIntLists)
{
    SDSketchPageGeometry geometry;
    geometry.AddPair(1, 10);
    geometry.AddPair(2, 20);
    geometry.GetArray()->AppendIntToList(1, 3);  // the first list is longer
    // The lists now hold 1, 2, 3 and 10, 20. The count is 2, yet index 2 can still be read, with 0
    // standing in for the missing second number.
    EXPECT_EQ(geometry.GetPairCount(), 2);
    int first = 0, second = 0;
    ASSERT_TRUE(geometry.GetPair(2, first, second));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
    SDSketchPageGeometry missing;
    missing.GetArray()->AppendIntToList(1, 1);
    // Here the second list is absent, not merely short. The count is 0 and even index 0 fails,
    // although the first list has an element.
    EXPECT_EQ(missing.GetPairCount(), 0);
    EXPECT_FALSE(missing.GetPair(0, first, second));

    SODepartment department;
    // The field order runs against the names: field 4 backs the second id set and field 5 the
    // first. Lists of different lengths, one and two, make a swap visible.
    department.GetArray()->AppendIntToList(4, 40);
    department.GetArray()->AppendIntToList(5, 50);
    department.GetArray()->AppendIntToList(5, 51);
    EXPECT_EQ(department.GetSecondIdSetCount(), 1);
    EXPECT_EQ(department.GetFirstIdSetCount(), 2);
    EXPECT_EQ(department.GetFirstIdSet(1), 51);
    // Past the end the result is 0, which looks the same as a stored 0.
    EXPECT_EQ(department.GetFirstIdSet(2), 0);
}

// Records ------------------------------------------------------------------------------------

TEST(RecordFields, DocumentNameRenamesItsAttachment)
{
    SDInfoDoc document;
    document.SetName(L"before.indd");  // no file yet: the name only
    EXPECT_EQ(document.GetName(), L"before.indd");
    EXPECT_EQ(document.GetFileAttachedName(), L"");

    // A null file with a name is enough to create the attachment, so the rename can be tested
    // without a file on disk.
    document.SetFile(nullptr, L"server.indd");
    EXPECT_EQ(document.GetFileAttachedName(), L"server.indd");
    document.SetName(L"page 12.indd");
    EXPECT_EQ(document.GetName(), L"page 12.indd");
    EXPECT_EQ(document.GetFileAttachedName(), L"page 12.indd");
    const tws__attachedDataFile* file = document.GetArray()->GetAttachedFile(5);
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->file, nullptr);
    ASSERT_NE(file->file->options, nullptr);  // the attachment's option text follows the name
    const char* options = file->file->options;
    // Bytes 2 and 3 give the text's length, high byte first, and the text starts at byte 4. For
    // this name they are 0 and 14. The casts keep a byte above 127 from turning negative where
    // char is signed.
    EXPECT_EQ(std::string(options + 4, (unsigned char)options[2] << 8 | (unsigned char)options[3]), "page 12.indd:0");
}

TEST(RecordFields, ThumbnailsRecordTheirFilesNames)
{
    ardotest::TempDir dir("records-thumbs");
    ardotest::WriteFile(dir / "small.png", "png");
    SDInfoBinaries binary;
    // Two names are kept apart: the one given for the attachment, and the one taken from the
    // file's path without its folder.
    binary.SetSmallThumbnail(new TwFile(TwUTF8Conv::Wide(dir / "small.png"), TwFile::kReadMode, false), L"shown.png");
    EXPECT_EQ(binary.GetSmallThumbnailAttachedName(), L"shown.png");
    EXPECT_EQ(binary.GetSmallThumbnailFileName(), L"small.png");
    EXPECT_EQ(binary.GetMediumThumbnailFileName(), L"");
    const tws__attachedDataFile* file = binary.GetArray()->GetAttachedFile(14);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(file->file->type, "BinariesFile");
    // Nobody sends this record: the file goes with it.
    delete static_cast<TwFile*>(static_cast<void*>(file->file->__ptr));
}

TEST(RecordFields, LayoutIsInHundredthsOfAPercentOfThePage)
{
    SDInfoEILayout layout;
    // The arguments are left, top, width and height, then the page's width and height. Top is 100
    // / 800 = 0.125, stored as 1250, and height is a third of the page, 3333.33, stored as the
    // integer 3333.
    layout.SetBounds(150.0, 100.0, 300.0, 800.0 / 3.0, 600.0, 800.0);
    EXPECT_EQ(layout.GetLeft(), 2500);    // a quarter of the width
    EXPECT_EQ(layout.GetTop(), 1250);
    EXPECT_EQ(layout.GetWidth(), 5000);
    EXPECT_EQ(layout.GetHeight(), 3333);
    EXPECT_EQ(layout.GetIntField(0), 0);  // field 0 stays empty
    // Checked after the read above, so it also shows that reading an unset field as 0 does not
    // create a value in it.
    EXPECT_EQ(layout.GetArray()->item[0], nullptr);
}

TEST(RecordFields, UserPreferenceKeyMatchesItsReplyPreference)
{
    SDUserPref key;
    key.SetType(39);
    SOAuxData preference;
    preference.SetDefinitionId(39);
    preference.SetSecondKey(0);
    EXPECT_TRUE(key.Matches(preference));  // empty fields read as 0 and empty text

    struct Case {
        int type, second, third;
        std::wstring text;
        bool matches;
    } cases[] = {
        {39, 0, 0, L"panel.items", true},
        {39, 0, 0, L"panel.other", false},
        {38, 0, 0, L"panel.items", false},
        {39, 1, 0, L"panel.items", false},
        {39, 0, 1, L"panel.items", false},
    };
    // The type 39 set earlier stays in the key. The first case agrees in all four parts and each
    // of the others differs in just one, so ignoring any part would make a case fail.
    key.SetKey(L"panel.items");
    for (const Case& c : cases) {
        SOAuxData reply;
        reply.SetDefinitionId(c.type);
        reply.SetSecondKey(c.second);
        reply.SetThirdKey(c.third);
        reply.SetTextKey(c.text);
        EXPECT_EQ(key.Matches(reply), c.matches) << c.type << " " << c.second << " " << c.third;
    }
}

TEST(RecordFields, ConvertedAndPresetFields)
{
    SDCE ce;
    // The integers come back in another type: 5 reads as true and 3 as the double 3.0, while an
    // attribute that was not set reads as 0.0.
    ce.SetAttribute11(5);
    ce.SetAttribute12(3);
    EXPECT_TRUE(ce.GetAttribute11());
    EXPECT_EQ(ce.GetAttribute12(), 3.0);
    EXPECT_EQ(ce.GetAttribute13(), 0.0);

    const SDObject object;
    EXPECT_EQ(object.GetIntField3(), 14);
    EXPECT_EQ(SDObject(object.GetArray()).GetIntField3(), 14);

    // A filter without conditions sends its list field as an empty value.
    SDFilter filter;
    filter.SetName(L"Mine");
    EXPECT_EQ(filter.GetDefFilterCount(), 0);
    const tws__array* prepared = filter.GetPreparedArray();
    EXPECT_TRUE(prepared->item[6]->IsEmpty());
    SDDefFilter condition;
    condition.SetPropertyKey("ei.NOMBRE");
    // Added after the array was prepared, so a filter whose empty list has already been filled in
    // for sending must still accept a condition.
    filter.AddDefFilter(condition);
    ASSERT_EQ(filter.GetDefFilterCount(), 1);
    SDDefFilter read;
    ASSERT_TRUE(filter.GetDefFilter(0, read));
    EXPECT_EQ(read.GetPropertyKey(), "ei.NOMBRE");

    // A list field holding a plain value has no elements.
    SDAction action;
    action.SetValue(4);
    // Field 4 is where the relation list belongs. With an integer there the count is 0 and reading
    // element 0 returns false.
    action.GetArray()->SetInt(4, 1);
    EXPECT_EQ(action.GetCEPageStageRelCount(), 0);
    SDCEPageStageRel relation;
    EXPECT_FALSE(action.GetCEPageStageRel(0, relation));
}

}  // namespace
