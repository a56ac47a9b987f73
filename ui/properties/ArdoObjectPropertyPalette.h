#pragma once

// The object property panel: the object property content above an "Import"
// button that runs the chosen object type's import (libraries). Built once
// start-up has completed; active, remembering its display state, only in a
// server session whose user holds privilege 1087. The view makes no panel in
// local-login mode.

#include "ArdoObjectPropertyComponent.h"
#include "JuceView.h"
#include "TwPostInit.h"

#include <memory>

class ArdoObjectPropertyPalette : public JuceIDPanel,
                                  public juce::Button::Listener,
                                  public ArdoObjectPropertyComponent::ObjectPropertyListener,
                                  public TwPostInit {
public:
    ArdoObjectPropertyPalette();
    ~ArdoObjectPropertyPalette() override;

    void BuildContent();
    ArdoObjectPropertyComponent* GetContent() const { return fContent.get(); }
    juce::TextButton* GetImportButton() const { return fImport.get(); }

    void PostInit() override { BuildContent(); }
    void ObjectTypeChanged(ArdoObjectProperty* page) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<juce::TextButton> fImport;
    std::unique_ptr<ArdoObjectPropertyComponent> fContent;
    ArdoObjectProperty* fPage = nullptr;
};

class ArdoObjectPropertyView : public JuceView {
public:
    explicit ArdoObjectPropertyView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override;
};
