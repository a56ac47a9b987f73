#include "CTwDLSelectionObserver.h"

#include "ArdoAutotagPanel.h"
#include "ArdoImportPalette.h"
#include "ArdoTemplateBoxPalette.h"
#include "ArdoToolInfoPalette.h"
#include "ArdoContentPalette.h"
#include "ArdoMathManager.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "IArdoModelUtils.h"
#include "TwOxHostUtils.h"
#include "DLPageItem.h"
#include "DLTagCajaInfo.h"
#include "DLTagInfo.h"
#include "IClipboard.h"
#include "IDLItemSuite.h"
#include "ITwDLTextSuite.h"
#include "ITwTransDocData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwOxDocData.h"
#include "TwLocalLoginUtils.h"
#include "TwSelectionState.h"
#include "TwUIIDs.h"

#include <set>
#include <vector>

namespace {

constexpr int32_t kEntityObjectType = 6;

// The EI the selected page items share (the frame of a text selection
// counts): 0 when none carries one, -1 when they differ.
int32_t SelectedItemsEiId()
{
    UIDList items;
    ArdoGetSelectedPageItems(items);
    int32_t type = 0;
    return DLGetCommonEiId(items, type);
}

// The tag of the selection: the selected text's tag, or, for boxes, the
// tag of the selected box. Whether the selected boxes may all be edited
// goes to `locked` (a text selection leaves it alone).
DLTagInfo SelectionTag(ISelectionManager* selection, const DLDocument& document, bool linked, int16_t& locked)
{
    DLTagInfo tag;
    if (selection == nullptr)
        return tag;
    if (selection->HasTextSelection()) {
        InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE);
        if (text && text->GetTagInfo(tag) != kSuccess)
            tag = DLTagInfo();
        return tag;
    }
    InterfacePtr<IDLItemSuite> items(selection, IID_IDLITEMSUITE);
    if (!items)
        return tag;
    DLTagCajaInfo box;
    if (!items->IsSelectionEmpty())
        items->GetItemTag(box);
    if (box.GetNodeId() != 0) {
        tag.SetHasTag(true);
        tag.SetIndex(box.GetNodeId());
        tag.SetName(box.GetName());
        tag.SetObjectType(box.GetObjectType());
        tag.SetObjectId(box.GetObjectId());
        tag.SetHasMultipleTags(false);
    }
    UIDList selected;
    items->GetSelectedItems(selected);
    bool allEditable = true;
    if (!linked) {
        std::set<int32_t> editable;
        document.GetEiIdsWithFlagEditable(editable);
        for (UID item : selected) {
            const int32_t ei = DLPageItem(UIDRef(selected.GetDataBase(), item)).GetEiId();
            if (ei != 0 && !editable.contains(ei)) {
                allEditable = false;
                break;
            }
        }
    }
    locked = allEditable ? 0 : 1;
    return tag;
}

}  // namespace

CTwDLSelectionObserver::CTwDLSelectionObserver(IPMUnknown* boss) : ActiveSelectionObserver(boss, IID_ITWSELECTIONOBSERVER)
{
}

CTwDLSelectionObserver::~CTwDLSelectionObserver() = default;

void CTwDLSelectionObserver::OnSelectionChanged()
{
    // ArdoModel keeps the information entity the selected items share.
    InterfacePtr<IArdoModelUtils> utils(TwQuerySessionInterface<IArdoModelUtils>());
    if (utils)
        utils->SetSelectedEiId(SelectedItemsEiId());
    UpdatePanels();
}

void CTwDLSelectionObserver::OnSelectionAttributeChanged(const ISelectionMessage* message)
{
    if (message != nullptr && message->WasSuiteAffected(IID_ITWDLTEXTSUITE))
        UpdatePanels();
}

void CTwDLSelectionObserver::UpdatePanels()
{
    TwSelectionState::hasLockedItems = 0;
    ISelectionManager* selection = GetSelectionManager();
    IActiveContext* context = GetActiveContext();
    IPMUnknown* front = context != nullptr ? context->GetContextDocument() : nullptr;
    // The content palette hears of the selection before the other panels.
    // A new front document makes it run its query again, and the query
    // names the front document: its ids are recorded first.
    if (front != nullptr) {
        const UIDRef frontRef = ::GetUIDRef(front);
        TwSelectionState::documentId = DLDocument(frontRef).GetDocumentId();
        if (InterfacePtr<ITwTransDocData> transient(frontRef, IID_ITWTRANSDOCDATA); transient)
            TwSelectionState::instPubId = transient->GetInstPubId();
    }
    if (ArdoContentPalette* content = ArdoContentPalette::GetInstance())
        content->OnSelectionChanged(selection);
    if (front == nullptr) {
        ArdoImportPalette::SetDocument(DLDocument());
        ArdoToolInfoPalette::Clear();
        return;
    }
    const UIDRef frontRef = ::GetUIDRef(front);
    if (frontRef != TwSelectionState::frontDocument) {
        TwSelectionState::frontDocument = frontRef;
        // The document's local users may log the local user out.
        TwLocalLoginUtils::GetInstance().CheckDocumentUser(frontRef);
    }

    DLDocument document(frontRef);
    const TwOxDocData* data = document.GetDocData();
    const bool linked = data != nullptr && data->GetLinkedToServer();
    TwSelectionState::unlinkedServerDocument = document.GetDocumentId() != 0 && !linked;
    // The import panel lists the virtual paths of the document's CE.
    if (document.GetCeId() != ArdoImportPalette::GetCEId())
        ArdoImportPalette::SetCEId(document.GetCeId());

    const DLTagInfo tag = SelectionTag(selection, document, linked, TwSelectionState::hasLockedItems);

    if (ArdoAutotagPalette* autotag = ArdoAutotagPalette::GetInstance())
        autotag->UpdateFromSelection(selection);
    if (ArdoTemplateBoxPalette* templateBox = ArdoTemplateBoxPalette::GetInstance())
        templateBox->OnSelectionChanged(selection);
    if (ArdoToolInfoPalette* toolInfo = ArdoToolInfoPalette::GetInstance())
        toolInfo->OnSelectionChanged(frontRef, selection);

    // An EI's tag reaches the content palette with the EI's resolved id,
    // editable when its content is checked out in the document.
    int32_t objectId = tag.GetObjectId();
    bool editable = false;
    if (tag.GetObjectType() == kEntityObjectType && objectId != 0) {
        objectId = document.ResolveEiId(objectId);
        std::set<int32_t> contentCheckedOut;
        document.GetEiIdsWithFlagEditable2(contentCheckedOut);
        editable = contentCheckedOut.contains(objectId);
    }
    if (ArdoContentPalette* content = ArdoContentPalette::GetInstance())
        content->UpdateSelectionState(tag.HasTag(), tag.GetObjectType(), objectId, tag.GetIndex(),
                                      tag.HasMultipleTags(), editable);
    ArdoImportPalette::SetDocument(document);
    // The math-formula panel hears of the formula frame selected.
    ArdoMathManager::GetInstance().OnSelectionChanged(selection);
}

CREATE_PMINTERFACE(CTwDLSelectionObserver, kCTwDLSelectionObserverImpl.Get());
