// The property editors in windows of their own, driven by the mouse and the
// keyboard: the editor each kind gets, the operator chooser of filter mode,
// the edit protocol (modified, accept, revert, no notification on
// programmatic changes), and each kind's own reading and showing of values,
// the multi-list dialog included.

#include "ArdoMultiListPropertyComponent.h"
#include "ArdoPropertyEditors.h"
#include "PropertyWindowSupport.h"

#include <memory>
#include <typeinfo>
#include <vector>

using proptest::Changes;
using proptest::IntProperty;

namespace {

// Holds one editor at a time and records its notifications. A test calls Open, drives the controls
// the way a user would, then compares the property, the field and fChanges. Open does not clear
// fChanges, so counts add up over a whole test, even when it opens a second editor.
class PropertyEditorWindows : public proptest::PropertyWindows {
protected:
    // The editor is destroyed before the base class tears down. Left to the destructor, it would
    // outlive that step.
    void TearDown() override
    {
        fEditor.reset();
        PropertyWindows::TearDown();
    }

    // Makes the property's editor and shows it in a window `width` wide.
    template <class Editor = ArdoPropertyComponent>
    Editor& Open(const ArdoProperty& property, bool filterMode = false, int width = 451)
    {
        // Replacing the editor destroys the previous one, so references a test took from an
        // earlier Open, and from its fields, dangle from here on.
        fEditor.reset(property.CreateEditor(filterMode));
        auto* editor = dynamic_cast<Editor*>(fEditor.get());
        EXPECT_NE(editor, nullptr);
        fEditor->AddListener(&fChanges);
        // The default width of 451 leaves the value container 300 wide, and 226 leaves it 150. The
        // bounds checked in the tests are worked out from these two.
        Show(*fEditor, width, 25);
        return *editor;
    }

    // Returns the ids in the order the chooser shows them, so comparing the result checks order as
    // well as content. An editor without a chooser gives an empty vector.
    std::vector<int> OfferedOperators()
    {
        std::vector<int> ids;
        juce::ComboBox* chooser = fEditor->GetWrapper()->GetOperatorChooser();
        for (int i = 0; chooser != nullptr && i < chooser->getNumItems(); ++i)
            ids.push_back(chooser->getItemId(i));
        return ids;
    }

    // Waits for the chooser's asynchronous change after SetOperator.
    void ChooseOperator(int op, juce::Component& value)
    {
        const bool enabled = op != kArdoOpUnused;
        fEditor->SetOperator(op);
        ASSERT_TRUE(uitest::RunLoopUntil([&] { return value.isEnabled() == enabled; }));
        // Going from one active operator to another, such as Between to Equal, `value` is enabled
        // already and the wait above can end at once. The flush then lets the pending change run
        // before the caller looks at visibility and bounds.
        uitest::Flush();
    }

