// Dialogs built, laid out and painted without a display.

#include "ArdoErrorDialog.h"
#include "JuceTestSupport.h"
#include "TestSupport.h"
#include "TwColourSelectorDialog.h"
#include "TwDialogManager.h"
#include "TwStaticLineComponent.h"
#include "TwTranslate.h"

using uitest::Find;
using uitest::JuceTest;

namespace {

using Bounds = juce::Rectangle<int>;

// The snapshot covers the component's local bounds at scale 1, so a pixel position in the image
// equals a position in the component. Painting into an image needs no window or peer.
juce::Image Paint(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// The names come in JUCE's child order, back to front, so a comparison with this list fixes the
// z-order as well as the set of children.
std::vector<std::string> ChildNames(juce::Component& parent)
{
    std::vector<std::string> names;
    for (juce::Component* child : parent.getChildren())
        names.push_back(child->getName().toStdString());
    return names;
}

// A dialog content that ends its dialog with what it is told.
class Ender : public TwJuceDialogComponent {
public:
    // Makes the base's EndDialog reachable from a test, with a result of the test's choice and no
    // button involved.
    void End(int result) { EndDialog(result); }
};

// Stands in for the modal runner: it only notes each result, in order, and closes nothing. The
// dialog stays usable, so one test can end it several times and compare the whole list.
class RecordingManager : public TwDialogManager {
public:
    void EndDialog(int result) override { results.push_back(result); }
    std::vector<int> results;
};

class ErrorDialogLayout : public JuceTest {
protected:
    // Looks at direct children only and returns the first with that name. It throws instead of
    // returning null, so a renamed or missing child ends the test with its name in the message.
    static juce::Component& Child(juce::Component& dialog, const char* name)
    {
        for (juce::Component* child : dialog.getChildren())
            if (child->getName() == name)
                return *child;
        throw std::runtime_error(std::string("no child ") + name);
    }
    // Calls the handler directly instead of triggering the button, so the new layout can be
    // checked on the next line without running a message loop.
    static void ClickShow(ArdoErrorDialog& dialog)
    {
        dialog.buttonClicked(dynamic_cast<juce::Button*>(&Child(dialog, "ShowDeveloperInfoButton")));
    }
};

}  // namespace

TEST_F(JuceTest, StaticLineSizeAndColour)
{
    // With a zero size the line supplies only its thickness: 2 high here, 2 wide for kVertical
    // below. The length stays 0. A size that is given is kept as it is, 30 by 5.
    TwStaticLineComponent horizontal("h", 0, 0, 4);
    EXPECT_EQ(horizontal.getBounds(), Bounds(0, 0, 0, 2));
    TwStaticLineComponent vertical("v", 0, 0, TwStaticLineComponent::kVertical);
    EXPECT_EQ(vertical.getBounds(), Bounds(0, 0, 2, 0));
    TwStaticLineComponent sized("s", 30, 5, 0);
    EXPECT_EQ(sized.getBounds(), Bounds(0, 0, 30, 5));
    EXPECT_EQ(sized.getName(), "s");

    const juce::Colour outline = sized.findColour(juce::GroupComponent::outlineColourId);
    const juce::Colour enabled = Paint(sized).getPixelAt(10, 2);
    // The alpha of the outline colour is replaced by 1, so an enabled line must be painted opaque
    // even if the look and feel's outline is translucent.
    EXPECT_EQ(enabled, outline.withAlpha(1.0f));
    sized.setEnabled(false);
    const juce::Colour disabled = Paint(sized).getPixelAt(10, 2);
    // Half of 255 cannot be stored exactly in 8 bits: 127 reads back as 0.498 and 128 as 0.502,
    // hence the tolerance.
    EXPECT_NEAR(disabled.getFloatAlpha(), 0.5f, 0.01f);
}

TEST_F(JuceTest, DialogBaseIsOpaqueGreyAndEndsOnlyThroughItsManager)
{
    Ender content;
    content.setSize(20, 20);
    EXPECT_TRUE(content.isOpaque());
    EXPECT_EQ(Paint(content).getPixelAt(5, 5), juce::Colour(240, 240, 240));
    EXPECT_EQ(content.GetDialogManager(), nullptr);
    content.End(3);  // no manager: nothing happens

    RecordingManager manager;
    content.SetDialogManager(&manager);
    content.End(7);
    EXPECT_EQ(manager.results, std::vector<int>{7});
}

TEST_F(ErrorDialogLayout, ChildrenTextsAndCollapsedLayoutAt600)
{
    ArdoErrorDialog dialog(7, L"SOAP connection failure\nSOAP 1.2 fault: SOAP-ENV:Sender",
                           {{3, L"first info"}, {4, L"second info"}});
    EXPECT_EQ(ChildNames(dialog), (std::vector<std::string>{"ErrorLabel", "DeveloperInfoGroup", "DeveloperInfoText",
                                                            "CloseButton", "ShowDeveloperInfoButton", "slSeparator"}));
    EXPECT_EQ(dialog.getWidth(), 600);
    EXPECT_EQ(dialog.getHeight(), 160);

    auto& label = dynamic_cast<juce::Label&>(Child(dialog, "ErrorLabel"));
    EXPECT_EQ(label.getText(), "7 SOAP connection failure\nSOAP 1.2 fault: SOAP-ENV:Sender");
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::top));
    EXPECT_EQ(label.getFont().getHeight(), 18.0f);
    EXPECT_TRUE(label.getFont().isBold());
    EXPECT_EQ(label.getBounds(), Bounds(120, 10, 475, 100));

    auto& text = dynamic_cast<juce::TextEditor&>(Child(dialog, "DeveloperInfoText"));
    // The label's text comes first, then each entry after a blank line. The entries' own numbers,
    // 3 and 4, do not appear. The text is already complete while the editor is hidden.
    EXPECT_EQ(text.getText(),
              "7 SOAP connection failure\nSOAP 1.2 fault: SOAP-ENV:Sender\n\nfirst info\n\nsecond info");
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_TRUE(text.isMultiLine());
    EXPECT_FALSE(text.isVisible());
    EXPECT_FALSE(Child(dialog, "DeveloperInfoGroup").isVisible());
    EXPECT_EQ(dynamic_cast<juce::GroupComponent&>(Child(dialog, "DeveloperInfoGroup")).getText(),
              "Information for the developer");

    auto& show = dynamic_cast<juce::Button&>(Child(dialog, "ShowDeveloperInfoButton"));
    auto& close = dynamic_cast<juce::Button&>(Child(dialog, "CloseButton"));
    EXPECT_TRUE(show.isVisible());
    EXPECT_EQ(show.getButtonText(), "Show Developer Info");
    EXPECT_EQ(close.getButtonText(), "Close");
    EXPECT_EQ(show.getBounds(), Bounds(75, 130, 150, 24));
    EXPECT_EQ(close.getBounds(), Bounds(375, 130, 150, 24));
    // The separator leaves 3 pixels at either side: 600 - 2 * 3 = 594.
    EXPECT_EQ(Child(dialog, "slSeparator").getBounds(), Bounds(3, 120, 594, 2));
}

