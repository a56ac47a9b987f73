/*
 * Shows the binaries that a stored server query finds, as a table or thumbnails, with paging,
 * refresh and import. A chosen query runs in fList, which returns the page count for fPaginator;
 * page changes come back through PageChanged, and server updates of items go straight to the list.
 * fSavedListStatus holds the table's state while thumbnails show, and GetStatus writes it out.
 * PostInit fills the query box and restores the saved status, so it needs all the children to
 * exist.
 */
#include "TwDAMMainComp.h"
#include "TwJuceTranslate.h"

#include "ArdoCurrentSelection.h"
#include "ArdoDAMBinaries.h"
#include "ArdoItem.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "ArdoStateXml.h"
#include "TwLocalLoginUtils.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"

#include <algorithm>

namespace {

// These are combo box item ids as well as the values GetStatus stores, so renumbering them changes
// what a saved status selects. Zero is not usable: a ComboBox reports it when nothing is selected.
enum { kListMode = 1, kThumbnailMode = 2 };

juce::XmlElement::TextFormat UTF8Format()
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    return format;
}

}  // namespace

TwDAMMainLayout TwDAMMainCompLayout(int w, int h)
{
    // The navigator takes two thirds of the width right of the Import button. For w = 690, t is
    // 200, so it starts at 290, is 400 wide and ends at 690.
    const int t = (w - 90) / 3;
    return {{10, 5, w - 125, 25}, {w - 110, 5, 100, 25}, {10, 40, w - 20, h - 80}, {10, h - 25, 80, 20},
            {90 + t, h - 25, 2 * t, 20}};
}

// ---- The panel's content ----

TwDAMMainComp::TwDAMMainComp(int, juce::Component*) : ArdoComponentStatus(static_cast<juce::Component&>(*this))
{
    setName("TwDAMMainComponent");
    setComponentID("TwDAMMainComponent");
    fQueries = std::make_unique<QuerySelectorComp>();
    fQueries->AddListener(this);
    addAndMakeVisible(*fQueries);

    fDisplayMode = std::make_unique<juce::ComboBox>("DAM Combo");
    fDisplayMode->addItem(Translated(L"List"), kListMode);
    fDisplayMode->addItem(Translated(L"Thumbnails"), kThumbnailMode);
    // The notification is asynchronous and the listener is added on the next line, so
    // comboBoxChanged still hears it later from the message loop. SwitchList then applies any
    // table status that SetStatus has stored by that time.
    fDisplayMode->setSelectedId(kListMode, juce::sendNotificationAsync);
    fDisplayMode->addListener(this);
    addAndMakeVisible(*fDisplayMode);

    fList = std::make_unique<TwItemsList>(kBinaryType, 0, 0);
    // A click on one binary of the table shows its larger preview.
    fList->SetPreviewOnClick(true);
    addAndMakeVisible(*fList);
    fList->AddListener(this);

    fImport = std::make_unique<juce::TextButton>(Translated(L"Import"));
    addAndMakeVisible(*fImport);
    fImport->addListener(this);
    fImport->setEnabled(ArdoDAMCanImport());

    fPaginator = std::make_unique<ArdoPaginatorComponent>();
    addAndMakeVisible(*fPaginator);
    fPaginator->AddListener(this);

    ArdoDisplayStatusManager::GetInstance().AddComponent(this);
    // When the manager does not take the registration, the start-up step runs here, as the last
    // act of construction.
    if (!TwPostInitManager::GetInstance().Register(this))
        PostInit();
}

TwDAMMainComp::~TwDAMMainComp()
{
    fList->RemoveListener(this);
    // The table's current state has to be captured before SaveStatus, because GetStatus writes
    // fSavedListStatus and does not ask the list. In thumbnail mode the member already holds what
    // SwitchList captured on leaving the table.
    if (fList->GetDisplayMode() == 0)
        fSavedListStatus = fList->GetStatus();
    ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
    ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    ArdoReleaseItems(fRememberedSelection);
    TwPostInitManager::GetInstance().Unregister(this);
}

