// The property pages and their registry against the stand-in editorial
// server: the properties each page builds for an item, the editing rules
// under the privileges a user holds, the searches (the filter records sent,
// the results listed once), the library import and the registry's pages.

#include "ArdoItemTypes.h"
#include "ArdoLoginData.h"
#include "ArdoObjectPropertyMgr.h"
#include "ArdoObjectPropertyPages.h"
#include "ArdoOperatorFilterComponent.h"
#include "ArdoPrivileges.h"
#include "EditorialStore.h"
#include "ItemRecords.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace itemstest;

// The same id is used to log in, to receive the privileges and as the owner of the sketches, so
// the ownership rules are tested against the logged-in user.
constexpr int kUser = 4730;
constexpr int kNewsCE = 1;      // context group of the news CE
constexpr int kTemplateCE = 2;  // a CE of kind 1

// CEs, workflow lists, users, entity types, schemas, definitions and the
// objects the searches find.
const char* const kStore =
    "list|7|*|i:1|s:News|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0\n"
    "list|7|*|i:2|s:Templates|i:0|i:1|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0|i:0\n"
    "list|168|1|i:4|s:Writing|i:0|i:0\nlist|168|1|i:5|s:Editing|i:0|i:0\n"
    "list|168|1|i:6|s:Proofing|i:0|i:0\nlist|168|1|i:7|s:Ready|i:0|i:0\n"
    "list|276|1|i:0|i:4|i:7\nlist|276|1|i:0|i:4|i:5\n"
    "list|145|1|i:3|s:Draft|i:0|i:1\nlist|145|1|i:5|s:Late|i:0|i:6\nlist|145|1|i:8|s:Early|i:0|i:2\n"
    "list|275|1|i:0|i:3|i:8\nlist|275|1|i:0|i:3|i:5\n"
    "list|206|1|i:40|s:Open|i:1|i:2|b:1\n"
    "list|181|1|i:30|i:1|s:A|i:0\nlist|181|1|i:31|i:1|s:B|i:0\nlist|181|1|i:32|i:1|s:C|i:0\n"
    "item|32|*|i:13|i:2|e:|s:bob|s:Bob Jones\nitem|32|*|i:13|i:1|e:|s:anna|s:Anna Smith\n"
    "item|77|*|i:6|s:Article|i:0|b:1|b:0\n"
    "list|76|-1|i:1|s:article.xsd|i:2|b:1|i:4\n"
    "list|222|*|i:3|i:1|s:Desk|i:0|e:|b:1|b:1\nlist|222|*|i:4|i:2|s:Hidden|i:0|e:|b:0|b:1\n"
    "list|174|*|i:9|i:1|s:Size|i:0|e:|b:1|b:0\n"
    "list|163|*|i:8|i:1|s:Owner|i:0|e:|b:1|b:1\n"
    "list|221|*|i:6|i:601|e:|i:6|i:4|i:0|i:0|i:0|s:Weather|i:0|i:0|i:1\n"
    "list|221|*|i:6|i:602|e:|i:6|i:4|i:0|i:0|i:0|s:Tides|i:0|i:0|i:1\n"
    "list|221|*|i:6|i:601|e:|i:6|i:4|i:0|i:0|i:0|s:Weather|i:0|i:0|i:1\n";

