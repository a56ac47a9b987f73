#include "ArdoImportPalette.h"

#include "ArdoImportComponent.h"
#include "DLDocument.h"
#include "TwLocalLoginUtils.h"
#include "TwPostInitManager.h"

namespace {

ArdoImportPalette* gPalette = nullptr;
int gCEId = 0;

}  // namespace

ArdoImportPalette::ArdoImportPalette()
{
    setOpaque(true);
    setEnabled(false);
    fComponent = std::make_unique<ArdoImportComponent>();
    addAndMakeVisible(*fComponent);
    gPalette = this;
    if (!TwPostInitManager::GetInstance().Register(this))
        PostInit();
}

ArdoImportPalette::~ArdoImportPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    gPalette = nullptr;
    fComponent.reset();
}

ArdoImportPalette* ArdoImportPalette::GetInstance() { return gPalette; }

void ArdoImportPalette::SetDocument(const DLDocument& document)
{
    if (gPalette != nullptr)
        gPalette->fComponent->SetDocument(document);
}

void ArdoImportPalette::SetCEId(int ceId)
{
    if (gPalette == nullptr)
        return;
    gPalette->fComponent->FillVirtualPaths(ceId);
    gCEId = ceId;
}

int ArdoImportPalette::GetCEId() { return gCEId; }

void ArdoImportPalette::PostInit()
{
    if (!TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        setEnabled(true);
}

void ArdoImportPalette::resized() { fComponent->setBounds(getLocalBounds()); }
