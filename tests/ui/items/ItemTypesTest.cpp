/*
 * Checks how each item class turns the numbered fields of a server record into its name, text, CE
 * and own values. A table runs one record per class through the same checks and then a check of
 * its own; the later tests take up fallbacks, related items, field comparison, sketch modules and
 * the end of a document item. Items come from the shared cache, so a test that uses an id again
 * while the item is held meets the same object.
 */
#include "ArdoItemTypes.h"
#include "ItemRecords.h"

#include <gtest/gtest.h>

#include <functional>

using namespace itemstest;

namespace {

// Casts the item to its class and gives that class's values. EXPECT is used because an ASSERT
// macro returns without a value, which a function with a result does not allow. Use the reference
// only while the item is held.
template <class Class>
const typename Class::Values& ValuesOf(const Held& item)
{
    auto* typed = dynamic_cast<Class*>(item.get());
    EXPECT_NE(typed, nullptr);
    return typed->GetValues();
}

// One row of the table: a record and what the item made from it must answer.
struct TypeCase {
    const char* what;
    int type;
    // A function rather than a record, because Record owns its array through unique_ptr and cannot
    // be copied into the table. It runs once its row is reached.
    std::function<Record()> record;
    std::wstring name;
    std::wstring text;
    // 0 for the classes whose row expects no CE.
    int ceId;
    std::wstring typeName;
    std::string typeKey;
    // Runs after the common checks. Its reference casts throw when the item is of another class,
    // which fails the test.
    std::function<void(const Held&)> check;
};

}  // namespace