TEST_F(ErrorDialogLayout, ShowButtonExpandsAndCollapses)
{
    ArdoErrorDialog dialog(22, L"Failure checking out document.", {{1, L"info"}});
    ClickShow(dialog);
    EXPECT_EQ(dialog.getBounds(), Bounds(0, 0, 600, 287));
    EXPECT_TRUE(Child(dialog, "DeveloperInfoText").isVisible());
    EXPECT_TRUE(Child(dialog, "DeveloperInfoGroup").isVisible());
    // The group takes the separator's collapsed place at 120 and ends at 240. The separator
    // follows 5 below, at 245, and the buttons at 255. Both move down by 125, while the dialog
    // grows by 127, from 160 to 287.
    EXPECT_EQ(Child(dialog, "DeveloperInfoGroup").getBounds(), Bounds(10, 120, 580, 120));
    EXPECT_EQ(Child(dialog, "DeveloperInfoText").getBounds(), Bounds(20, 137, 560, 92));
    EXPECT_EQ(Child(dialog, "slSeparator").getBounds(), Bounds(3, 245, 594, 2));
    EXPECT_EQ(Child(dialog, "ShowDeveloperInfoButton").getBounds(), Bounds(75, 255, 150, 24));
    EXPECT_EQ(Child(dialog, "CloseButton").getBounds(), Bounds(375, 255, 150, 24));
    EXPECT_EQ(dynamic_cast<juce::Button&>(Child(dialog, "ShowDeveloperInfoButton")).getButtonText(),
              "Hide Developer Info");

    ClickShow(dialog);
    EXPECT_EQ(dialog.getBounds(), Bounds(0, 0, 600, 160));
    EXPECT_FALSE(Child(dialog, "DeveloperInfoText").isVisible());
    EXPECT_EQ(dynamic_cast<juce::Button&>(Child(dialog, "ShowDeveloperInfoButton")).getButtonText(),
              "Show Developer Info");
    EXPECT_EQ(Child(dialog, "CloseButton").getBounds(), Bounds(375, 130, 150, 24));
}

