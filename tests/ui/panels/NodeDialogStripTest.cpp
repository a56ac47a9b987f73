// The node content dialog and the insertion-points strip in windows on the
// display, driven by clicks and keys: blank node text is refused with a
// warning while the dialog stays open, Escape ends it with 0; the strip's
// empty label reads "EI none" and its arrows call each listener once, and
// nobody while they are disabled.

#include "ArdoInsertionPointsMainComp.h"
#include "ArdoNodeContentDialog.h"
#include "JuceTestSupport.h"
#include "TwModalDialog.h"

#include <gtest/gtest.h>

namespace {

using uitest::Click;
using uitest::Find;
using uitest::FindButton;
using uitest::Press;
using uitest::WhenModal;

class PanelWidgets : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        // Placed in SetUp so that the display requirement covers each test of the fixture, after
        // the base class has done its own set-up.
        UITEST_REQUIRE_DISPLAY();
    }
};

TEST_F(PanelWidgets, BlankNodeTextIsRefusedAndTheDialogStaysOpen)
{
    ArdoNodeContentDialog dialog(L"TITLE");
    EXPECT_EQ(Find<juce::Label>(dialog, "lblNodeContent")->getText(), "Content of :TITLE");
    dialog.SetText(L"old text");
    bool warned = false;
    bool stillOpen = false;
    // Registered before TwRunModalDialog, which returns only once the dialog has ended; the clicks
    // inside the handler are what end it.
    WhenModal([&](juce::Component& modal) {
        auto* editor = Find<juce::TextEditor>(modal, "teNodeContent");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getText(), "old text");
        // Spaces, a tab and line breaks rather than an empty string, so a plain emptiness test in
        // the dialog would not be enough to refuse it.
        editor->setText(" \n\t \n");
        // The handler for the warning must be in place before OK is clicked, since the refusal
        // opens a second modal window on top of this one.
        WhenModal([&](juce::Component& alert) {
            warned = alert.getName() == "Ardo" || dynamic_cast<juce::AlertWindow*>(&alert) != nullptr;
            Click(*FindButton(alert, "Ok"));
        });
        Click(*Find<juce::TextButton>(modal, "btOk"));
        // Read after the warning has been answered: it is true only if the node dialog is the
        // foremost modal component again.
        stillOpen = modal.isCurrentlyModal();
        // The blanks around the words are dropped on acceptance while the inner space stays, hence
        // "new text" below.
        editor->setText("  \n new text \n");
        Click(*Find<juce::TextButton>(modal, "btOk"));
    });
    EXPECT_EQ(TwRunModalDialog(&dialog, L"Write node content", false), 1);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog.GetText(), L"new text");

    for (const bool escape : {true, false}) {
        ArdoNodeContentDialog other(L"P");
        WhenModal([escape](juce::Component& modal) {
            Find<juce::TextEditor>(modal, "teNodeContent")->setText("typed");
            if (escape)
                Press(*Find<juce::TextEditor>(modal, "teNodeContent"), juce::KeyPress(juce::KeyPress::escapeKey));
            else
                Click(*Find<juce::TextButton>(modal, "btCancel"));
        });
        EXPECT_EQ(TwRunModalDialog(&other, L"Write node content", false), 0) << (escape ? "Escape" : "Cancel");
    }
}

TEST_F(PanelWidgets, TheStripShowsItsLabelAndCallsItsListenersOnce)
{
    // Each call appends its word and a space, so the one string records both the order and the
    // number of calls.
    struct Listener : ArdoInsertionPointsMainComp::ArdoInsertionPointsMainCompListener {
        void NextClicked() override { calls += "next "; }
        void PreviousClicked() override { calls += "previous "; }
        std::string calls;
    } listener;
    ArdoInsertionPointsMainComp strip;
    strip.setSize(300, 40);
    strip.addToDesktop(0);
    strip.setVisible(true);
    strip.AddListener(&listener);
    // Added twice on purpose: if the strip kept both entries, the two clicks below would give
    // "previous previous next next ".
    strip.AddListener(&listener);

    strip.SetLabel("");
    EXPECT_EQ(strip.GetLabel(), "EI none");
    strip.SetLabel("Weather");
    EXPECT_EQ(strip.GetLabel(), "Weather");

    auto* left = Find<juce::ImageButton>(strip, "greenArrowLeftButton");
    auto* right = Find<juce::ImageButton>(strip, "greenArrowRightButton");
    ASSERT_TRUE(left != nullptr && right != nullptr);
    EXPECT_EQ(left->getBounds(), juce::Rectangle<int>(10, 15, 16, 16));
    EXPECT_EQ(right->getBounds(), juce::Rectangle<int>(35, 15, 16, 16));
    Click(*left);
    Click(*right);
    // Lets pending messages run first, so that an empty record means no call was made rather than
    // one still waiting.
    uitest::Flush();
    EXPECT_EQ(listener.calls, "") << "the arrows start disabled";

    strip.SetPreviousEnabled(true);
    strip.SetNextEnabled(true);
    Click(*left);
    Click(*right);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return listener.calls == "previous next "; })) << listener.calls;
    // One removal must undo both additions, or the next click would append another "next ".
    strip.RemoveListener(&listener);
    Click(*right);
    uitest::Flush();
    EXPECT_EQ(listener.calls, "previous next ");
}

}  // namespace