// One record per class: where each class finds its name, text and CE, its
// label and key, and a few values of its own.
TEST(ItemTypes, EachClassReadsItsRecord)
{
    const TypeCase cases[] = {
        {"publication", 1, [] { return Record(1, 11, {{3, Int(4)}, {4, Text(L"Diario")}, {7, Text(L"DI")}}); },
         L"Diario", L"", 4, L"Publication", "Publication",
         [](const Held& item) { EXPECT_EQ(dynamic_cast<ArdoItemPublication&>(*item).GetShortName(), L"DI"); }},
        {"instance group", 2,
         [] { return Record(2, 12, {{4, Int(5)}, {5, Text(L"Weekly")}, {8, Date("2026-01-02")}, {16, Bool(true)}}); },
         L"Weekly", L"", 5, L"Instance group", "InstanceGroup",
         [](const Held& item) {
             const auto& values = ValuesOf<ArdoItemInstanceGroup>(item);
             EXPECT_EQ(values.wantedInitialDate, "2026-01-02");
             EXPECT_TRUE(dynamic_cast<ArdoItemInstanceGroup&>(*item).IsManualNumeration());
         }},
        {"publication instance", 3,
         [] {
             return Record(3, 13,
                           {{2, Text(L"notes")}, {4, Text(L"Issue 1")}, {9, Int(6)}, {30, Double(1.5)},
                            {31, Int(0x101)}, {23, List({List({Int(7), Int(2)}), List({Int(8), Int(3)})})}});
         },
         L"Issue 1", L"notes", 6, L"Publication instance", "InstancePub",
         [](const Held& item) {
             const auto& instance = dynamic_cast<ArdoItemPubInstance&>(*item);
             EXPECT_DOUBLE_EQ(instance.GetPrice(), 1.5);
             EXPECT_EQ(instance.GetUseNumFolio(), 1);  // the low byte only
             // ASSERT, since the lines below index the list and must not run on a shorter one.
             ASSERT_EQ(instance.GetValues().pageStages.size(), 2u);
             EXPECT_EQ(instance.GetValues().pageStages[1].GetFirst(), 8);
             EXPECT_EQ(instance.GetValues().pageStages[1].GetSecond(), 3);
         }},
        {"function object", 4,
         [] { return Record(4, 14, {{2, Text(L"t")}, {3, Int(9)}, {8, Text(L"Sports")}, {12, Int(7)}, {31, Text(L"Section")}}); },
         L"Sports", L"t", 7, L"Section", "ObjFunc",
         [](const Held& item) { EXPECT_EQ(dynamic_cast<ArdoItemObjFunc&>(*item).GetObjFuncType(), 9); }},
        {"page", 5,
         [] {
             // The name comes from the number in field 16, shown as text: 12 gives "12".
             return Record(5, 15,
                           {{2, Text(L"obs")}, {12, Int(8)}, {16, Int(12)}, {18, Text(L"x")}, {24, Int(4233)},
                            {31, Int(0)}, {8, Int(3)},
                            {30, List({List({Int(40)}), List({Int(30)}), List({Int(40)})})}});
         },
         L"12", L"obs", 8, L"Page", "Page",
         [](const Held& item) {
             const auto& page = dynamic_cast<ArdoItemPage&>(*item);
             // The record holds thousandths: 4233 / 1000 = 4.233.
             EXPECT_DOUBLE_EQ(page.GetValues().horizontalGutter, 4.233);
             // Field 31 is 0 in this record, and a zero colour reads as 0xFFFFFF.
             EXPECT_EQ(page.GetValues().colour, 0xFFFFFF);
             EXPECT_EQ(page.GetDocumentVersionText(), L"3");
             // A set, so the rows 40, 30, 40 leave 30 and 40.
             EXPECT_EQ(page.GetValues().objFuncs, (std::set<int>{30, 40}));
             EXPECT_EQ(ArdoItemPage::FromItem(item.get()), &page);
         }},
        {"information entity", 6,
         [] { return Record(6, 16, {{2, Text(L"o")}, {8, Text(L"Story")}, {11, Int(9)}, {26, Bool(true)}}); },
         L"Story", L"o", 9, L"Information entity", "Ei",
         [](const Held& item) { EXPECT_TRUE(dynamic_cast<ArdoItemEi&>(*item).IsTemplate()); }},
        {"template document", 7,
         [] { return Record(7, 17, {{5, Text(L"Cover")}, {7, Bool(true)}, {9, Text(L"cover.jpg")}}); },
         L"Cover", L"", 0, L"Document", "Document",
         [](const Held& item) {
             EXPECT_TRUE(dynamic_cast<ArdoItemDocument&>(*item).GetCheckedOut());
             EXPECT_EQ(dynamic_cast<ArdoItemDocument&>(*item).GetPreviewFileName(), L"cover.jpg");
         }},
        {"library", 8, [] { return Record(8, 18, {{5, Text(L"Adverts")}, {7, Int(3)}}); }, L"Adverts", L"", 0,
         L"Library", "Library", [](const Held& item) { EXPECT_EQ(ValuesOf<ArdoItemLibrary>(item).checkedOutBy, 3); }},
        {"advertisement", 9,
         [] {
             // Field 4 is filled, yet the row expects an empty name for this class.
             return Record(9, 19,
                           {{4, Text(L"AD-1")}, {13, Int(2)}, {14, Text(L"obs")}, {15, Int(10)},
                            {10, List({List({Int(5), Text(L"Size"), Text(L"10"), Int(2)})})}});
         },
         L"", L"obs", 10, L"Advertisement", "Ad",
         [](const Held& item) {
             ArdoItemPublicity::PubField field;
             // FindField answers whether the id is there and fills the second argument. The name
             // and value are read only after it has succeeded.
             ASSERT_TRUE(dynamic_cast<ArdoItemPublicity&>(*item).FindField(5, field));
             EXPECT_EQ(field.name, L"Size");
             EXPECT_EQ(field.value, L"10");
             EXPECT_FALSE(dynamic_cast<ArdoItemPublicity&>(*item).FindField(6, field));
         }},
        {"task", 12,
         [] { return Record(12, 20, {{2, Text(L"o")}, {7, Text(L"Proof")}, {26, Int(1)}, {21, DateTime("2026-01-02 10:00:00")}}); },
         L"Proof", L"o", 0, L"Task", "Task",
         [](const Held& item) {
             EXPECT_EQ(ValuesOf<ArdoItemTask>(item).state, 1);
             EXPECT_EQ(dynamic_cast<ArdoItemTask&>(*item).GetConfirmationDate(), "2026-01-02 10:00:00");
         }},
        {"user", 13, [] { return Record(13, 21, {{3, Text(L"ana")}, {4, Text(L"Ana Ruiz")}}); }, L"Ana Ruiz", L"", 0,
         L"User", "User", [](const Held& item) { EXPECT_EQ(dynamic_cast<ArdoItemUser&>(*item).GetLogin(), L"ana"); }},
        {"department", 14, [] { return Record(14, 22, {{3, Text(L"Sales")}}); }, L"Sales", L"", 0, L"Department",
         "Department", [](const Held&) {}},
        {"binary", 16,
         [] { return Record(16, 23, {{3, Text(L"Photo")}, {5, Text(L"photo.Big.JPG")}, {15, Int(4)}}); },
         L"Photo", L"", 0, L"Binaries", "Binary",
         [](const Held& item) {
             // The extension is what follows the last dot, with its case kept: "photo.Big.JPG"
             // gives "JPG", not "Big.JPG".
             EXPECT_EQ(dynamic_cast<ArdoItemBinary&>(*item).GetFileExtension(), L"JPG");
             EXPECT_EQ(dynamic_cast<ArdoItemBinary&>(*item).GetFileTypeId(), 4);
         }},
        {"sketch", 18, [] { return Record(18, 24, {{3, Text(L"Plan")}, {5, Text(L"ana")}}); }, L"Plan", L"", 0,
         L"Sketch", "Sketch", [](const Held& item) { EXPECT_EQ(ValuesOf<ArdoItemSketch>(item).ownerName, L"ana"); }},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is a temporary that is gone at the end of this statement, so the checks below
        // read only what the item has kept for itself.
        Held item = Take(c.record());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetType(), c.type);
        EXPECT_EQ(item->GetName(), c.name);
        EXPECT_EQ(item->GetText(), c.text);
        EXPECT_EQ(item->GetCEId(), c.ceId);
        EXPECT_EQ(item->GetTypeName(), c.typeName);
        EXPECT_EQ(item->GetTypeKey(), c.typeKey);
        c.check(item);
    }
}

