#include "ArdoModelUtilsAccess.h"

#include "IArdoModelUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"

IArdoModelUtils* ArdoQueryModelUtils()
{
    ISession* session = GetExecutionContextSession();
    if (session == nullptr)
        return nullptr;
    InterfacePtr<IPMUnknown> workspace(session->QueryWorkspace());
    return workspace ? static_cast<IArdoModelUtils*>(workspace->QueryInterface(IID_IARDOMODELUTILS)) : nullptr;
}

ArdoUpdatingDocumentScope::ArdoUpdatingDocumentScope()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (!utils)
        return;
    fWasUpdating = utils->GetUpdatingDocument();
    utils->SetUpdatingDocument(true);
}

ArdoUpdatingDocumentScope::~ArdoUpdatingDocumentScope()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (utils)
        utils->SetUpdatingDocument(fWasUpdating);
}
