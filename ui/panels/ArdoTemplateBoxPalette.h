#pragma once

// The template box panel: two toggles that set the template flag and the
// replace-tags flag on the selected boxes. A toggle the selected boxes do
// not agree on shows off, in red.

#include "DLPageItem.h"
#include "JuceView.h"
#include "TwPostInit.h"

#include <memory>
#include <vector>

class ISelectionManager;

class ArdoTemplateBoxPalette : public JuceIDPanel, public juce::Button::Listener, public TwPostInit {
public:
    ArdoTemplateBoxPalette();
    ~ArdoTemplateBoxPalette() override;

    // The open panel, null while it is closed.
    static ArdoTemplateBoxPalette* GetInstance();

    void OnSelectionChanged(ISelectionManager* selection);
    void buttonClicked(juce::Button* button) override;

    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override;
    void PostInit() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

    juce::ToggleButton& GetTemplateToggle() { return *fTemplate; }
    juce::ToggleButton& GetReplaceTagsToggle() { return *fReplaceTags; }

private:
    std::unique_ptr<juce::ToggleButton> fTemplate;
    std::unique_ptr<juce::ToggleButton> fReplaceTags;
    std::vector<DLPageItem> fBoxes;  // the last selection seen
};

class ArdoTemplateBoxView : public JuceView {
public:
    explicit ArdoTemplateBoxView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoTemplateBoxPalette; }
};
