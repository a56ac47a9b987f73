// Box layouts: shares of weighted items, natural sizes of components, kept
// aspects, borders, hidden items and nested layouts.

#include "ArdoLayoutManager.h"
#include "JuceTestSupport.h"

#include <memory>
#include <vector>

using uitest::JuceTest;

namespace {

using Bounds = juce::Rectangle<int>;
using Size = ArdoLayoutManager::Size;

// Components of a given size, kept alive for the layout.
struct Components {
    // Owns each component through a pointer, so the raw pointers given out by Make stay valid
    // while the vector grows. The tests declare it before the layouts that use them, so the
    // layouts are destroyed first and do not outlive their components.
    std::vector<std::unique_ptr<juce::Component>> all;
    juce::Component* Make(int width, int height)
    {
        all.push_back(std::make_unique<juce::Component>());
        all.back()->setSize(width, height);
        // A new juce::Component starts out invisible, and hidden items are left out of the total
        // weight, so the weighted cases would get other shares without this.
        all.back()->setVisible(true);
        return all.back().get();
    }
};

}  // namespace

TEST_F(JuceTest, WeightedItemsShareWhatTheFixedOnesLeave)
{
    struct Case {
        int width;
        int first;
        int second;
    };
    // The fixed items take 80 + 70 = 150. Of a width of 300 the other 150 splits into 75 and 75;
    // of 301 there are 151 left, so the first gets 75, rounded down, and the later one 76. No
    // pixel is lost at the right edge.
    for (const Case& c : {Case{300, 75, 75}, Case{301, 75, 76}}) {
        Components parts;
        ArdoBoxLayoutManager row(ArdoBoxLayoutManager::kRow);
        juce::Component* fixedA = parts.Make(80, 20);
        juce::Component* weightedA = parts.Make(10, 20);
        juce::Component* fixedB = parts.Make(70, 20);
        juce::Component* weightedB = parts.Make(10, 20);
        row.AddComponent(fixedA, 0, 0, 0)->AddComponent(weightedA, 1, 0, 0)->AddComponent(fixedB, 0, 0, 0)->AddComponent(
            weightedB, 1, 0, 0);
        // The row is 30 high but the items have no fill flag, so they keep their height of 20 and
        // stay at the top.
        row.SetBoundsAndLayout(0, 0, c.width, 30);
        EXPECT_EQ(fixedA->getBounds(), Bounds(0, 0, 80, 20)) << c.width;
        EXPECT_EQ(weightedA->getBounds(), Bounds(80, 0, c.first, 20)) << c.width;
        EXPECT_EQ(fixedB->getBounds(), Bounds(80 + c.first, 0, 70, 20)) << c.width;
        // The last item starts after 80, the first share and 70, which makes 150 plus that share.
        // Together with its own width it ends exactly at the row's width.
        EXPECT_EQ(weightedB->getBounds(), Bounds(150 + c.first, 0, c.second, 20)) << c.width;
        // The widths the items were added with count here, 80 + 10 + 70 + 10 = 170, along with the
        // greatest height, 20. Stretching the weighted items during the layout has not changed
        // that.
        EXPECT_EQ(row.GetPreferredSize(), (Size{170, 20}));
    }
}

TEST_F(JuceTest, ComponentsWithoutASizeTakeTheirNaturalOne)
{
    juce::Label label;
    label.setBorderSize({});
    juce::ComboBox combo;
    juce::TextEditor single;
    juce::TextEditor multi;
    multi.setMultiLine(true);
    juce::Component plain;
    juce::Label bordered;  // JUCE's default border: 1 above and below, 5 at the sides
    struct Case {
        juce::Component* component;
        Size natural;
    };
    // None of these components has been given a size, so both dimensions are 0 and the natural
    // size for the kind of component applies. The bordered label has no text, which leaves 5 + 5 =
    // 10 for its width.
    for (const Case& c : {Case{&label, {16, 16}}, Case{&combo, {152, 26}}, Case{&single, {100, 24}},
                          Case{&multi, {500, 24}}, Case{&plain, {100, 24}}, Case{&bordered, {10, 13}}}) {
        ArdoBoxLayoutManager column(ArdoBoxLayoutManager::kColumn);
        // Adding the component is what sizes it: the checks below pass without any layout run.
        // With a single item and no border, the column's preferred size is the same as the item's.
        column.AddComponent(c.component, 0, 0, 0);
        EXPECT_EQ(c.component->getWidth(), c.natural.width) << c.component->getName();
        EXPECT_EQ(c.component->getHeight(), c.natural.height);
        EXPECT_EQ(column.GetPreferredSize(), c.natural);
    }
    // A combo box with items is as wide as its widest text needs, at least 72.
    juce::ComboBox filled;
    filled.addItem("a", 1);
    // The width is 52 plus the text width, which counts as at least 20. The short "a" falls under
    // that minimum, so the result is 52 + 20 = 72.
    EXPECT_EQ(ArdoLayoutManager::ComponentLayout::GetNaturalSize(filled), (Size{72, 26}));
    const juce::String wide = juce::String::repeatedString("wide ", 20);
    filled.addItem(wide, 2);
    // The expected width is measured with the combo box's own font, since a fixed number would
    // depend on the fonts installed. Rounding up makes room for a last fraction of a pixel.
    const int measured =
        static_cast<int>(std::ceil(filled.getLookAndFeel().getComboBoxFont(filled).getStringWidthFloat(wide)));
    EXPECT_EQ(ArdoLayoutManager::ComponentLayout::GetNaturalSize(filled).width, 52 + std::max(measured, 20));
    // A component with one dimension keeps its size.
    juce::Component half;
    // The natural size replaces only a size where both dimensions are 0. A plain component would
    // otherwise become 100 by 24, as in the list above.
    half.setSize(0, 30);
    half.setVisible(true);
    ArdoBoxLayoutManager row(ArdoBoxLayoutManager::kRow);
    row.AddComponent(&half, 0, 0, 0);
    EXPECT_EQ(half.getHeight(), 30);
    EXPECT_EQ(row.GetPreferredSize(), (Size{0, 30}));
}

