/*
 * Joins an object type chooser, three tabs (filter, properties, preview) and an item list into one
 * panel. Choosing a type sets the list's type and gives the filter bar the matching page; a
 * selection in the list then fills the properties and is held as the pending preview. Edits only
 * mark the search for a rerun, which waits until the user returns to the filter tab. The type,
 * label widths and divider place are saved and restored as one XML element. The filter bar works
 * on the list, so the list must be made before it and outlive it.
 */
#include "ArdoObjectPropertyComponent.h"
#include "TwJuceTranslate.h"

#include "ArdoImagePreviewComponent.h"
#include "ArdoItem.h"
#include "ArdoLoginData.h"
#include "ArdoObjectProperty.h"
#include "ArdoObjectPropertyMgr.h"
#include "ArdoPrivileges.h"
#include "ArdoStateXml.h"
#include "TwTranslate.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Asked for with contexts 0, 0. Without it, or when GetServerPref22 is true, the chooser stays
// empty.
constexpr int kObjectPropertyPrivilege = 1087;
// The object types the chooser offers, in this order.
constexpr int kOfferedTypes[] = {7, 8};
constexpr int kDividerHeight = 8;

// A width or a position read back from a saved state is taken when it is a
// number of pixels a panel can have; any other number is no state.
bool IsPixels(double value) { return std::isfinite(value) && value > 0 && value <= 100000; }

// Null and repeated listeners are ignored, so a listener added twice is still called once per
// event.
template <class Listener>
void AddOnce(std::vector<Listener*>& listeners, Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

template <class Listener>
void RemoveFrom(std::vector<Listener*>& listeners, Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

// The bar under the tabs, which tells when the user drags it.
class DividerBar : public juce::StretchableLayoutResizerBar {
public:
    // The bar is item 1 of the layout it drags; false makes it a horizontal bar that moves up and
    // down.
    DividerBar(juce::StretchableLayoutManager* layout, std::function<void()> moved)
        : juce::StretchableLayoutResizerBar(layout, 1, false), fMoved(std::move(moved))
    {
    }
    void hasBeenMoved() override
    {
        // The callback goes first because the base class makes the parent lay itself out again.
        // With the restored place still set, LayOut would put the bar back there and undo the
        // drag.
        fMoved();
        juce::StretchableLayoutResizerBar::hasBeenMoved();
    }

private:
    std::function<void()> fMoved;
};

}  // namespace

void ArdoTabbedComponent::AddListener(Listener* listener) { AddOnce(fListeners, listener); }

void ArdoTabbedComponent::RemoveListener(Listener* listener) { RemoveFrom(fListeners, listener); }

void ArdoTabbedComponent::currentTabChanged(int index, const juce::String&)
{
    ArdoCallListeners(fListeners, this, [index](Listener& listener) { listener.TabChanged(index); });
}

ArdoObjectPropertyComponent::ArdoObjectPropertyComponent(ArdoItemsView* ownerView)
    : ArdoComponentStatus(static_cast<juce::Component&>(*this))
{
    // 0 means no restored place, which leaves the bar's position to the layout.
    fBar = std::make_unique<DividerBar>(&fLayout, [this] { fRestoredDivider = 0; });
    fPreview = std::make_unique<ArdoImagePreviewComponent>();
    fPreview->setComponentID("objectPreview");
    fPreview->setName("objectPreview");
    fList = std::make_unique<TwItemsList>(0, 0, 0);
    fList->SetOwnerView(ownerView);
    setName("ObjectProperty");
    setComponentID("ObjectProperty");

    fLabel.setText(Translated(L"Object:"), juce::dontSendNotification);
    fLabel.setFont(juce::Font(15.0f, juce::Font::plain));
    fLabel.setJustificationType(juce::Justification::centredLeft);
    fLabel.setEditable(false, false, false);
    fLabel.setColour(juce::TextEditor::textColourId, juce::Colour(0xFF000000));
    fLabel.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));

    fCombo.setEditableText(false);
    fCombo.setJustificationType(juce::Justification::centredLeft);
    fCombo.setTextWhenNothingSelected({});
    fCombo.setTextWhenNoChoicesAvailable(Translated(L"(no choices)"));
    fCombo.addListener(this);

    fList->AddListener(this);
    fFilter = std::make_unique<ArdoObjectFilterComponent>(*fList);

    const juce::Colour tabColour(240, 240, 240);
    fTabs.setTabBarDepth(30);
    // The false argument keeps ownership here: the tabs do not delete their contents, so the
    // destructor has to take them out first.
    fTabs.addTab(Translated(L"Filter"), tabColour, fFilter.get(), false);
    fTabs.addTab(Translated(L"Properties"), tabColour, &fProperties, false);
    fTabs.addTab(Translated(L"Preview"), tabColour, fPreview.get(), false);
    fTabs.setCurrentTabIndex(kFilterTab, false);
    // Added after the tabs are filled and the first one chosen, so TabChanged cannot run on a
    // half-built panel.
    fTabs.AddListener(this);

    fFilter->SetStatusParent(this);
    fPreview->SetStatusParent(this);
    fFilter->AddListener(this);
    fProperties.AddListener(this);

    // Negative sizes are shares of the height: tabs and list get at least 20 pixels, at most
    // everything, and by preference half each.
    fLayout.setItemLayout(0, 20, -1.0, -0.5);
    fLayout.setItemLayout(1, kDividerHeight, kDividerHeight, kDividerHeight);
    fLayout.setItemLayout(2, 20, -1.0, -0.5);

    for (juce::Component* child : {static_cast<juce::Component*>(&fLabel), static_cast<juce::Component*>(&fCombo),
                                   static_cast<juce::Component*>(&fTabs), static_cast<juce::Component*>(fBar.get()),
                                   static_cast<juce::Component*>(fList.get())})
        addAndMakeVisible(child);
    // This calls resized at once, so the children and layout entries above must already be in
    // place.
    setSize(600, 400);

    ArdoLoginData& login = ArdoLoginData::GetInstance();
    // The combo box ids are the object types themselves, so getSelectedId gives the type and 0
    // means none chosen. A type without a page is left out.
    if (!login.GetServerPref22() && ArdoPrivileges::GetInstance().HasPrivilege(kObjectPropertyPrivilege, 0, 0))
        for (int type : kOfferedTypes)
            if (ArdoObjectProperty* page = ArdoObjectPropertyMgr::GetInstance().GetPage(type))
                fCombo.addItem(juce::String(page->GetTitle().c_str()), type);
}

