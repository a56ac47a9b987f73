// Listing and running stored queries against the stand-in server: the
// combo box's order and what it leaves out, a kept selection, and the
// request slots of a run with and without selected items and a front
// document (whose edited page comes twice), the items found, reused
// parameter texts, and a cancelled dialog that sends nothing.

#include "ArdoCurrentSelection.h"
#include "ArdoItem.h"
#include "ArdoQueryExecuter.h"
#include "DLDocument.h"
#include "OxTestDocument.h"
#include "QueryTestServer.h"
#include "StoreSupport.h"
#include "TwOxDocData.h"
#include "TwOxPageData.h"
#include "TwSelectionState.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kExecBeta = 1;
constexpr int kExecAlpha = 2;
constexpr int kExecAlpha2 = 3;

std::vector<std::pair<juce::String, int>> Listed(const juce::ComboBox& box)
{
    std::vector<std::pair<juce::String, int>> items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.emplace_back(box.getItemText(i), box.getItemId(i));
    return items;
}

struct CountingBoxListener : juce::ComboBox::Listener {
    void comboBoxChanged(juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

TEST(QueryList, SortedIgnoringCaseWithoutNamelessOrIdlessQueries)
{
    juce::ComboBox box;
    CountingBoxListener listener;
    box.addListener(&listener);
    std::map<int, ArdoQueryDefinition> definitions;
    // The two object types go out in slot 2 in the order given. Of the five records that come
    // back, two lack a name or an id and stay out of the box.
    ArdoQueryExecuter(querytest::kUserId).FillQueryCombo(box, {6, 4}, &definitions);
    using Items = std::vector<std::pair<juce::String, int>>;
    EXPECT_EQ(Listed(box), (Items{{"Alpha", 2}, {"alpha2", 3}, {"beta", 1}}));
    EXPECT_EQ(definitions.size(), 5u) << "the map has every record, listed or not";
    EXPECT_EQ(definitions.at(2).name, L"Alpha");
    EXPECT_EQ(definitions.at(2).field3, 6);

    const auto sent = querytest::Sent(6);
    ASSERT_FALSE(sent.empty());
    const tws__array* params = ardopeer::Params(sent.back());
    EXPECT_EQ(params->GetInt(0), querytest::kUserId);
    EXPECT_FALSE(params->GetBool(1));
    ASSERT_NE(params->GetArray(2), nullptr);
    EXPECT_EQ(params->GetArray(2)->GetInt(0), 6);
    EXPECT_EQ(params->GetArray(2)->GetInt(1), 4);

    // Refilled with a query chosen: kept, silently; one that is gone is
    // not selected.
    box.setSelectedId(3, juce::dontSendNotification);
    ArdoQueryExecuter(querytest::kUserId).FillQueryCombo(box, {6});
    EXPECT_EQ(box.getSelectedId(), 3);
    // An item the server does not know: the refill drops it, and the selection falls to 0, which
    // in a combo box means nothing chosen.
    box.addItem("Gone", 77);
    box.setSelectedId(77, juce::dontSendNotification);
    ArdoQueryExecuter(querytest::kUserId).FillQueryCombo(box, {6});
    EXPECT_EQ(box.getSelectedId(), 0);
    EXPECT_EQ(box.getNumItems(), 3);
    // Zero after three fills: neither the kept nor the lost selection may reach a listener as if
    // the user had chosen.
    EXPECT_EQ(listener.changes, 0);
    box.removeListener(&listener);
}

TEST(QueryList, TheSorterComparesUpperCasedCharacters)
{
    ArdoQuerySorter sorter;
    // alp is a prefix of Alpha, and Alpha of alpha2, so the shorter name goes first. _x shows
    // which case is compared: in lower case '_' (0x5F) would come before 'a' (0x61) and lead the
    // list.
    for (const auto& [name, id] : std::vector<std::pair<std::wstring, int>>{
             {L"beta", 1}, {L"Alpha", 2}, {L"alpha2", 3}, {L"alp", 4}, {L"_x", 5}})
        sorter.Add(name, id);
    sorter.Sort();
    std::vector<int> order;
    for (const auto& entry : sorter.GetEntries())
        order.push_back(entry.second);
    // '_' (0x5F) sorts after the upper-case letters.
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 1, 5}));
}

