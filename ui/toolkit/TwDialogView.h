#pragma once

// Host dialogs whose content is a JUCE component. The dialog's view (widget
// 0x186217) hosts a main panel around the content; when the dialog closes,
// its controller takes the content out of the panel, so the content, which
// belongs to whoever made it, outlives the dialog.

#include "IControlView.h"
#include "JuceView.h"

class TwJuceDialogMainPanel : public JuceIDPanel {
public:
    // The view is not kept; a content becomes the panel's child.
    TwJuceDialogMainPanel(JuceView* view, juce::Component* content);
    ~TwJuceDialogMainPanel() override;
    void resized() override;
    // Takes the content out without deleting it; null when there is none.
    juce::Component* ReleaseContent();

private:
    juce::Component* fContent = nullptr;
};

class TwDialogView : public JuceView {
public:
    explicit TwDialogView(IPMUnknown* boss) : JuceView(boss) {}
    ~TwDialogView() override;
    JuceIDPanel* CreateComponent() override;

    // The content the main panels made from now on show (not owned).
    void SetContent(juce::Component* content) { fContent = content; }
    void ReleaseContent();

private:
    juce::Component* fContent = nullptr;
    juce::Component::SafePointer<TwJuceDialogMainPanel> fMainPanel;
};

class JuceDlgDialogController : public CDialogController {
public:
    explicit JuceDlgDialogController(IPMUnknown* boss) : CDialogController(boss) {}
    ~JuceDlgDialogController() override;
    // The dialog closes.
    void ClosingDialog() override { DetachDialogContent(); }
    void DetachDialogContent();
};