    // Declared before fChanges, which is its listener, and so would be destroyed after it.
    // TearDown empties it earlier, while the listener still exists.
    std::unique_ptr<ArdoPropertyComponent> fEditor;
    Changes fChanges;
};

// Makes an editable property with an empty or zero value. The type of the value argument selects
// the constructor, so each kind needs the one it stores: wide text, narrow text for dates and
// kArdoPropNarrowText, or a number. Kinds that do not exist take the numeric branch, which lets a
// test ask for their editor too.
ArdoProperty Of(int kind)
{
    switch (kind) {
    case kArdoPropText:
    case kArdoPropPath:
    case kArdoPropMultiList:
        return ArdoProperty(kind, L"Label", "k", true, std::wstring(), true, false);
    case kArdoPropDate:
    case kArdoPropNarrowText:
        return ArdoProperty(kind, L"Label", "k", true, std::string(), true, false);
    default:
        return ArdoProperty(kind, L"Label", "k", true, 0, true, false);
    }
}

TEST_F(PropertyEditorWindows, EachKindGetsItsEditor)
{
    // A null type stands for a kind that gets no editor: 0 and 11 lie just outside the valid
    // range, -1 is negative.
    const struct {
        int kind;
        const std::type_info* editor;
    } cases[] = {
        {kArdoPropText, &typeid(ArdoTextPropertyComponent)},
        {kArdoPropInteger, &typeid(ArdoNumericPropertyComponent)},
        {kArdoPropDecimal, &typeid(ArdoDecimalPropertyComponent)},
        {kArdoPropDate, &typeid(ArdoDatePropertyComponent)},
        {kArdoPropBoolean, &typeid(ArdoBooleanPropertyComponent)},
        {kArdoPropPath, &typeid(ArdoPathPropertyComponent)},
        {kArdoPropList, &typeid(ArdoListPropertyComponent)},
        {kArdoPropColour, &typeid(ArdoColourPropertyComponent)},
        {kArdoPropNarrowText, &typeid(ArdoTextPropertyComponent)},
        {kArdoPropMultiList, &typeid(ArdoMultiListPropertyComponent)},
        {0, nullptr},
        {11, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<ArdoPropertyComponent> editor(Of(c.kind).CreateEditor(false));
        if (c.editor == nullptr) {
            EXPECT_EQ(editor, nullptr);
            continue;
        }
        ASSERT_NE(editor, nullptr);
        // typeid compares the exact dynamic type. A class derived from the expected one fails
        // here, though the dynamic_cast in Open would accept it.
        EXPECT_EQ(typeid(*editor), *c.editor);
        EXPECT_EQ(editor->GetPreferredHeight(), 22);
        EXPECT_EQ(editor->GetOperator(), 0);
        // The label bar has to stay the first child and the wrapper the second, since code and
        // tests can reach them by index.
        EXPECT_EQ(editor->getChildComponent(0), &editor->GetLabelBar());
        EXPECT_EQ(editor->getChildComponent(1), editor->GetWrapper());
    }
}

// Nothing is shown in a window here, so the test needs no display. The choosers are filled when
// the editor is created.
TEST_F(PropertyEditorWindows, FilterModeOffersTheOperatorsOfTheKind)
{
    // Ids in chooser order, not sorted. The first one, 19, is offered for each kind in the table.
    const std::vector<int> text{19, 6, 9, 12, 13, 16};
    const std::vector<int> ordered{19, 6, 9, 10, 18, 8, 7, 17};
    const struct {
        int kind;
        std::vector<int> offered;
    } cases[] = {
        {kArdoPropText, text},          {kArdoPropMultiList, text}, {kArdoPropInteger, ordered},
        {kArdoPropDecimal, ordered},    {kArdoPropDate, ordered},   {kArdoPropColour, ordered},
        {kArdoPropList, {19, 6, 9}},    {kArdoPropPath, {19, 6, 9}}, {kArdoPropBoolean, {19, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        fEditor.reset(Of(c.kind).CreateEditor(true));
        EXPECT_EQ(OfferedOperators(), c.offered);
        EXPECT_EQ(fEditor->GetOperator(), kArdoOpUnused);
    }
    // The editor is still the one of the last case, the boolean with {19, 6}, so these two texts
    // belong to the ids 19 and 6.
    juce::ComboBox* chooser = fEditor->GetWrapper()->GetOperatorChooser();
    EXPECT_EQ(chooser->getItemText(0), "Unused");
    EXPECT_EQ(chooser->getItemText(1), "Equal");
}

TEST_F(PropertyEditorWindows, TheOperatorEnablesShowsAndLaysOutTheValueFields)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = Open<ArdoNumericPropertyComponent>(IntProperty(L"Pages", 3), true);
    // The widths below are only right for a container of 300, so the test stops here if it
    // differs.
    ASSERT_EQ(editor.GetWrapper()->getWidth(), 300);
    juce::TextEditor& first = editor.GetField();
    juce::TextEditor& second = editor.GetSecondField();
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(second.isVisible());

    ChooseOperator(kArdoOpBetween, first);
    EXPECT_TRUE(second.isVisible());
    EXPECT_TRUE(second.isEnabled());
    EXPECT_EQ(editor.GetWrapper()->GetOperatorChooser()->getBounds(), juce::Rectangle<int>(0, 0, 90, 22));
    // The chooser takes 90 of 300, which leaves 210 for two fields of 101, each followed by a gap
    // of 4: 2 * (101 + 4) = 210. The second field therefore starts at 90 + 101 + 4 = 195.
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(90, 0, 101, 22));
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(195, 0, 101, 22));
    EXPECT_EQ(editor.GetOperator(), kArdoOpBetween);

    ChooseOperator(kArdoOpEqual, first);
    EXPECT_FALSE(second.isVisible());
    // With a single field there is no gap, and it takes all of the remaining 300 - 90 = 210.
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(90, 0, 210, 22));