// Takes a reference to each item it is handed and gives it back in the destructor, so the items
// can serve as a selection for later runs as long as the collector lives.
class Collecting : public ArdoQueryExecuterListener {
public:
    ~Collecting()
    {
        for (ArdoItem* item : items)
            item->Release();
    }
    void ItemFound(ArdoItem* item) override
    {
        item->Retain();
        items.push_back(item);
    }
    void QueryDone() override { ++done; }
    std::vector<ArdoItem*> items;
    int done = 0;
};

// The slots of the last run sent.
const tws__array* LastRun()
{
    // The array returned is read after this function ends, so the requests it comes from are kept
    // in a static. The next call replaces them, and a pointer from an earlier call must then be
    // fetched again. The result is null when no run was sent.
    static std::vector<ardopeer::RecordedRequest> sent;
    sent = querytest::Sent(267);
    return sent.empty() ? nullptr : ardopeer::Params(sent.back());
}

bool IsSet(const tws__array* params, int slot)
{
    // A slot without a value is either absent or holds a tws__empty element; both count as unset.
    const xsd__anyType* item = params->GetItem(static_cast<ULONG64>(slot));
    return item != nullptr && item->soap_type() != SOAP_TYPE_tws__empty;
}

// Slot 10 is a list of small arrays whose element 1 is the text; a run without the list gives an
// empty vector.
std::vector<std::wstring> Values(const tws__array* params)
{
    std::vector<std::wstring> values;
    if (const tws__array* list = params->GetArray(10))
        for (int i = 0; i < list->__sizeitem; ++i)
            values.push_back(list->GetArray(static_cast<ULONG64>(i))->GetString(1));
    return values;
}

using QueryRun = querytest::LoggedIn;

TEST_F(QueryRun, SlotsCarryTheSelectionPagingAndValuesAndItemsArrive)
{
    // Static state shared by the process: these two come back as slots 1 and 2, and are set to 0
    // again at the end for the tests that follow.
    TwSelectionState::documentId = 500;
    TwSelectionState::instPubId = 10;
    Collecting found;
    ArdoQueryExecuter executer(querytest::kUserId);
    // The empty piece is dropped, so three values remain for three parameters; the user id 7 goes
    // ahead of them in slot 10.
    executer.SetParameterText(L"2,,21,harbour");
    EXPECT_EQ(executer.Execute(kExecAlpha, found, 4, true), 3) << "the reply's number of pages";
    ASSERT_EQ(found.items.size(), 2u);
    EXPECT_EQ(found.items[0]->GetId(), 601);
    EXPECT_EQ(found.items[1]->GetId(), 600);
    EXPECT_EQ(found.done, 1);
    EXPECT_TRUE(executer.UsesCurrentSelection());
    EXPECT_EQ(executer.GetQueryObjectType(), 6);
    EXPECT_EQ(executer.GetParameters().size(), 3u);
    EXPECT_EQ(executer.GetParameterText(), L"2,,21,harbour") << "given, not rewritten";
    EXPECT_EQ(executer.GetFirstParameterUserId(), 2);

    const tws__array* params = LastRun();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->GetInt(0), kExecAlpha);
    EXPECT_EQ(params->GetString(1), L"500");
    EXPECT_EQ(params->GetString(2), L"10");
    EXPECT_FALSE(IsSet(params, 3)) << "nothing selected";
    EXPECT_FALSE(IsSet(params, 4));
    EXPECT_FALSE(IsSet(params, 5)) << "no front document";
    EXPECT_EQ(params->GetInt(6), 4);
    EXPECT_EQ(params->GetInt(7), ArdoLoginData::GetInstance().GetPageSize());
    EXPECT_TRUE(params->GetBool(8));
    EXPECT_FALSE(params->GetBool(9));
    EXPECT_EQ(Values(params), (std::vector<std::wstring>{L"7", L"2", L"21", L"harbour"}));

    // The items given stand for the selection: one id alone, several in
    // parentheses, the type of the first.
    const std::vector<ArdoItem*> selection(found.items.begin(), found.items.end());
    const std::vector<ArdoItem*> single(found.items.begin(), found.items.begin() + 1);
    Collecting again;
    ArdoQueryExecuter second(querytest::kUserId);
    EXPECT_EQ(second.Execute(kExecAlpha2, again, -1, false, &single), 1);
    params = LastRun();
    EXPECT_EQ(params->GetString(3), L"601");
    EXPECT_EQ(params->GetInt(4), 6);
    EXPECT_EQ(Values(params), (std::vector<std::wstring>{L"7"})) << "no parameters: the user id alone";
    ArdoQueryExecuter third(querytest::kUserId);
    third.Execute(kExecAlpha2, again, -1, false, &selection);
    EXPECT_EQ(LastRun()->GetString(3), L"(601,600)");

    // Without a list, the process's current selection.
    ArdoCurrentSelection::GetInstance().SetSelection(single);
    ArdoQueryExecuter fourth(querytest::kUserId);
    fourth.Execute(kExecAlpha2, again, -1, false);
    EXPECT_EQ(LastRun()->GetString(3), L"601");
    // Emptied before the collector gives its items back, so that the shared selection does not
    // outlast them.
    ArdoCurrentSelection::GetInstance().SetSelection({});
    TwSelectionState::documentId = 0;
    TwSelectionState::instPubId = 0;
}

