// The parameter editors (their value and display texts for each kind, the
// components they make and follow, copies) and the parameters dialog (its
// table, layout, buttons and their keys).

#include "ArdoQueryParameter.h"
#include "ArdoQueryPramsDlg.h"
#include "QueryTestServer.h"
#include "TwDateUtils.h"
#include "TwDialogManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Editor = std::unique_ptr<ArdoQueryParameter>;
// Takes over the raw pointer that CreateComponent returns; a component of another type gives an
// empty pointer.
template <class T>
std::unique_ptr<T> Own(juce::Component* component)
{
    return std::unique_ptr<T>(dynamic_cast<T*>(component));
}

TEST(QueryParameterEditors, ValueTextsBecomeValueAndDisplayTexts)
{
    auto choice = std::make_unique<ArdoQueryParameterChoice>(L"Stage", 0);
    choice->AddChoice(0, L"None");
    choice->AddChoice(3, L"Three");
    // The editor is borrowed. Rows run in order and may share an editor, so a row can depend on
    // the value the one before it left.
    struct Case {
        ArdoQueryParameter* editor;
        const wchar_t* given;
        const wchar_t* value;
        const wchar_t* display;
    };
    ArdoQueryParameterBool yesNo(L"Done", 0);
    ArdoQueryParameterColour colour(L"Colour", 0);
    ArdoQueryParameterString text(L"Name", 0);
    ArdoQueryParameterDate date(L"Since", 0);
    ArdoQueryParameterInteger integer(L"Count", 0, 0, 2147483647.0, 1);
    // 16744448 is 0xFF8000, shown as its six hex digits. 16777216 is 0x1000000, one past the
    // 24-bit range: the value text is kept and only the low six digits, all zero, are shown. The
    // third choice row expects 9 because the row before it set 9.
    const Case cases[] = {
        {&yesNo, L"2", L"1", L"yes"},
        {&yesNo, L"x", L"0", L"no"},
        {&yesNo, L"0", L"0", L"no"},
        {choice.get(), L"3", L"3", L"Three"},
        {choice.get(), L"9", L"9", L""},     // a value without a choice
        {choice.get(), L"x", L"9", L""},     // not a number: unchanged
        {&colour, L"16744448", L"16744448", L"FF8000"},
        {&colour, L"16777216", L"16777216", L"000000"},
        {&text, L"a,b", L"a,b", L"a,b"},
        {&integer, L"12", L"12", L"12"},
        {&date, L"x", L"x", L""},
    };
    for (const Case& c : cases) {
        c.editor->SetValueText(c.given);
        EXPECT_EQ(c.editor->GetValueText(), c.value) << c.given;
        EXPECT_EQ(c.editor->GetDisplayText(), c.display) << c.given;
    }
    // A date's value text is a count of seconds in decimal, and its display text puts the day
    // first, so 5 March becomes 05/03/2024.
    date.SetValueText(std::to_wstring(static_cast<long long>(TwParseDate("2024-03-05", true))));
    EXPECT_EQ(date.GetDisplayText(), L"05/03/2024");
    // The kind codes of the editors are their own.
    EXPECT_EQ(text.GetKind(), 1);
    EXPECT_EQ(integer.GetKind(), 2);
    EXPECT_EQ(choice->GetKind(), 3);
    EXPECT_EQ(date.GetKind(), 4);
    EXPECT_EQ(yesNo.GetKind(), 5);
    EXPECT_EQ(colour.GetKind(), 6);
    // The table needs no decimal editor, so a temporary one completes the codes 1 to 7.
    EXPECT_EQ(ArdoQueryParameterDouble(L"d", 0, 0, 1, 0.5).GetKind(), 7);
}

