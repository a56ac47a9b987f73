#include "CTwDLSelectionObserver.h"

#include "ArdoAutotagPanel.h"
#include "ArdoTemplateBoxPalette.h"
#include "ArdoToolInfoPalette.h"
#include "ArdoContentPalette.h"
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

// The EI the selected page items of the context's document share: 0 when
// none carries one, -1 when they differ.
int32_t SelectedItemsEiId(IActiveContext* context)
{
    IPMUnknown* front = context != nullptr ? context->GetContextDocument() : nullptr;
    if (front == nullptr)
        return 0;
    const DLDocument document(::GetUIDRef(front));
    std::vector<DLPageItem> items;
    document.GetSelectedPageItems(items, false, false);
    UIDList list(document.GetUIDRef().GetDataBase());
    for (const DLPageItem& item : items)
        list.Append(item.GetUIDRef().GetUID());
    int32_t type = 0;
    return DLGetCommonEiId(list, type);
}

// The tag of the selection as the content palette hears it: the selected
// text's tag, or the single selected box's; whether its entity is checked
// out in the document (its third editing flag).
void ReportSelectionTag(ArdoContentPalette& palette, ISelectionManager* selection, const DLDocument& document)
{
    bool tagged = false, multiple = false;
    int objectType = 0, objectId = 0, nodeId = 0;
    if (selection != nullptr && selection->HasTextSelection()) {
        InterfacePtr<ITwDLTextSuite> text(selection, IID_ITWDLTEXTSUITE);
        DLTagInfo tag;
        if (text && text->GetTagInfo(tag) == kSuccess) {
            tagged = tag.HasTag(), multiple = tag.HasMultipleTags();
            objectType = tag.GetObjectType(), objectId = tag.GetObjectId(), nodeId = tag.GetIndex();
        }
    } else if (InterfacePtr<IDLItemSuite> items(selection, IID_IDLITEMSUITE); items && !items->IsSelectionEmpty()) {
        DLTagCajaInfo box;
        items->GetItemTag(box);
        tagged = box.GetNodeId() != 0;
        objectType = box.GetObjectType(), objectId = box.GetObjectId(), nodeId = box.GetNodeId();
    }
    bool checkedOut = false;
    if (tagged && !document.GetEiFlagEditable2(document.ResolveEiId(objectId), checkedOut))
        checkedOut = false;
    palette.UpdateSelectionState(tagged, objectType, objectId, nodeId, multiple, checkedOut);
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
        utils->SetSelectedEiId(SelectedItemsEiId(GetActiveContext()));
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
    if (front == nullptr) {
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

    // Whether the selected boxes may all be edited.
    InterfacePtr<IDLItemSuite> items(selection != nullptr && !selection->HasTextSelection() ? selection : nullptr,
                                     IID_IDLITEMSUITE);
    if (items && !linked) {
        UIDList selected;
        items->GetSelectedItems(selected);
        std::set<int32_t> editable;
        document.GetEiIdsWithFlagEditable(editable);
        bool allEditable = true;
        for (UID item : selected) {
            const int32_t ei = DLPageItem(UIDRef(selected.GetDataBase(), item)).GetEiId();
            if (ei != 0 && !editable.contains(ei)) {
                allEditable = false;
                break;
            }
        }
        TwSelectionState::hasLockedItems = !allEditable;
    }
    TwSelectionState::documentId = document.GetDocumentId();
    InterfacePtr<ITwTransDocData> transient(frontRef, IID_ITWTRANSDOCDATA);
    if (transient)
        TwSelectionState::instPubId = transient->GetInstPubId();

    if (ArdoAutotagPalette* autotag = ArdoAutotagPalette::GetInstance())
        autotag->UpdateFromSelection(selection);
    if (ArdoTemplateBoxPalette* templateBox = ArdoTemplateBoxPalette::GetInstance())
        templateBox->OnSelectionChanged(selection);
    if (ArdoToolInfoPalette* toolInfo = ArdoToolInfoPalette::GetInstance())
        toolInfo->OnSelectionChanged(frontRef, selection);
    if (ArdoContentPalette* content = ArdoContentPalette::GetInstance()) {
        content->OnSelectionChanged(selection);
        ReportSelectionTag(*content, selection, document);
    }
}

CREATE_PMINTERFACE(CTwDLSelectionObserver, kCTwDLSelectionObserverImpl.Get());