    // Between comes first so that the second field is enabled before Unused has to disable both.
    ChooseOperator(kArdoOpBetween, first);
    ChooseOperator(kArdoOpUnused, first);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());

    // Between carries its upper bound in the second value, set apart.
    ChooseOperator(kArdoOpBetween, first);
    editor.SetValueText(L"4", L"9");
    EXPECT_EQ(editor.GetProperty().GetValueText(), L"4");
    EXPECT_EQ(editor.GetProperty().GetSecondValueText(), L"9");
    // Neither the operator changes nor the new values were made by the user, so no listener call
    // is expected.
    EXPECT_TRUE(fChanges.editors.empty());

    // A narrow container gives the chooser its share.
    auto& date = Open<ArdoDatePropertyComponent>(Of(kArdoPropDate), true, 226);
    ASSERT_EQ(date.GetWrapper()->getWidth(), 150);
    // The chooser gets half of a container of 150, not the 90 it has in the wide one.
    EXPECT_EQ(date.GetWrapper()->GetOperatorChooser()->getWidth(), 75);
    ChooseOperator(kArdoOpBetween, date.GetDateField());
    EXPECT_EQ(date.GetDateField().getBounds(), juce::Rectangle<int>(75, 0, 75, 22));  // no second field
}

TEST_F(PropertyEditorWindows, AUserEditIsModifiedUntilAcceptedOrReverted)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = Open<ArdoNumericPropertyComponent>(IntProperty(L"Pages", 3));
    juce::TextEditor& field = editor.GetField();
    EXPECT_EQ(field.getText(), "3");
    EXPECT_FALSE(editor.IsModified());

    uitest::Click(field);
    // Selecting the old text makes the typed digits replace the 3. Without this they would be
    // inserted next to it.
    field.selectAll();
    proptest::Type(field, "42x");  // the input filter keeps the letter out
    uitest::Press(field, juce::KeyPress(juce::KeyPress::returnKey));
    // The commit reaches the listener through the message loop, so the test has to wait before it
    // reads the property.
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !fChanges.editors.empty(); }));
    EXPECT_EQ(fChanges.editors, std::vector<ArdoPropertyComponent*>{&editor});
    EXPECT_EQ(editor.GetProperty().GetIntValue(), 42);
    EXPECT_TRUE(editor.IsModified());
    // Accepting makes 42 the value that a later RevertValue returns to.
    editor.AcceptValue();
    EXPECT_FALSE(editor.IsModified());

    // Nothing is selected this time, so the 7 is added behind 42 and the property becomes 427.
    proptest::Type(field, "7");
    uitest::Press(field, juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return fChanges.editors.size() == 2; }));
    EXPECT_TRUE(editor.IsModified());
    editor.RevertValue();
    EXPECT_EQ(field.getText(), "42");
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.GetProperty().GetIntValue(), 427);  // the property keeps what failed to save

    // A value set by the program counts as accepted at once, so the editor is unmodified again
    // although the reverted edit had left 427 in the property.
    editor.SetValueText(L"8", L"");
    EXPECT_EQ(editor.GetProperty().GetIntValue(), 8);
    EXPECT_FALSE(editor.IsModified());
    editor.ClearValue();
    EXPECT_EQ(field.getText(), "");
    EXPECT_EQ(editor.GetProperty().GetIntValue(), 0);
    EXPECT_FALSE(editor.IsModified());
    // Runs whatever is still queued, so that a late notification would be counted by the check
    // below.
    uitest::Flush();
    EXPECT_EQ(fChanges.editors.size(), 2u);  // no notification for any of these
}