void TwDAMMainComp::PostInit()
{
    // A local login skips the server query, but the saved status is still loaded.
    if (!TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        FillQueryList();
    ArdoDisplayStatusManager::GetInstance().LoadStatus(this);
}

void TwDAMMainComp::FillQueryList()
{
    juce::ComboBox& box = fQueries->GetComboBox();
    box.clear(juce::dontSendNotification);
    SCGetQueriesBinaryData command;
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    for (int i = 0; i < command.GetEntryCount(); ++i) {
        int id = 0;
        std::wstring name;
        // Id 0 is skipped because ComboBox reserves it for "no selection".
        if (command.GetEntry(i, id, name) && id != 0)
            box.addItem(juce::String(name.c_str()), id);
    }
}

void TwDAMMainComp::GetSelectedItems(std::vector<ArdoItem*>& items) const { fList->GetSelectedItems(items); }

bool TwDAMMainComp::IsMouseOverItem() const
{
    const juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<int> position = mouse.getScreenPosition().roundToInt();
    juce::Component* under = mouse.getComponentUnderMouse();
    // Without a mouse event since the pointer last moved (a drag the host
    // starts), the deepest of this component's children at the pointer.
    if (under == nullptr && getScreenBounds().contains(position))
        under = const_cast<TwDAMMainComp*>(this)->getComponentAt(getLocalPoint(nullptr, position));
    bool overItem = false;
    bool inOwnList = false;
    // Walks from the deepest component up to the root, collecting two facts: a thumbnail view or a
    // real list row lies under the pointer, and the chain passes through fList. Blank space below
    // the last row gives row -1 and so does not count.
    for (juce::Component* c = under; c != nullptr; c = c->getParentComponent()) {
        if (dynamic_cast<ArdoThumbnailViewComp*>(c) != nullptr)
            overItem = true;
        if (auto* box = dynamic_cast<juce::ListBox*>(c)) {
            const juce::Point<int> local = box->getLocalPoint(nullptr, position);
            if (box->getRowContainingPosition(local.x, local.y) >= 0)
                overItem = true;
        }
        if (c == fList.get())
            inOwnList = true;
    }
    return overItem && inOwnList;
}

void TwDAMMainComp::buttonClicked(juce::Button* button)
{
    if (button == fImport.get() && ArdoDAMShowImportDialog(0, false, -1))
        FillQueryList();
}

void TwDAMMainComp::SwitchList(int mode)
{
    if (mode == kListMode) {
        fList->SetDisplayMode(0);
        fList->SetPreviewOnClick(true);
        // The status is applied after the switch to table mode, and an empty one leaves the list
        // as it is.
        if (!fSavedListStatus.empty())
            fList->SetStatus(fSavedListStatus);
    } else if (mode == kThumbnailMode) {
        // Choosing thumbnails while they already show must not overwrite the saved table status,
        // hence the check of the mode still in force.
        if (fList->GetDisplayMode() == 0)
            fSavedListStatus = fList->GetStatus();
        fList->SetDisplayMode(1);
    }
}

void TwDAMMainComp::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo == fDisplayMode.get())
        SwitchList(combo->getSelectedId());
}

void TwDAMMainComp::QueryChosen(int queryId)
{
    fQueryId = queryId;
    // The page is reset first because the query below starts at the paginator's current page.
    fPaginator->SetCurrentPage(0);
    fPaginator->SetPageCount(fList->RunQuery(queryId, fPaginator->GetCurrentPage(), true, nullptr));
}

void TwDAMMainComp::RefreshClicked(juce::ModifierKeys)
{
    std::vector<ArdoItem*> copy = ArdoCurrentSelection::GetInstance().GetSelection();
    // The copy holds its own references, so the items outlive the query rerun even if the list
    // drops them. When the list has them all, or nothing is selected, those references are given
    // back after the rerun. Otherwise they pass to fRememberedSelection without a second retain,
    // and the destructor or a later refresh releases them.
    ArdoRetainItems(copy);
    if (copy.empty() || fList->ContainsAll(copy)) {
        fList->RerunQuery(&fRememberedSelection);
        ArdoReleaseItems(copy);
        return;
    }
    ArdoReleaseItems(fRememberedSelection);
    fRememberedSelection.clear();
    fList->RerunQuery(nullptr);
    fRememberedSelection = copy;
}

void TwDAMMainComp::PageChanged(int page) { fList->RunQueryPage(page, false, nullptr); }

void TwDAMMainComp::ItemsAdded(const std::vector<ArdoItem*>& items)
{
    // Items of other types and null entries are passed over; the list is redrawn once, after the
    // loop.
    for (ArdoItem* item : items)
        if (item != nullptr && item->GetType() == kBinaryType)
            fList->AddItem(item);
    fList->RefreshContent();
}

void TwDAMMainComp::ItemsDeleted(const std::vector<ArdoItem*>& items)
{
    for (ArdoItem* item : items)
        fList->RemoveItem(item);
    fList->RefreshContent();
}

void TwDAMMainComp::ItemsModified(const std::vector<ArdoItem*>&) { fList->RefreshContent(); }

std::wstring TwDAMMainComp::GetStatus()
{
    juce::XmlElement element("DAMMainComponent");
    element.setAttribute("DisplayModeViews", fDisplayMode->getSelectedId());
    element.setAttribute("ItemsListStatus", juce::String(fSavedListStatus.c_str()));
    fList->SaveLayout(element);
    return element.toString(UTF8Format()).toWideCharPointer();
}

void TwDAMMainComp::SetStatus(const std::wstring& status)
{
    const std::unique_ptr<juce::XmlElement> element = ArdoParseStateXml(status);
    if (!element || !element->hasTagName("DAMMainComponent"))
        return;
    fList->RestoreLayout(*element);
    if (element->hasAttribute("ItemsListStatus"))
        fSavedListStatus = element->getStringAttribute("ItemsListStatus").toWideCharPointer();
    if (!element->hasAttribute("DisplayModeViews"))
        return;
    const int mode = element->getStringAttribute("DisplayModeViews").getIntValue();
    // A missing or non-numeric mode reads as 0 and is ignored, as is the mode already selected.
    // For another mode the box changes silently and the list is switched directly, which bypasses
    // SwitchList and its capture of the table status.
    if (mode == 0 || mode == fDisplayMode->getSelectedId())
        return;
    fDisplayMode->setSelectedId(mode, juce::dontSendNotification);
    if (mode == kListMode) {
        fList->SetDisplayMode(0);
        fList->SetPreviewOnClick(true);
    } else if (mode == kThumbnailMode) {
        fList->SetDisplayMode(1);
    }
}

void TwDAMMainComp::resized()
{
    const TwDAMMainLayout layout = TwDAMMainCompLayout(getWidth(), getHeight());
    fQueries->setBounds(layout.querySelector);
    fDisplayMode->setBounds(layout.displayMode);
    fList->setBounds(layout.list);
    fImport->setBounds(layout.importButton);
    fPaginator->setBounds(layout.paginator);
}