// Each test gets a new session, a temporary folder holding kStore and a store that answers from
// it, and starts logged in without any grant. Tests that need privileges call Grant themselves.
class PropertyPagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        fSession = std::make_unique<sessiontest::ModelSession>();
        ArdoLoginData::GetInstance().Connect();
        sessiontest::Sessions().AddUser({kUser, L"marta", L"secret", L"Marta Ruiz"});
        // The data has to be in the folder before the store is constructed over it, and the store
        // has to be installed before the login, so that requests sent from then on find it.
        ardotest::WriteFile(fFixture.Path() + "/store.txt", kStore);
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixture.Path(), fs::path(fFixture.Path()) / "work");
        fStore->Install(sessiontest::Peer());
        ASSERT_NE(sessiontest::LogIn(kUser), 0);
    }
    void TearDown() override
    {
        // The store was installed on the session's peer, so it is released before the session.
        fStore.reset();
        fSession.reset();
    }

    // Grants the privileges globally and in the news CE. The client keeps
    // the first privileges it loads for a group, so a test grants once.
    void Grant(const std::vector<int>& privileges)
    {
        // The first group keeps its default id and stands for the global grant; the second one is
        // tied to the news CE. Both receive the same privileges, each with the value 1.
        std::vector<ardopeer::PeerPrivilegeGroup> groups(2);
        groups[1].groupId = kNewsCE;
        for (auto& group : groups)
            for (int privilege : privileges)
                group.privileges.emplace_back(privilege, 1);
        sessiontest::Sessions().SetPrivileges(kUser, groups, {});
        // Setting the privileges changes only the server side; Refresh makes the client ask again.
        // The requests recorded up to here are then dropped, so a test that inspects requests must
        // do so before it calls Grant.
        ArdoPrivileges::GetInstance().Refresh();
        sessiontest::Peer().ClearRequests();
    }

    // GetPage returns null for types without a page, such as 11 or 15, so this helper may be used
    // only with types the registry knows.
    static ArdoObjectProperty& Page(int type) { return *ArdoObjectPropertyMgr::GetInstance().GetPage(type); }

    // Each call starts from an empty vector, so the result holds just what the page adds for this
    // item. A page handed an item it does not handle leaves it empty.
    static std::vector<ArdoProperty> Build(int pageType, const Held& item)
    {
        std::vector<ArdoProperty> properties;
        Page(pageType).BuildProperties(properties, item.get());
        return properties;
    }

    // Members are destroyed in reverse order, so the folder outlasts the store and the session
    // that use it.
    ardotest::TempDir fFixture{"property-pages"};
    std::unique_ptr<sessiontest::ModelSession> fSession;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
};

// Gives the full keys in page order, so auxiliary data shows up with its id, as in
// "Ei.AuxData3_3".
std::vector<std::string> Keys(const std::vector<ArdoProperty>& properties)
{
    std::vector<std::string> keys;
    for (const ArdoProperty& property : properties)
        keys.push_back(property.GetKey());
    return keys;
}

// Compares base keys, so "Ei.AuxData3" finds the property whose full key is "Ei.AuxData3_3". The
// first match wins, and null means there is none. The pointer leads into the vector and is void
// once that vector is filled again or destroyed.
const ArdoProperty* Find(const std::vector<ArdoProperty>& properties, const std::string& baseKey)
{
    for (const ArdoProperty& property : properties)
        if (property.GetBaseKey() == baseKey)
            return &property;
    return nullptr;
}

// The property must not be null. The ids keep the order of the choices, which several tests check.
std::vector<int> ChoiceIds(const ArdoProperty* property)
{
    std::vector<int> ids;
    for (const ArdoPropertyChoice& choice : property->GetChoices())
        ids.push_back(choice.id);
    return ids;
}

xsd__anyType* AuxRecord(int id, const std::wstring& name, bool shown, bool editable)
{
    // The slots are id, name, kind, shown, editable and value. The value is the name with a "v" in
    // front, so "Desk" holds "vDesk".
    return List({Int(id), Text(name), Int(kArdoPropText), Bool(shown), Bool(editable), Text(L"v" + name)});
}

// An entity of the news CE in stage 4 with aux data 3, 12 (read-only) and a
// hidden 5, and channels 7 and 2.
Held Entity(int ce = kNewsCE, int stage = 4)
{
    // For an entity, field 8 is the name, 4 the stage, 11 the CE, 27 the auxiliary data and 28 the
    // channels. Channel 7 is put before channel 2 on purpose: the page must list them by id.
    return Take(Record(6, 601,
                       {{8, Text(L"Weather")},
                        {4, Int(stage)},
                        {11, Int(ce)},
                        {27, List({AuxRecord(3, L"Desk", true, true), AuxRecord(12, L"Slug", true, false),
                                   AuxRecord(5, L"Hidden", false, true)})},
                        {28, List({List({Int(7), Text(L"Web"), Bool(true)}), List({Int(2), Text(L"Print"), Bool(false)})})}}));
}

