// Query definitions from the stand-in server: placeholders and the editors
// they make (order of first appearance, the V flag, the selection), direct
// parameters whose kind the catalogue overrides, a first parameter that is
// a user, parameter texts applied and collected, and a failed fetch.

#include "ArdoQuery.h"
#include "ArdoQueryExecuter.h"
#include "QueryTestServer.h"
#include "StoreSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int kBeta = 1;   // direct: Title (text), Stage (choice), Since (date)
constexpr int kAlpha = 2;  // lines: ?1 layout user, ?2 stage, V?3 name and $CS
constexpr int kAlpha2 = 3; // lines without parameters
constexpr int kUnknown = 99;

TEST(QueryPlaceholders, OnlyAWholeNonZeroNumberMakesAParameter)
{
    const struct {
        const wchar_t* operand;
        int number;
        bool vFlag;
    } cases[] = {
        {L"?2", 2, false}, {L"V?3", 3, true}, {L"?", 0, false}, {L"?a", 0, false}, {L"?0", 0, false},
        {L"V?", 0, true},  {L"$CS", 0, false}, {L"12", 0, false}, {L"?-4", -4, false}, {L"v?3", 0, false},
    };
    for (const auto& c : cases) {
        bool vFlag = !c.vFlag;
        EXPECT_EQ(ArdoQuery::PlaceholderNumber(c.operand, vFlag), c.number) << c.operand;
        if (c.number != 0)
            EXPECT_EQ(vFlag, c.vFlag) << c.operand;
    }
}

TEST(QueryDefinitions, LinesMakeEditorsFromTheCatalogueInOrderOfFirstUse)
{
    ArdoQuery query(kAlpha);
    EXPECT_EQ(query.GetType(), 0);
    EXPECT_EQ(query.GetObjectType(), 6);
    EXPECT_TRUE(query.UsesCurrentSelection());
    EXPECT_TRUE(query.HasParameters());
    EXPECT_TRUE(query.FirstParameterIsUser());
    ASSERT_EQ(query.GetLines().size(), 3u);
    const auto& editors = query.GetParameters();
    ASSERT_EQ(editors.size(), 3u);
    // The later lines inherit object type 6 from the first.
    EXPECT_EQ(editors[0]->GetLabel(), L"Checked out layout by");
    EXPECT_NE(dynamic_cast<ArdoQueryParameterChoice*>(editors[0]), nullptr);
    EXPECT_EQ(editors[1]->GetLabel(), L"Stage");
    EXPECT_EQ(editors[2]->GetLabel(), L"Name");
    EXPECT_NE(dynamic_cast<ArdoQueryParameterString*>(editors[2]), nullptr);
    EXPECT_EQ(editors[0]->GetVFlag(), 0);
    EXPECT_EQ(editors[2]->GetVFlag(), 1);
    // The user choice offers the server's users.
    const auto* users = static_cast<ArdoQueryParameterChoice*>(editors[0]);
    EXPECT_EQ(users->GetChoices().size(), 2u);

    // Empty pieces are dropped; surplus pieces ignored.
    query.ApplyParameterText(L"2,,21,harbour,extra");
    EXPECT_EQ(query.GetParameterText(), L"2,21,harbour");
    std::vector<std::wstring> values;
    query.CollectParameterValues(values);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"2", L"21", L"harbour"}));

    ArdoQuery plain(kAlpha2);
    EXPECT_FALSE(plain.HasParameters());
    EXPECT_FALSE(plain.FirstParameterIsUser());
    EXPECT_FALSE(plain.UsesCurrentSelection());
    EXPECT_FALSE(plain.AskParameters());
}

TEST(QueryDefinitions, ADirectParametersKindIsTheCataloguesWhenItNamesAField)
{
    ArdoQuery query(kBeta);
    EXPECT_EQ(query.GetType(), 1);
    EXPECT_EQ(query.GetName(), L"beta");
    EXPECT_EQ(query.GetObjectType(), 6);
    EXPECT_FALSE(query.FirstParameterIsUser());
    ASSERT_EQ(query.GetDirectParameters().size(), 3u);
    const auto& editors = query.GetParameters();
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_NE(dynamic_cast<ArdoQueryParameterString*>(editors[0]), nullptr);
    // Kind 0 given, the entity's "Stage" is a choice and "Creation date" a
    // date: the catalogue decides; the labels stay the query's.
    const auto* stage = dynamic_cast<ArdoQueryParameterChoice*>(editors[1]);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->GetLabel(), L"Stage");
    EXPECT_EQ(stage->GetChoices().at(20), L"News-Writing");
    EXPECT_NE(dynamic_cast<ArdoQueryParameterDate*>(editors[2]), nullptr);
    EXPECT_EQ(editors[2]->GetLabel(), L"Since");
    // A direct kind outside the table makes no editor.
    EXPECT_EQ(ArdoQuery::MakeEditor(7, L"x", 0, nullptr), nullptr);
    std::unique_ptr<ArdoQueryParameter> choiceWithoutField(ArdoQuery::MakeEditor(2, L"x", 0, nullptr));
    EXPECT_TRUE(static_cast<ArdoQueryParameterChoice*>(choiceWithoutField.get())->GetChoices().empty());
}

using QueryDefinitionRun = querytest::LoggedIn;

TEST_F(QueryDefinitionRun, AFailedFetchLeavesAnEmptyQueryAndARunSendsTheUserIdOnly)
{
    const int reported = querytest::Reported();
    ArdoQuery query(kUnknown);
    EXPECT_EQ(query.GetType(), 0);
    EXPECT_FALSE(query.HasParameters());
    EXPECT_FALSE(query.AskParameters());
    EXPECT_GT(querytest::Reported().load(), reported) << "the failure is shown";

    struct Nothing : ArdoQueryExecuterListener {
        void ItemFound(ArdoItem*) override { ++found; }
        int found = 0;
    } listener;
    const size_t runs = querytest::Sent(267).size();
    ArdoQueryExecuter executer(querytest::kUserId);
    EXPECT_EQ(executer.Execute(kUnknown, listener, -1, false), 0);
    const auto sent = querytest::Sent(267);
    ASSERT_EQ(sent.size(), runs + 1);
    const tws__array* values = ardopeer::Params(sent.back())->GetArray(10);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->__sizeitem, 1);
    EXPECT_EQ(values->GetArray(0)->GetString(1), std::to_wstring(querytest::kUserId));
}

}  // namespace