// Synchronous notifications reach the editor inside the call that changes the component, so its
// texts can be read on the next line without running the message loop.
TEST(QueryParameterEditors, ComponentsStartFromTheValueAndWriteItBack)
{
    ArdoQueryParameterChoice choice(L"Stage", 1);
    choice.AddChoice(0, L"None");
    choice.AddChoice(3, L"Three");
    auto box = Own<ArdoComboBox>(choice.CreateComponent());
    ASSERT_NE(box, nullptr);
    const auto& items = box->GetItems();
    // Two choices make three items, since a blank one for "no value" comes first. The combo box
    // does not add items with id 0, so the choice 0 goes in under kZeroId and is turned back into
    // 0 when selected.
    ASSERT_EQ(items.GetNumItems(), 3);
    EXPECT_EQ(items.GetItem(0)->text, " ");
    EXPECT_EQ(items.GetItem(0)->id, ArdoQueryParameterChoice::kNoneId);
    EXPECT_EQ(items.GetItem(1)->id, ArdoQueryParameterChoice::kZeroId);
    EXPECT_EQ(items.GetItem(1)->text, "None");
    EXPECT_EQ(items.GetItem(2)->id, 3);
    box->SetSelectedId(ArdoQueryParameterChoice::kZeroId, juce::sendNotificationSync);
    EXPECT_EQ(choice.GetValueText(), L"0");
    EXPECT_EQ(choice.GetDisplayText(), L"None");
    box->SetSelectedId(ArdoQueryParameterChoice::kNoneId, juce::sendNotificationSync);
    // The blank item is stored as the smallest 32-bit integer, which keeps it apart from the real
    // choice 0.
    EXPECT_EQ(choice.GetValueText(), L"-2147483648");
    box->SetSelectedId(3, juce::sendNotificationSync);
    // The value has to outlive its component, because the editor and not the box holds it.
    box.reset();
    // A new component shows the editor's current value.
    auto again = Own<ArdoComboBox>(choice.CreateComponent());
    EXPECT_EQ(again->GetSelectedId(), 3);
    EXPECT_EQ(choice.GetValueText(), L"3");

    ArdoQueryParameterInteger integer(L"Count", 0, 0, 2147483647.0, 1);
    auto slider = Own<juce::Slider>(integer.CreateComponent());
    // Making the slider is enough to rewrite the value text with six decimals, whereas a text
    // given through SetValueText, such as 12 in the test above, stays as it was.
    EXPECT_EQ(integer.GetValueText(), L"0.000000");
    slider->setValue(5, juce::sendNotificationSync);
    EXPECT_EQ(integer.GetValueText(), L"5.000000");
    ArdoQueryParameterDouble decimal(L"Size", 0, 0, 1.7976931348623157e308, 0.5);
    auto decimalSlider = Own<juce::Slider>(decimal.CreateComponent());
    decimalSlider->setValue(2.5, juce::sendNotificationSync);
    // The decimal editor writes two places, so 2.5 from the slider reads 2.50.
    EXPECT_EQ(decimal.GetValueText(), L"2.50");
    decimalSlider->setSize(200, 24);
    EXPECT_EQ(decimalSlider->getTextBoxWidth(), 150);

    ArdoQueryParameterBool yesNo(L"Done", 0);
    yesNo.SetValueText(L"1");
    auto toggle = Own<juce::ToggleButton>(yesNo.CreateComponent());
    EXPECT_TRUE(toggle->getToggleState());
    toggle->setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(yesNo.GetValueText(), L"0");
    EXPECT_EQ(yesNo.GetDisplayText(), L"no");

    // A date editor made without a value shows today and holds the seconds
    // of today's local midnight.
    ArdoQueryParameterDate date(L"Since", 0);
    auto field = Own<TwJuceDateComponent>(date.CreateComponent());
    const juce::Time now = juce::Time::getCurrentTime();
    char today[16];
    // JUCE counts months from 0, hence the + 1. The text is ten characters long, which is why the
    // wide copy below ends at today + 10.
    std::snprintf(today, sizeof today, "%02d/%02d/%04d", now.getDayOfMonth(), now.getMonth() + 1, now.getYear());
    EXPECT_EQ(date.GetDisplayText(), std::wstring(today, today + 10));
    EXPECT_EQ(date.GetValueText(), std::to_wstring(static_cast<long long>(TwParseDate(today, false))));

    ArdoQueryParameterColour colour(L"Colour", 0);
    colour.SetValueText(L"16744448");
    auto swatch = Own<ArdoQueryParameterColour::ColourPropertyComponent>(colour.CreateComponent());
    EXPECT_EQ(swatch->GetColour(), juce::Colour(0xFF, 0x80, 0x00));
    swatch->ColourSelected(juce::Colour(0x10, 0x20, 0x30));
    // The value packs red, green and blue as 0x102030, which is 1056816; the colour's opaque alpha
    // is left out.
    EXPECT_EQ(colour.GetValueText(), std::to_wstring(0x102030));
    EXPECT_EQ(colour.GetDisplayText(), L"102030");
}