TEST_F(JuceTest, AnAspectKeptItemFitsInsideItsCell)
{
    Components parts;
    struct Case {
        int flags;
        Bounds cell;  // the row's bounds
        Bounds expected;
    };
    constexpr int kKeep = ArdoLayoutManager::kKeepAspect;
    // At a ratio of 2 a cell of 100 by 100 is limited by its width: the picture becomes 100 by 50,
    // and the spare 50 puts it at y 0, 25 or 50. A cell of 300 by 100 is limited by its height:
    // the picture becomes 200 by 100, and the spare 100 moves x from 10 to 60 when centred or 110
    // when aligned right.
    const Case cases[] = {
        {kKeep | ArdoLayoutManager::kCentreVertically, {0, 0, 100, 100}, {0, 25, 100, 50}},
        {kKeep | ArdoLayoutManager::kAlignBottom, {0, 0, 100, 100}, {0, 50, 100, 50}},
        {kKeep, {0, 0, 100, 100}, {0, 0, 100, 50}},
        {kKeep | ArdoLayoutManager::kCentreHorizontally, {10, 0, 300, 100}, {60, 0, 200, 100}},
        {kKeep | ArdoLayoutManager::kAlignRight, {10, 0, 300, 100}, {110, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        ArdoBoxLayoutManager row(ArdoBoxLayoutManager::kRow);
        juce::Component* picture = parts.Make(40, 20);  // ratio 2
        // The weight of 1 gives the only item the whole width of the row, so its cell equals the
        // row's bounds.
        row.AddComponent(picture, 1, c.flags, 0);
        row.SetBoundsAndLayout(c.cell.getX(), c.cell.getY(), c.cell.getWidth(), c.cell.getHeight());
        EXPECT_EQ(picture->getBounds(), c.expected) << std::hex << c.flags;
    }
}

TEST_F(JuceTest, BordersFillingAndAlignmentInAColumn)
{
    Components parts;
    ArdoBoxLayoutManager column(ArdoBoxLayoutManager::kColumn);
    juce::Component* filled = parts.Make(50, 20);
    juce::Component* right = parts.Make(50, 20);
    juce::Component* centred = parts.Make(50, 20);
    juce::Component* rest = parts.Make(50, 20);
    column.AddComponent(filled, 0, 0x20F0, 5)
        ->AddComponent(right, 0, 0x02F0, 5)
        ->AddComponent(centred, 0, ArdoLayoutManager::kCentre, 0)
        ->AddComponent(rest, 1, ArdoLayoutManager::kFill | ArdoLayoutManager::kAllBorders, 5);
    // A border counts on both sides: 50 + 5 + 5 = 60 wide and 20 + 5 + 5 = 30 high. The centred
    // item has none and adds just its 20.
    EXPECT_EQ(column.GetPreferredSize(), (Size{60, 30 + 30 + 20 + 30}));
    // The origin is not 0, so a position that forgot to add the column's own x or y would show.
    column.SetBoundsAndLayout(10, 10, 200, 300);
    EXPECT_EQ(filled->getBounds(), Bounds(15, 15, 190, 20));
    // The item and its borders take 60 at the right end of the 200, and the border moves it in by
    // 5, to x 155. Its y is 10, plus 30 for the item above, plus 5.
    EXPECT_EQ(right->getBounds(), Bounds(10 + 200 - 60 + 5, 45, 50, 20));
    // Centring leaves (200 - 50) / 2 = 75 on the left. The two bordered items above take 60, so y
    // is 10 + 60 = 70.
    EXPECT_EQ(centred->getBounds(), Bounds(10 + 75, 70, 50, 20));
    // The weighted item takes the remaining 300 - 80 = 220, less its borders.
    EXPECT_EQ(rest->getBounds(), Bounds(15, 95, 190, 210));
}

TEST_F(JuceTest, HiddenItemsKeepTheirPlaceButNotTheirWeight)
{
    Components parts;
    ArdoBoxLayoutManager row(ArdoBoxLayoutManager::kRow);
    juce::Component* fixed = parts.Make(40, 20);
    juce::Component* hidden = parts.Make(10, 20);
    juce::Component* shown = parts.Make(10, 20);
    hidden->setVisible(false);
    row.AddComponent(fixed, 0, 0, 0)->AddComponent(hidden, 1, 0, 0)->AddComponent(shown, 1, 0, 0);
    row.SetBoundsAndLayout(0, 0, 240, 20);
    EXPECT_EQ(row.GetTotalWeight(), 1);
    // The hidden item still gets bounds from its weight, against a total that
    // leaves it out.
    EXPECT_EQ(hidden->getBounds(), Bounds(40, 0, 200, 20));
    // The hidden item's share was 200 * 1 / 1, all that the fixed 40 left of 240. The visible one
    // therefore starts at the far edge with no width.
    EXPECT_EQ(shown->getBounds(), Bounds(240, 0, 0, 20));
    EXPECT_TRUE(row.AnyVisible());

    // Every weighted item hidden: they get nothing and nothing fails.
    shown->setVisible(false);
    // The total weight is now 0, so this layout must get by without dividing by it.
    row.SetBoundsAndLayout(0, 0, 240, 20);
    EXPECT_EQ(row.GetTotalWeight(), 0);
    EXPECT_EQ(hidden->getWidth(), 0);
    EXPECT_EQ(shown->getWidth(), 0);
    row.SetVisible(false);
    EXPECT_FALSE(row.AnyVisible());
    // Showing the layout shows each of its items, including the two that were hidden one by one
    // before. Their earlier state is not remembered.
    row.SetVisible(true);
    EXPECT_TRUE(hidden->isVisible() && shown->isVisible() && fixed->isVisible());
}

TEST_F(JuceTest, NestedLayoutsGetTheirCellAndLayOutTheirItems)
{
    Components parts;
    ArdoBoxLayoutManager column(ArdoBoxLayoutManager::kColumn);
    juce::Component* title = parts.Make(0, 0);
    juce::Component* ok = parts.Make(60, 24);
    juce::Component* cancel = parts.Make(60, 24);
    column.AddComponent(title, 1, ArdoLayoutManager::kFill, 0);
    // AddLayout returns the nested row and not the column, so the buttons added through the result
    // go into the row. AddComponent returns the layout it was called on, which is what makes the
    // chains work.
    auto* buttons = column.AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0,
                                     ArdoLayoutManager::kFill, 0);
    buttons->AddComponent(ok, 0, ArdoLayoutManager::kAllBorders, 5)->AddComponent(cancel, 0,
                                                                                  ArdoLayoutManager::kAllBorders, 5);
    // The nested row counts as one item, whatever it holds.
    EXPECT_EQ(column.GetItemCount(), 2);
    EXPECT_EQ(column.GetItem(1)->GetLayout(), buttons);
    column.SetBoundsAndLayout(0, 0, 400, 200);
    // The row of buttons needs 24 + 5 + 5 = 34, which leaves 200 - 34 = 166 for the weighted
    // title. The buttons then start at 166 + 5 = 171, the second one at x 60 + 10 + 5 = 75.
    EXPECT_EQ(title->getBounds(), Bounds(0, 0, 400, 166));
    EXPECT_EQ(ok->getBounds(), Bounds(5, 171, 60, 24));
    EXPECT_EQ(cancel->getBounds(), Bounds(75, 171, 60, 24));
    EXPECT_EQ(column.GetItem(1)->GetCurrentSize(), (Size{400, 34}));

    // An item inserted in front moves the others down.
    juce::Component* header = parts.Make(10, 10);
    auto* item = new ArdoLayoutManager::ItemLayout(0, 0, 0);
    item->SetComponent(header);
    EXPECT_EQ(column.InsertItem(0, item), &column);
    // The layout is run again before the new positions are checked. The header has no weight and
    // no fill flag, so it keeps its 10 by 10, and the title begins right below it.
    column.SetBoundsAndLayout(0, 0, 400, 200);
    EXPECT_EQ(header->getBounds(), Bounds(0, 0, 10, 10));
    EXPECT_EQ(title->getY(), 10);
}

TEST_F(JuceTest, AnIncrementSliderKeepsItsTextBesideTheButtons)
{
    juce::Slider slider(juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft);
    slider.setSize(120, 20);
    slider.setVisible(true);
    ArdoBoxLayoutManager row(ArdoBoxLayoutManager::kRow);
    row.AddComponent(&slider, 1, ArdoLayoutManager::kFill, 0);
    row.SetBoundsAndLayout(0, 0, 150, 30);
    EXPECT_EQ(slider.getBounds(), Bounds(0, 0, 150, 30));
    // The text box gets the new width less 60 for the buttons, here 90, and the full height. The
    // slider was 120 by 20 before, so the text box has to be set anew when the layout resizes it.
    EXPECT_EQ(slider.getTextBoxWidth(), 150 - 60);
    EXPECT_EQ(slider.getTextBoxHeight(), 30);
    EXPECT_EQ(slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
}
