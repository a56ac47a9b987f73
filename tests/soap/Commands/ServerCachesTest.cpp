// The caches of the server's configuration lists against the stand-in
// editorial server, which answers the lists from fixtures/lists and counts
// what it was sent: each list is fetched once however many callers ask, an
// unknown CE answers the default CE, stage names, colours and the page-stage
// clamp, the duplicate rules of each list, and failed fetches, which are
// shown once and not tried again in the session.

#include "ArdoCEManager.h"
#include "ArdoErrorManager.h"
#include "ArdoGlobalData.h"
#include "ArdoServerCall.h"
#include "EditorialPeer.h"
#include "PeerReplies.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

ardopeer::StoreServer* gServer = nullptr;
// Borrowed from gServer, which owns the peer, so it must not be deleted here and is valid only
// until TearDown deletes the server.
ardopeer::EditorialPeer* gPeer = nullptr;
ardopeer::EditorialStore* gStore = nullptr;

// The failures the server call reported, by error code.
std::atomic<int> gReported{0};
// Only the code of the latest report is kept, so a test that reads it must know which fetch failed
// last.
std::atomic<int> gLastReportedCode{0};
// Hook run from inside a report, while the fetch that failed is still in progress. It is a plain
// function pointer, so a lambda assigned to it cannot capture anything.
void (*gOnReport)() = nullptr;

// Stands in for the error dialog. It counts the report before running the hook, so a hook that
// causes another report finds the first one already counted.
bool CountReport(int code, const std::wstring&, const std::vector<ArdoErrorInfo>&)
{
    ++gReported;
    gLastReportedCode = code;
    if (gOnReport != nullptr)
        gOnReport();
    return true;
}

// Starts one server for the whole program. Nothing here resets the request counts, the report
// count or the caches between tests, so the exact totals below hold only when a test begins with
// empty caches, as in a process of its own.
class ListsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gServer = new ardopeer::StoreServer("tests/peers/editorial/fixtures/lists", "server-caches");
        gPeer = &gServer->Peer();
        gStore = &gServer->Store();
        ArdoErrorManager::SetPresenter(&CountReport);
    }
    void TearDown() override
    {
        // The presenter is taken out first, so no report can reach CountReport once the server is
        // gone.
        ArdoErrorManager::SetPresenter(nullptr);
        delete gServer;
    }
};

// Registered during static initialization, before the tests run. Google Test takes ownership of
// the environment, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ListsEnvironment);

constexpr int kGetCE = 7;
constexpr int kGetPageStages = 145;
constexpr int kGetEiStages = 168;

// Without a key the count covers requests for all CEs or types. Tests use it beside the keyed form
// to show that no request went out under some other key.
size_t Sent(int code) { return gPeer->CountRequests(code); }
size_t Sent(int code, int key) { return gPeer->CountRequests(code, key); }

ArdoCEManager& CEs() { return ArdoCEManager::GetInstance(); }
ArdoGlobalData& Lists() { return ArdoGlobalData::GetInstance(); }

// CE cache ---------------------------------------------------------------------------------

TEST(CECache, EachListIsFetchedOncePerCE)
{
    EXPECT_EQ(CEs().GetEiStageName(1, 20), L"Writing");
    // The name lookup above loaded the whole list. The proofing stage, the missing stage 99 and
    // the size check that follow are answered from memory.
    EXPECT_EQ(Sent(kGetEiStages, 1), 1u);
    EXPECT_EQ(CEs().GetEiStageName(1, 21), L"Proofing");  // the first of the two stages 21
    EXPECT_EQ(CEs().GetEiStageName(1, 99), L"");
    // Both records of stage 21 stay in this list. A duplicate is settled at lookup, where the
    // first one wins, and not by dropping a record.
    EXPECT_EQ(CEs().GetEiStages(1).size(), 3u);
    EXPECT_EQ(Sent(kGetEiStages), 1u);
    EXPECT_EQ(Sent(kGetCE), 1u);
    EXPECT_EQ(gReported, 0);
}

