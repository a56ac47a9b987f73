/*
 * Lets the user edit one multi-line text and ends with 1 for OK or 0 for Cancel. The caller fills
 * the editor with SetText, runs the dialog and reads the result with GetText, which is also what
 * the OK button tests, so blank text does not get through. The constructor builds the controls,
 * hands them to nested box layouts and sets the size last; after that resized has the layouts
 * place everything.
 */
#include "ArdoNodeContentDialog.h"
#include "TwJuceTranslate.h"

#include "ArdoLayoutManager.h"
#include "TwMessageBox.h"
#include "TwStaticLineComponent.h"
#include "TwTranslate.h"

namespace {

constexpr int kBorder = 2;
constexpr int kAll = ArdoLayoutManager::kAllBorders;

}  // namespace

ArdoNodeContentDialog::ArdoNodeContentDialog(const std::wstring& nodeName)
{
    fLayout = std::make_unique<ArdoBoxLayoutManager>(ArdoBoxLayoutManager::kColumn);
    fOk = std::make_unique<juce::TextButton>("btOk");
    fOk->setButtonText(Translated(L"Ok"));
    fOk->addListener(this);
    fCancel = std::make_unique<juce::TextButton>("btCancel");
    fCancel->setButtonText(Translated(L"Cancel"));
    fCancel->addListener(this);
    // The name is joined on without a space: untranslated, a node "Title" reads "Content of
    // :Title".
    fLabel = std::make_unique<juce::Label>("lblNodeContent",
                                           Translated(L"Content of :") + juce::String(nodeName.c_str()));
    fLabel->setFont(juce::Font(15.0f, juce::Font::plain));
    fLabel->setJustificationType(juce::Justification::centredLeft);
    fLabel->setEditable(false, false, false);
    fEditor = std::make_unique<juce::TextEditor>("teNodeContent");
    // The second true wraps long lines at the editor's width.
    fEditor->setMultiLine(true, true);
    fEditor->setReturnKeyStartsNewLine(true);
    fEditor->setReadOnly(false);
    fEditor->setScrollbarsShown(true);
    fEditor->setCaretVisible(true);
    // Escape reaches the dialog window, which ends the dialog with 0.
    fEditor->setEscapeAndReturnKeysConsumed(false);
    fSeparator = std::make_unique<TwStaticLineComponent>("slSeparator", 0, 0, 0);
    // The casts give the braced list one element type; with the differing pointer types its type
    // could not be deduced.
    for (juce::Component* child : {static_cast<juce::Component*>(fOk.get()), static_cast<juce::Component*>(fCancel.get()),
                                   static_cast<juce::Component*>(fLabel.get()),
                                   static_cast<juce::Component*>(fEditor.get()),
                                   static_cast<juce::Component*>(fSeparator.get())})
        addAndMakeVisible(child);

    // The rows are added in the order label, editor, separator, buttons. AddLayout returns the
    // layout just added, so the chained call puts the control into that row.
    const int row = kAll | ArdoLayoutManager::kFill;
    fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0, row, kBorder)
        ->AddComponent(fLabel.get(), 1, kAll | ArdoLayoutManager::kCentreVertically, kBorder);
    fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 1, row, kBorder)
        ->AddComponent(fEditor.get(), 1, kAll | ArdoLayoutManager::kFill, kBorder);
    fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0, row, kBorder)
        ->AddComponent(fSeparator.get(), 1, kAll | ArdoLayoutManager::kFill, kBorder);
    auto* buttons = fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0,
                                       kAll | ArdoLayoutManager::kAlignRight, kBorder)
                        ->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0,
                                    ArdoLayoutManager::kAlignRight, 0);
    buttons->AddComponent(fOk.get(), 0, kAll | ArdoLayoutManager::kCentreVertically, kBorder);
    buttons->AddComponent(fCancel.get(), 0, kAll | ArdoLayoutManager::kCentreVertically, kBorder);
    // Has to stay last: setSize calls resized at once, which uses fLayout and the controls in it.
    setSize(440, 330);
}

ArdoNodeContentDialog::~ArdoNodeContentDialog()
{
    // The layout was given plain pointers to these controls, so it must not be run again once the
    // first of them is gone.
    fSeparator.reset();
    fEditor.reset();
    fLabel.reset();
    fCancel.reset();
    fOk.reset();
    fLayout.reset();
}

void ArdoNodeContentDialog::SetText(const std::wstring& text)
{
    // The false keeps the editor from telling its listeners of a change the user did not make.
    fEditor->setText(juce::String(text.c_str()), false);
}

std::wstring ArdoNodeContentDialog::GetText() const
{
    // Trims both ends but keeps inner breaks: " a\nb \n" gives "a\nb". The pointer belongs to a
    // temporary string, and the returned wstring copies the characters before that string is
    // destroyed.
    return fEditor->getText().trim().toWideCharPointer();
}

void ArdoNodeContentDialog::buttonClicked(juce::Button* button)
{
    if (button == fCancel.get()) {
        EndDialog(0);
    } else if (button == fOk.get()) {
        // Spaces and line breaks alone trim to nothing, so they count as empty; the message is
        // shown and the dialog stays open with the text untouched.
        if (GetText().empty())
            TwShowMessage(2, Translated(L"Ardo"), Translated(L"The node content can't empty."));
        else
            EndDialog(1);
    }
}

// Runs first from the constructor's setSize, then at later size changes.
void ArdoNodeContentDialog::resized() { fLayout->SetBoundsAndLayout(0, 0, getWidth(), getHeight()); }

void ArdoNodeContentDialog::paint(juce::Graphics& g) { g.fillAll(juce::Colour(237, 239, 241)); }
