// The annotation panel in the test program (no display): the modes its
// selection puts it in, its info labels, the defaults it edits with nothing
// selected, and the changes it applies to the selected shapes.

#include "AnnotTestSession.h"
#include "ArdoAnnotPanel.h"
#include "ArdoLoginData.h"
#include "IDataBase.h"
#include "ITwAnnotDataPersist.h"
#include "ITwDLPreferences.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "TwAnnotBezier.h"
#include "TwAnnotDoc.h"
#include "TwAnnotDefaultValues.h"
#include "TwAnnotLayer.h"
#include "TwAnnotTextShape.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Opens a panel on top of the annotation session and puts shapes into the document's spread, so a
// test can select real shapes and watch controls and shapes change together.
class AnnotPanel : public AnnotTestSession {
protected:
    void SetUp() override
    {
        AnnotTestSession::SetUp();
        // Times are shown in local time, so a fixed zone makes the expected text the same on every
        // machine; tzset makes the C library take it up.
        setenv("TZ", "UTC", 1);
        tzset();
        fPanel = std::make_unique<ArdoAnnotPanel>();
        fPanel->setSize(400, 300);
    }
    void TearDown() override
    {
        // The panel goes first, because it may still point to shapes that belong to the session's
        // document.
        fPanel.reset();
        AnnotTestSession::TearDown();
    }

    // A shape of the author, in the spread's layer.
    template <class Shape>
    Shape* Add(std::unique_ptr<Shape> shape, int32_t author)
    {
        // Shapes by kUser can be edited in the panel; with another author they appear read-only.
        shape->SetAuthor(author, author == kUser ? L"Ana Torres" : L"Bea", L"");
        // Taken before the layer becomes the owner; it stays usable for as long as the layer keeps
        // the shape.
        Shape* added = shape.get();
        InterfacePtr<ITwAnnotDataPersist> holder(fDoc.spread, IID_ITWANNOTDATAPERSIST);
        holder->GetLayer()->AddShape(std::move(shape));
        return added;
    }

    TwAnnotMainComp& Main() { return fPanel->GetMainComponent(); }

    std::unique_ptr<ArdoAnnotPanel> fPanel;
};

