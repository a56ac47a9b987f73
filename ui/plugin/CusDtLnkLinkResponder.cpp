/*
 * Turns a host link signal into modified flags on editorial content. The service provider hands
 * the signal list to its base class. Respond then lets through one kind of signal, and only with a
 * command and a database whose root is a document. Each link of that command goes to
 * UpdateLinkedContent, which walks from the link to the placed content, on to its parent frame and
 * that frame's tag, and reports the tag to the session's tag utilities.
 */
#include "CusDtLnkLinkResponder.h"

#include "DLPageItem.h"
#include "IArdoTagUtils.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILinks.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"
#include "TwUIIDs.h"

namespace {

// The host's link signals the service offers.
constexpr uint32_t kLinkSignals[] = {0x8C0A, 0x8C0B, 0x8C10, 0x8C11, 0x8C13, 0x8C14, 0x8C1C, 0x8C1D,
                                     0x8C1F, 0x8C20, 0x8C22, 0x8C23, 0x8C25, 0x8C26, 0x8C28, 0x8C29};

}  // namespace

CusDtLnkRespServiceProvider::CusDtLnkRespServiceProvider(IPMUnknown* boss)
    : TwSignalServiceProvider(boss, std::vector<ServiceID>(std::begin(kLinkSignals), std::end(kLinkSignals)))
{
}

void CusDtLnkLinkResponder::Respond(ISignalMgr* signalMgr)
{
    const ServiceID signal = signalMgr->GetSignal();
    InterfacePtr<ILinkSignalData> data(signalMgr, IID_ILINKSIGNALDATA);
    ICommand* command = data ? data->GetCommand() : nullptr;
    IDataBase* db = data ? data->GetDataBase() : nullptr;
    if (command == nullptr || db == nullptr)
        return;
    // Links of a library or another database that is no document are not
    // the editorial content's.
    InterfacePtr<IDocument> document(db, db->GetRootUID(), IID_IDOCUMENT);
    // The provider offers sixteen signals, but one that differs from kLinksChangedSignal ends
    // here.
    if (!document || signal != kLinksChangedSignal)
        return;
    const UIDList& links = command->GetItemList();
    // When the item list names no database, the signal's own is used. The result is ignored, so a
    // link outside tagged frames does not stop the rest.
    for (UID link : links)
        UpdateLinkedContent(UIDRef(links.GetDataBase() != nullptr ? links.GetDataBase() : db, link));
}

bool CusDtLnkLinkResponder::UpdateLinkedContent(const UIDRef& link)
{
    if (link == UIDRef::gNull)
        return false;
    InterfacePtr<ILink> found(link, IID_ILINK);
    if (!found)
        return false;
    // The link belongs to the placed content; the frame holds that.
    InterfacePtr<IHierarchy> content(link.GetDataBase(), found->GetObject(), IID_IHIERARCHY);
    const UID frame = content ? content->GetParentUID() : kInvalidUID;
    if (frame == kInvalidUID)
        return false;
    const DLPageItem item(UIDRef(link.GetDataBase(), frame));
    // Index 0 means the frame carries no tag.
    const int32_t tagIndex = item.GetTagIndex();
    if (tagIndex == 0)
        return false;
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    if (tags)
        tags->SetContentModified(item.GetTagObjectType(), item.GetTagObjectId(), tagIndex);
    return true;
}

CREATE_PMINTERFACE(CusDtLnkRespServiceProvider, kCusDtLnkRespServiceProviderImpl.Get());
CREATE_PMINTERFACE(CusDtLnkLinkResponder, kCusDtLnkLinkResponderImpl.Get());