TEST_F(QueryRun, ACancelledDialogSendsNothingAndReturnsZero)
{
    // Without a display the dialog ends as closed: cancelled.
    const size_t runs = querytest::Sent(267).size();
    Collecting found;
    ArdoQueryExecuter executer(querytest::kUserId);
    // This query has three parameters and no text was set beforehand, so the values have to be
    // asked for.
    EXPECT_EQ(executer.Execute(kExecBeta, found, -1, false), 0);
    // Compared with the number before, since the runs of other tests stay recorded.
    EXPECT_EQ(querytest::Sent(267).size(), runs);
    EXPECT_EQ(found.done, 0);
    EXPECT_TRUE(executer.GetParameterText().empty());
    EXPECT_EQ(executer.GetParameters().size(), 3u) << "the copies are kept";
    EXPECT_EQ(executer.GetFirstParameterUserId(), 0);
}

TEST_F(QueryRun, TheFrontDocumentsPagesComeEditedFirstThenAllInOrder)
{
    OxTestDocument& doc = fDoc;
    const UIDRef second = doc.AddPage();
    const UIDRef third = doc.AddPage();
    // Each page with its page id and the id given to SetEiId; 602 is the one that SetEiInfo names
    // below, which makes page 102 the edited one.
    const std::pair<UIDRef, std::pair<int, int>> pages[] = {
        {doc.page, {101, 0}}, {second, {102, 602}}, {third, {103, 0}}};
    for (const auto& [page, ids] : pages) {
        TwOxPageData record(page);
        record.SetPageId(ids.first);
        record.SetEiId(ids.second);
    }
    DLDocument document(doc.document);
    document.SetEiInfo(602, 0, 102, false, true);  // being edited
    EXPECT_EQ(ArdoQueryExecuter::GetFrontPageIds(), (std::vector<int>{102})) << "not a server document";
    document.GetDocData()->SetLinkedToServer(true);
    // Once linked, the edited page 102 leads and 101, 102, 103 follow in document order. The
    // repeated 102 is expected, so the list must not be freed of duplicates.
    EXPECT_EQ(ArdoQueryExecuter::GetFrontPageIds(), (std::vector<int>{102, 101, 102, 103}));

    Collecting found;
    // An empty list, not a null one: this run selects nothing, so slot 3 stays unset and the type
    // in slot 4 comes from the pages.
    std::vector<ArdoItem*> none;
    ArdoQueryExecuter executer(querytest::kUserId);
    executer.Execute(kExecAlpha2, found, -1, false, &none);
    const tws__array* params = LastRun();
    EXPECT_EQ(params->GetString(5), L"(102,101,102,103)");
    EXPECT_EQ(params->GetInt(4), 5);
    EXPECT_FALSE(IsSet(params, 3));

    // Selected items too: their ids stay, the type is the pages'.
    ASSERT_EQ(found.items.size(), 1u);
    // A second collector, because the items of the first are the selection being passed; adding to
    // that list during the run would change it.
    Collecting again;
    ArdoQueryExecuter withSelection(querytest::kUserId);
    withSelection.Execute(kExecAlpha2, again, -1, false, &found.items);
    // Fetched again, as this call replaces the requests that the old pointer led into.
    params = LastRun();
    EXPECT_EQ(params->GetString(3), L"601");
    EXPECT_EQ(params->GetInt(4), 5);
}

}  // namespace

