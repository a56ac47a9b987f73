/*
 * Publishes the panel through one file-level pointer, set in the constructor and cleared in the
 * destructor, by which the static calls reach its content. The panel starts disabled; PostInit
 * enables it, run by the post-init manager or, when Register returns false, by the constructor
 * itself.
 */
#include "ArdoImportPalette.h"

#include "ArdoImportComponent.h"
#include "DLDocument.h"
#include "TwLocalLoginUtils.h"
#include "TwPostInitManager.h"

namespace {

ArdoImportPalette* gImportPalette = nullptr;
int gCEId = 0;

}  // namespace

ArdoImportPalette::ArdoImportPalette()
{
    setOpaque(true);
    setEnabled(false);
    fComponent = std::make_unique<ArdoImportComponent>();
    addAndMakeVisible(*fComponent);
    gImportPalette = this;
    if (!TwPostInitManager::GetInstance().Register(this))
        PostInit();
}

ArdoImportPalette::~ArdoImportPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    gImportPalette = nullptr;
    fComponent.reset();
}

ArdoImportPalette* ArdoImportPalette::GetInstance() { return gImportPalette; }

void ArdoImportPalette::SetDocument(const DLDocument& document)
{
    if (gImportPalette != nullptr)
        gImportPalette->fComponent->SetDocument(document);
}

void ArdoImportPalette::SetCEId(int ceId)
{
    if (gImportPalette == nullptr)
        return;
    gImportPalette->fComponent->FillVirtualPaths(ceId);
    // Kept outside the panel, so it outlasts it: after a close, GetCEId still gives this id.
    gCEId = ceId;
}

int ArdoImportPalette::GetCEId() { return gCEId; }

void ArdoImportPalette::PostInit()
{
    if (!TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        setEnabled(true);
}

void ArdoImportPalette::resized() { fComponent->setBounds(getLocalBounds()); }