TEST_F(PropertyEditorWindows, DecimalsShowSixSignificantDigits)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = Open<ArdoDecimalPropertyComponent>(
        ArdoProperty(kArdoPropDecimal, L"Width", "Ad.Width", true, 1234567.5, true, false));
    EXPECT_EQ(editor.GetField().getText(), "1.23457e+06");
    // Committing without an edit must not write the shortened text back, or just leaving the field
    // would cost the value its precision.
    editor.CommitIfModified();
    EXPECT_TRUE(fChanges.editors.empty());  // not modified
    uitest::Click(editor.GetField());
    proptest::Type(editor.GetField(), "");
    uitest::Press(editor.GetField(), juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !fChanges.editors.empty(); }));
    // Return commits the text in the field and not the stored number, so 1234567.5 becomes
    // 1234570.
    EXPECT_EQ(editor.GetProperty().GetDecimalValue(), 1.23457e+06);
    editor.SetValueText(L"1.0", L"");
    // The text is shown as it was given. Formatting the number again would give "1".
    EXPECT_EQ(editor.GetField().getText(), "1.0");
    EXPECT_EQ(editor.GetProperty().GetDecimalValue(), 1.0);
}

TEST_F(PropertyEditorWindows, ListItemsAreTheChoicesOrTheAuxDataEntries)
{
    UITEST_REQUIRE_DISPLAY();
    ArdoPropertyChoices noYes;
    ArdoProperty::AddChoice(noYes, 0, L"No");
    ArdoProperty::AddChoice(noYes, 1, L"Yes");
    auto& own = Open<ArdoListPropertyComponent>(ArdoProperty(noYes, kArdoPropList, L"Flag", "k", true, 0, true, false));
    juce::ComboBox& box = own.GetComboBox();
    // Own choices get item ids from 3 on: No with value 0 is item 3, Yes with value 1 is item 4.
    // The value 0 could not be its own id, because a JUCE combo box uses 0 for no selection.
    EXPECT_EQ(box.getSelectedId(), 3);
    EXPECT_EQ(box.getItemId(1), 4);
    EXPECT_EQ(box.getText(), "No");
    // The synchronous notification runs the change handler before the call returns, so the checks
    // below need no wait.
    box.setSelectedId(4, juce::sendNotificationSync);  // the user's choice
    EXPECT_EQ(own.GetProperty().GetIntValue(), 1);
    EXPECT_EQ(fChanges.editors.size(), 1u);
    EXPECT_TRUE(own.IsModified());
    own.RevertValue();
    EXPECT_EQ(box.getSelectedId(), 3);
    // Text that is not a number leaves the selection alone, while empty text removes it and sets
    // the property to 0.
    own.SetValueText(L"abc", L"");
    EXPECT_EQ(box.getSelectedId(), 3);
    own.SetValueText(L"", L"");
    EXPECT_EQ(box.getSelectedId(), 0);
    EXPECT_EQ(own.GetProperty().GetIntValue(), 0);
    uitest::Flush();
    EXPECT_EQ(fChanges.editors.size(), 1u);

    // Without own choices: the entries of the list, ascending, by their own
    // ids; empty texts and the id 0 (no item id of a combo box) left out.
    auto& fromList = Open<ArdoListPropertyComponent>(
        ArdoProperty(4, kArdoPropList, L"Pick", "Ei.AuxData4", 4, true, nullptr, true, false));
    juce::ComboBox& entries = fromList.GetComboBox();
    ASSERT_EQ(entries.getNumItems(), 3);
    EXPECT_EQ(entries.getItemId(0), 2);
    EXPECT_EQ(entries.getItemText(2), "Nine");
    // Entries of a list keep their own ids without an offset, so the value 5 selects the item with
    // id 5.
    fromList.SetValueText(L"5", L"");
    EXPECT_EQ(entries.getText(), "Five");
    EXPECT_EQ(fromList.GetProperty().GetIntValue(), 5);
}

TEST_F(PropertyEditorWindows, BooleansToggleByClick)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = Open<ArdoBooleanPropertyComponent>(
        ArdoProperty(kArdoPropBoolean, L"Done", "Task.Done", true, false, true, false));
    uitest::Click(editor.GetToggle());
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !fChanges.editors.empty(); }));
    EXPECT_TRUE(editor.GetProperty().GetBoolValue());
    EXPECT_TRUE(editor.IsModified());
    editor.RevertValue();
    EXPECT_FALSE(editor.GetToggle().getToggleState());
    editor.SetValueText(L"1", L"");
    EXPECT_TRUE(editor.GetToggle().getToggleState());
    // Unreadable text keeps the tick set just before, whereas empty text means false.
    editor.SetValueText(L"abc", L"");
    EXPECT_TRUE(editor.GetToggle().getToggleState());
    editor.SetValueText(L"", L"");
    EXPECT_FALSE(editor.GetProperty().GetBoolValue());
    uitest::Flush();
    // Only the click was reported. Reverting and the three programmatic values add nothing.
    EXPECT_EQ(fChanges.editors.size(), 1u);

    // A non-editable property disables the control.
    auto& locked = Open<ArdoBooleanPropertyComponent>(
        ArdoProperty(kArdoPropBoolean, L"Done", "Task.Done", false, false, true, false));
    EXPECT_FALSE(locked.GetToggle().isEnabled());
}