ArdoObjectPropertyComponent::~ArdoObjectPropertyComponent()
{
    // Saved before anything is torn down, as GetStatus reads the combo box, the filter bar and the
    // list.
    if (fStatusEnabled) {
        ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
        ArdoDisplayStatusManager::GetInstance().SaveStatus(fList.get());
        ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    }
    fCombo.removeListener(this);
    fList->RemoveListener(this);
    fTabs.RemoveListener(this);
    fFilter->RemoveListener(this);
    fProperties.RemoveListener(this);
    SetPendingPreview(nullptr);
    // The tabs let go of their contents before those are destroyed, and the filter bar goes before
    // the list it refers to.
    fTabs.clearTabs();
    fFilter.reset();
    fList.reset();
    fPreview.reset();
}

void ArdoObjectPropertyComponent::AddObjectPropertyListener(ObjectPropertyListener* listener)
{
    AddOnce(fListeners, listener);
    // A listener added after a type was chosen hears of the page at once. The notice goes to the
    // whole list, so earlier listeners get the same page again.
    if (fCombo.getSelectedId() != 0) {
        ArdoObjectProperty* page = fPage;
        ArdoCallListeners(fListeners, this, [page](ObjectPropertyListener& l) { l.ObjectTypeChanged(page); });
    }
}

void ArdoObjectPropertyComponent::RemoveObjectPropertyListener(ObjectPropertyListener* listener)
{
    RemoveFrom(fListeners, listener);
}

