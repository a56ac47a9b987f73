/*
 * Lays out one dialog in two heights, collapsed and expanded, with the visibility of the developer
 * part as the layout's state. The constructor makes the children, hides that part and sets the
 * size last, which runs resized. From then on the show button flips the visibility and then the
 * height, and resized reads the visibility to place everything. The message is composed once and
 * used for both the label and the developer text.
 */
#include "ArdoErrorDialog.h"
#include "TwJuceTranslate.h"

#include "TwStaticLineComponent.h"
#include "TwTranslate.h"

#include <boost/format.hpp>

namespace {

constexpr int kLabelJustification = 8;       // top
// 36 is the sum of JUCE's flags 4 (centred across) and 32 (centred down).
constexpr int kSignJustification = 36;       // centred both ways
constexpr int kSeparatorFlags = 4;           // horizontal
const juce::Colour kSignColour(0x55FF5555u);  // translucent red

}  // namespace

ArdoErrorDialog::ArdoErrorDialog(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries)
    : fDeveloperGroup(std::make_unique<juce::GroupComponent>("DeveloperInfoGroup",
                                                             Translated(L"Information for the developer"))),
      fCloseButton(std::make_unique<juce::TextButton>("CloseButton")),
      fDeveloperText(std::make_unique<juce::TextEditor>("DeveloperInfoText", 0)),
      fShowButton(std::make_unique<juce::TextButton>("ShowDeveloperInfoButton")),
      fSeparator(std::make_unique<TwStaticLineComponent>("slSeparator", 0, 0, kSeparatorFlags))
{
    const std::wstring labelText = (boost::wformat(L"%d %s") % code % message).str();
    fMessageLabel = std::make_unique<juce::Label>("ErrorLabel", juce::String(labelText.c_str()));
    addAndMakeVisible(*fMessageLabel);
    fMessageLabel->setJustificationType(juce::Justification(kLabelJustification));
    fMessageLabel->setFont(juce::Font(18.0f, juce::Font::bold));

    std::wstring developerText = labelText;
    for (const ArdoErrorInfo& entry : entries)
        developerText += L"\n\n" + entry.GetText();

    addAndMakeVisible(*fDeveloperGroup);
    addAndMakeVisible(*fDeveloperText);
    fDeveloperText->setMultiLine(true, true);
    fDeveloperText->setReturnKeyStartsNewLine(false);
    fDeveloperText->setReadOnly(true);
    fDeveloperText->setScrollbarsShown(true);
    fDeveloperText->setCaretVisible(false);
    fDeveloperText->setPopupMenuEnabled(true);
    fDeveloperText->setText(juce::String(developerText.c_str()));

    addAndMakeVisible(*fCloseButton);
    fCloseButton->setButtonText(Translated(L"Close"));
    fCloseButton->addListener(this);
    addAndMakeVisible(*fShowButton);
    fShowButton->setButtonText(Translated(L"Show Developer Info"));
    fShowButton->addListener(this);
    addAndMakeVisible(*fSeparator);

    fDeveloperGroup->setVisible(false);
    fDeveloperText->setVisible(false);
    // Without entries the developer text would only repeat the message, so the button is hidden
    // and the dialog stays collapsed.
    fShowButton->setVisible(!entries.empty());

    setSize(kWidth, kCollapsedHeight);
}

// Defaulted here because the header only declares TwStaticLineComponent, and deleting it needs the
// full type.
ArdoErrorDialog::~ArdoErrorDialog() = default;

void ArdoErrorDialog::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);

    juce::Path sign;
    // The triangle spans a 120 by 120 square that starts 12 above and 12 left of the dialog, so
    // its tip and left corner are clipped. Rounding comes before the mark is added and leaves the
    // glyph's outline as it is.
    sign.addTriangle(48.0f, -12.0f, 108.0f, 108.0f, -12.0f, 108.0f);
    sign = sign.createPathWithRoundedCorners(5.0f);

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(juce::Font(108.0f, juce::Font::bold), "!", -12.0f, -12.0f, 120.0f, 120.0f,
                         juce::Justification(kSignJustification), 0, 0.0f);
    glyphs.createPath(sign);

    // Even-odd filling cuts the mark out of the triangle.
    sign.setUsingNonZeroWinding(false);
    g.setColour(kSignColour);
    g.fillPath(sign);
}

void ArdoErrorDialog::resized()
{
    const int w = getWidth();
    fMessageLabel->setBounds(120, 10, 475, 100);

    int buttonRow = 0;
    if (fDeveloperText->isVisible() && fDeveloperGroup->isVisible()) {
        fDeveloperGroup->setBounds(10, 120, w - 20, 120);
        fDeveloperText->setBounds(20, 137, w - 40, 92);
        fSeparator->setBounds(3, 245, w - 6, 2);
        buttonRow = 255;
    } else {
        fSeparator->setBounds(3, 120, w - 6, 2);
        buttonRow = 130;
    }

    const int half = w / 2;
    // Centres each button in its half: at width 600, half is 300 and edge 75, so the buttons start
    // at 75 and 375.
    const int edge = (half - 150) / 2;
    fCloseButton->setBounds(half + edge, buttonRow, 150, 24);
    fShowButton->setBounds(edge, buttonRow, 150, 24);
}

void ArdoErrorDialog::buttonClicked(juce::Button* button)
{
    if (button == fCloseButton.get()) {
        EndDialog(1);
    } else if (button == fShowButton.get()) {
        const bool show = !fDeveloperText->isVisible();
        fDeveloperGroup->setVisible(show);
        fDeveloperText->setVisible(show);
        fShowButton->setButtonText(Translated(show ? L"Hide Developer Info" : L"Show Developer Info"));
        const int height = show ? kExpandedHeight : kCollapsedHeight;
        // setSize runs resized only when the size changes, so an unchanged size needs the direct
        // call to lay out the new state.
        if (getWidth() == kWidth && getHeight() == height)
            resized();
        else
            setSize(kWidth, height);
    }
}