TEST_F(ErrorDialogLayout, LayoutAtWidth800)
{
    ArdoErrorDialog dialog(36, L"Internal error", {{1, L"info"}});
    dialog.setSize(800, 160);
    // The label does not follow the width: it has the same bounds as at 600.
    EXPECT_EQ(Child(dialog, "ErrorLabel").getBounds(), Bounds(120, 10, 475, 100));
    EXPECT_EQ(Child(dialog, "slSeparator").getBounds(), Bounds(3, 120, 794, 2));
    // Each button centred in its half: (400 - 150) / 2 = 125.
    EXPECT_EQ(Child(dialog, "ShowDeveloperInfoButton").getBounds(), Bounds(125, 130, 150, 24));
    EXPECT_EQ(Child(dialog, "CloseButton").getBounds(), Bounds(525, 130, 150, 24));

    // Expanded at 800 (the group and the text follow the width).
    Child(dialog, "DeveloperInfoGroup").setVisible(true);
    Child(dialog, "DeveloperInfoText").setVisible(true);
    dialog.setSize(800, 287);
    EXPECT_EQ(Child(dialog, "DeveloperInfoGroup").getBounds(), Bounds(10, 120, 780, 120));
    EXPECT_EQ(Child(dialog, "DeveloperInfoText").getBounds(), Bounds(20, 137, 760, 92));
    EXPECT_EQ(Child(dialog, "slSeparator").getBounds(), Bounds(3, 245, 794, 2));
    EXPECT_EQ(Child(dialog, "CloseButton").getBounds(), Bounds(525, 255, 150, 24));
}

TEST_F(ErrorDialogLayout, WithoutEntriesTheShowButtonIsHidden)
{
    ArdoErrorDialog dialog(7, L"SOAP connection failure", {});
    EXPECT_FALSE(Child(dialog, "ShowDeveloperInfoButton").isVisible());
    EXPECT_TRUE(Child(dialog, "CloseButton").isVisible());
    EXPECT_EQ(dialog.getBounds(), Bounds(0, 0, 600, 160));
    // Without entries the text is the error line alone, with no blank lines after it.
    EXPECT_EQ(dynamic_cast<juce::TextEditor&>(Child(dialog, "DeveloperInfoText")).getText(),
              "7 SOAP connection failure");
}

TEST_F(ErrorDialogLayout, PaintsTheWarningSignOnWhite)
{
    ArdoErrorDialog dialog(7, L"SOAP connection failure", {});
    const juce::Image image = Paint(dialog);
    const juce::Colour white(0xFFFFFFFFu);
    // White (opaque) white with the translucent red over it.
    const juce::Colour tinted = white.overlaidWith(juce::Colour(0x55FF5555u));
    // Blending may round differently in the renderer and in overlaidWith, so each colour channel
    // may differ by 1; alpha must match exactly. For green, 0x55 is a third of 255, so 255 * 2/3 +
    // 85 / 3 gives about 198.
    const auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 1 && std::abs(a.getGreen() - b.getGreen()) <= 1 &&
               std::abs(a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == b.getAlpha();
    };
    EXPECT_EQ(image.getPixelAt(300, 150), white);                 // away from the sign
    EXPECT_PRED2(near, image.getPixelAt(20, 100), tinted);      // inside the triangle
    EXPECT_EQ(image.getPixelAt(48, 40), white);                   // the mark is cut out of it
    EXPECT_EQ(image.getPixelAt(110, 20), white);                  // outside, right of the apex
}

