#pragma once

// The autotag panel: its content (ArdoAutotagMainComp) gives the selected
// page items an autotag type (the type's server id, 0 for none) and edits
// the selected region shapes (columns or rows, cell count, order number,
// colour); with no region selected the same controls edit the defaults of
// new regions, which are saved in the session's preferences at once.

#include "DLPageItem.h"
#include "JuceView.h"
#include "TwPostInit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ArdoAutotagDefaultValues;
class ArdoAutotagLayer;
class ArdoAutotagRegionShape;
class ArdoAutotagShape;
class ISelectionManager;

class ArdoAutotagMainComp : public juce::Component,
                            public juce::ComboBox::Listener,
                            public juce::Button::Listener,
                            public juce::Slider::Listener,
                            public TwPostInit {
public:
    ArdoAutotagMainComp();
    ~ArdoAutotagMainComp() override;

    void SetSelectedItems(const std::vector<DLPageItem>& items);
    // The layer's selected shapes (none without a layer).
    void SetShapeSelection(ArdoAutotagLayer* layer);
    // The layer shown has followed its stored regions (an undo or a redo):
    // the panel shows its selection again, as the layer now holds it.
    void FollowLayer(ArdoAutotagLayer* layer);
    // "none", then the server's autotag types (errors shown).
    void FillTypeCombo();
    // "none", then each type (id, name) as item id + 1.
    void FillTypeCombo(const std::vector<std::pair<int32_t, std::wstring>>& types);
    void ShowDefaults();
    void ShowSelection();
    void UpdateTypeCombo();
    bool IsDefaultsMode() const { return fDefaultsMode; }
    uint32_t GetCurrentColour() const { return fColour; }
    // The colour chosen in the colour dialog, applied as the button does.
    void ApplyColour(juce::Colour colour);

    juce::ComboBox& GetTypeCombo() { return *fTypeCombo; }
    juce::ToggleButton& GetRowsRadio() { return *fRowsRadio; }
    juce::ToggleButton& GetColumnsRadio() { return *fColumnsRadio; }
    juce::Label& GetCountLabel() { return *fCountLabel; }
    juce::Slider& GetCountSlider() { return *fCountSlider; }
    juce::Slider& GetOrderSlider() { return *fOrderSlider; }
    juce::Label& GetSwatch() { return *fSwatch; }

    void PostInit() override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // Each selected region, changed, redrawn; then the layer saved.
    template <class Change>
    void ChangeShapes(Change change);
    // Each selected region's value, through the setter.
    template <class Value>
    void ChangeRegions(void (ArdoAutotagRegionShape::*set)(Value), Value value);
    // Into the defaults (saved) or the selected regions (the layer saved).
    void StoreNumber(int32_t value, void (ArdoAutotagDefaultValues::*toDefaults)(int32_t),
                     void (ArdoAutotagRegionShape::*toRegion)(int32_t));
    void RedrawShapes();
    void SaveLayer();
    // Lets go of the selected regions the layer no longer holds (an undo
    // or a redo put others in their place).
    void DropGoneShapes();
    void ResetCountColours();
    void SetCountText(bool columns);

    std::unique_ptr<juce::Label> fTypeLabel;
    std::unique_ptr<juce::ComboBox> fTypeCombo;
    std::unique_ptr<juce::GroupComponent> fGroup;
    std::unique_ptr<juce::ToggleButton> fRowsRadio;
    std::unique_ptr<juce::ToggleButton> fColumnsRadio;
    std::unique_ptr<juce::Label> fCountLabel;
    std::unique_ptr<juce::Slider> fCountSlider;
    std::unique_ptr<juce::Label> fOrderLabel;
    std::unique_ptr<juce::Slider> fOrderSlider;
    std::unique_ptr<juce::Label> fColourLabel;
    std::unique_ptr<juce::Label> fSwatch;
    std::unique_ptr<juce::TextButton> fColourButton;

    std::vector<DLPageItem> fItems;
    std::vector<ArdoAutotagShape*> fShapes;
    ArdoAutotagLayer* fLayer = nullptr;
    uint32_t fFollowSeen = 0;  // the layer's follow count when the panel took its selection
    bool fDefaultsMode = true;
    uint32_t fColour = 0;
};

// Gives the item, and every item inside it when it is a group (groups in
// groups too, children first), the autotag id.
void ArdoAutotagApplyId(const DLPageItem& item, int32_t autotagId);

// The open panel (if any) shows the layer's selected regions; what the
// autotag tools call as their selection changes.
void ArdoAutotagShowSelection(ArdoAutotagLayer* layer);
// The layer was drawn: when an undo or a redo gave it other regions, the
// open panel shows them (on the message thread only).
void ArdoAutotagLayerDrawn(ArdoAutotagLayer* layer);

class ArdoAutotagPalette : public JuceIDPanel, public TwPostInit {
public:
    ArdoAutotagPalette();
    ~ArdoAutotagPalette() override;

    // The open panel, null while it is closed.
    static ArdoAutotagPalette* GetInstance();

    // The selected page items of the layout selection (none without one).
    void UpdateFromSelection(ISelectionManager* selection);
    void SetSelection(ArdoAutotagLayer* layer);
    ArdoAutotagMainComp& GetMainComponent() { return *fMain; }

    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override;
    void PostInit() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::unique_ptr<ArdoAutotagMainComp> fMain;
};

class TwAutotagView : public JuceView {
public:
    explicit TwAutotagView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoAutotagPalette; }
};