TEST(ItemTypes, PageColourStaysWhenSetAndReceptorFallsBackToTheDepartment)
{
    Held page = Take(Record(5, 31, {{31, Int(0x00FF00)}}));
    EXPECT_EQ(ValuesOf<ArdoItemPage>(page).colour, 0x00FF00);

    // Field 4 is 0 and field 5 is 5, so the receptor name comes from field 16. Once field 4 is 3,
    // in the next record, it comes from field 18 instead.
    Held task = Take(Record(12, 32, {{4, Int(0)}, {5, Int(5)}, {16, Text(L"Sales")}, {18, Text(L"ana")}}));
    auto& typed = dynamic_cast<ArdoItemTask&>(*task);
    EXPECT_EQ(typed.GetReceptorName(), L"Sales");
    typed.UpdateFromServer(*Record(12, 32, {{4, Int(3)}, {5, Int(5)}, {16, Text(L"Sales")}, {18, Text(L"ana")}}));
    EXPECT_EQ(typed.GetReceptorName(), L"ana");
    // Fields 4 and 5 are now empty, so the names in 16 and 18 are not used, although both are
    // still sent.
    typed.UpdateFromServer(*Record(12, 32, {{16, Text(L"Sales")}, {18, Text(L"ana")}, {17, Text(L"boss")}}));
    EXPECT_EQ(typed.GetReceptorName(), L"");
    EXPECT_EQ(typed.GetAssignerName(), L"");
}

TEST(ItemTypes, RelatedItemsAreHeldAndReleasedOnRefresh)
{
    // Field 14 carries a whole record of its own, type 1 and id 40, which the outer record takes
    // over.
    Held group = Take(Record(2, 41, {{14, Fields(1, 40, {{4, Text(L"Diario")}})}}));
    {
        // GetRelatedItem hands out a reference that the caller must release. The inner scope gives
        // it back before the end of the test, where the publication has to be gone.
        Held parent(group->GetRelatedItem());
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->GetName(), L"Diario");
        EXPECT_EQ(parent.get(), Held(ArdoCacheItems::GetInstance().Find(40, 1)).get());
    }
    // The related record was taken without refresh: the cached publication
    // keeps its values.
    Held page = Take(Record(5, 42, {{32, Fields(1, 40, {{4, Text(L"Renamed")}})}}));
    EXPECT_EQ(dynamic_cast<ArdoItemPage&>(*page).GetParentName(), L"Diario");

    // Without field 14 the group drops its reference, but the publication lives on through the
    // page until the reset below.
    group->UpdateFromServer(*Record(2, 41));
    EXPECT_EQ(group->GetRelatedItem(), nullptr);
    page.reset();
    EXPECT_FALSE(Cached(40, 1));  // both holders let it go
}

