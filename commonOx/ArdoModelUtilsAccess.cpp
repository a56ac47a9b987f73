/*
 * Reaches the model plug-in's utilities through the session's workspace and uses them to raise a
 * flag for the life of a scope object.
 */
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
    // The reference returned belongs to the caller, who has to release it; the scopes here do so
    // with an InterfacePtr.
    return workspace ? static_cast<IArdoModelUtils*>(workspace->QueryInterface(IID_IARDOMODELUTILS)) : nullptr;
}

ArdoModelFlagScope::ArdoModelFlagScope(Getter get, Setter set) : fSet(set)
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (!utils)
        return;
    // Keeping the value found lets scopes nest: an inner scope finds true and puts back true, and
    // only the outer one puts back false.
    fWas = (utils.get()->*get)();
    (utils.get()->*set)(true);
}

ArdoModelFlagScope::~ArdoModelFlagScope()
{
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    if (utils)
        (utils.get()->*fSet)(fWas);
}

ArdoUpdatingDocumentScope::ArdoUpdatingDocumentScope()
    : ArdoModelFlagScope(&IArdoModelUtils::GetUpdatingDocument, &IArdoModelUtils::SetUpdatingDocument)
{
}

ArdoItemCheckSuspendedScope::ArdoItemCheckSuspendedScope()
    : ArdoModelFlagScope(&IArdoModelUtils::GetItemCheckSuspended, &IArdoModelUtils::SetItemCheckSuspended)
{
}
