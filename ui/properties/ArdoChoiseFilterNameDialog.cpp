/*
 * Asks for one filter name and leaves the answer in its text field. The constructor builds the
 * controls, hands plain pointers to them to a nested box layout and sets the dialog's size last,
 * which runs the first layout pass. From then on the buttons drive it: buttonClicked either ends
 * the dialog with a result code or warns and leaves it open. GetName reads the live field, so the
 * caller must ask while the dialog object still exists.
 */
#include "ArdoChoiseFilterNameDialog.h"
#include "TwJuceTranslate.h"

#include "ArdoLayoutManager.h"
#include "TwMessageBox.h"
#include "TwStaticLineComponent.h"
#include "TwTranslate.h"

namespace {

constexpr int kBorder = 5;
constexpr int kHorizontalLine = 4;
constexpr int kFillRow = ArdoLayoutManager::kAllBorders | ArdoLayoutManager::kFill;                // 0x20F0
constexpr int kCentred = ArdoLayoutManager::kAllBorders | ArdoLayoutManager::kCentreVertically;    // 0x8F0
constexpr int kRightRow = ArdoLayoutManager::kAllBorders | ArdoLayoutManager::kAlignRight;         // 0x2F0

// The component name stays fixed while the caption is translated. The key becomes a shortcut that
// presses the button, so keyboard and mouse both arrive in the listener's buttonClicked.
std::unique_ptr<juce::TextButton> MakeButton(const char* name, const wchar_t* text, int key,
                                             juce::Button::Listener* listener)
{
    auto button = std::make_unique<juce::TextButton>(name);
    button->setButtonText(Translated(text));
    button->addShortcut(juce::KeyPress(key));
    button->addListener(listener);
    button->setSize(80, 24);
    return button;
}

}  // namespace

ArdoChoiseFilterNameDialog::ArdoChoiseFilterNameDialog(const std::wstring& proposedName)
{
    fLabel = std::make_unique<juce::Label>("lbTemplateName", Translated(L"Filter Name:"));
    fLabel->setFont(juce::Font(15.0f, juce::Font::plain));
    fLabel->setJustificationType(juce::Justification::centredLeft);
    fLabel->setEditable(false, false, false);
    fLabel->setColour(juce::TextEditor::textColourId, juce::Colour(0xFF000000));
    fLabel->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    fLabel->setSize(80, 24);
    fName = std::make_unique<juce::TextEditor>("teTemplateName");
    fName->setMultiLine(false, false);
    fName->setReturnKeyStartsNewLine(false);
    // The field leaves Return and Escape unconsumed so that they can reach the shortcuts of the
    // two buttons while the user is typing in it.
    fName->setEscapeAndReturnKeysConsumed(false);
    fName->setReadOnly(false);
    fName->setCaretVisible(true);
    fName->setScrollbarsShown(true);
    fName->setPopupMenuEnabled(true);
    // Focus selects the whole proposed name, so typing replaces it.
    fName->setSelectAllWhenFocused(true);
    fName->setText(juce::String(proposedName.c_str()), false);
    fName->setSize(230, 24);
    fSeparator = std::make_unique<TwStaticLineComponent>("slSeparator", 0, 0, kHorizontalLine);
    fApply = MakeButton("btOk", L"Apply", juce::KeyPress::returnKey, this);
    fCancel = MakeButton("btCancel", L"Cancel", juce::KeyPress::escapeKey, this);
    for (juce::Component* child : {static_cast<juce::Component*>(fLabel.get()), static_cast<juce::Component*>(fName.get()),
                                   static_cast<juce::Component*>(fSeparator.get()),
                                   static_cast<juce::Component*>(fApply.get()),
                                   static_cast<juce::Component*>(fCancel.get())})
        addAndMakeVisible(child);

    fLayout = std::make_unique<ArdoBoxLayoutManager>(ArdoBoxLayoutManager::kColumn);
    fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0, kFillRow, kBorder)
        ->AddComponent(fLabel.get(), 0, kCentred, kBorder)
        ->AddComponent(fName.get(), 0, kCentred, kBorder);
    fLayout->AddComponent(fSeparator.get(), 0, kFillRow, kBorder);
    fLayout->AddLayout(new ArdoBoxLayoutManager(ArdoBoxLayoutManager::kRow), 0, kRightRow, kBorder)
        ->AddComponent(fApply.get(), 0, kCentred, kBorder)
        ->AddComponent(fCancel.get(), 0, kCentred, kBorder);
    // This must stay after fLayout is built: changing the size from 0 x 0 calls resized, which
    // uses fLayout without a null check.
    setSize(340, 100);
}

ArdoChoiseFilterNameDialog::~ArdoChoiseFilterNameDialog()
{
    // This is the reverse of the declaration order, as implicit destruction would have it. The
    // destructor has to be defined here, where the types that the header only declares are
    // complete.
    fCancel.reset();
    fApply.reset();
    fSeparator.reset();
    fName.reset();
    fLabel.reset();
    fLayout.reset();
}

std::wstring ArdoChoiseFilterNameDialog::GetName() const { return fName->getText().toWideCharPointer(); }

void ArdoChoiseFilterNameDialog::buttonClicked(juce::Button* button)
{
    if (button == fCancel.get()) {
        EndDialog(0);
    } else if (button == fApply.get()) {
        if (fName->getText().isEmpty())
            TwShowMessage(2, Translated(L"Ardo"), Translated(L"You should write the name of the filter to save."));
        else
            EndDialog(1);
    }
}

void ArdoChoiseFilterNameDialog::resized() { fLayout->SetBoundsAndLayout(0, 0, getWidth(), getHeight()); }

void ArdoChoiseFilterNameDialog::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xFFFFFFFF)); }