TEST_F(PropertyEditorWindows, ColoursShowTheirHexTextAndComeFromTheSelector)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = Open<ArdoColourPropertyComponent>(
        ArdoProperty(kArdoPropColour, L"Colour", "Page.Colour", true, 0x00FF8000, true, false));
    ColourPropertyComponent& swatch = editor.GetSwatch();
    // The property stores the colour without alpha, and the swatch adds full opacity: 0x00FF8000
    // is shown as 0xFFFF8000.
    EXPECT_EQ(swatch.GetColour(), juce::Colour(0xFFFF8000u));
    EXPECT_EQ(swatch.GetColour().toDisplayString(false), "FF8000");
    const juce::Image image = swatch.createComponentSnapshot(swatch.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(3, 3).getARGB(), 0xFFFF8000u);  // the opaque colour over the board
    editor.SetValueText(L"abc", L"");
    EXPECT_EQ(swatch.GetColour(), juce::Colour(0xFFFF8000u));
    // The text is read as a decimal number, so "255" is 0x0000FF, pure blue. Empty text gives 0,
    // shown as opaque black.
    editor.SetValueText(L"255", L"");
    EXPECT_EQ(editor.GetProperty().GetIntValue(), 255);
    editor.SetValueText(L"", L"");
    EXPECT_EQ(swatch.GetColour(), juce::Colour(0xFF000000u));

    uitest::Click(swatch);
    // The selector opens asynchronously and its pointer can be null until then, so the condition
    // tests the pointer first.
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return swatch.GetSelector() != nullptr && swatch.GetSelector()->isShowing(); }));
    // Set without notification, so the colour can reach the property only through the Ok button.
    swatch.GetSelector()->SetColour(juce::Colour(0xFF102030u), juce::dontSendNotification);
    juce::Button* ok = uitest::FindButton(*swatch.GetSelector(), "Ok");
    ASSERT_NE(ok, nullptr);
    uitest::Click(*ok);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !fChanges.editors.empty(); }));
    // The alpha is dropped on the way back: 0xFF102030 is stored as 0x102030.
    EXPECT_EQ(editor.GetProperty().GetIntValue(), 0x102030);
    EXPECT_TRUE(editor.IsModified());
    // The modal state ends asynchronously as well. The wait keeps the test from tearing down the
    // editor while the selector is still modal.
    ASSERT_TRUE(uitest::RunLoopUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

TEST_F(PropertyEditorWindows, DatesReadTheServerForm)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = Open<ArdoDatePropertyComponent>(
        ArdoProperty(kArdoPropDate, L"Due", "Task.Due", true, std::string("2024-03-05"), true, false));
    // The server form is year, month, day; the field shows the day first, so 2024-03-05 is the
    // fifth of March.
    EXPECT_EQ(editor.GetDateField().getText(), "05/03/2024");
    EXPECT_FALSE(editor.IsModified());
    editor.SetValueText(L"", L"");  // blanks the field, keeps the day
    EXPECT_EQ(editor.GetDateField().getText(), "");
    // Unlike the numeric kinds, where empty text sets the property to 0, a date property keeps its
    // last day.
    EXPECT_EQ(editor.GetProperty().GetDateValue(), "2024-03-05");
    editor.SetValueText(L"2025-12-31", L"");
    EXPECT_EQ(editor.GetProperty().GetDateValue(), "2025-12-31");
    EXPECT_EQ(editor.GetDateField().getText(), "31/12/2025");
}

