/*
 * Runs a stored query and shows the items it finds as list rows, passing selection, double clicks
 * and right clicks on. ExecuteQuery drops the old selection and items, then the executer calls
 * ItemFound for the new ones, and the list box is refreshed after the run. Row numbers are indexes
 * into fItems, which the list box reads through this class as its model.
 */
#include "ArdoContentItemsList.h"

#include "ArdoItem.h"
#include "ArdoItemDisplay.h"
#include "ArdoLoginData.h"

#include <algorithm>

ArdoContentItemsList::ArdoContentItemsList()
{
    setWantsKeyboardFocus(false);
    fList.setModel(this);
    fList.setRowHeight(18);
    fList.setName("ContentItemsList");
    addAndMakeVisible(fList);
}

ArdoContentItemsList::~ArdoContentItemsList()
{
    // The list box is a member and outlives this body, so it is detached from the model before the
    // items are released.
    fList.setModel(nullptr);
    Clear();
}

void ArdoContentItemsList::Clear()
{
    for (ArdoItem* item : fItems)
        item->Release();
    fItems.clear();
}

std::wstring ArdoContentItemsList::ExecuteQuery(int queryId, const std::wstring& parameterText)
{
    // Listeners hear the selection go before the items do.
    fList.deselectAllRows();
    Clear();
    ArdoQueryExecuter executer(ArdoLoginData::GetInstance().GetUserId());
    executer.SetParameterText(parameterText);
    // Query 0 means no query: the list is just left empty. The result of the run is not used; what
    // was found up to then is listed.
    if (queryId != 0)
        (void)executer.Execute(queryId, *this, 0, false);
    fList.updateContent();
    fList.repaint();
    return executer.GetParameterText();
}

void ArdoContentItemsList::ItemFound(ArdoItem* item)
{
    // This reference is given back in Clear, so each item added here must leave the list through
    // it.
    item->Retain();
    fItems.push_back(item);
}

ArdoItem* ArdoContentItemsList::GetSelectedItem() const
{
    const int row = fList.getSelectedRow();
    return row >= 0 && row < static_cast<int>(fItems.size()) ? fItems[static_cast<size_t>(row)] : nullptr;
}

void ArdoContentItemsList::DeselectAll() { fList.deselectAllRows(); }

// An id counts together with its type; the first matching row is selected, and the listeners hear
// of it if the selection changes.
bool ArdoContentItemsList::SelectItem(int type, int id)
{
    for (size_t row = 0; row < fItems.size(); ++row)
        if (fItems[row]->GetType() == type && fItems[row]->GetId() == id) {
            fList.selectRow(static_cast<int>(row));
            return true;
        }
    return false;
}

std::vector<ArdoItem*> ArdoContentItemsList::GetItemsOfType(int type) const
{
    std::vector<ArdoItem*> found;
    std::copy_if(fItems.begin(), fItems.end(), std::back_inserter(found),
                 [type](const ArdoItem* item) { return item->GetType() == type; });
    return found;
}

void ArdoContentItemsList::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void ArdoContentItemsList::RemoveListener(Listener* listener) { std::erase(fListeners, listener); }

// Goes backwards through the copy and skips a listener that has been removed meanwhile. With A, B
// and C added in that order, C is told first; if C removes A, B is still told and A is not.
template <typename Call>
void ArdoContentItemsList::Tell(Call call)
{
    // A listener may go while it is told: copy the list first.
    const std::vector<Listener*> listeners = fListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        if (std::find(fListeners.begin(), fListeners.end(), *it) != fListeners.end())
            call(**it);
}

void ArdoContentItemsList::selectedRowsChanged(int)
{
    // The item is null when the selection has become empty, so listeners must accept null.
    ArdoItem* item = GetSelectedItem();
    Tell([item](Listener& listener) { listener.ItemSelected(item); });
}

void ArdoContentItemsList::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    if (row < 0 || row >= static_cast<int>(fItems.size()))
        return;
    ArdoItem* item = fItems[static_cast<size_t>(row)];
    Tell([item](Listener& listener) { listener.ItemActivated(item); });
}

void ArdoContentItemsList::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown() || row < 0 || row >= static_cast<int>(fItems.size()))
        return;
    // Held while its menu runs: an entry may run a query that empties the list.
    ArdoItem* item = fItems[static_cast<size_t>(row)];
    item->Retain();
    // An item type without a display has no context menu, and the click then changes nothing.
    if (const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(item->GetType()))
        display->ShowContextMenu({item});
    item->Release();
    fList.repaint();  // an entry may have renamed it
}

void ArdoContentItemsList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    // JUCE may ask for rows past the end of the list to fill the visible area; they stay blank.
    if (row < 0 || row >= static_cast<int>(fItems.size()))
        return;
    if (selected)
        g.fillAll(getLookAndFeel().findColour(juce::TextEditor::highlightColourId));
    g.setColour(getLookAndFeel().findColour(juce::ListBox::textColourId));
    g.drawText(juce::String(fItems[static_cast<size_t>(row)]->GetName().c_str()), 4, 0, width - 8, height,
               juce::Justification::centredLeft, true);
}

void ArdoContentItemsList::resized() { fList.setBounds(getLocalBounds()); }
