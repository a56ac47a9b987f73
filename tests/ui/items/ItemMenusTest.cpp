// The advertisement's columns per CE, the context-menu mechanics shared by
// the displays, and the binaries' own menu: its enable rules over the
// selection and the privileges, and the asset operations it runs.

#include "ArdoItemDisplay.h"
#include "ArdoItemDisplayAd.h"
#include "ArdoItemDisplayBinaries.h"
#include "ArdoItemTypes.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace itemstest;

namespace {

ArdoItemDisplay& DisplayOfType(int type) { return *ArdoItemDisplay::GetDisplay(type); }

// A field of an advertisement: definition id, kind and value.
xsd__anyType* Field(int fieldId, int kind, const wchar_t* value)
{
    return List({Int(fieldId), Text(L"f"), Text(value), Int(kind)});
}

// An advertisement of a CE with a list of fields.
Record Ad(int id, int ceId, xsd__anyType* fields) { return Record(9, id, {{15, Int(ceId)}, {10, fields}}); }

}  // namespace

// CE 1 has three advertisement fields (Size, Client, Zone), CE 2 one.
TEST(ItemDisplayAd, ExtraColumnsPerCE)
{
    ArdoItemDisplay& ads = DisplayOfType(9);
    EXPECT_EQ(ads.GetColumnCount(1), 14);
    EXPECT_EQ(ads.GetColumnCount(2), 12);
    EXPECT_EQ(ads.GetColumnHeader(10, 1), L"Odd Even");
    EXPECT_EQ(ads.GetColumnHeader(11, 1), L"Size");
    EXPECT_EQ(ads.GetColumnHeader(12, 1), L"Client");
    EXPECT_EQ(ads.GetColumnHeader(13, 1), L"Zone");
    EXPECT_EQ(ads.GetColumnHeader(14, 1), L"");
    EXPECT_EQ(ads.GetColumnHeader(11, 2), L"Section");
    EXPECT_EQ(ads.GetColumnWidth(13, 1), 60);
    EXPECT_EQ(ads.GetColumnWidth(14, 1), 0);

    Held small = Take(Ad(601, 1, List({Field(70, 2, L"9"), Field(71, 1, L"acme")})));
    Held large = Take(Ad(602, 1, List({Field(70, 2, L"10")})));
    Held other = Take(Ad(603, 2, List({Field(70, 2, L"1"), Field(80, 1, L"Sports")})));
    EXPECT_EQ(ads.GetCellText(small.get(), 11), L"9");
    EXPECT_EQ(ads.GetCellText(small.get(), 12), L"acme");
    EXPECT_EQ(ads.GetCellText(large.get(), 12), L"");  // no field for the definition
    EXPECT_EQ(ads.GetCellText(small.get(), 14), L"");
    // The cell looks the definitions up in the advertisement's own CE.
    EXPECT_EQ(ads.GetCellText(other.get(), 11), L"Sports");
    EXPECT_EQ(ads.GetCellText(small.get(), 0), L"601");

    EXPECT_LT(ads.Compare(small.get(), large.get(), 11), 0);  // integer fields by value
    EXPECT_GT(ads.Compare(large.get(), small.get(), 11), 0);
    EXPECT_GT(ads.Compare(small.get(), large.get(), 12), 0);  // one without the field goes first
    EXPECT_LT(ads.Compare(small.get(), other.get(), 11), 0);  // different CEs by CE
    EXPECT_EQ(ads.Compare(small.get(), large.get(), 14), 0);
    EXPECT_LT(ads.Compare(small.get(), large.get(), 0), 0);
}