// The keys whose editability the base rule decides, and the answer with
// privilege 1007.
const struct {
    const char* key;
    // The answer with 1007 held; without it all these keys are read-only. AuxData12 stays closed
    // because its record says so, while 99 and "X" match no record on the item and therefore fall
    // back to the privilege alone.
    bool withEdit;
} kBaseRuleCases[] = {{"Ei.ItemId", false},     {"Ei.ItemName", true},  {"Ei.AuxData3", true},
                      {"Ei.AuxData12", false},  {"Ei.AuxData99", true}, {"Ei.AuxDataX", true},
                      {"Ei.CheckedoutBy", false}, {"Ei.Observations", true}};

TEST_F(PropertyPagesTest, EntityCommonAuxiliaryAndChannelPropertiesFollowTheBaseRule)
{
    Held ei = Entity();
    Grant({1007});
    std::vector<ArdoProperty> properties = Build(6, ei);
    const std::vector<std::string> keys = Keys(properties);
    // Guards the range below, which would run past the end if the page returned fewer than nine
    // properties.
    ASSERT_GE(keys.size(), 9u);
    const std::vector<std::string> head(keys.begin(), keys.begin() + 9);
    // The hidden auxiliary data 5 gets no property, and channel 2 comes before 7 although the
    // record has them the other way round.
    EXPECT_EQ(head, (std::vector<std::string>{"Ei.ItemId", "Ei.ItemName", "Ei.AuxData3_3", "Ei.AuxData12_12",
                                              "Ei.Channel2", "Ei.Channel7", "Ei.Type", "Ei.Stage", "Ei.Schema"}));
    EXPECT_EQ(Find(properties, "Ei.Channel2")->GetLabel(), L"Channel Print");
    EXPECT_EQ(Find(properties, "Ei.AuxData3")->GetAuxDataId(), 3);
    for (const auto& c : kBaseRuleCases)
        EXPECT_EQ(Page(6).IsEditable(c.key, ei.get()), c.withEdit) << c.key;
    // The flag on a built property agrees with what IsEditable answers for the same key.
    EXPECT_TRUE(Find(properties, "Ei.ItemName")->IsEditable());
    EXPECT_FALSE(Find(properties, "Ei.ItemId")->IsEditable());
    // Neither channels nor stage open with 1007; the next test opens them with privileges of their
    // own.
    EXPECT_FALSE(Page(6).IsEditable("Ei.Channel7", ei.get()));
    EXPECT_FALSE(Page(6).IsEditable("Ei.Stage", ei.get()));
    // A page's "ItemId" is read-only; its folio follows 1007 alone.
    Held page101 = Take(Record(5, 101, {{12, Int(kNewsCE)}}));
    EXPECT_FALSE(Page(5).IsEditable("Page.ItemId", page101.get()));
    EXPECT_TRUE(Page(5).IsEditable("Page.Folio", page101.get()));
}

// The reverse of the test before: 1093 and 1100 open the channels and the stage but none of the
// keys under the base rule.
TEST_F(PropertyPagesTest, ChannelsAndStageFollowTheirOwnPrivilegesWithout1007)
{
    Held ei = Entity();
    Grant({1093, 1100});
    for (const auto& c : kBaseRuleCases)
        EXPECT_FALSE(Page(6).IsEditable(c.key, ei.get())) << c.key;
    EXPECT_TRUE(Page(6).IsEditable("Ei.Channel7", ei.get()));
    EXPECT_TRUE(Page(6).IsEditable("Ei.Stage", ei.get()));
}

