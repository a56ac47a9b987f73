/*
 * Hands the plug-in's ID and error table to the base class, adding no behaviour of its own.
 */
#include "TwDLStringService.h"

#include "ImplementationRegistry.h"
#include "TwUIIDs.h"

TwDLStringService::TwDLStringService(IPMUnknown* boss)
    : CErrorStringService(boss, kArdoUIPluginID, kTwDLErrorStringTable)
{
}

TwDLStringService::~TwDLStringService() = default;

CREATE_PMINTERFACE(TwDLStringService, kTwDLStringServiceImpl.Get());
