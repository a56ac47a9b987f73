#include "ArdoContentPalette.h"

#include "ArdoInsertionPointsMainComp.h"
#include "ArdoItem.h"
#include "ArdoItemsView.h"
#include "ArdoLoginData.h"
#include "ArdoQueryExecuter.h"
#include "ArdoObjectPropertyMgr.h"
#include "ArdoObjectPropertyPages.h"
#include "ContentView.h"
#include "DLPageItem.h"
#include "DLTagCajaInfo.h"
#include "DLTagInfo.h"
#include "DLXMLContent.h"
#include "IArdoContentManager.h"
#include "IDLItemSuite.h"
#include "IClipboard.h"
#include "ITwDLTextSuite.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwLocalLoginUtils.h"
#include "TwOxHostUtils.h"
#include "TwPanelIDs.h"
#include "TwPostInitManager.h"

namespace {

ArdoContentPalette* gPalette = nullptr;

constexpr int kStripHeight = 40;
constexpr int kSelectorHeight = 24;
constexpr int kMinTreeHeight = 120;
constexpr int kEntityType = 6;

// The entity of that id as the server has it (one reference for the
// caller), through its property page; null when none.
ArdoItem* FindEntity(int id)
{
    auto* page = dynamic_cast<ArdoObjectPropertyEI*>(ArdoObjectPropertyMgr::GetInstance().GetPage(kEntityType));
    return page != nullptr ? page->FindEntity(id) : nullptr;
}

}  // namespace

ArdoContentPalette::ArdoContentPalette()
{
    setOpaque(true);
    setName("ContentPalette");
    gPalette = this;
    setWantsKeyboardFocus(false);
    fContentView = std::make_unique<ContentView>();
    fInsertionPoints = std::make_unique<ArdoInsertionPointsMainComp>();
    fInsertionPoints->SetLabel({});
    addAndMakeVisible(*fContentView);
    addAndMakeVisible(*fInsertionPoints);
    // Under the tree: the stored queries of entities and function objects,
    // and the items the chosen one finds.
    fSelector = std::make_unique<QuerySelectorComp>();
    fSelector->AddListener(this);
    addAndMakeVisible(*fSelector);
    fItemsView = std::make_unique<ArdoItemsView>();
    addAndMakeVisible(*fItemsView);
    setEnabled(false);
    if (!TwPostInitManager::GetInstance().Register(this))
        PostInit();
}

ArdoContentPalette::~ArdoContentPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    fItemsView->SaveListsStatus();
    fItemsView.reset();
    fSelector.reset();
    fInsertionPoints.reset();
    fContentView.reset();
    gPalette = nullptr;
}

ArdoContentPalette* ArdoContentPalette::GetInstance() { return gPalette; }

void ArdoContentPalette::PostInit()
{
    if (TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        return;
    setEnabled(true);
    ArdoQueryExecuter(ArdoLoginData::GetInstance().GetUserId()).FillQueryCombo(fSelector->GetComboBox(), {6, 4});
    fItemsView->SetStatusEnabled(true);
}

void ArdoContentPalette::QueryChosen(int queryId) { fItemsView->ExecuteQuery(queryId, L"", -1, false, nullptr, nullptr); }

void ArdoContentPalette::RefreshClicked(juce::ModifierKeys)
{
    ArdoQueryExecuter(ArdoLoginData::GetInstance().GetUserId()).FillQueryCombo(fSelector->GetComboBox(), {6, 4});
}

void ArdoContentPalette::OnSelectionChanged(ISelectionManager* selection)
{
    if (!isEnabled() || selection == nullptr)
        return;
    int objectType = 0, objectId = 0, nodeId = 0;
    if (selection->HasTextSelection()) {
        InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE);
        DLTagInfo tag;
        if (text)
            text->GetTagInfo(tag);
        if (tag.HasTag() && !tag.HasMultipleTags())
            objectType = tag.GetObjectType(), objectId = tag.GetObjectId(), nodeId = tag.GetIndex();
    } else if (InterfacePtr<IDLItemSuite> items(selection, IID_IDLITEMSUITE); items && !items->IsSelectionEmpty()) {
        DLTagCajaInfo box;
        items->GetItemTag(box);
        objectType = box.GetObjectType(), objectId = box.GetObjectId(), nodeId = box.GetNodeId();
        if (nodeId == 0) {
            // A box of an entity without a node of its own: the entity.
            UIDList selected;
            items->GetSelectedItems(selected);
            const int32_t ei = selected.IsEmpty() ? 0 : DLPageItem(selected.GetRef(0)).GetEiId();
            if (ei != 0)
                objectType = kEntityType, objectId = ei;
        }
    }
    if (objectType != 0 && objectId != 0)
        ShowNode(objectType, objectId, nodeId);
}

bool ArdoContentPalette::ShowNode(int objectType, int objectId, int nodeId)
{
    const DLXMLContent* shown = fContentView->GetContent();
    if (shown == nullptr || shown->GetType() != objectType || shown->GetId() != objectId) {
        ArdoItem* item = ArdoCacheItems::GetInstance().Find(objectId, objectType);
        if (item == nullptr && objectType == kEntityType)
            item = FindEntity(objectId);
        if (item != nullptr) {
            fContentView->SetItem(item);
            item->Release();
        } else {
            InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
            DLXMLContent* content = contents ? contents->GetContent(objectType, objectId, true, false) : nullptr;
            if (content == nullptr)
                return false;
            fContentView->ShowContent(nullptr, content);
            content->Release();
        }
    }
    if (nodeId == 0) {
        // The object itself: its property page.
        fContentView->ShowItemProperties();
        return true;
    }
    return fContentView->SelectNode(nodeId);
}

std::pair<int32_t, int32_t> ArdoContentPalette::ConstrainSize(int32_t width, int32_t height)
{
    return {std::max(width, 200), std::max(height, 120)};
}

void ArdoContentPalette::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void ArdoContentPalette::resized()
{
    // The tree keeps its rows when the panel is short; the items view takes
    // what is left.
    const int treeHeight = std::max(kMinTreeHeight, (getHeight() - kStripHeight - kSelectorHeight) / 2);
    fContentView->setBounds(0, 0, getWidth(), treeHeight);
    fSelector->setBounds(0, treeHeight, getWidth(), kSelectorHeight);
    fItemsView->setBounds(0, treeHeight + kSelectorHeight, getWidth(),
                          std::max(0, getHeight() - kStripHeight - kSelectorHeight - treeHeight));
    fInsertionPoints->setBounds(0, getHeight() - kStripHeight, getWidth(), kStripHeight);
}

CREATE_PERSIST_PMINTERFACE(TwContentView, kTwContentViewImpl.Get());