TEST_F(PropertyPagesTest, EntityStagesAreTheTransitionsOfItsCurrentStage)
{
    Held inStage4 = Entity();
    std::vector<ArdoProperty> properties = Build(6, inStage4);
    // The store lists the transitions of stage 4 as 7, then 5. The choices instead follow the
    // workflow list, where 5 comes before 7.
    EXPECT_EQ(ChoiceIds(Find(properties, "Ei.Stage")), (std::vector<int>{5, 7}));  // the CE's list order
    EXPECT_EQ(ChoiceIds(Find(properties, "Ei.Type")), (std::vector<int>{6}));
    // Stage 6 is in the workflow list, but no transition starts from it. The stage property is
    // still built, just with no choices.
    Held inStage6 = Take(Record(6, 606, {{4, Int(6)}, {11, Int(kNewsCE)}}));
    properties = Build(6, inStage6);
    ASSERT_NE(Find(properties, "Ei.Stage"), nullptr);
    EXPECT_TRUE(Find(properties, "Ei.Stage")->GetChoices().empty());

    // Without a CE: a blank stage and no class or schema.
    Held noCE = Take(Record(6, 607, {{4, Int(6)}}));
    properties = Build(6, noCE);
    // Without a CE there is no workflow to consult, so the stage offers a single blank entry with
    // id 0, which differs from the empty choices of a stage without transitions.
    EXPECT_EQ(Find(properties, "Ei.Stage")->GetChoices(), (ArdoPropertyChoices{{0, L" "}}));
    EXPECT_EQ(Find(properties, "Ei.Type"), nullptr);
    EXPECT_EQ(Find(properties, "Ei.Schema"), nullptr);
}

TEST_F(PropertyPagesTest, PageRulesTemplateStagesAndInks)
{
    Grant({1007, 104});
    // On a page, field 3 is the stage, 12 the CE and 17 the number of inks.
    Held free = Take(Record(5, 101, {{3, Int(3)}, {12, Int(kNewsCE)}, {17, Int(2)}}));
    std::vector<ArdoProperty> properties = Build(5, free);
    // Stage 3 leads to 8 and 5. The last number in their workflow rows is 2 for stage 8 and 6 for
    // stage 5, so 8 comes first although its id is higher.
    EXPECT_EQ(ChoiceIds(Find(properties, "Page.Stage")), (std::vector<int>{8, 5}));  // by workflow order
    // The template property is left out for a page in the news CE. It appears for a CE of kind 1
    // and for a page with no CE at all, where its text is empty.
    EXPECT_EQ(Find(properties, "Page.Template"), nullptr);
    EXPECT_EQ(ChoiceIds(Find(properties, "Page.NumInks")), (std::vector<int>{1, 4}));
    EXPECT_TRUE(Find(properties, "Page.NumInks")->GetChoiceText().empty());  // 2 inks: no entry
    EXPECT_TRUE(Find(properties, "Page.Stage")->IsEditable());
    EXPECT_FALSE(Find(properties, "Page.DocId")->IsEditable());

    // Fields 14 and 33 lock the stage even with the privilege.
    for (int field : {14, 33}) {
        // Each round uses its own item id, 124 and 143. Only the field under test is added to an
        // otherwise unlocked page, so each field must lock the stage alone.
        Held locked = Take(Record(5, 110 + field, {{3, Int(3)}, {12, Int(kNewsCE)}, {field, Int(1)}}));
        EXPECT_FALSE(Page(5).IsEditable("Page.Stage", locked.get())) << field;
    }
    Held templated = Take(Record(5, 103, {{12, Int(kTemplateCE)}, {21, Text(L"Grid")}}));
    properties = Build(5, templated);
    ASSERT_NE(Find(properties, "Page.Template"), nullptr);
    EXPECT_EQ(Find(properties, "Page.Template")->GetTextValue(), L"Grid");
    EXPECT_FALSE(Find(properties, "Page.Template")->IsEditable());
    Held noCE = Take(Record(5, 104));
    properties = Build(5, noCE);
    EXPECT_EQ(Find(properties, "Page.Template")->GetTextValue(), L"");
    EXPECT_EQ(Find(properties, "Page.Stage")->GetChoices(), (ArdoPropertyChoices{{0, L" "}}));
    // Another page's properties of an entity: nothing.
    Held ei = Entity();
    EXPECT_TRUE(Build(5, ei).empty());
}

// Both groups belong to the news CE and the same privileges apply to both, so field 16 alone makes
// the difference: false closes the copy number and true opens it.
TEST_F(PropertyPagesTest, CopyNumberNeedsManualNumeration)
{
    Grant({1007, 1107});
    Held automatic = Take(Record(2, 20, {{4, Int(kNewsCE)}, {16, Bool(false)}}));
    Held manual = Take(Record(2, 21, {{4, Int(kNewsCE)}, {16, Bool(true)}}));
    EXPECT_FALSE(Page(2).IsEditable("InstanceGroup.CopyNumber", automatic.get()));
    EXPECT_TRUE(Page(2).IsEditable("InstanceGroup.CopyNumber", manual.get()));
    // The vector is a temporary that lives until the end of this statement, so the pointer may be
    // compared with null here but not kept.
    EXPECT_NE(Find(Build(2, manual), "InstanceGroup.Stage"), nullptr);
}

