#pragma once

// Host views whose content is a JUCE component. A JuceView owns one
// JuceIDPanel, made on demand by its subclass (CreateComponent), and puts it
// as a native child window into the palette window that holds the view,
// with the view's box as its bounds. A JucePanelView is the palette panel
// around such a view: it accepts the sizes its one child accepts.

#include "IControlView.h"
#include "JuceIDPanel.h"

#include <memory>

class JuceView : public DVControlView {
public:
    explicit JuceView(IPMUnknown* boss);
    ~JuceView() override;

    void SetFrame(const PMRect& frame, bool invalidate = true) override;
    PMPoint ConstrainDimensions(const PMPoint& size) const override;
    void WindowChanged() override;

    // A new panel for the view; null when the view hosts nothing.
    virtual JuceIDPanel* CreateComponent() = 0;

    JuceIDPanel* GetComponent() const { return fComponent.get(); }

private:
    void UpdateBounds();
    void DeleteComponent();

    std::unique_ptr<JuceIDPanel> fComponent;
    // The window (interface 0x112) the component was last put in; compared
    // only, no reference held.
    const IPMUnknown* fAttachedWindow = nullptr;
};

class JucePanelView : public PalettePanelView {
public:
    explicit JucePanelView(IPMUnknown* boss) : PalettePanelView(boss) {}
    ~JucePanelView() override;
    PMPoint ConstrainDimensions(const PMPoint& size) const override;
};