TEST_F(PropertyEditorWindows, NarrowTextIsKeptAsUtf8)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = Open<ArdoTextPropertyComponent>(
        ArdoProperty(kArdoPropNarrowText, L"Code", "Ei.AuxData9", true, std::string("ab"), true, false));
    juce::TextEditor& field = editor.GetField();
    EXPECT_EQ(field.getText(), "ab");
    uitest::Click(field);
    // The click puts the caret wherever it lands. Moving it to the end makes the result "abc" for
    // certain.
    field.moveCaretToEnd();
    proptest::Type(field, "c");
    uitest::Press(field, juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return !fChanges.editors.empty(); }));
    // Narrow text is stored in the same string as a date, so GetDateValue is the way to read it.
    EXPECT_EQ(editor.GetProperty().GetDateValue(), "abc");
    EXPECT_EQ(editor.GetProperty().GetValueText(), L"");  // kind 9 has no value text
}

// Adds what the multi-list tests share: OpenList sets the starting value, InDialog runs a callback
// inside the modal dialog, and Rows turns the dialog's state into strings that can be compared.
class MultiListWindows : public PropertyEditorWindows {
protected:
    ArdoMultiListPropertyComponent& OpenList(const std::wstring& value, int listId = 4)
    {
        auto& editor = Open<ArdoMultiListPropertyComponent>(
            ArdoProperty(listId, kArdoPropMultiList, L"Sections", "Ei.AuxData4", listId, true, nullptr, true, false));
        // Set after opening, so that the value counts as accepted: the editor starts unmodified,
        // fChanges stays empty, and RevertValue comes back to it.
        editor.SetValueText(value, L"");
        return editor;
    }

    // Opens the dialog with "...", lets `act` click in it, and waits for the
    // dialog to end.
    void InDialog(ArdoMultiListPropertyComponent& editor, std::function<void(InternalMultiListDialog&)> act)
    {
        bool ran = false;
        // Has to be registered before the click, as `ran` is checked right after it without
        // another wait. The lambda refers to locals of this function, so it must not run after the
        // function has returned.
        uitest::WhenModal([&](juce::Component& modal) {
            auto* dialog = uitest::Find<InternalMultiListDialog>(modal);
            // A failed assertion leaves only the lambda. `ran` then stays false, and the check
            // after the click fails too.
            ASSERT_NE(dialog, nullptr);
            ran = true;
            act(*dialog);
        });
        uitest::Click(editor.GetChooseButton());
        EXPECT_TRUE(ran);
    }

    // One string for each row, "+" for checked and "-" for unchecked, then the text. It reads the
    // model and not the row components, so rows scrolled out of view would be included.
    static std::vector<std::string> Rows(InternalMultiListDialog& dialog)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < dialog.GetModel().getNumRows(); ++row)
            rows.push_back((dialog.GetModel().GetItemChecked(row) ? "+" : "-") +
                           juce::String(dialog.GetModel().GetItemText(row).c_str()).toStdString());
        return rows;
    }
};

TEST_F(MultiListWindows, TheFieldShowsTheTextsOfTheEntries)
{
    UITEST_REQUIRE_DISPLAY();
    // Empty pieces and pieces that are not numbers are skipped, and spaces around a number are
    // ignored, which leaves 3 for Red and 7 for Blue.
    EXPECT_EQ(ArdoMultiListDisplayText(3, L"3,,x, 7 "), L"Red,Blue");
    // Ids that yield no text add no comma either, so the result is empty and not ",".
    EXPECT_EQ(ArdoMultiListDisplayText(3, L"8,9"), L"");
    EXPECT_EQ(ArdoMultiListDisplayText(6, L"1"), L"");  // a list the server refuses
    auto& editor = OpenList(L"7,3", 3);
    // The field follows the order of the value, 7 before 3, and not the order of the list.
    EXPECT_EQ(editor.GetField().getText(), "Blue,Red");
    EXPECT_TRUE(editor.GetField().isReadOnly());
    EXPECT_EQ(editor.GetChooseButton().getBounds(), juce::Rectangle<int>(280, 0, 20, 22));

    // The dialog is only constructed, never shown, so its layout must be complete after the
    // constructor.
    InternalMultiListDialog dialog(4, L"2");
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 395, 285));
    EXPECT_EQ(uitest::FindButton(dialog, "Ok")->getBounds(), juce::Rectangle<int>(209, 255, 85, 25));
    // A margin of 8 on both sides gives 395 - 16 = 379. The box ends at 8 + 239 = 247, again 8
    // above the buttons at 255.
    EXPECT_EQ(uitest::Find<ArdoListBox>(dialog, "lbMultiList")->getBounds(), juce::Rectangle<int>(8, 8, 379, 239));
}