// "Use Num Folio" is a byte of three choices: an instance set to order
// (2) shows "Order", the high bits of the record's int left out.
TEST_F(PropertyPagesTest, UseNumFolioShowsEachOfItsThreeChoices)
{
    // Only the low byte counts: 0x100 gives 0, "Manual"; 0x101 gives 1, "InDesign"; 0x202 gives 2,
    // "Order". The same byte keeps the item ids apart, 30 to 32.
    for (const auto& [value, text] : {std::pair{0x100, L"Manual"}, {0x101, L"InDesign"}, {0x202, L"Order"}}) {
        Held instance = Take(Record(3, 30 + (value & 0xFF), {{9, Int(kNewsCE)}, {31, Int(value)}}));
        const std::vector<ArdoProperty> properties = Build(3, instance);
        const ArdoProperty* useNumFolio = Find(properties, "InstancePub.UseNumFolio");
        ASSERT_NE(useNumFolio, nullptr);
        EXPECT_EQ(useNumFolio->GetIntValue(), value & 0xFF);
        EXPECT_EQ(useNumFolio->GetChoiceText(), text);
    }
}

// A sketch's name: its owner, or a holder of 1103, without 1007; an
// advertisement: everything editable for anyone, its fields keyed by the
// position of their definition.
TEST_F(PropertyPagesTest, SketchOwnerAndAdvertisementWithoutPrivileges)
{
    // Field 4 holds the owner of a sketch. The second sketch belongs to the next user id, so the
    // logged-in user is not its owner.
    Held mine = Take(Record(18, 30, {{4, Int(kUser)}}));
    Held theirs = Take(Record(18, 31, {{4, Int(kUser + 1)}}));
    EXPECT_TRUE(Page(18).IsEditable("Sketch.ItemName", mine.get()));
    EXPECT_FALSE(Page(18).IsEditable("Sketch.ItemName", theirs.get()));
    // Ownership opens the name only; this key stays read-only even for the owner.
    EXPECT_FALSE(Page(18).IsEditable("Sketch.Propietary", mine.get()));

    // The store defines fields 30, 31 and 32, at positions 0, 1 and 2. The advertisement carries
    // values for 30 and 32 only, so they become field_0 and field_2. The gap stays: field_1 is not
    // built, and field_2 does not move up.
    Held ad = Take(Record(9, 40, {{15, Int(kNewsCE)},
                                  {10, List({List({Int(30), Text(L"A"), Text(L"first"), Int(1)}),
                                             List({Int(32), Text(L"C"), Text(L"third"), Int(1)})})}}));
    std::vector<ArdoProperty> properties = Build(9, ad);
    EXPECT_TRUE(std::all_of(properties.begin(), properties.end(), [](const auto& p) { return p.IsEditable(); }));
    // The check over all properties would also pass on an empty vector; finding a field here shows
    // that there were some.
    ASSERT_NE(Find(properties, "Ad.field_0"), nullptr);
    EXPECT_EQ(Find(properties, "Ad.field_0")->GetLabel(), L"A");
    EXPECT_EQ(Find(properties, "Ad.field_1"), nullptr);
    EXPECT_EQ(Find(properties, "Ad.field_2")->GetTextValue(), L"third");
    EXPECT_TRUE(Page(9).IsEditable("Ad.ItemId", ad.get()));
}

// A test of its own, because the client keeps the first privileges it loads and the test before
// needs a user with none.
TEST_F(PropertyPagesTest, SketchNameWithPrivilege1103)
{
    Grant({1103});
    Held theirs = Take(Record(18, 31, {{4, Int(kUser + 1)}}));
    EXPECT_TRUE(Page(18).IsEditable("Sketch.ItemName", theirs.get()));
}