TEST_F(ErrorDialogLayout, ClosesThroughItsManagerWithOne)
{
    ArdoErrorDialog dialog(7, L"SOAP connection failure", {});
    RecordingManager manager;
    dialog.buttonClicked(dynamic_cast<juce::Button*>(&Child(dialog, "CloseButton")));  // no manager yet
    dialog.SetDialogManager(&manager);
    dialog.buttonClicked(dynamic_cast<juce::Button*>(&Child(dialog, "CloseButton")));
    // A single 1 shows that the click made without a manager was dropped, not kept for later. The
    // modal runner gives 0 when the window is closed, so 1 tells the Close button apart.
    EXPECT_EQ(manager.results, std::vector<int>{1});
}

TEST_F(JuceTest, ColourSelectorLayoutAndColour)
{
    TwColourSelectorDialog dialog(juce::Colour(0x80123456u));
    EXPECT_EQ(dialog.getBounds(), Bounds(0, 0, 300, 400));
    EXPECT_EQ(dialog.GetColour().getARGB(), 0x80123456u);
    // Ok ends with 0, which is also what the runner gives for a closed window by default. This
    // dialog must therefore name kCancel as its close result, or closing the window would count as
    // Ok.
    EXPECT_EQ(dialog.GetCloseResult(), TwColourSelectorDialog::kCancel);

    auto* selector = Find<juce::ColourSelector>(dialog);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getBounds(), Bounds(0, 0, 300, 356));
    EXPECT_EQ(selector->findColour(juce::ColourSelector::backgroundColourId), juce::Colours::transparentBlack);
    juce::Button* ok = uitest::FindButton(dialog, "Ok");
    juce::Button* cancel = uitest::FindButton(dialog, "Cancel");
    ASSERT_TRUE(ok != nullptr && cancel != nullptr);
    // The buttons keep to the bottom right corner. Cancel ends 20 from the right edge (300 - 20 -
    // 110 = 170), Ok sits 20 to its left (170 - 20 - 110 = 40), and both start 34 above the bottom
    // (400 - 34 = 366). The selector fills the width and leaves 44 below it.
    EXPECT_EQ(ok->getBounds(), Bounds(40, 366, 110, 24));
    EXPECT_EQ(cancel->getBounds(), Bounds(170, 366, 110, 24));

    dialog.setSize(500, 600);
    // The same margins at 500 by 600: 600 - 44 = 556 for the selector, 500 - 130 = 370 and 500 -
    // 260 = 240 for the buttons, 600 - 34 = 566 for their top.
    EXPECT_EQ(selector->getBounds(), Bounds(0, 0, 500, 556));
    EXPECT_EQ(ok->getBounds(), Bounds(240, 566, 110, 24));
    EXPECT_EQ(cancel->getBounds(), Bounds(370, 566, 110, 24));

    RecordingManager manager;
    dialog.SetDialogManager(&manager);
    dialog.buttonClicked(ok);
    dialog.buttonClicked(cancel);
    EXPECT_EQ(manager.results, (std::vector<int>{0, 1}));
}

TEST_F(JuceTest, DialogTextsInSpanish)
{
    // The locale is set before either dialog is built, so texts fetched during construction are
    // already Spanish.
    TwSetUILocale("es", "ArdoClient", ardotest::RuntimeDir() + "/(ArdoUI Resources)");
    ArdoErrorDialog error(7, L"x", {{1, L"info"}});
    EXPECT_NE(uitest::FindButton(error, "Cerrar"), nullptr);
    // A wide literal, because juce::String takes a plain char literal as ASCII and this text has
    // accents.
    EXPECT_NE(uitest::FindButton(error, juce::String(L"Mostrar información técnica")), nullptr);
    TwColourSelectorDialog colour(juce::Colours::red);
    EXPECT_NE(uitest::FindButton(colour, "Aceptar"), nullptr);
    EXPECT_NE(uitest::FindButton(colour, "Cancelar"), nullptr);
}
