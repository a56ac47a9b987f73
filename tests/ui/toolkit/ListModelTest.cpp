// List box models, separator lines, input filters of numeric fields and the
// icons, without windows.

#include "ArdoIcons.h"
#include "JuceInputFilters.h"
#include "JuceTestSupport.h"
#include "TwSimpleListBoxModel.h"
#include "TwStaticLineComponent.h"

using uitest::JuceTest;

namespace {

using Bounds = juce::Rectangle<int>;

// Calls the model's painting directly, so no list box or window is needed. The image starts out
// cleared to transparent, which lets a test tell painted pixels from untouched ones.
juce::Image PaintRow(juce::ListBoxModel& model, int row, bool selected, int width = 120, int height = 20)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    model.paintListBoxItem(row, g, width, height, selected);
    return image;
}

bool IsBlank(const juce::Image& image)
{
    // One pixel that is not fully transparent is enough to end the search. Colour is not looked
    // at, only alpha.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;
    return true;
}

}  // namespace

TEST_F(JuceTest, ListModelsIgnoreEmptyItemsAndRowsPastTheEnd)
{
    juce::Component owner;
    TwSimpleListBoxModel model(&owner, true, true);
    model.AddItem(L"", 5);
    model.AddItem(L"zero id", 0);
    model.AddItem(L"First", 7, 70);
    model.AddItem(L"Second", 8, 80, true);
    // Of the four items added, the one with an empty text and the one with id 0 were dropped.
    // "First" and "Second" are therefore rows 0 and 1, not 2 and 3.
    EXPECT_EQ(model.getNumRows(), 2);
    EXPECT_EQ(model.GetItemText(0), L"First");
    EXPECT_EQ(model.GetItemText(2), L"");
    EXPECT_EQ(model.GetItemText(-1), L"");
    // Row 2 is the first one past the end. Rows outside the range give a null item or an empty
    // text, so callers can pass a row such as -1 without checking it first.
    EXPECT_EQ(model.GetItem(2), nullptr);
    int id = 0;
    EXPECT_TRUE(model.GetItemChecked(1, &id));
    EXPECT_EQ(id, 8);
    EXPECT_FALSE(model.GetItemChecked(5, &id));
    // A missing row leaves the caller's id untouched: it still holds the 8 of the call before.
    EXPECT_EQ(id, 8);

    model.SetCheckedByKeys(true, 7, 71);  // no item has both keys
    EXPECT_FALSE(model.GetItemChecked(0));
    model.SetCheckedByKeys(true, 7, 70);
    EXPECT_TRUE(model.GetItemChecked(0));
    model.SetItemChecked(0, false);
    // Row 9 does not exist, so this call has no effect.
    model.SetItemChecked(9, true);
    EXPECT_FALSE(model.GetItemChecked(0));

    // A JUCE list box may ask for rows past the last item when it has space left to fill. Those
    // must stay blank, even when flagged as selected.
    EXPECT_TRUE(IsBlank(PaintRow(model, 2, true)));
    EXPECT_FALSE(IsBlank(PaintRow(model, 1, false)));
    // Without a list box the selection is painted as unfocused.
    EXPECT_EQ(PaintRow(model, 0, true).getPixelAt(119, 0), juce::Colour(0xFFD3D3D3));
}

TEST_F(JuceTest, AListModelFindsItsListBoxInItsOwnersTree)
{
    juce::Component owner;
    juce::Component panel;
    // The list boxes sit one level below the owner, so the search has to go down the tree and not
    // just through direct children. Nothing here is made visible, and they are found all the same.
    owner.addChildComponent(panel);
    TwSimpleListBoxModel model(&owner, false, true);
    TwSimpleListBoxModel other(&owner, false, true);
    // This list box comes first in the panel but shows another model. A search that stopped at the
    // first list box would return the wrong one.
    juce::ListBox wrongModel("wrong", &other);
    juce::ListBox right("right", &model);
    panel.addChildComponent(wrongModel);
    panel.addChildComponent(right);
    EXPECT_EQ(model.GetListBox(), &right);
    EXPECT_EQ(TwSimpleListBoxModel::FindListBox(&other, &owner), &wrongModel);
    // A null root and a root without children both end the search with null.
    EXPECT_EQ(TwSimpleListBoxModel::FindListBox(&model, nullptr), nullptr);
    juce::Component empty;
    EXPECT_EQ(TwSimpleListBoxModel::FindListBox(&model, &empty), nullptr);
}