TEST_F(PropertyPagesTest, TaskDatesDepartmentAndFolder)
{
    Held task = Take(Record(12, 50, {{19, DateTime("2024-03-05 14:07:00")}, {26, Int(-1)}}));
    std::vector<ArdoProperty> properties = Build(12, task);
    // The day comes first and the seconds are dropped: 2024-03-05 14:07:00 reads "05/03/2024
    // 14:07". A date missing from the record gives an empty text.
    EXPECT_EQ(Find(properties, "Task.AssignationDate")->GetTextValue(), L"05/03/2024 14:07");
    EXPECT_EQ(Find(properties, "Task.ReceptionDate")->GetTextValue(), L"");
    // The ids are the stored values and not positions, so -1 in field 26 selects "Pending".
    EXPECT_EQ(Find(properties, "Task.Acepted")->GetChoices(),
              (ArdoPropertyChoices{{1, L"Accepted"}, {0, L"Rejected"}, {-1, L"Pending"}}));
    Held ei = Entity();
    EXPECT_EQ(Keys(Build(14, ei)).front(), "Ei.ItemId");  // the department page takes any item
    EXPECT_TRUE(Build(10, ei).empty());
    EXPECT_EQ(Page(14).GetTitle(), L"Deparment");
}

// A search sends one filter record per condition and lists each found
// object once; without conditions no filter list goes.
TEST_F(PropertyPagesTest, SearchSendsFilterRecordsAndListsResultsOnce)
{
    ArdoObjectProperty& page = Page(6);
    sessiontest::Peer().ClearRequests();
    ArdoFoundItems found;
    // A condition holds the auxiliary id, operator, key, two texts, a flag and the kind. The id is
    // 0 for a field that is not auxiliary data.
    page.Search({{0, kArdoOpContain, "ei.NOMBRE", L"Wea", L"", false, kArdoPropText},
                 {3, kArdoOpEqual, "ei.AUXDATA", L"Sports", L"x", true, kArdoPropText}},
                found);
    // Two of the three stored rows contain "Wea", and both are object 601, so one row remains.
    ASSERT_EQ(found.GetRowCount(), 1);  // listed twice by the server
    EXPECT_EQ(found.GetItems()[0]->GetId(), 601);
    const std::vector<ardopeer::RecordedRequest> requests = sessiontest::Peer().Requests();
    ASSERT_FALSE(requests.empty());
    const tws__array* filters = requests.back().command->mParams->GetArray(0);
    ASSERT_NE(filters, nullptr);
    ASSERT_EQ(filters->__sizeitem, 2);
    const tws__array* second = filters->GetArray(1);
    // The record has its own slot order: operator, id, flag, kind, first text, second text, key.
    // The key goes without the id suffix, because the id 3 already travels in slot 1.
    EXPECT_EQ(second->GetInt(0), kArdoOpEqual);
    EXPECT_EQ(second->GetInt(1), 3);
    EXPECT_TRUE(second->GetBool(2));
    EXPECT_EQ(second->GetInt(3), kArdoPropText);
    EXPECT_EQ(second->GetString(4), L"Sports");
    EXPECT_EQ(second->GetString(5), L"x");
    EXPECT_EQ(second->GetCString(6), "ei.AUXDATA");

    page.Search({}, found);
    // With no conditions all three rows come back, 601, 602 and 601 again, and still make two
    // results.
    EXPECT_EQ(found.GetRowCount(), 2);
    const tws__array* none = sessiontest::Peer().Requests().back().command->mParams->GetArray(0);
    // Either form is accepted, a null array or an empty one.
    EXPECT_TRUE(none == nullptr || none->__sizeitem == 0);

    // A failed search leaves the list empty.
    fStore.reset();
    ardotest::WriteFile(fFixture.Path() + "/store.txt", "refuse|221|*|20|No search today\n");
    fStore = std::make_unique<ardopeer::EditorialStore>(fFixture.Path(), fs::path(fFixture.Path()) / "work2");
    fStore->Install(sessiontest::Peer());
    page.Search({}, found);
    EXPECT_EQ(found.GetRowCount(), 0);
}

