#pragma once

// The annotation panel: its content (TwAnnotMainComp) shows the selected
// annotations, and the panel applies the content's changes to them, touches
// them and redraws them in the front document, which is then modified.

#include "JuceIDPanel.h"
#include "JuceView.h"
#include "TwAnnotMainComp.h"

#include <memory>
#include <vector>

class TwAnnotShape;

class ArdoAnnotPanel : public JuceIDPanel, public TwAnnotMainComp::TwAnnotMainCompListener {
public:
    ArdoAnnotPanel();
    ~ArdoAnnotPanel() override;

    // The open panel, null while it is closed.
    static ArdoAnnotPanel* GetInstance();

    // The shapes stay their layers'.
    void SetSelection(const std::vector<TwAnnotShape*>& shapes, bool focus);
    TwAnnotMainComp& GetMainComponent() { return *fMain; }
    // Redraws the shape in the front document and marks that modified.
    void RefreshShape(TwAnnotShape* shape);

    void TextChanged(const juce::String& text) override;
    void LineColourChanged(juce::Colour colour) override;
    void BackgroundColourChanged(juce::Colour colour) override;
    void TextColourChanged(juce::Colour colour) override;
    void LineWidthChanged(double value) override;
    void TextSizeChanged(double value) override;

    std::pair<int32_t, int32_t> ConstrainSize(int32_t width, int32_t height) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    // Each selected note.
    template <class Work>
    void ForEachNote(Work work);
    // Lets go of the selected shapes the front document's layers no longer
    // hold (an undo or a redo put others in their place).
    void DropGoneShapes();

    std::unique_ptr<TwAnnotMainComp> fMain;
    std::vector<TwAnnotShape*> fShapes;
};

class TwAnnotView : public JuceView {
public:
    explicit TwAnnotView(IPMUnknown* boss) : JuceView(boss) {}
    JuceIDPanel* CreateComponent() override { return new ArdoAnnotPanel; }
};
