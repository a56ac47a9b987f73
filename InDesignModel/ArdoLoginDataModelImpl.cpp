/*
 * Registers the login data; each value starts from its ARDO_LOGIN_DATA_PAIRS entry.
 */
#include "ArdoLoginDataModelImpl.h"

#include "ImplementationRegistry.h"

ArdoLoginDataModelImpl::ArdoLoginDataModelImpl(IPMUnknown* boss) : CPMUnknown<IArdoLoginData>(boss) {}

CREATE_PMINTERFACE(ArdoLoginDataModelImpl, kArdoLoginDataModelImpl.Get());