TEST_F(PropertyPagesTest, LibraryImportSendsOneRecordPerFileNamedWithoutExtension)
{
    const std::string folder = fFixture.Path() + "/chosen";
    fs::create_directories(folder);
    ardotest::WriteFile(folder + "/Ads.indl", "ads library\n");
    ardotest::WriteFile(folder + "/Logos.indl", "logos library\n");
    sessiontest::Peer().ClearRequests();
    ArdoObjectPropertyLibrary::ImportFiles({TwUTF8Conv::Wide(folder + "/Ads.indl"), TwUTF8Conv::Wide(folder + "/Logos.indl")});
    // Both files go in a single request 158, not one request per file.
    ASSERT_EQ(sessiontest::Peer().CountRequests(158), 1u);
    const tws__array* records = sessiontest::Peer().Requests().back().command->mParams->GetArray(0);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->__sizeitem, 2);
    // Slot 1 of a record holds the file name with folder and extension removed, and slot 2 holds
    // the file itself.
    EXPECT_EQ(records->GetArray(0)->GetString(1), L"Ads");
    EXPECT_EQ(records->GetArray(1)->GetString(1), L"Logos");
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(records->GetArray(static_cast<uint64_t>(i))->GetAttachedFile(2), nullptr) << i;
    // The store holds them: a library search by name finds the new one.
    ArdoFoundItems found;
    Page(8).Search({{0, kArdoOpEqual, "l.NAME", L"Logos", L"", false, kArdoPropText}}, found);
    ASSERT_EQ(found.GetRowCount(), 1);
    EXPECT_EQ(found.GetItems()[0]->GetName(), L"Logos");
    EXPECT_FALSE(Page(8).CanImport());
    // CanImport follows privilege 1090. The grant comes last because it clears the recorded
    // requests that the checks above read.
    Grant({1090});
    EXPECT_TRUE(Page(8).CanImport());
}

TEST_F(PropertyPagesTest, RegistryMakesThePagesOnceAskingDefinitionsInOrder)
{
    // The definitions are requested while the registry makes its pages, so the record is cleared
    // right before the first use. Any earlier use of the registry in this test would leave the
    // list below empty.
    sessiontest::Peer().ClearRequests();
    ArdoObjectPropertyMgr& registry = ArdoObjectPropertyMgr::GetInstance();
    std::vector<int> definitions;
    // Only the three definition requests are collected, so other traffic does not disturb the
    // check, while a repeated or reordered one does.
    for (const ardopeer::RecordedRequest& request : sessiontest::Peer().Requests())
        if (request.command != nullptr && (request.command->mCommandType == 163 || request.command->mCommandType == 174 ||
                                           request.command->mCommandType == 222))
            definitions.push_back(request.command->mCommandType);
    EXPECT_EQ(definitions, (std::vector<int>{163, 174, 222}));
    EXPECT_EQ(&ArdoObjectPropertyMgr::GetInstance(), &registry);
    EXPECT_NE(dynamic_cast<ArdoObjectPropertyEI*>(registry.GetPage(6)), nullptr);
    EXPECT_EQ(registry.GetPage(6), registry.GetPage(6));
    // These numbers have no page, and the answer is null rather than an error. Callers that take
    // the number from an item have to check for it.
    for (int none : {11, 15, 17, 0, -1})
        EXPECT_EQ(registry.GetPage(none), nullptr) << none;
    EXPECT_EQ(registry.GetPages().size(), 15u);

    // Ten fixed filter fields, then the searchable definitions.
    const std::vector<ArdoProperty>& fields = registry.GetPage(6)->GetFilterFields();
    // Of the two entity definitions in the store only "Desk" becomes a filter field, so there are
    // 10 + 1 = 11 and it stands at index 10. Its id 3 becomes the suffix of the key.
    ASSERT_EQ(fields.size(), 11u);
    EXPECT_EQ(fields[1].GetBaseKey(), "ei.NOMBRE");
    EXPECT_EQ(fields[10].GetLabel(), L"Desk");
    EXPECT_EQ(fields[10].GetKey(), "ei.AUXDATA_3");
    const std::vector<ArdoProperty>& libraryFields = registry.GetPage(8)->GetFilterFields();
    ASSERT_EQ(libraryFields.size(), 3u);
    EXPECT_EQ(ChoiceIds(&libraryFields[1]), (std::vector<int>{1, 2}));
}

}  // namespace