namespace {

// What the menu actions of the test display were asked, in order.
std::vector<std::string> gLog;

class RecordingAction : public ArdoMenuAction {
public:
    explicit RecordingAction(int entries) : fEntries(entries) {}
    void FillMenu(juce::PopupMenu& menu, const std::vector<ArdoItem*>& items) override
    {
        gLog.push_back("fill " + std::to_string(items.size()));
        menu.addSeparator();
        for (int id = 1; id <= fEntries; ++id)
            menu.addItem(id, "entry", id != 1);
    }
    void Execute(int menuId, const std::vector<ArdoItem*>& items) override
    {
        gLog.push_back("execute " + std::to_string(menuId) + " on " + std::to_string(items.size()) + " shift "
                       + std::to_string(IsShiftDown()) + " ctrl " + std::to_string(IsCtrlDown()) + " alt "
                       + std::to_string(IsAltDown()));
    }

private:
    int fEntries;
};

class MenuDisplay : public ArdoItemDisplay {
public:
    explicit MenuDisplay(int entries) : fEntries(entries) {}

protected:
    std::unique_ptr<ArdoMenuAction> MakeMenuAction() const override
    {
        return std::make_unique<RecordingAction>(fEntries);
    }

private:
    int fEntries;
};

class ItemMenus : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        gLog.clear();
        ArdoItemDisplay::SetMenuRunner([this](const juce::PopupMenu& menu) {
            ++fShown;
            fShownEnabled.clear();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
                if (it.getItem().isSeparator)
                    fShownEnabled.push_back('-');
                else
                    fShownEnabled.push_back(it.getItem().isEnabled ? '1' : '0');
            }
            return fChoice;
        });
    }
    void TearDown() override
    {
        ArdoItemDisplay::SetMenuRunner(nullptr);
        ArdoItemDisplayBinaries::SetOperations(nullptr);
        JuceTest::TearDown();
    }

    int fChoice = 0;
    int fShown = 0;
    std::string fShownEnabled;
};

}  // namespace

// The menu is shown when it holds an entry (disabled ones count,
// separators do not); the choice runs through a new action with the
// modifier keys; a dismissed menu runs nothing.
TEST_F(ItemMenus, ChoiceRunsThroughTheTypesAction)
{
    Held item = Take(Record(6, 610));
    const std::vector<ArdoItem*> selected{item.get()};
    MenuDisplay onlyDisabled(1);
    fChoice = 0;
    onlyDisabled.ShowContextMenu(selected);
    EXPECT_EQ(fShown, 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"fill 1"}));

    MenuDisplay empty(0);
    empty.ShowContextMenu(selected);
    EXPECT_EQ(fShown, 1);  // a menu of separators only is not shown

    gLog.clear();
    MenuDisplay two(2);
    fChoice = 2;
    two.ShowContextMenu(selected);
    EXPECT_EQ(gLog, (std::vector<std::string>{"fill 1", "execute 2 on 1 shift 0 ctrl 0 alt 0"}));

    gLog.clear();
    two.RunMenuCommand(1, selected, 1 | 4);
    two.RunMenuCommand(1, {}, 2);
    EXPECT_EQ(gLog, (std::vector<std::string>{"execute 1 on 1 shift 1 ctrl 0 alt 1", "execute 1 on 0 shift 0 ctrl 1 alt 0"}));

    gLog.clear();
    two.HandleMenuChoice(0, selected);
    EXPECT_TRUE(gLog.empty());

    EXPECT_EQ(ArdoItemDisplay::ModifierWord(juce::ModifierKeys(juce::ModifierKeys::shiftModifier)), 1);
    EXPECT_EQ(ArdoItemDisplay::ModifierWord(juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)), 2);
    EXPECT_EQ(ArdoItemDisplay::ModifierWord(
                  juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier)),
              5);
}

// Types whose menu actions offer nothing show no menu.
TEST_F(ItemMenus, PublicationInstancesAndUsersShowNoMenu)
{
    Held instance = Take(Record(3, 611));
    fChoice = 1;
    for (int type : {0, 1, 2, 3, 4, 5, 9, 12, 13})
        DisplayOfType(type).ShowContextMenu({instance.get()});
    EXPECT_EQ(fShown, 0);
}