TEST(CECache, CallersOnManyThreadsShareOneFetch)
{
    std::vector<std::thread> threads;
    // Threads count their correct answers here and the main thread checks the total after the
    // joins, so a wrong name in any thread shows as a total below 6.
    std::atomic<int> answered{0};
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            // Both lists are asked for in one condition, so the six threads compete for two
            // fetches of the same CE as well as for the CE list itself.
            if (CEs().GetPageStageName(1, 11) == L"Edited" && CEs().GetEiStageName(1, 20) == L"Writing")
                ++answered;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(answered, 6);
    EXPECT_EQ(Sent(kGetCE), 1u);
    EXPECT_EQ(Sent(kGetPageStages), 1u);
    EXPECT_EQ(Sent(kGetEiStages), 1u);
}

TEST(CECache, TheCEListKeepsTheLaterOfTwoRecordsAndItsAttributes)
{
    // The list holds three entries after the duplicate CE was merged. The later record replaces
    // the earlier one, the opposite of the user list, which keeps the first.
    ASSERT_EQ(CEs().GetCEs().size(), 3u);
    const ArdoCEData* news = CEs().GetCE(1);
    EXPECT_EQ(news->GetId(), 1);
    EXPECT_EQ(news->GetName(), L"News");
    EXPECT_EQ(news->GetField2(), 8);
    EXPECT_EQ(CEs().GetCEAttribute(1), 42);
    EXPECT_FALSE(CEs().IsTemplateCE(1));
    EXPECT_EQ(CEs().GetCE(2)->GetName(), L"Templates");
    EXPECT_EQ(CEs().GetCEAttribute(2), 7);
    EXPECT_TRUE(CEs().IsTemplateCE(2));
    EXPECT_EQ(Sent(kGetCE), 1u);
}

TEST(CECache, AnUnknownCEIsAnsweredByTheDefaultCE)
{
    ArdoCEData* unknown = CEs().GetCE(77);
    // The pointers are compared, not the contents: an unknown id gets the very object of CE 0.
    // Callers therefore receive a usable CE with an empty name instead of null.
    EXPECT_EQ(unknown, CEs().GetCE(0));
    EXPECT_EQ(unknown->GetId(), 0);
    EXPECT_EQ(unknown->GetName(), L"");
    EXPECT_FALSE(CEs().IsTemplateCE(77));
    ASSERT_EQ(CEs().GetEiStages(77).size(), 1u);
    EXPECT_EQ(CEs().GetEiStageName(78, 90), L"Default writing");
    // Ids 77 and 78 are both unknown and both end at CE 0, so the request carries key 0 and the
    // second id finds the list already loaded.
    EXPECT_EQ(Sent(kGetEiStages, 0), 1u);
    EXPECT_EQ(Sent(kGetEiStages), 1u);
}