TEST_F(JuceTest, CheckListRowsAreCheckBoxesThatSetTheirItemFirst)
{
    juce::Component owner;
    ArdoCheckListBoxModel model(&owner);
    model.AddItem(L"Alpha", 1, 0, true);
    model.AddItem(L"Beta", 2);
    juce::ListBox box("checks", &model);
    owner.addAndMakeVisible(box);

    // Writes every callback down as text in the order it arrives, so comparing the lists also
    // reveals calls that were not expected.
    struct Recorder : TwSimpleListBoxModel::Listener {
        TwSimpleListBoxModel* model = nullptr;
        std::vector<std::string> calls;
        void SelectionChanged(int row) override { calls.push_back("selection " + std::to_string(row)); }
        void ItemClicked(int row) override { calls.push_back("clicked " + std::to_string(row)); }
        void ItemDoubleClicked(int row, const juce::MouseEvent&) override
        {
            calls.push_back("double " + std::to_string(row));
        }
        void ItemChecked(int row, bool checked) override
        {
            // The item already holds the new flag.
            calls.push_back("checked " + std::to_string(row) + " " + std::to_string(checked) + " item " +
                            std::to_string(model->GetItemChecked(row)));
        }
    } older, newer;
    older.model = newer.model = &model;
    model.AddListener(&older);
    model.AddListener(&newer);
    // The second registration of the same listener must not count, or the list compared below
    // would hold its call twice.
    model.AddListener(&newer);

    // With no component to reuse, the model makes a new one. The caller owns what comes back, as a
    // list box would, hence the unique_ptr.
    std::unique_ptr<juce::Component> row(model.refreshComponentForRow(1, false, nullptr));
    auto* wrapper = dynamic_cast<ArdoCheckListBoxModel::InternalCheckWrapper*>(row.get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_FALSE(wrapper->GetToggle().getToggleState());
    // A row or check box that took the keyboard focus would take key presses away from the list
    // box.
    EXPECT_FALSE(wrapper->getWantsKeyboardFocus());
    EXPECT_FALSE(wrapper->GetToggle().getWantsKeyboardFocus());
    wrapper->setSize(100, 20);
    // The height follows the row: 20 less one pixel above and one below gives 18.
    EXPECT_EQ(wrapper->GetToggle().getBounds(), Bounds(2, 1, 22, 18));

    // The same component is reused for another row, with that row's tick.
    EXPECT_EQ(model.refreshComponentForRow(0, false, row.get()), row.get());
    EXPECT_EQ(wrapper->GetRow(), 0);
    EXPECT_TRUE(wrapper->GetToggle().getToggleState());

    // The synchronous notification runs the listeners before this call returns, so their lists can
    // be checked at once. "Alpha" was added ticked and is now cleared.
    wrapper->GetToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(model.GetItemChecked(0));
    // The text reads as row 0, new flag 0, and 0 read back from the item during the call. That it
    // is the only entry also shows that moving the component to the ticked row 0 earlier notified
    // no one.
    EXPECT_EQ(newer.calls, std::vector<std::string>{"checked 0 0 item 0"});
    EXPECT_EQ(older.calls, newer.calls);

    // Scrolled away and back: the tick comes from the item.
    model.refreshComponentForRow(1, false, row.get());
    model.refreshComponentForRow(0, false, row.get());
    EXPECT_FALSE(wrapper->GetToggle().getToggleState());

    // A foreign component is replaced (and deleted).
    juce::Component* replaced = model.refreshComponentForRow(1, false, row.release());
    EXPECT_NE(replaced, nullptr);
    // release() gave up the unique_ptr's ownership, so whatever the model returned has to be
    // deleted by hand.
    delete replaced;
}

TEST_F(JuceTest, SeparatorLinesGetAThicknessOfTwo)
{
    // The side passed as 0 becomes 2: the height by default, the width with kVertical. The length
    // is kept.
    TwStaticLineComponent horizontal("line", 100, 0, 0);
    EXPECT_EQ(horizontal.getBounds(), Bounds(0, 0, 100, 2));
    TwStaticLineComponent vertical("line", 0, 40, TwStaticLineComponent::kVertical);
    EXPECT_EQ(vertical.getBounds(), Bounds(0, 0, 2, 40));
    EXPECT_FALSE(horizontal.getWantsKeyboardFocus());
}

TEST_F(JuceTest, NumericFieldsTakeOnlyEditsThatLeaveANumber)
{
    struct Case {
        bool integer;
        const char* text;   // before the edit
        // Equal values select nothing and just place the caret, so {2, 2} in "12" appends.
        int start, end;     // the highlighted region
        const char* input;  // typed or pasted
        const char* after;
    };
    // The filter judges the text the edit would leave, not the typed characters alone. ".5" at the
    // end of "12" would leave "12.5", a number for the decimal filter but not for the integer one,
    // so the latter keeps "12". The integer limits are those of a signed 32 bit value, hence
    // 2147483647 passes and one more does not.
    const Case cases[] = {
        {false, "", 0, 0, "-", ""},           // a lone minus is no number yet
        {false, "", 0, 0, ".", ""},           // nor a lone point
        {false, "", 0, 0, "5", "5"},
        {false, "5", 0, 0, "-", "-5"},        // minus five: the digit first, then the sign
        {false, "12", 2, 2, ",", "12"},       // the decimal separator is the point
        {true, "12", 2, 2, ",", "12"},
        {false, "12", 2, 2, ".5", "12.5"},
        {true, "12", 2, 2, ".5", "12"},
        {false, "", 0, 0, " 12 ", " 12 "},    // white space around a number is allowed
        {true, "", 0, 0, " 12 ", " 12 "},
        {true, "", 0, 0, "12a", ""},          // a paste is judged as a whole
        {true, "", 0, 0, "2147483647", "2147483647"},
        {true, "", 0, 0, "2147483648", ""},   // beyond 32 bits
        {true, "", 0, 0, "-2147483649", ""},
        {false, "1", 1, 1, "e3", "1e3"},
        {true, "123", 0, 3, "x", ""},         // the selection goes even when the character is refused
        {true, "-7", 1, 2, "", "-"},          // deleting is never refused
    };
    for (const Case& c : cases) {
        juce::TextEditor editor;
        JuceDecimalFilter decimal;
        JuceIntegerFilter integer;
        // The cast gives both branches of the conditional one common pointer type. The false tells
        // the editor not to delete the filter, which lives on the stack.
        editor.setInputFilter(c.integer ? static_cast<juce::TextEditor::InputFilter*>(&integer) : &decimal, false);
        editor.setText(c.text, false);
        editor.setHighlightedRegion({c.start, c.end});
        // Unlike a plain text change, this goes through the filter as typing does. What the filter
        // lets through then replaces the selection, so a refused "x" over the selected "123"
        // leaves an empty field.
        editor.insertTextAtCaret(c.input);
        EXPECT_EQ(editor.getText(), juce::String(c.after))
            << (c.integer ? "integer" : "decimal") << " '" << c.text << "' + '" << c.input << "'";
        // The filters are declared after the editor and so are destroyed before it. Detaching them
        // keeps the editor from holding a dangling pointer in between.
        editor.setInputFilter(nullptr, false);
    }
}

TEST_F(JuceTest, IconsAreDecodedOnceWithTheirSizes)
{
    struct Case {
        juce::Image (*accessor)();
        int width, height;
    };
    const Case cases[] = {
        {ArdoGetIconCheckGreen, 16, 16},     {ArdoGetIconCheckRed, 16, 16},      {ArdoGetIconArrowLeft, 16, 16},
        {ArdoGetIconArrowLeftOver, 16, 16},  {ArdoGetIconArrowLeftDown, 16, 16}, {ArdoGetIconArrowRight, 16, 16},
        {ArdoGetIconArrowRightOver, 16, 16}, {ArdoGetIconArrowRightDown, 16, 16}, {ArdoGetIconPageGrey, 18, 18},
        {ArdoGetIconFirst, 32, 32},          {ArdoGetIconFirstOver, 32, 32},     {ArdoGetIconFirstDown, 32, 32},
        {ArdoGetIconLast, 32, 32},           {ArdoGetIconLastOver, 32, 32},      {ArdoGetIconLastDown, 32, 32},
        {ArdoGetIconNext, 32, 32},           {ArdoGetIconNextOver, 32, 32},      {ArdoGetIconNextDown, 32, 32},
        {ArdoGetIconPrevious, 32, 32},       {ArdoGetIconPreviousOver, 32, 32},  {ArdoGetIconPreviousDown, 32, 32},
        {ArdoGetNoImagePlaceholder, 240, 240}, {ArdoGetIconRefresh, 22, 22},    {ArdoGetIconRefreshOver, 22, 22},
        {ArdoGetIconRefreshDown, 22, 22},    {ArdoGetIconTrash, 30, 13},         {ArdoGetIconTrashOver, 30, 13},
        {ArdoGetIconTrashDown, 30, 13},
    };
    std::set<juce::ImagePixelData*> distinct;
    for (const Case& c : cases) {
        const juce::Image image = c.accessor();
        // Stops the whole test, since an invalid image has no pixel data for the checks below to
        // compare.
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // Held, the image is not decoded again: the same pixel data.
        EXPECT_EQ(c.accessor().getPixelData(), image.getPixelData());
        distinct.insert(image.getPixelData());
    }
    // The set counts pixel data by address, so two accessors that handed out the same picture
    // would leave it short of the table's size.
    EXPECT_EQ(distinct.size(), std::size(cases));
    // The placeholder is opaque white at its corners; the button pictures
    // are drawn on a transparent ground.
    EXPECT_EQ(ArdoGetNoImagePlaceholder().getPixelAt(2, 2), juce::Colours::white);
    EXPECT_EQ(ArdoGetIconNext().getPixelAt(0, 0).getAlpha(), 0);
}

TEST_F(JuceTest, EachItemTypeHasItsRowIconAndTheRestTheDefault)
{
    const juce::Image fallback = ArdoGetItemTypeIcon(0);
    ASSERT_TRUE(fallback.isValid());
    EXPECT_EQ(fallback.getWidth(), 18);
    // 5 and 13 lie just past the types with an icon of their own, 4 and 12. The largest value
    // checks that no table is read beyond its end.
    for (uint32_t type : {5u, 13u, 6u, 0xFFFFFFFFu})
        EXPECT_EQ(ArdoGetItemTypeIcon(type).getPixelData(), fallback.getPixelData()) << type;
    // Starting with the default icon means that a type falling back to it adds nothing. Five types
    // with pictures of their own bring the set to 6.
    std::set<juce::ImagePixelData*> own{fallback.getPixelData()};
    for (uint32_t type : {1u, 2u, 3u, 4u, 12u}) {
        const juce::Image icon = ArdoGetItemTypeIcon(type);
        EXPECT_EQ(icon.getWidth(), 18);
        EXPECT_EQ(icon.getHeight(), 18);
        own.insert(icon.getPixelData());
    }
    EXPECT_EQ(own.size(), 6u);
}
