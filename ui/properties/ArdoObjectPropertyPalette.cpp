/*
 * Connects the property content with the import button: the content reports the chosen type's page
 * through ObjectTypeChanged, which relabels the button and passes the item type back, and a click
 * runs that page's import. The children are made in BuildContent, at once or from PostInit, so
 * resized has to cope without them.
 */
#include "ArdoObjectPropertyPalette.h"

#include "ArdoLoginData.h"
#include "ArdoObjectProperty.h"
#include "ArdoPrivileges.h"
#include "ImplementationRegistry.h"
#include "TwPostInitManager.h"
#include "TwPropertyIDs.h"
#include "TwTranslate.h"

namespace {

constexpr int kPalettePrivilege = 1087;

bool LocalLogin() { return ArdoLoginData::GetInstance().GetServerPref22(); }

}  // namespace

ArdoObjectPropertyPalette::ArdoObjectPropertyPalette()
{
    setOpaque(true);
    setEnabled(false);
    setComponentID("SelectorPalette");
    // When Register returns false the content is built right here; otherwise it waits for
    // PostInit.
    if (!TwPostInitManager::GetInstance().Register(this))
        BuildContent();
}

ArdoObjectPropertyPalette::~ArdoObjectPropertyPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    fImport.reset();
    fContent.reset();
}

void ArdoObjectPropertyPalette::BuildContent()
{
    if (fContent)
        return;
    fImport = std::make_unique<juce::TextButton>();
    fImport->setButtonText(TwTranslate(L"Import").c_str());
    fImport->addListener(this);
    addAndMakeVisible(*fImport);
    fContent = std::make_unique<ArdoObjectPropertyComponent>();
    addAndMakeVisible(*fContent);
    // Listening starts only once the button exists, because ObjectTypeChanged uses it unchecked.
    fContent->AddObjectPropertyListener(this);
    if (!LocalLogin() && ArdoPrivileges::GetInstance().HasPrivilege(kPalettePrivilege, 0, 0)) {
        fContent->SetStatusEnabled(true);
        setEnabled(true);
    }
    resized();
}

void ArdoObjectPropertyPalette::ObjectTypeChanged(ArdoObjectProperty* page)
{
    fPage = page;
    // A null page leaves the old caption standing, but buttonClicked then ignores the click.
    if (page == nullptr)
        return;
    fImport->setButtonText((TwTranslate(L"Import ") + page->GetTitle()).c_str());
    fImport->setEnabled(page->CanImport());
    fContent->SetItemType(page->GetItemType());
}

void ArdoObjectPropertyPalette::buttonClicked(juce::Button* button)
{
    if (button == fImport.get() && fPage != nullptr)
        fPage->Import();
}

void ArdoObjectPropertyPalette::resized()
{
    // The lowest 32 pixels belong to the button: at height 400 the content ends at 368 and the
    // button spans 372 to 396.
    if (fContent)
        fContent->setBounds(0, 0, getWidth(), getHeight() - 32);
    if (fImport)
        fImport->setBounds(8, getHeight() - 28, 120, 24);
}

// The palette is opaque: the import row around the button is its own to
// fill (a changed button text was drawn over the old one).
void ArdoObjectPropertyPalette::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white); }

JuceIDPanel* ArdoObjectPropertyView::CreateComponent()
{
    return LocalLogin() ? nullptr : new ArdoObjectPropertyPalette;
}

CREATE_PERSIST_PMINTERFACE(ArdoObjectPropertyView, kArdoObjectPropertyViewImpl.Get());
