/*
 * Measures a tree of row and column boxes, then places it. GetPreferredSize works from the leaves
 * up, caching the sizes of visible items and the box's weight and fixed-size totals. Layout works
 * from the root down, turning those caches into cells that ItemLayout::SetBounds trims and passes
 * to a component or nested box. Layout only reads the cached totals, so SetBoundsAndLayout runs
 * the measuring first, and a nested box repeats both passes when it gets its cell. Cell sizes
 * include the borders until SetBounds takes them off.
 */
#include "ArdoLayoutManager.h"

#include <algorithm>
#include <climits>

namespace {

using Size = ArdoLayoutManager::Size;

// `size` with the borders the flags name; a zero dimension gets none.
Size WithBorders(Size size, int flags, int border)
{
    if (size.width != 0)
        size.width += ((flags & ArdoLayoutManager::kBorderLeft) ? border : 0) +
                      ((flags & ArdoLayoutManager::kBorderRight) ? border : 0);
    if (size.height != 0)
        size.height += ((flags & ArdoLayoutManager::kBorderTop) ? border : 0) +
                       ((flags & ArdoLayoutManager::kBorderBottom) ? border : 0);
    return size;
}

int TextWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}

Size LabelSize(juce::Label& label)
{
    juce::GlyphArrangement glyphs;
    // The very wide line keeps the text from wrapping, so the box measures it as written.
    glyphs.addJustifiedText(label.getLookAndFeel().getLabelFont(label), label.getText(), 0.0f, 0.0f, 100000.0f,
                            juce::Justification::left);
    const juce::Rectangle<float> box = glyphs.getBoundingBox(0, -1, true);
    const juce::BorderSize<int> border = label.getBorderSize();
    Size size{static_cast<int>(std::ceil(box.getWidth())) + border.getLeftAndRight(),
              static_cast<int>(std::ceil(box.getHeight())) + border.getTopAndBottom()};
    // An empty text still leaves the label's border in the sum, so this applies only when the
    // border is zero too.
    if (size.width == 0 && size.height == 0)
        return {16, 16};
    if (size.height < 10)
        size.height = 13;
    return size;
}

Size ComboBoxSize(juce::ComboBox& box)
{
    const juce::Font font = box.getLookAndFeel().getComboBoxFont(box);
    int widest = 0;
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = std::max(widest, TextWidth(font, box.getItemText(i)));
    // A widest text of 80 gives a width of 132. Texts narrower than 20 count as 20, giving 72, and
    // a box without items gets 152.
    return {52 + std::max(widest, box.getNumItems() == 0 ? 100 : 20), 26};
}

}  // namespace

// Component sizes --------------------------------------------------------------------------

Size ArdoLayoutManager::ComponentLayout::GetNaturalSize(juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*>(&component))
        return LabelSize(*label);
    if (auto* box = dynamic_cast<juce::ComboBox*>(&component))
        return ComboBoxSize(*box);
    if (auto* button = dynamic_cast<juce::TextButton*>(&component))
        return {button->getLookAndFeel().getTextButtonWidthToFitText(*button, 24), 24};
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&component)) {
        // Measuring resizes the toggle itself. JUCE's stock look and feel scales the text with the
        // button's height, so a zero height has to be replaced before the width is fitted.
        if (toggle->getHeight() == 0)
            toggle->setSize(toggle->getWidth(), 24);
        toggle->changeWidthToFitText();
        return {toggle->getWidth(), 24};
    }
    if (auto* editor = dynamic_cast<juce::TextEditor*>(&component))
        return {editor->isMultiLine() ? 500 : 100, 24};
    return {100, 24};
}

Size ArdoLayoutManager::ComponentLayout::GetSize() const
{
    if (fStored.width != 0 && fStored.height != 0)
        return fStored;
    const Size current{fComponent->getWidth(), fComponent->getHeight()};
    // Only a component of 0 by 0 falls back to its natural size. A stored 200 by 0 with a
    // component of 180 by 30 gives 200 by 30.
    const Size base = current == Size{} ? GetNaturalSize(*fComponent) : current;
    return {fStored.width != 0 ? fStored.width : base.width, fStored.height != 0 ? fStored.height : base.height};
}