TEST(CECache, PageStagesGiveNamesColoursAndTheLimit)
{
    struct Case {
        int stage;
        const wchar_t* name;
        int colour;
    };
    // Stage 14 is not in the list and shows the fallback answers, an empty name and colour 0. The
    // repeated stage 10 takes one place, which is why four stages are counted below.
    const Case cases[] = {
        {10, L"Draft", 0xFF0000},  // the later of the two stages 10
        {11, L"Edited", 0x00FF00},
        {12, L"Ready", 0x0000FF},
        {13, L"Printed", 0x808080},
        {14, L"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CEs().GetPageStageName(1, c.stage), c.name) << c.stage;
        EXPECT_EQ(CEs().GetPageStageColour(1, c.stage), c.colour) << c.stage;
    }
    EXPECT_EQ(CEs().GetPageStages(1).size(), 4u);
    EXPECT_EQ(CEs().GetPageStageLimit(1), 12);
    // Asking the CE object directly gives null for a missing stage, unlike the manager's name and
    // colour questions, so callers at this level must check the pointer.
    EXPECT_EQ(CEs().GetCE(1)->GetPageStage(14), nullptr);
    EXPECT_EQ(Sent(kGetPageStages, 1), 1u);
}

TEST(CECache, StagesAtOrBeyondTheLimitAreClampedToIt)
{
    // Orders: 10 → 1, 11 → 3, 12 (the limit) → 5, 13 → 7.
    const std::pair<int, int> cases[] = {{10, 10}, {11, 11}, {12, 12}, {13, 12}, {99, 99}};
    for (const auto& [stage, clamped] : cases)
        EXPECT_EQ(CEs().ClampPageStage(1, stage), clamped) << stage;
    // CE 3 has no page stages and so no limit.
    EXPECT_EQ(CEs().ClampPageStage(3, 13), 13);
    EXPECT_EQ(Sent(kGetPageStages, 1), 1u);
}

TEST(CECache, StageRecordsOfEachListAreBuiltFromTheirFields)
{
    // The sizes are asserted, not just expected, because the lines after them index element 0 and
    // would read past an empty list.
    ASSERT_EQ(CEs().GetInstPubStages(1).size(), 1u);
    EXPECT_EQ(CEs().GetInstPubStageName(1, 30), L"Planned");
    EXPECT_EQ(CEs().GetInstPubStages(1)[0].GetValue3(), 2);

    ASSERT_EQ(CEs().GetGroupInstStages(1).size(), 1u);
    EXPECT_TRUE(CEs().GetGroupInstStages(1)[0].GetFlag4());

    ASSERT_EQ(CEs().GetObjFuncStages(1).size(), 1u);
    const ArdoObjFuncStageData& layout = CEs().GetObjFuncStages(1)[0];
    EXPECT_EQ(layout.GetName(), L"Layout");
    // The getters do not follow the order of the fields: the value comes from field 6, behind the
    // second flag in field 5. Swapping the two in the loader would break these checks.
    EXPECT_TRUE(layout.GetFirstFlag());    // field 4
    EXPECT_EQ(layout.GetValue(), 6);       // field 6
    EXPECT_FALSE(layout.GetSecondFlag());  // field 5

    ASSERT_EQ(CEs().GetDefAuxDataPublicity(1).size(), 1u);
    const ArdoDefAuxData& size = CEs().GetDefAuxDataPublicity(1)[0];
    EXPECT_EQ(size.GetName(), L"Size");
    EXPECT_EQ(size.GetValue1(), 3);
    EXPECT_EQ(size.GetValue3(), 9);

    ASSERT_EQ(CEs().GetVirtualPaths(1).size(), 2u);
    EXPECT_EQ(CEs().GetVirtualPaths(1)[0].GetText3(), L"third");
    EXPECT_EQ(CEs().GetVirtualPathValue(1, 60), 77);
    EXPECT_EQ(CEs().GetVirtualPathValue(1, 61), 78);
    // A path id that is not in the list gives 0, so callers cannot tell it from a path whose value
    // is 0.
    EXPECT_EQ(CEs().GetVirtualPathValue(1, 62), 0);
}

TEST(CECache, TransitionsOfALoadMakeOneRecordOfTheCE)
{
    const auto& pages = CEs().GetValidNextPageStages(1);
    // All transitions of one load are gathered into a single record that carries the CE id,
    // instead of one record per pair.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].GetCEId(), 1);
    EXPECT_TRUE(pages[0].IsValidTransition({10, 11}));
    EXPECT_TRUE(pages[0].IsValidTransition({11, 12}));
    // Transitions are not chained: 10 to 11 and 11 to 12 are valid, yet 10 to 12 is refused.
    EXPECT_FALSE(pages[0].IsValidTransition({10, 12}));
    EXPECT_TRUE(pages[0].IsValidTransition({13, 13}));
    const auto& eis = CEs().GetValidNextEIStages(1);
    ASSERT_EQ(eis.size(), 1u);
    EXPECT_TRUE(eis[0].IsValidTransition({20, 21}));
    // A pair is directed, from the current stage to the next, so allowing 20 to 21 does not allow
    // the way back.
    EXPECT_FALSE(eis[0].IsValidTransition({21, 20}));
    // A CE without transitions still gets its one record.
    ASSERT_EQ(CEs().GetValidNextPageStages(3).size(), 1u);
    EXPECT_TRUE(CEs().GetValidNextPageStages(3)[0].GetTransitions().empty());
}

// A failed fetch is shown once and leaves the list empty for the session:
// later questions (a panel asking at every paint) send nothing and show
// nothing, even once the server would answer.
TEST(CECache, AFailedListIsShownOnceAndNotFetchedAgain)
{
    // This first question triggers the fetch that fails. The caller just gets colour 0, the same
    // answer as for an unknown stage, while the failure goes to the presenter.
    EXPECT_EQ(CEs().GetPageStageColour(2, 10), 0);
    EXPECT_EQ(gReported, 1);
    EXPECT_EQ(gLastReportedCode, 20);
    EXPECT_EQ(CEs().GetPageStageName(2, 10), L"");
    EXPECT_EQ(CEs().GetPageStageLimit(2), 0);
    // With the list empty there is no limit, so clamping returns the stage as given. For CE 1 the
    // same stage 13 would become 12.
    EXPECT_EQ(CEs().ClampPageStage(2, 13), 13);
    EXPECT_EQ(Sent(kGetPageStages, 2), 1u);
    EXPECT_EQ(gReported, 1);

    // From here the server would answer with a stage 15 named Back. The empty name below therefore
    // proves that the cache did not ask again, and not merely that the server failed twice.
    gPeer->SetHandler(kGetPageStages, [](const ardopeer::RecordedRequest&) {
        using namespace ardopeer;
        return CannedReply{Reply(kGetPageStages, {List({List({Int(15), Text(L"Back"), Int(7), Int(1)})}), Int(15)})};
    });
    EXPECT_EQ(CEs().GetPageStageName(2, 15), L"");
    EXPECT_EQ(Sent(kGetPageStages, 2), 1u);
    EXPECT_EQ(gReported, 1);
}

// The error dialog of a failed fetch runs while the list is being loaded; a
// question it asks about the same CE (a repaint, say) gets the list as it
// stands instead of waiting for itself.
TEST(CECache, AQuestionAskedUnderTheErrorOfAFetchDoesNotWaitForIt)
{
    // Static because the hook cannot capture a local. The start value 99 makes a hook that never
    // ran visible, since the nested question is expected to give 0.
    static size_t nestedSize = 99;
    gOnReport = [] {
        // Cleared before the nested questions, so that a report caused by one of them does not
        // enter the hook a second time.
        gOnReport = nullptr;
        nestedSize = CEs().GetPageStages(2).size();
        CEs().GetEiStages(2);  // another list of the same CE is fetched meanwhile
    };
    EXPECT_TRUE(CEs().GetPageStages(2).empty());
    EXPECT_EQ(nestedSize, 0u);
    // The nested question for the same list sent nothing of its own, while the other list of CE 2
    // was fetched during the unfinished load.
    EXPECT_EQ(Sent(kGetPageStages, 2), 1u);
    EXPECT_EQ(Sent(kGetEiStages, 2), 1u);
}

// Global data cache -------------------------------------------------------------------------

constexpr int kGetUsers = 32;
// Codes are the command types the peer counts by. The lists further down are checked by their bare
// numbers in the same way.
constexpr int kGetActions = 149;

TEST(GlobalDataCache, UsersAreFetchedOnceAndTheFirstOfAnIdIsKept)
{
    EXPECT_EQ(Lists().GetUsers().size(), 2u);
    EXPECT_EQ(Lists().GetUser(1), L"Anna Smith");
    EXPECT_EQ(Lists().GetUsers().at(1).GetSecondText(), L"anna");
    EXPECT_EQ(Lists().GetUser(2), L"Bob Jones");
    const std::wstring& unknown = Lists().GetUser(3);
    EXPECT_EQ(unknown, L"");
    // Lookups return references, so the answer for a missing entry must outlive the call. Both
    // lists hand out the same empty string object, which the compared addresses show.
    EXPECT_EQ(&unknown, &Lists().GetObjFuncTypeName(99));
    EXPECT_EQ(Sent(kGetUsers), 1u);
}

TEST(GlobalDataCache, ActionsAreFetchedAgainOnlyOnAReload)
{
    ASSERT_EQ(Lists().GetActions(false).size(), 1u);
    Lists().GetActions(false);
    EXPECT_EQ(Sent(kGetActions), 1u);
    // The reference is taken after the reload. The size check below shows that a reload replaces
    // the old records instead of adding to them.
    const std::vector<ArdoActionData>& actions = Lists().GetActions(true);
    EXPECT_EQ(Sent(kGetActions), 2u);
    ASSERT_EQ(actions.size(), 1u);
    const ArdoActionData& send = actions[0];
    EXPECT_EQ(send.id, 1);
    EXPECT_EQ(send.firstText, L"Send");
    EXPECT_EQ(send.secondText, L"to print");
    EXPECT_EQ(send.value, 4);
    const std::map<int, std::pair<int, int>> stages{{1, {1, 13}}, {2, {2, 7}}};  // CE 1's later relation
    EXPECT_EQ(send.pageStages, stages);
}

TEST(GlobalDataCache, ReloadableListsAreFetchedAgainOnRequest)
{
    // The first call passes false and still fetches, because nothing is loaded yet. With true the
    // list is requested again although it is present, giving two requests, and the size stays 2.
    EXPECT_EQ(Lists().GetEITypes(false).size(), 2u);
    EXPECT_EQ(Lists().GetEITypes(true).size(), 2u);
    EXPECT_EQ(Sent(77), 2u);
    EXPECT_EQ(Lists().GetSchemas(false).size(), 1u);
    EXPECT_EQ(Lists().GetSchemas(true).size(), 1u);
    EXPECT_EQ(Sent(76), 2u);
}

TEST(GlobalDataCache, EachListIsBuiltFromItsRecords)
{
    const ArdoDepartmentData& sports = Lists().GetDepartments().at(5);
    EXPECT_EQ(sports.GetName(), L"Sports");
    // The two sets are filled crosswise: the first from field 5 and the second from field 4. Both
    // are sets of ids, so a swap would compile and show only here.
    EXPECT_EQ(sports.GetFirstIdSet(), (std::set<int>{3, 4}));  // field 5
    EXPECT_EQ(sports.GetSecondIdSet(), (std::set<int>{1, 2}));  // field 4

    const ArdoEIClassData& caption = Lists().GetEITypes(false).at(7);
    EXPECT_EQ(caption.GetName(), L"Caption");
    EXPECT_FALSE(caption.GetMainType());
    EXPECT_TRUE(caption.GetAdditionalType());

    const ArdoSchemaData& schema = Lists().GetSchemas(false).at(1);
    EXPECT_EQ(schema.GetName(), L"article.xsd");
    EXPECT_TRUE(schema.GetFlag3());
    EXPECT_EQ(schema.GetValue2(), 2);
    EXPECT_EQ(schema.GetValue4(), 4);

    EXPECT_EQ(Lists().GetObjFuncTypeName(3), L"Section");
    EXPECT_EQ(Lists().GetObjFuncClasses().at(0).GetName(), L"Class A");
    EXPECT_TRUE(Lists().GetGeneratorTaskNames().at(0).GetFlag3());
    EXPECT_EQ(Lists().GetGeneratorDocNames().at(0).GetType(), 0);
    EXPECT_EQ(Lists().GetGeneratorDocNames().at(0).GetText2(), L"y");

    const ArdoCustomPIData& credit = Lists().GetCustomPIData().at(1);
    EXPECT_EQ(credit.GetName(), L"Credit");
    EXPECT_EQ(credit.GetText4(), L"c");
    EXPECT_EQ(credit.GetValue5(), 5);

    EXPECT_EQ(Lists().GetBinaryFileTypes().at(1).GetName(), L"Image");
    const ArdoDummyLayoutData& tabloid = Lists().GetDummyLayouts().at(1);
    EXPECT_EQ(tabloid.GetValue4(), 4);
    EXPECT_TRUE(tabloid.GetPages().empty());
    EXPECT_FALSE(tabloid.GetPagesFlag());
    // No list above failed to load. Without this check, an expectation of 0 or of an empty value
    // could also be met by a failed fetch.
    EXPECT_EQ(gReported, 0);
}

TEST(GlobalDataCache, SchemasAreAskedForEveryTypeAndUser)
{
    Lists().GetSchemas(false);
    const auto requests = gPeer->Requests();
    // Searched by command type, since loading the schemas need not be the first request the peer
    // has recorded.
    auto schemas = std::find_if(requests.begin(), requests.end(),
                                [](const auto& request) { return request.command->mCommandType == 76; });
    ASSERT_NE(schemas, requests.end());
    // The caller passes just the reload flag; the cache itself fills both slots, -1 in the first
    // and 0 in the second.
    EXPECT_EQ(schemas->command->mParams->GetInt(0), -1);
    EXPECT_EQ(schemas->command->mParams->GetInt(1), 0);
}

TEST(GlobalDataCache, KeyedListsAreFetchedOncePerKey)
{
    const ArdoGlobalData::AuxDataList& colours = Lists().GetDefAuxDataList(3);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours.at(1).text, L"Red");
    EXPECT_EQ(colours.at(2).text, L"Blue");
    Lists().GetDefAuxDataList(3);
    EXPECT_EQ(Sent(155, 3), 1u);

    ASSERT_EQ(Lists().GetBinaryStages(1).size(), 2u);
    // The flag tells a missing stage from one whose name is empty, as both give an empty text.
    // Callers that do not care may pass null.
    bool found = false;
    EXPECT_EQ(Lists().GetBinaryStageName(1, 2, &found), L"Approved");
    EXPECT_TRUE(found);
    EXPECT_EQ(Lists().GetBinaryStageName(1, 3, &found), L"");
    EXPECT_FALSE(found);
    EXPECT_EQ(Lists().GetBinaryStageName(1, 3, nullptr), L"");
    const ArdoBinaryStageData& first = Lists().GetBinaryStages(1)[0];
    EXPECT_TRUE(first.GetFirstFlag());    // field 5
    EXPECT_EQ(first.GetValue(), 4);       // field 4
    EXPECT_FALSE(first.GetSecondFlag());  // field 6
    EXPECT_EQ(Sent(297, 1), 1u);
    // A type the server has no stages for.
    EXPECT_TRUE(Lists().GetBinaryStages(5).empty());
    Lists().GetBinaryStages(5);
    // An empty but successful answer counts as loaded, so type 5 is not asked for again.
    EXPECT_EQ(Sent(297, 5), 1u);
}

TEST(GlobalDataCache, AFailedKeyedListIsEmptyAndNotFetchedAgain)
{
    EXPECT_TRUE(Lists().GetDefAuxDataList(4).empty());
    EXPECT_TRUE(Lists().GetDefAuxDataList(4).empty());
    EXPECT_EQ(Sent(155, 4), 1u);
    // Starts as true, so the false expected below shows that the lookup wrote the flag even though
    // its fetch had failed.
    bool found = true;
    EXPECT_EQ(Lists().GetBinaryStageName(2, 1, &found), L"");
    EXPECT_FALSE(found);
    EXPECT_TRUE(Lists().GetBinaryStages(2).empty());
    EXPECT_EQ(Sent(297, 2), 1u);
    // Four questions, but two failed fetches: key 4 of the first list and type 2 of the second,
    // with one report for each.
    EXPECT_EQ(gReported, 2);
}

}  // namespace
