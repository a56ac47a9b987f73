/*
 * Makes a new panel at each successful CreateComponent call and registers the view with the host
 * under its implementation id.
 */
#include "ArdoImportView.h"

#include "ArdoImportPalette.h"
#include "ImplementationRegistry.h"
#include "TwLocalLoginUtils.h"
#include "TwPanelIDs.h"

JuceIDPanel* ArdoImportView::CreateComponent()
{
    if (TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        return nullptr;
    return new ArdoImportPalette;
}

CREATE_PERSIST_PMINTERFACE(ArdoImportView, kArdoImportViewImpl.Get());