namespace {

using Facts = ArdoItemDisplayBinaries::MenuFacts;

// Answers who has each binary checked out from a table and records the
// operations run.
class FakeOperations : public ArdoItemDisplayBinaries::Operations {
public:
    std::map<int, int> checkedOutBy;  // by binary id; absent: the question fails
    int failEditAt = 0;               // the binary whose edit fails
    std::vector<std::wstring> calls;

    int GetCheckedOutBy(ArdoItemBinary& binary) override
    {
        const auto found = checkedOutBy.find(binary.GetId());
        return found != checkedOutBy.end() ? found->second : -1;
    }
    bool EditBinary(ArdoItemBinary& binary, bool choose, std::wstring* application) override
    {
        calls.push_back(L"edit " + std::to_wstring(binary.GetId()) + (choose ? L" choose" : L"")
                        + (application != nullptr ? L" app=" + *application : L" no-app"));
        if (application != nullptr && application->empty())
            *application = L"viewer";
        return binary.GetId() != failEditAt;
    }
    bool CheckInBinary(ArdoItemBinary& binary) override
    {
        calls.push_back(L"check in " + std::to_wstring(binary.GetId()));
        return true;
    }
    void UndoCheckOut(ArdoItemBinary& binary) override { calls.push_back(L"undo " + std::to_wstring(binary.GetId())); }
    bool AssignEditFile(ArdoItemBinary& binary) override
    {
        calls.push_back(L"assign " + std::to_wstring(binary.GetId()));
        return true;
    }
    void DeleteBinaries(const std::vector<ArdoItem*>& selected) override
    {
        calls.push_back(L"delete " + std::to_wstring(selected.size()));
    }
};

std::string Enabled(const Facts& facts)
{
    std::string text;
    for (bool enabled : ArdoItemDisplayBinaries::EnabledEntries(facts))
        text += enabled ? '1' : '0';
    return text;
}

constexpr int kMe = 7;

}  // namespace