// Items ------------------------------------------------------------------------------------

void ArdoLayoutManager::ItemLayout::SetComponent(juce::Component* component)
{
    fKind = kComponentItem;
    fComponentLayout = std::make_unique<ComponentLayout>(component);
    Size size{component->getWidth(), component->getHeight()};
    // A component that arrives 0 by 0 stores zeros here, so unless kStoreSize is set, GetSize
    // reads its current bounds at each measuring, including those the last Layout gave it.
    fComponentLayout->SetStoredSize(size);
    if (size == Size{}) {
        size = ComponentLayout::GetNaturalSize(*component);
        component->setSize(size.width, size.height);
    }
    fPreferred = {component->getWidth(), component->getHeight()};
    if (fFlags & kStoreSize)
        fComponentLayout->SetStoredSize(fPreferred);
    // A size of 160 by 80 gives 2.0. The 1.0 for a zero dimension avoids dividing by zero, and
    // also a ratio of 0, which SetBounds takes as no aspect to keep.
    fAspect = fPreferred.width != 0 && fPreferred.height != 0
                  ? static_cast<float>(fPreferred.width) / static_cast<float>(fPreferred.height)
                  : 1.0f;
}

void ArdoLayoutManager::ItemLayout::SetLayout(ArdoLayoutManager* layout)
{
    fKind = kLayoutItem;
    // Deletes a layout held before. The aspect is left at 0 until GetPreferredSize has measured
    // the new one.
    fLayout.reset(layout);
}

