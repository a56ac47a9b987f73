#pragma once

// The tool info panel: the editorial data behind the current selection as
// plain text (the tag of the selected text, the item data and tag of the
// selected boxes, or the current page's data), rebuilt by the selection
// observer at every change.

#include "JuceView.h"
#include "TwPostInit.h"
#include "UIDRef.h"

#include <memory>

class ISelectionManager;

class ArdoToolInfoPalette : public JuceIDPanel, public TwPostInit {
public:
    ArdoToolInfoPalette();
    ~ArdoToolInfoPalette() override;

    // The open panel, null while it is closed.
    static ArdoToolInfoPalette* GetInstance();
    // Empties the open panel's text.
    static void Clear();

    void OnSelectionChanged(const UIDRef& frontDocument, ISelectionManager* selection);
    juce::String GetText() const;

    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override;
    void PostInit() override;
    void resized() override;
    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<juce::TextEditor> fEditor;
};

class ArdoToolInfoView : public JuceView {
public:
    explicit ArdoToolInfoView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoToolInfoPalette; }
};
