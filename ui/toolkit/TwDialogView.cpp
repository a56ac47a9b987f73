/*
 * Lends a component owned elsewhere to a dialog for as long as the dialog is open. SetContent has
 * to come before the view makes its panel, because CreateComponent passes the content on at that
 * moment. On closing, the controller looks up the view, which releases the content from the panel;
 * without that step the panel's destructor would delete it.
 */
#include "TwDialogView.h"

#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwUIToolkitIDs.h"

TwJuceDialogMainPanel::TwJuceDialogMainPanel(JuceView*, juce::Component* content) : fContent(content)
{
    setOpaque(true);
    if (fContent != nullptr)
        addAndMakeVisible(fContent, -1);
}

// A content not released goes with the panel.
TwJuceDialogMainPanel::~TwJuceDialogMainPanel() { deleteAllChildren(); }

void TwJuceDialogMainPanel::resized()
{
    if (fContent != nullptr)
        fContent->setSize(getWidth(), getHeight());
}

juce::Component* TwJuceDialogMainPanel::ReleaseContent()
{
    // Cleared first, so a later resize no longer touches the content and a second call returns
    // null.
    juce::Component* content = std::exchange(fContent, nullptr);
    if (content != nullptr)
        removeChildComponent(content);
    return content;
}

TwDialogView::~TwDialogView() = default;

JuceIDPanel* TwDialogView::CreateComponent()
{
    auto* panel = new TwJuceDialogMainPanel(this, fContent);
    // The caller owns the panel; this pointer only watches it and turns null when it is deleted.
    fMainPanel = panel;
    return panel;
}

void TwDialogView::ReleaseContent()
{
    // A panel made after this starts without content.
    fContent = nullptr;
    if (fMainPanel != nullptr)
        fMainPanel->ReleaseContent();
}

JuceDlgDialogController::~JuceDlgDialogController() = default;

void JuceDlgDialogController::DetachDialogContent()
{
    InterfacePtr<IControlView> dialog(this, IID_ICONTROLVIEW);
    InterfacePtr<IPanelControlData> children(dialog.get(), IID_IPANELCONTROLDATA);
    IControlView* widget = children ? children->FindWidget(kTwDialogViewWidget, 9999) : nullptr;
    InterfacePtr<IControlView> view(widget, IID_ICONTROLVIEW);
    // If the widget is not found or is of another class, nothing is released.
    if (auto* dialogView = dynamic_cast<TwDialogView*>(view.get()))
        dialogView->ReleaseContent();
}

CREATE_PERSIST_PMINTERFACE(TwDialogView, kTwDialogViewImpl.Get());
CREATE_PMINTERFACE(JuceDlgDialogController, kJuceDlgDialogControllerImpl.Get());