TEST(ItemTypes, AdvertisementFieldsCompareByKind)
{
    struct Case {
        int kindA;
        const wchar_t* a;
        int kindB;
        const wchar_t* b;
        // Just the sign, -1, 0 or 1, because the size of the result differs between kinds.
        int sign;
    };
    // Decimals less than 1 apart still differ (1.2 before 1.9), and kinds 1 and 6 compare
    // naturally without regard to case (item9 before item10, A10 before b2). Fields of different
    // kinds go by kind, so "10" of kind 1 precedes "9" of kind 2. Kind 7 calls "b" and "a" equal.
    const Case cases[] = {
        {3, L"1.2", 3, L"1.9", -1},         {3, L"5.5", 3, L"1.2", 1},      {2, L"10", 2, L"9", 1},
        {2, L"x", 2, L"3", -1},             {5, L"1", 5, L"0", 1},          {8, L"255", 8, L"255", 0},
        {1, L"item9", 1, L"item10", -1},    {1, L"Item10", 1, L"item10", 0}, {6, L"b2", 6, L"A10", 1},
        {1, L"10", 2, L"9", -1},            {4, L"20260102", 4, L"20260101", 1}, {4, L"bad", 4, L"19700102", -1},
        {7, L"b", 7, L"a", 0},              {3, L"nan", 3, L"-1e300", 1},  {3, L"0.3", 3, L"0.3", 0},
    };
    for (const Case& c : cases) {
        const ArdoItemPublicity::PubField a{L"", 1, c.kindA, c.a};
        const ArdoItemPublicity::PubField b{L"", 1, c.kindB, c.b};
        const int result = ArdoItemPublicity::CompareFieldValues(a, b);
        // Brings any result down to its sign: 86400 gives 1 - 0 = 1, and a negative one gives 0 -
        // 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.kindA << " " << testing::PrintToString(std::wstring(c.a));
    }
    EXPECT_EQ(ArdoItemPublicity::CompareFieldValues({L"", 1, 2, L"10"}, {L"", 1, 2, L"9"}), 1);
    // Dates give their distance in seconds: one day is 24 * 60 * 60 = 86400.
    EXPECT_EQ(ArdoItemPublicity::CompareFieldValues({L"", 1, 4, L"20260102"}, {L"", 1, 4, L"20260101"}), 86400);
}

TEST(ItemTypes, SketchModulesMergeAndSortTheirPairs)
{
    // Module 4 comes twice. Its first row pairs 5 with 2 and 1 with 2 and drops the 9, which has
    // no partner; its second row adds 3 with 1.
    Held sketch = Take(Record(18, 51,
                              {{6, List({List({Int(4), List({Int(5), Int(1), Int(9)}), List({Int(2), Int(2)})}),
                                         List({Int(3), List({Int(7)}), List({Int(0)})}),
                                         List({Int(4), List({Int(3)}), List({Int(1)})})})}}));
    const auto& modules = ValuesOf<ArdoItemSketch>(sketch).modules->GetModules();
    // The rows of module 4 merge into one entry at the place of the first, ahead of module 3.
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].GetModuleId(), 4);
    // The shorter list sets the pair count; sorted by the second, then the first.
    const std::vector<std::pair<int, int>> expected{{3, 1}, {1, 2}, {5, 2}};
    EXPECT_EQ(modules[0].GetPairs(), expected);
    EXPECT_EQ(modules[1].GetModuleId(), 3);

    sketch->UpdateFromServer(*Record(18, 51));
    // The list is asked for again, as the reference taken before the refresh may no longer hold.
    EXPECT_TRUE(ValuesOf<ArdoItemSketch>(sketch).modules->GetModules().empty());
}

TEST(ItemTypes, ATemplateDocumentWithoutItsPreviewFileGoesQuietly)
{
    // Field 9 names a preview file that does not exist. Giving up the last reference must still go
    // through and take the item out of the cache.
    Held document = Take(Record(7, 61, {{9, Text(L"../../missing.jpg")}}));
    document.reset();
    EXPECT_FALSE(Cached(61, 7));
}