TEST_F(AnnotPanel, TheSelectionSetsTheModeAndTheControls)
{
    auto* mine = Add(std::make_unique<TwAnnotTextShape>(0, 0, 100, 50), kUser);
    mine->SetText(L"mine");
    mine->SetFontSize(18);
    auto* theirs = Add(std::make_unique<TwAnnotTextShape>(0, 0, 100, 50), 8);
    theirs->SetText(L"theirs");
    auto* stroke = Add(std::make_unique<TwAnnotBezier>(0, 0), kUser);
    stroke->SetLineWidth(4);

    // The modes are 0 for nothing, 1 for an own note, 2 for an own stroke, 3 for several shapes
    // and 4 for another author's. The rows share one panel and their order matters: with several
    // shapes the text field keeps its last text, so the final row expects "theirs" from the row
    // before it.
    const struct {
        const char* name;
        std::vector<TwAnnotShape*> shapes;
        int mode;
        juce::String text;
        bool textEditable, textSize, lineWidth, lineColour, defaults;
    } cases[] = {
        {"nothing", {}, 0, "", false, true, true, true, true},
        {"my note", {mine}, 1, "mine", true, true, true, true, false},
        {"my stroke", {stroke}, 2, "", false, false, true, true, false},
        {"another author's note", {theirs}, 4, "theirs", false, false, false, false, false},
        {"two shapes", {mine, stroke}, 3, "theirs", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        fPanel->SetSelection(c.shapes, false);
        EXPECT_EQ(Main().GetMode(), c.mode) << c.name;
        EXPECT_EQ(Main().GetTextEditor().getText(), c.text) << c.name;
        EXPECT_EQ(!Main().GetTextEditor().isReadOnly(), c.textEditable) << c.name;
        EXPECT_EQ(Main().GetTextSizeSlider().isEnabled(), c.textSize) << c.name;
        EXPECT_EQ(Main().GetBackgroundButton().isEnabled(), c.textSize) << c.name;
        EXPECT_EQ(Main().GetLineWidthSlider().isEnabled(), c.lineWidth) << c.name;
        EXPECT_EQ(Main().GetLineColourButton().isEnabled(), c.lineColour) << c.name;
        EXPECT_EQ(Main().IsEditingDefaults(), c.defaults) << c.name;
    }
    // A single selected shape also puts its own values into the sliders.
    fPanel->SetSelection({mine}, false);
    EXPECT_EQ(Main().GetTextSizeSlider().getValue(), 18);
    fPanel->SetSelection({stroke}, false);
    EXPECT_EQ(Main().GetLineWidthSlider().getValue(), 4);
}

TEST_F(AnnotPanel, TheInfoLabelsNameTheAuthorAndTheTimes)
{
    // 1700000000 is 22:13:20 UTC on that day; the seconds are dropped.
    EXPECT_EQ(TwAnnotTimeText(1700000000), "14/11/2023 at 22:13");
    auto* note = Add(std::make_unique<TwAnnotTextShape>(0, 0, 100, 50), kUser);
    note->Touch();
    fPanel->SetSelection({note}, false);
    EXPECT_EQ(Main().GetAuthorText(), "Created by: Ana Torres");
    EXPECT_EQ(Main().GetCreationText(), "Creation: " + TwAnnotTimeText(note->GetCreated()));
    EXPECT_EQ(Main().GetModificationText(), "Modification: " + TwAnnotTimeText(note->GetModified()));
    auto* other = Add(std::make_unique<TwAnnotTextShape>(0, 0, 100, 50), kUser);
    // With two shapes the labels fall back to bare captions, even though both have the same
    // author.
    fPanel->SetSelection({note, other}, false);
    EXPECT_EQ(Main().GetAuthorText(), "Created by:");
    EXPECT_EQ(Main().GetCreationText(), "Creation:");
    EXPECT_EQ(Main().GetModificationText(), "Modification:");
}

TEST_F(AnnotPanel, WithNothingSelectedTheControlsEditTheDefaults)
{
    InterfacePtr<ITwDLPreferences> preferences(TwQuerySessionInterface<ITwDLPreferences>());
    fPanel->SetSelection({}, false);
    // The synchronous notification runs the panel's handler inside this call, so the result can be
    // checked without a message loop.
    Main().GetLineWidthSlider().setValue(3, juce::sendNotificationSync);
    EXPECT_EQ(TwAnnotDefaultValues::GetInstance().GetLineWidth(), 3);
    EXPECT_EQ(preferences->GetAnnotLineWidth(), 3);
    // Index 2 is the text colour; index 1, used in the typing test, is the background.
    Main().ApplyColour(2, juce::Colour(0xFF00FF00));
    EXPECT_EQ(TwAnnotDefaultValues::GetInstance().GetPackedTextColour(), 0xFF00FF00u);

    auto* stroke = Add(std::make_unique<TwAnnotBezier>(0, 0), kUser);
    // Different from the default of 3 set above, so the slider shows which of the two it took.
    stroke->SetLineWidth(1);
    fPanel->SetSelection({stroke}, false);
    EXPECT_EQ(Main().GetLineWidthSlider().getValue(), 1) << "the stroke's own width";
    Main().GetLineWidthSlider().setValue(5, juce::sendNotificationSync);
    EXPECT_EQ(stroke->GetLineWidth(), 5);
    EXPECT_EQ(TwAnnotDefaultValues::GetInstance().GetLineWidth(), 3) << "a shape's change leaves the defaults";
    fPanel->SetSelection({}, false);
    EXPECT_EQ(Main().GetLineWidthSlider().getValue(), 3) << "the defaults again";
}

TEST_F(AnnotPanel, TypingChangesTheNoteAndTouchesIt)
{
    auto* note = Add(std::make_unique<TwAnnotTextShape>(0, 0, 100, 50), kUser);
    fPanel->SetSelection({note}, true);
    // Adding the shape may have marked the database as modified; clearing that lets the last check
    // show that typing alone does it.
    fDoc.document.GetDataBase()->SetModified(false);
    ASSERT_EQ(note->GetModified(), 0);
    juce::TextEditor& editor = Main().GetTextEditor();
    editor.setText("Hello", false);
    // The text was set silently, so the handler is called by hand as a keystroke would call it.
    Main().textEditorTextChanged(editor);
    EXPECT_EQ(note->GetText(), L"Hello");
    EXPECT_NE(note->GetModified(), 0);
    // The first change of an untouched shape sets its creation time as well, to the same moment.
    EXPECT_EQ(note->GetCreated(), note->GetModified());
    EXPECT_EQ(Main().GetModificationText(), "Modification: " + TwAnnotTimeText(note->GetModified()));
    EXPECT_TRUE(fDoc.document.GetDataBase()->IsModified());

    // Colours reach every selected note as components.
    Main().ApplyColour(1, juce::Colour(0xFF0000FF));
    // Opaque blue arrives as red 0, green 0, blue 1 and alpha 1, with alpha last.
    EXPECT_EQ(note->GetBackgroundColour(), (TwAnnotShape::Colour{0, 0, 1, 1}));
    Main().GetTextSizeSlider().setValue(30, juce::sendNotificationSync);
    EXPECT_EQ(note->GetFontSize(), 30);
}

TEST_F(AnnotPanel, TheOpenPanelIsReachableAndClearedByTheDocumentsDeletion)
{
    EXPECT_EQ(ArdoAnnotPanel::GetInstance(), fPanel.get());
    // A request below the minimum is raised to it in both directions: 100 by 100 becomes 390 by
    // 250.
    EXPECT_EQ(fPanel->ConstrainSize(100, 100), (std::pair<int32_t, int32_t>{390, 250}));
    auto* note = Add(std::make_unique<TwAnnotTextShape>(0, 0, 100, 50), kUser);
    fPanel->SetSelection({note}, false);
    EXPECT_EQ(Main().GetMode(), 1);
    // The open panel provides this hook; asserting it first keeps the next call from going through
    // a null pointer.
    ASSERT_TRUE(gTwAnnotSelectionCleared != nullptr);
    gTwAnnotSelectionCleared();
    // Back to the mode for nothing selected, so the panel no longer works on shapes that go away
    // with their document.
    EXPECT_EQ(Main().GetMode(), 0);
    // Destroying the panel withdraws both the instance and the hook, so neither is left pointing
    // at it. The reset in TearDown then has nothing to do.
    fPanel.reset();
    EXPECT_EQ(ArdoAnnotPanel::GetInstance(), nullptr);
    EXPECT_EQ(gTwAnnotSelectionCleared, nullptr);
}

}  // namespace