Size ArdoLayoutManager::ItemLayout::GetPreferredSize()
{
    if (fKind == kLayoutItem) {
        const Size size = fLayout->GetPreferredSize();
        const Size minimum = fLayout->GetMinimumSize();
        fPreferred = {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
        // The ratio is taken once, at the first measuring, so later changes in the nested layout's
        // size do not alter it.
        if ((fFlags & kKeepAspect) && fAspect == 0.0f)
            fAspect = fPreferred.width != 0 && fPreferred.height != 0
                          ? static_cast<float>(fPreferred.width) / static_cast<float>(fPreferred.height)
                          : 1.0f;
    } else {
        fPreferred = fComponentLayout->GetSize();
    }
    return CachedWithBorders();
}

Size ArdoLayoutManager::ItemLayout::CachedWithBorders() const { return WithBorders(fPreferred, fFlags, fBorder); }

void ArdoLayoutManager::ItemLayout::SetBounds(int x, int y, int width, int height)
{
    // Shrinks the cell to the aspect inside its own bounds. With aspect 2, a 300 by 100 cell
    // becomes 200 wide, moved right by 50 if centred; a 150 by 100 cell becomes 75 high, moved
    // down by 12 if centred. The position is shifted before the size is overwritten because the
    // shift needs the old one.
    if ((fFlags & kKeepAspect) && fAspect > 0.0f) {
        const int kept = static_cast<int>(static_cast<float>(height) * fAspect);
        if (kept > width) {
            const int fitted = static_cast<int>(static_cast<float>(width) / fAspect);
            if (fFlags & kCentreVertically)
                y += (height - fitted) / 2;
            else if (fFlags & kAlignBottom)
                y += height - fitted;
            height = fitted;
        } else if (kept < width) {
            if (fFlags & kCentreHorizontally)
                x += (width - kept) / 2;
            else if (fFlags & kAlignRight)
                x += width - kept;
            width = kept;
        }
    }
    // The borders come off after the aspect step, so the ratio holds for the cell with its
    // borders, not for the component inside.
    if (fFlags & kBorderLeft) {
        x += fBorder;
        width -= fBorder;
    }
    if (fFlags & kBorderRight)
        width -= fBorder;
    if (fFlags & kBorderTop) {
        y += fBorder;
        height -= fBorder;
    }
    if (fFlags & kBorderBottom)
        height -= fBorder;
    // A width of 6 less two borders of 5 would be -4; it is placed as 0.
    width = std::max(width, 0);
    height = std::max(height, 0);
    fBounds = {x, y, width, height};

    if (fKind == kLayoutItem) {
        fLayout->SetBoundsAndLayout(x, y, width, height);
        return;
    }
    juce::Component* component = fComponentLayout->GetComponent();
    component->setBounds(x, y, width, height);
    // The text box takes what two button widths of one height each leave over: a 120 by 24 slider
    // gets a text box 72 wide. It has to be set again at each placing because it depends on the
    // new size. The setter takes a read-only flag, hence the negation.
    if (auto* slider = dynamic_cast<juce::Slider*>(component);
        slider != nullptr && slider->getSliderStyle() == juce::Slider::IncDecButtons)
        slider->setTextBoxStyle(slider->getTextBoxPosition(), !slider->isTextBoxEditable(),
                                width - 2 * height, height);
}

Size ArdoLayoutManager::ItemLayout::GetCurrentSize() const
{
    Size size = fKind == kLayoutItem ? Size{fLayout->GetWidth(), fLayout->GetHeight()}
                                     : Size{GetComponent()->getWidth(), GetComponent()->getHeight()};
    // Adds the borders to a zero dimension as well, unlike CachedWithBorders.
    size.width += ((fFlags & kBorderLeft) ? fBorder : 0) + ((fFlags & kBorderRight) ? fBorder : 0);
    size.height += ((fFlags & kBorderTop) ? fBorder : 0) + ((fFlags & kBorderBottom) ? fBorder : 0);
    return size;
}

bool ArdoLayoutManager::ItemLayout::IsVisible() const
{
    return fKind == kLayoutItem ? fLayout->AnyVisible() : GetComponent()->isVisible();
}

void ArdoLayoutManager::ItemLayout::SetVisible(bool visible)
{
    if (fKind == kLayoutItem)
        fLayout->SetVisible(visible);
    else
        GetComponent()->setVisible(visible);
}

// Managers ---------------------------------------------------------------------------------

ArdoLayoutManager::~ArdoLayoutManager() = default;

ArdoLayoutManager* ArdoLayoutManager::InsertItem(int index, ItemLayout* item)
{
    // OwnedArray appends on a negative index, so a negative argument appends too. From here on the
    // array owns the item.
    fItems.insert(index < fItems.size() ? index : -1, item);
    return item->GetKind() == ItemLayout::kLayoutItem ? item->GetLayout() : this;
}

void ArdoLayoutManager::SetVisible(bool visible)
{
    for (ItemLayout* item : fItems)
        item->SetVisible(visible);
}

bool ArdoLayoutManager::AnyVisible() const
{
    // False for a layout without items, so an empty nested layout counts as hidden in its parent.
    return std::any_of(fItems.begin(), fItems.end(), [](const ItemLayout* item) { return item->IsVisible(); });
}

void ArdoLayoutManager::SetBoundsAndLayout(int x, int y, int width, int height)
{
    fX = x;
    fY = y;
    fWidth = width;
    fHeight = height;
    // Has to come before Layout, which reads the totals and cached sizes set here. It also picks
    // up items shown or hidden since the last call.
    GetPreferredSize();
    Layout();
}

ArdoBoxLayoutManager* ArdoBoxLayoutManager::AddComponent(juce::Component* component, int weight, int flags, int border)
{
    auto* item = new ItemLayout(weight, flags, border);
    item->SetComponent(component);
    InsertItem(fItems.size(), item);
    return this;
}

void ArdoBoxLayoutManager::AddLayoutItem(ArdoLayoutManager* layout, int weight, int flags, int border)
{
    auto* item = new ItemLayout(weight, flags, border);
    item->SetLayout(layout);
    InsertItem(fItems.size(), item);
}

Size ArdoBoxLayoutManager::GetPreferredSize()
{
    if (fItems.isEmpty())
        return {};
    fTotalWeight = fPreferredWidth = fPreferredHeight = fFixedWidth = fFixedHeight = 0;
    // Only visible items are measured afresh and add to the total weight. A hidden fixed item
    // keeps its last cached size, which still counts in the sums below, so its place stays
    // reserved.
    for (ItemLayout* item : fItems)
        if (item->IsVisible()) {
            item->GetPreferredSize();
            fTotalWeight += item->GetWeight();
        }
    // The smallest total of the weighted items that gives each at least its
    // own size.
    long long unit = 0;
    for (const ItemLayout* item : fItems) {
        const int weight = item->GetWeight();
        if (weight == 0)
            continue;
        const Size size = item->CachedWithBorders();
        const long long main = IsRow() ? size.width : size.height;
        // Rounds up, so that no share falls short. Weights 1 and 2 with sizes 30 and 100 need 90
        // and 150; the larger, 150, is then split into 50 and 100.
        unit = std::max(unit, (fTotalWeight * main - 1 + weight) / weight);
    }
    for (const ItemLayout* item : fItems) {
        const Size size = item->CachedWithBorders();
        int main = IsRow() ? size.width : size.height;
        if (item->GetWeight() != 0) {
            // The total is 0 when all weighted items are hidden; they then ask for no room, and
            // the division is avoided.
            main = fTotalWeight != 0 ? static_cast<int>(unit * item->GetWeight() / fTotalWeight) : 0;
        } else if (IsRow()) {
            fFixedWidth += main;
        } else {
            fFixedHeight += main;
        }
        if (IsRow()) {
            fPreferredWidth += main;
            fPreferredHeight = std::max(fPreferredHeight, size.height);
        } else {
            fPreferredHeight += main;
            fPreferredWidth = std::max(fPreferredWidth, size.width);
        }
    }
    return {fPreferredWidth, fPreferredHeight};
}

void ArdoBoxLayoutManager::Layout()
{
    if (fItems.isEmpty())
        return;
    int remaining = fTotalWeight != 0 ? (IsRow() ? fWidth - fFixedWidth : fHeight - fFixedHeight) : 0;
    int remainingWeight = fTotalWeight;
    int cursorX = fX;
    int cursorY = fY;
    for (ItemLayout* item : fItems) {
        const Size preferred = item->CachedWithBorders();
        int x = cursorX;
        int y = cursorY;
        int width = preferred.width;
        int height = preferred.height;
        const int weight = item->GetWeight();
        const int flags = item->GetFlags();
        if (weight != 0) {
            // Dividing what is left by the weight that is left passes rounding remainders on to
            // later items: 100 over three weights of 1 gives 33, 33 and 34, with no pixel lost.
            const int share =
                remainingWeight > 0 ? static_cast<int>(static_cast<long long>(weight) * remaining / remainingWeight) : 0;
            remaining -= share;
            remainingWeight -= weight;
            (IsRow() ? width : height) = share;
        }
        if (IsRow()) {
            // Filling wins over the alignment flags. An item that keeps its aspect also gets the
            // full size across the box, and SetBounds then shrinks and aligns it. Without any of
            // these flags it stays at the top, or at the left in a column, in its preferred size.
            if (flags & (kFill | kKeepAspect))
                height = fHeight;
            else if (flags & kAlignBottom)
                y = cursorY + fHeight - height;
            else if (flags & (kCentreVertically | kCentre))
                y = cursorY + (fHeight - height) / 2;
            cursorX += width;
        } else {
            if (flags & (kFill | kKeepAspect))
                width = fWidth;
            else if (flags & kAlignRight)
                x = cursorX + fWidth - width;
            else if (flags & (kCentreHorizontally | kCentre))
                x = cursorX + (fWidth - width) / 2;
            cursorY += height;
        }
        // The cursor has already moved on by the full cell, so an item that SetBounds shrinks does
        // not pull the next ones closer.
        item->SetBounds(x, y, width, height);
    }
}
