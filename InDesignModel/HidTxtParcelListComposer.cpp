/*
 * Registers the composer whose Recompose does nothing and returns 0.
 */
#include "HidTxtParcelListComposer.h"

#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

CREATE_PMINTERFACE(HidTxtParcelListComposer, kHidTxtParcelListComposerImpl.Get());