void ArdoObjectPropertyComponent::SetStatusEnabled(bool on)
{
    // The destructor reads this flag too: once switched off, closing the panel saves nothing.
    fStatusEnabled = on;
    fList->SetStatusEnabled(on);
    fFilter->SetStatusEnabled(on);
    fPreview->SetStatusEnabled(on);
    if (on) {
        ArdoDisplayStatusManager::GetInstance().AddComponent(this);
        ArdoDisplayStatusManager::GetInstance().LoadStatus(this);
    } else {
        ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    }
}

void ArdoObjectPropertyComponent::SetItemType(int type) { fList->SetItemType(type); }

void ArdoObjectPropertyComponent::SetPendingPreview(ArdoItem* item)
{
    // The new item is retained before the old one is released. If both are the same item and this
    // holds its last reference, the other order would destroy it in between.
    if (item != nullptr)
        item->Retain();
    if (fPendingPreview != nullptr)
        fPendingPreview->Release();
    fPendingPreview = item;
}

void ArdoObjectPropertyComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (box != &fCombo)
        return;
    // Properties and preview are emptied first, so nothing of the former type stays on show while
    // the new one is set up.
    fProperties.SetItem(nullptr);
    SetPendingPreview(nullptr);
    fPreview->SetItem(nullptr, true);
    const int type = fCombo.getSelectedId();
    if (type != 0)
        ChooseType(type);
}

void ArdoObjectPropertyComponent::ChooseType(int type)
{
    // The list accepts objects of its own type only, so its type is set before the filter bar gets
    // a page that can search into it.
    fList->SetItemType(type);
    fPage = ArdoObjectPropertyMgr::GetInstance().GetPage(type);
    ArdoObjectProperty* page = fPage;
    ArdoCallListeners(fListeners, this, [page](ObjectPropertyListener& l) { l.ObjectTypeChanged(page); });
    fFilter->SetPage(page);
}

void ArdoObjectPropertyComponent::SelectionChanged(ArdoItem* item)
{
    std::vector<ArdoItem*> selected;
    fList->GetSelectedItems(selected);
    fProperties.SetItems(selected);
    // The item is held even when the preview is not in front; TabChanged hands it over once that
    // tab is opened.
    SetPendingPreview(item);
    if (fTabs.getCurrentContentComponent() == fPreview.get())
        fPreview->SetItem(item, true);
}

void ArdoObjectPropertyComponent::FilterApplied(ArdoObjectProperty*)
{
    // The list now holds fresh results, so a rerun still owed for earlier edits is dropped.
    fRerun = false;
    fProperties.SetItem(nullptr);
}

void ArdoObjectPropertyComponent::ItemsEdited()
{
    fList->RefreshContent();
    fList->repaint();
    // An edit may change whether an item still matches the filter. The rows are only redrawn here,
    // and the search itself waits for TabChanged.
    fRerun = true;
}

void ArdoObjectPropertyComponent::TabChanged(int)
{
    juce::Component* current = fTabs.getCurrentContentComponent();
    if (current == fPreview.get()) {
        fPreview->SetItem(fPendingPreview, true);
    } else if (current == fFilter.get() && fRerun) {
        // Cleared before the check below, so without an earlier search the mark is dropped and
        // nothing runs.
        fRerun = false;
        if (!fFilter->HasSearched())
            return;
        std::vector<ArdoItem*> selected;
        fList->GetSelectedItems(selected);
        // Only the id is carried across the search, which refills the list. With one item selected
        // it is looked up again afterwards; with none or several the id is 0 and nothing is
        // reselected.
        const int id = selected.size() == 1 ? selected.front()->GetId() : 0;
        fFilter->ApplyFilter();
        if (id != 0 && fList->SelectItem(id)) {
            fList->GetSelectedItems(selected);
            fProperties.SetItems(selected);
        }
    }
}