TEST_F(MultiListWindows, OkGivesTheCheckedEntriesInListOrder)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = OpenList(L"9,2");
    InDialog(editor, [](InternalMultiListDialog& dialog) {
        // Zero and the entry without text have no row.
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"+Two", "-Five", "+Nine"}));
        uitest::Click(*uitest::FindButton(dialog, "Ok"));
    });
    // The value went in as "9,2" and comes back in row order, since it is rebuilt from the checked
    // rows.
    EXPECT_EQ(editor.GetProperty().GetTextValue(), L"2,9");
    EXPECT_EQ(editor.GetField().getText(), "Two,Nine");
    // No wait is needed: the notification has been sent by the time InDialog returns.
    ASSERT_EQ(fChanges.editors.size(), 1u);
    EXPECT_TRUE(editor.IsModified());

    InDialog(editor, [](InternalMultiListDialog& dialog) {
        uitest::Click(*uitest::FindButton(dialog, "Select All"));
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"+Two", "+Five", "+Nine"}));
        uitest::Click(*uitest::FindButton(dialog, "Ok"));
    });
    EXPECT_EQ(editor.GetProperty().GetTextValue(), L"2,5,9");

    // After a failed save the field shows the accepted value again; the
    // property keeps the value that failed.
    editor.RevertValue();
    EXPECT_FALSE(editor.IsModified());
    // AcceptValue was never called, so reverting skips both dialog results and returns to "9,2"
    // from OpenList, shown in that order.
    EXPECT_EQ(editor.GetField().getText(), "Nine,Two");
    EXPECT_EQ(editor.GetProperty().GetTextValue(), L"2,5,9");
}

TEST_F(MultiListWindows, RowsAreTickedByClickAndNothingCheckedIsEmpty)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = OpenList(L"5");
    InDialog(editor, [](InternalMultiListDialog& dialog) {
        uitest::Click(*uitest::FindButton(dialog, "Deselect All"));
        // Lets the list box finish its pending updates before the row components are looked up.
        uitest::Flush();
        std::vector<juce::ToggleButton*> boxes;
        auto* list = uitest::Find<ArdoListBox>(dialog, "lbMultiList");
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < 3; ++row) {
            // A JUCE list box has components only for rows in view and returns null for others.
            // The three rows of this list have to fit without scrolling.
            juce::Component* rowComponent = list->getComponentForRowNumber(row);
            ASSERT_NE(rowComponent, nullptr);
            boxes.push_back(uitest::Find<juce::ToggleButton>(*rowComponent));
            ASSERT_NE(boxes.back(), nullptr);
        }
        uitest::Click(*boxes[2]);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"-Two", "-Five", "+Nine"}));
        // The second click on the same box takes the tick away, which leaves no row checked for
        // Ok.
        uitest::Click(*boxes[2]);
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"-Two", "-Five", "-Nine"}));
        uitest::Click(*uitest::FindButton(dialog, "Ok"));
    });
    // With nothing checked, Ok stores an empty value; it does not keep the old "5".
    EXPECT_EQ(editor.GetProperty().GetTextValue(), L"");
    EXPECT_EQ(editor.GetField().getText(), "");
}

TEST_F(MultiListWindows, CancelAndClosingChangeNothing)
{
    UITEST_REQUIRE_DISPLAY();
    auto& editor = OpenList(L"5");
    InDialog(editor, [](InternalMultiListDialog& dialog) {
        uitest::Click(*uitest::FindButton(dialog, "Select All"));
        uitest::Click(*uitest::FindButton(dialog, "Cancel"));
    });
    InDialog(editor, [](InternalMultiListDialog& dialog) {
        // The dialog is filled from the property each time it opens, so only Five is checked and
        // the cancelled Select All has left no trace.
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"-Two", "+Five", "-Nine"}));
        // Closing the window counts as Cancel, not as Ok.
        uitest::CloseWindow(dialog);
    });
    EXPECT_EQ(editor.GetProperty().GetTextValue(), L"5");
    EXPECT_FALSE(editor.IsModified());
    uitest::Flush();
    EXPECT_TRUE(fChanges.editors.empty());
}

}  // namespace
