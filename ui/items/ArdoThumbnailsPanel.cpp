/*
 * Shows items as a wrapping grid of thumbnail cells and keeps the selection among them. A press on
 * a cell, or the release if the cell was already selected, reaches the panel through
 * NotifyClicked(); the panel changes the cells' selected flags and then tells its own listeners.
 * The panel owns the cells, while fLastClicked merely points at one: it anchors shift ranges and
 * answers GetSelectedItem(), so it must be cleared when its cell is deleted. AddItem() gives a
 * cell no position; resized() has to run after the last one is added.
 */
#include "ArdoThumbnailsPanel.h"

#include "ArdoItem.h"
#include "ArdoItemDisplay.h"

#include <algorithm>

namespace {

constexpr juce::uint32 kSelectedColour = 0xFFADD8E6;
constexpr juce::uint32 kUnselectedColour = 0xFFD3D3D3;

}  // namespace

// Cells ---------------------------------------------------------------------------------

ArdoThumbnailViewComp::ArdoThumbnailViewComp(ArdoItem* item) : fItem(item)
{
    fItem->Retain();
    if (const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(item->GetType()))
        fImage = display->GetThumbnail(item);
    // The name is read once, here, so renaming the item later does not change the caption of an
    // existing cell.
    fCaption = juce::String(item->GetName().c_str());
}

ArdoThumbnailViewComp::~ArdoThumbnailViewComp() { fItem->Release(); }

void ArdoThumbnailViewComp::SetSelected(bool selected)
{
    // DeselectAll() calls this for the whole grid, so cells that do not change skip the repaint.
    if (selected == fSelected)
        return;
    fSelected = selected;
    repaint();
}

void ArdoThumbnailViewComp::AddListener(ArdoThumbnailViewCompListener* listener) { fListeners.Add(listener); }

void ArdoThumbnailViewComp::NotifyClicked(const juce::MouseEvent& event)
{
    fListeners.Call(this, [&](ArdoThumbnailViewCompListener& listener) { listener.ThumbnailClicked(this, event); });
}

void ArdoThumbnailViewComp::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour(juce::Colour(fSelected ? kSelectedColour : kUnselectedColour));
    // The fill stops above the caption: a cell of 136 by 102 gets a frame of 130 by 76 and an
    // image area of 122 by 68.
    g.fillRect(kFrameInset, kFrameInset, w - 2 * kFrameInset, h - 2 * kFrameInset - kCaptionHeight);
    if (fImage.isValid())
        g.drawImageWithin(fImage, kImageInset, kImageInset, w - 2 * kImageInset, h - 2 * kImageInset - kCaptionHeight,
                          juce::RectanglePlacement::centred);
    if (fCaption.isNotEmpty()) {
        g.setColour(juce::Colour(0xFF000000u));
        // One line at a minimum scale of 1.0 means that a long name is cut with an ellipsis, not
        // squeezed.
        g.drawFittedText(fCaption, kFrameInset, h - 24, w - 14, kCaptionHeight, juce::Justification::centred, 1, 1.0f);
    }
}

// A click on a selected cell waits for the mouse-up, so that the selection
// can be dragged whole.
void ArdoThumbnailViewComp::mouseDown(const juce::MouseEvent& event)
{
    // The press on an unselected cell selects it but leaves fPendingClick false, so its mouse-up
    // does not report a second click.
    if (fSelected)
        fPendingClick = true;
    else
        NotifyClicked(event);
}

void ArdoThumbnailViewComp::mouseDrag(const juce::MouseEvent& event)
{
    // JUCE reports a drag only after a few pixels or a longer hold, so a slight tremble still
    // counts as a click.
    if (event.mouseWasDraggedSinceMouseDown())
        fPendingClick = false;
}

void ArdoThumbnailViewComp::mouseUp(const juce::MouseEvent& event)
{
    // The modifiers of a mouse-up still name the released button, so the panel's right-button test
    // also works for this delayed click.
    if (fPendingClick)
        NotifyClicked(event);
    fPendingClick = false;
}

void ArdoThumbnailViewComp::mouseEnter(const juce::MouseEvent& event)
{
    fListeners.Call(this, [&](ArdoThumbnailViewCompListener& listener) { listener.ThumbnailMouseEnter(event); });
}

void ArdoThumbnailViewComp::mouseExit(const juce::MouseEvent& event)
{
    fPendingClick = false;
    fListeners.Call(this, [&](ArdoThumbnailViewCompListener& listener) { listener.ThumbnailMouseExit(event, this); });
}

// Viewport ------------------------------------------------------------------------------

ArdoThumbnailsViewport::ArdoThumbnailsViewport()
{
    // An opaque component has to cover its whole area, as JUCE does not paint what lies behind it.
    setOpaque(true);
    setWantsKeyboardFocus(false);
    fContent.setWantsKeyboardFocus(false);
    // False leaves the ownership with the member; otherwise the viewport would try to delete
    // fContent.
    setViewedComponent(&fContent, false);
}

void ArdoThumbnailsViewport::paint(juce::Graphics& g)
{
    if (isOpaque())
        g.fillAll(juce::Colour(0xFFFFFFFFu));
}

// Panel ---------------------------------------------------------------------------------

ArdoThumbnailsPanel::ArdoThumbnailsPanel() : fViewport(std::make_unique<ArdoThumbnailsViewport>())
{
    setWantsKeyboardFocus(true);
    fViewport->setScrollBarsShown(true, false, false, false);
    addAndMakeVisible(*fViewport);
}