// The enable rules of the six entries (edit, edit with, check in, undo,
// assign, delete) over the selection's flags and the privileges 1051
// (check in), 1052 (delete) and 1055 (undo another's check-out).
TEST(BinaryMenu, EnableMatrix)
{
    struct Case {
        const char* what;
        Facts facts;
        const char* enabled;
    };
    const Case cases[] = {
        {"nothing selected", {0, false, false, false, false, false, false}, "000000"},
        {"nothing selected, every privilege", {0, false, false, false, true, true, true}, "000001"},
        {"one of another user's", {1, true, true, false, false, false, false}, "000000"},
        {"one of another user's, may undo", {1, true, true, false, true, true, true}, "000100"},
        {"one without a file, free", {1, false, false, false, false, false, false}, "000010"},
        {"one without a file, free, may delete", {1, false, false, false, false, true, false}, "000011"},
        {"one with a file, free", {1, false, true, false, false, true, false}, "110001"},
        {"one of mine", {1, true, true, true, false, false, false}, "110100"},
        {"one of mine without check-in privilege", {1, true, true, true, false, true, false}, "110100"},
        {"one of mine with check-in privilege", {1, true, true, true, true, true, false}, "111100"},
        {"two of mine", {2, true, true, true, true, true, true}, "110000"},
        {"two, one without a file", {2, false, false, false, true, true, true}, "000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Enabled(c.facts), c.enabled);
    }
}

// The flags of a selection: who has each binary (a failed question counts
// as nobody), whether each has a file, and whether another type is mixed in.
TEST(BinaryMenu, FactsOfASelection)
{
    FakeOperations operations;
    ArdoItemDisplayBinaries::SetOperations(&operations);
    Held mine = Take(Record(16, 620, {{5, Text(L"a.jpg")}}));
    Held mineToo = Take(Record(16, 621, {{5, Text(L"b.jpg")}}));
    Held others = Take(Record(16, 622, {{5, Text(L"c.jpg")}}));
    Held bare = Take(Record(16, 623));
    Held unknown = Take(Record(16, 624, {{5, Text(L"d.jpg")}}));
    Held page = Take(Record(5, 625));
    operations.checkedOutBy = {{620, kMe}, {621, kMe}, {622, 9}, {623, 0}};

    auto facts = [](std::vector<ArdoItem*> selected) {
        const Facts f = ArdoItemDisplayBinaries::GatherFacts(selected, kMe);
        return std::to_string(f.count) + (f.allCheckedOut ? "C" : "c") + (f.allHaveFile ? "F" : "f")
               + (f.allMine ? "M" : "m");
    };
    EXPECT_EQ(facts({}), "0cfm");
    EXPECT_EQ(facts({mine.get(), mineToo.get()}), "2CFM");
    EXPECT_EQ(facts({others.get()}), "1CFm");
    EXPECT_EQ(facts({bare.get()}), "1cfm");
    EXPECT_EQ(facts({unknown.get()}), "1cFm");
    EXPECT_EQ(facts({mine.get(), page.get()}), "2cfm");
    EXPECT_EQ(facts({mine.get(), others.get()}), "2CFm");
    ArdoItemDisplayBinaries::SetOperations(nullptr);
}

// The menu is shown with its entries and separators also when all are
// disabled; the chosen entry runs the asset operation.
TEST_F(ItemMenus, BinaryMenuRunsTheChosenOperation)
{
    FakeOperations operations;
    ArdoItemDisplayBinaries::SetOperations(&operations);
    Held first = Take(Record(16, 630, {{5, Text(L"a.jpg")}}));
    Held second = Take(Record(16, 631, {{5, Text(L"b.tif")}}));
    Held third = Take(Record(16, 632, {{5, Text(L"c.png")}}));
    Held bare = Take(Record(16, 633));
    operations.checkedOutBy = {{630, 0}, {631, 0}, {632, 0}, {633, -1}};
    ArdoItemDisplay& binaries = DisplayOfType(16);

    fChoice = 0;
    binaries.ShowContextMenu({});
    EXPECT_EQ(fShown, 1);
    EXPECT_EQ(fShownEnabled, "00-000-0");  // not logged in: no privileges
    EXPECT_TRUE(operations.calls.empty());

    // Edit stops at the first binary that cannot be opened; the application
    // chosen for one serves the next.
    operations.failEditAt = 631;
    fChoice = ArdoItemDisplayBinaries::kEdit;
    binaries.ShowContextMenu({first.get(), second.get(), third.get()});
    EXPECT_EQ(fShownEnabled, "11-000-0");
    EXPECT_EQ(operations.calls, (std::vector<std::wstring>{L"edit 630 app=", L"edit 631 app=viewer"}));

    operations.calls.clear();
    operations.failEditAt = 0;
    fChoice = ArdoItemDisplayBinaries::kEditWith;
    binaries.ShowContextMenu({first.get(), third.get()});
    EXPECT_EQ(operations.calls, (std::vector<std::wstring>{L"edit 630 choose no-app", L"edit 632 choose no-app"}));

    operations.calls.clear();
    fChoice = ArdoItemDisplayBinaries::kAssignEditFile;
    binaries.ShowContextMenu({bare.get()});
    EXPECT_EQ(fShownEnabled, "00-001-0");
    ArdoItemDisplayBinaries::RunEntry(ArdoItemDisplayBinaries::kCheckIn, {first.get()});
    ArdoItemDisplayBinaries::RunEntry(ArdoItemDisplayBinaries::kUndoCheckOut, {first.get()});
    ArdoItemDisplayBinaries::RunEntry(ArdoItemDisplayBinaries::kUndoCheckOut, {first.get(), second.get()});
    ArdoItemDisplayBinaries::RunEntry(ArdoItemDisplayBinaries::kDelete, {first.get(), second.get()});
    ArdoItemDisplayBinaries::RunEntry(0, {first.get()});
    ArdoItemDisplayBinaries::RunEntry(7, {first.get()});
    EXPECT_EQ(operations.calls,
              (std::vector<std::wstring>{L"assign 633", L"check in 630", L"undo 630", L"delete 2"}));
}