// The state as the user left it, also before the type chosen by a restored
// state has reached the list (its notice is asynchronous) and before the
// component has its size: a panel closed that soon keeps what it was given.
std::wstring ArdoObjectPropertyComponent::GetStatus()
{
    juce::XmlElement element("OBJECTPROPERTYCOMP");
    // Falls back to the list's type when the combo box has no choice.
    const int chosen = fCombo.getSelectedId();
    element.setAttribute("itemType", chosen != 0 ? chosen : fList->GetItemType());
    // Label widths: a component never shown keeps those it was given (0:
    // none, each panel's own default then).
    const bool framed = fFramed || getPeer() != nullptr;
    element.setAttribute("splitProp", framed ? fProperties.GetLabelWidth() : fRestoredSplitProp);
    element.setAttribute("splitFilter", framed ? fFilter->GetFieldPanel().GetLabelWidth() : fRestoredSplitFilter);
    // The place counts from the top of the layout, not of the panel: 172 is drawn at y = 212, as
    // the layout starts at 40.
    element.setAttribute("dividerPos", fRestoredDivider != 0 ? fRestoredDivider : fLayout.getItemCurrentPosition(1));
    // The wide pointer belongs to a temporary string; the returned wstring copies the text before
    // that temporary is gone.
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toWideCharPointer();
}

void ArdoObjectPropertyComponent::SetStatus(const std::wstring& status)
{
    const std::unique_ptr<juce::XmlElement> element = ArdoParseStateXml(status);
    if (element == nullptr || !element->hasTagName("OBJECTPROPERTYCOMP"))
        return;
    // A type that the chooser does not offer reads back as id 0, so comboBoxChanged leaves the
    // list and page as they are.
    if (const int type = element->getIntAttribute("itemType"); type != 0)
        fCombo.setSelectedId(type, juce::sendNotificationAsync);
    // Each value is judged alone: a missing attribute reads as 0, fails IsPixels and leaves the
    // present width, without stopping the others.
    if (const double width = element->getDoubleAttribute("splitProp"); IsPixels(width)) {
        fRestoredSplitProp = width;
        fProperties.SetLabelWidth(width, true);
    }
    if (const double width = element->getDoubleAttribute("splitFilter"); IsPixels(width)) {
        fRestoredSplitFilter = width;
        fFilter->GetFieldPanel().SetLabelWidth(width, true);
    }
    if (const int divider = element->getIntAttribute("dividerPos"); IsPixels(divider)) {
        fRestoredDivider = divider;
        LayOut();
    }
}

void ArdoObjectPropertyComponent::LayOut()
{
    // Too small to hold the minimum sizes (a panel not yet given a frame):
    // the items keep their sizes.
    if (getHeight() - 48 < 20 + kDividerHeight + 20)
        return;
    // The order must match the layout entries: 0 tabs, 1 bar, 2 list. Of the 48 pixels taken off
    // the height, 40 lie above and 8 below, so a height of 400 leaves 352 to share.
    juce::Component* column[] = {&fTabs, fBar.get(), fList.get()};
    fLayout.layOutComponents(column, 3, 8, 40, getWidth() - 16, getHeight() - 48, true, true);
    // A restored divider holds at its place, whatever size the panel is
    // given, until the user drags it.
    if (fRestoredDivider != 0) {
        // The first pass gives the layout its total size, which it needs to place the bar within
        // the limits; the second moves the components to match.
        fLayout.setItemPosition(1, fRestoredDivider);
        fLayout.layOutComponents(column, 3, 8, 40, getWidth() - 16, getHeight() - 48, true, true);
    }
}

void ArdoObjectPropertyComponent::resized()
{
    // Once true it stays true, so GetStatus goes on reading the live label widths after the panel
    // has lost its window.
    fFramed = fFramed || getPeer() != nullptr;
    fLabel.setBounds(8, 8, 72, 24);
    fCombo.setBounds(64, 8, getWidth() - 72, 24);
    LayOut();
}

void ArdoObjectPropertyComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xFFFFFFFF)); }