TEST(QueryParameterEditors, ACopyKeepsLabelKindFlagAndTheEditedValue)
{
    ArdoQueryParameterString text(L"Name", 1);
    auto editor = Own<juce::TextEditor>(text.CreateComponent());
    editor->setText("harbour", true);
    // The text editor tells its listeners through the message loop.
    for (int i = 0; i < 500 && text.GetValueText() != L"harbour"; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    Editor copy(text.Clone());
    EXPECT_EQ(copy->GetValueText(), L"harbour");
    EXPECT_EQ(copy->GetLabel(), L"Name");
    EXPECT_EQ(copy->GetKind(), 1);
    EXPECT_EQ(copy->GetVFlag(), 1);

    ArdoQueryParameterChoice choice(L"Stage", 0);
    choice.AddChoice(4, L"Four");
    choice.SetValueText(L"4");
    Editor choiceCopy(choice.Clone());
    // The label can come only from the copied list of choices, as the value text holds just the 4.
    EXPECT_EQ(choiceCopy->GetDisplayText(), L"Four");
    ArdoQueryParameterDouble decimal(L"Size", 0, 0, 10, 0.5);
    decimal.SetValueText(L"2.5");
    Editor decimalCopy(decimal.Clone());
    // The copy keeps the text as given, 2.5 and not the 2.50 a slider would write. The number
    // compares exactly because 2.5 has an exact binary form.
    EXPECT_EQ(decimalCopy->GetValueText(), L"2.5");
    EXPECT_EQ(static_cast<ArdoQueryParameterDouble*>(decimalCopy.get())->GetValue(), 2.5);
}

// Keeps each result in the order it arrives, so a test can check both the values and their
// sequence.
class RecordingManager : public TwDialogManager {
public:
    void EndDialog(int result) override { results.push_back(result); }
    std::vector<int> results;
};

TEST(QueryParametersDialog, ShowsOneRowPerEditorLaidOutAt600By400)
{
    ArdoQueryParameterString text(L"Name", 0);
    ArdoQueryParameterBool yesNo(L"Done", 0);
    ArdoQueryParameterInteger integer(L"Count", 0, 0, 100, 1);
    // The editors live on the stack and are declared before the dialog, so they outlast it and the
    // dialog must not delete them.
    ArdoQueryPramsDlg dialog({&text, &yesNo, &integer});
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 600, 400));
    // The table leaves 4 pixels at each side (600 - 8 = 592) and ends at 359, five above the
    // separator. The buttons end at 395, five above the bottom edge, and OK ends at 596, four from
    // the right.
    EXPECT_EQ(dialog.GetTable().getBounds(), juce::Rectangle<int>(4, 5, 592, 354));
    EXPECT_EQ(dialog.GetSeparator().getBounds(), juce::Rectangle<int>(0, 364, 600, 2));
    EXPECT_EQ(dialog.GetCancelButton().getBounds(), juce::Rectangle<int>(360, 371, 96, 24));
    EXPECT_EQ(dialog.GetOkButton().getBounds(), juce::Rectangle<int>(500, 371, 96, 24));
    EXPECT_EQ(dialog.GetOkButton().getName(), "ok button");
    EXPECT_EQ(dialog.GetCancelButton().getName(), "cancel button");
    EXPECT_EQ(dialog.GetTable().getName(), "table");
    EXPECT_EQ(dialog.GetSeparator().getName(), "slSeparator");
    dialog.setSize(100, 30);
    // At full size the table is 46 pixels lower in height than the dialog (400 - 354). Here 30 -
    // 46 would be -16, so the height stops at 0.
    EXPECT_EQ(dialog.GetTable().getBounds(), juce::Rectangle<int>(4, 5, 92, 0));

    EXPECT_EQ(dialog.getNumRows(), 3);
    auto& header = dialog.GetTable().getHeader();
    EXPECT_EQ(header.getColumnName(1), "Parameter");
    EXPECT_EQ(header.getColumnWidth(1), 200);
    EXPECT_EQ(header.getColumnName(2), "Value");
    EXPECT_EQ(header.getColumnWidth(2), 380);
    // Column 2 gets a new component from its editor every time, column 1 none.
    EXPECT_EQ(dialog.refreshComponentForCell(0, 1, false, nullptr), nullptr);
    // Rows count from 0 and columns from 1, so row 1 is the yes/no editor and its cell holds a
    // toggle button.
    auto first = std::unique_ptr<juce::Component>(dialog.refreshComponentForCell(1, 2, false, nullptr));
    ASSERT_NE(dynamic_cast<juce::ToggleButton*>(first.get()), nullptr);
    // By JUCE's contract the table model takes charge of the component passed in, so the test
    // releases it here instead of deleting it too.
    auto second = std::unique_ptr<juce::Component>(dialog.refreshComponentForCell(1, 2, false, first.release()));
    ASSERT_NE(dynamic_cast<juce::ToggleButton*>(second.get()), nullptr);
}

TEST(QueryParametersDialog, OkEndsWithOneCancelWithZeroAndTheKeysPressThem)
{
    ArdoQueryParameterString text(L"Name", 0);
    ArdoQueryPramsDlg dialog({&text});
    RecordingManager manager;
    dialog.SetDialogManager(&manager);
    // Only the registration of the keys is checked; the clicks below are delivered by calling
    // buttonClicked directly.
    EXPECT_TRUE(dialog.GetOkButton().isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(dialog.GetCancelButton().isRegisteredForShortcut(juce::KeyPress(juce::KeyPress::escapeKey)));
    dialog.buttonClicked(&dialog.GetOkButton());
    dialog.buttonClicked(&dialog.GetCancelButton());
    EXPECT_EQ(manager.results, (std::vector<int>{1, 0}));
    // The manager is declared after the dialog and is destroyed first, so the dialog is detached
    // before its pointer would dangle.
    dialog.SetDialogManager(nullptr);
}

}  // namespace
