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