// The viewport is declared after the cells and so destroyed before them; clearing first detaches
// the cells while their parent still exists.
ArdoThumbnailsPanel::~ArdoThumbnailsPanel() { Clear(); }

void ArdoThumbnailsPanel::AddItem(ArdoItem* item)
{
    fCells.push_back(std::make_unique<ArdoThumbnailViewComp>(item));
    ArdoThumbnailViewComp& cell = *fCells.back();
    cell.AddListener(this);
    fViewport->getViewedComponent()->addAndMakeVisible(cell);
}

bool ArdoThumbnailsPanel::RemoveItem(ArdoItem* item)
{
    // Matches by type and id, so the caller may pass another object that stands for the same item.
    const auto found = std::find_if(fCells.begin(), fCells.end(),
                                    [&](const auto& cell) {
                                        return cell->GetItem()->GetType() == item->GetType() &&
                                               cell->GetItem()->GetId() == item->GetId();
                                    });
    if (found == fCells.end())
        return false;
    // The cell is deleted by the erase below, and the pointer would dangle.
    if (fLastClicked == found->get())
        fLastClicked = nullptr;
    fViewport->getViewedComponent()->removeChildComponent(found->get());
    fCells.erase(found);
    resized();
    return true;
}

// Leaves fLastClicked alone and tells no listener, so a shift click after it still has its anchor.
void ArdoThumbnailsPanel::DeselectAll()
{
    for (const auto& cell : fCells)
        cell->SetSelected(false);
}

void ArdoThumbnailsPanel::Clear()
{
    for (const auto& cell : fCells)
        fViewport->getViewedComponent()->removeChildComponent(cell.get());
    fCells.clear();
    fLastClicked = nullptr;
}

ArdoItem* ArdoThumbnailsPanel::GetSelectedItem() const
{
    return fLastClicked != nullptr ? fLastClicked->GetItem() : nullptr;
}

// Appends in grid order, not in the order of the clicks, and does not empty the vector first.
void ArdoThumbnailsPanel::GetSelectedCells(std::vector<ArdoThumbnailViewComp*>& cells) const
{
    for (const auto& cell : fCells)
        if (cell->IsSelected())
            cells.push_back(cell.get());
}

void ArdoThumbnailsPanel::GetSelectedItems(std::vector<ArdoItem*>& items) const
{
    for (const auto& cell : fCells)
        if (cell->IsSelected())
            items.push_back(cell->GetItem());
}

// Adds to the selection without deselecting other cells, moving fLastClicked or telling listeners;
// an index out of range is ignored.
void ArdoThumbnailsPanel::SelectIndex(int index)
{
    if (index >= 0 && index < GetCellCount())
        fCells[static_cast<size_t>(index)]->SetSelected(true);
}

void ArdoThumbnailsPanel::AddListener(ArdoThumbnailsPanelListener* listener) { fListeners.Add(listener); }

// Cells fill each row from the left and wrap where the next one would pass
// the right edge; the first of a row is placed even when it does not fit.
void ArdoThumbnailsPanel::resized()
{
    fViewport->setBounds(getLocalBounds());
    int x = 0;
    int y = 0;
    int bottom = 0;
    for (const auto& cell : fCells) {
        cell->setBounds(x, y, fCellWidth, fCellHeight);
        // Taken before the wrap, so a full last row adds no empty one. At a width of 300 two cells
        // fit: four cells give a height of 204, five give 306.
        bottom = y + fCellHeight;
        x += fCellWidth;
        if (x + fCellWidth > getWidth()) {
            x = 0;
            y += fCellHeight;
        }
    }
    fViewport->getViewedComponent()->setSize(getWidth(), bottom);
}

// The viewport fills the whole panel, so a border drawn in paint() would be hidden under it.
void ArdoThumbnailsPanel::paintOverChildren(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xFF000000u));
    g.drawRect(getLocalBounds(), 1);
}

void ArdoThumbnailsPanel::ThumbnailClicked(ArdoThumbnailViewComp* cell, const juce::MouseEvent& event)
{
    const juce::ModifierKeys keys = event.mods;
    if (keys.isCtrlDown()) {
        cell->SetSelected(!cell->IsSelected());
    } else if (keys.isShiftDown()) {
        // The range replaces the old selection. As the clicked cell becomes the next anchor, a
        // click on cell 2 and shift clicks on 5 and 7 select 2 to 5 and then 5 to 7.
        DeselectAll();
        if (fLastClicked != nullptr) {
            const auto index = [&](const ArdoThumbnailViewComp* wanted) {
                for (size_t i = 0; i < fCells.size(); ++i)
                    if (fCells[i].get() == wanted)
                        return i;
                // A cell that is not found gives the size, which the loop's second condition keeps
                // from being used as an index.
                return fCells.size();
            };
            const size_t from = index(fLastClicked);
            const size_t to = index(cell);
            for (size_t i = std::min(from, to); i <= std::max(from, to) && i < fCells.size(); ++i)
                fCells[i]->SetSelected(true);
        } else {
            cell->SetSelected(true);
        }
    } else if (!(cell->IsSelected() && keys.isRightButtonDown())) {
        // A right click on a selected cell skips this, so that a menu applies to the whole
        // selection.
        DeselectAll();
        cell->SetSelected(true);
    }
    // Set even when a control click has just deselected the cell.
    fLastClicked = cell;
    // The selection is reported before the click, so listeners of the click find it up to date.
    fListeners.Call(this, [](ArdoThumbnailsPanelListener& listener) { listener.SelectionChanged(); });
    fListeners.Call(this, [&](ArdoThumbnailsPanelListener& listener) { listener.ThumbnailClicked(cell, event); });
}
