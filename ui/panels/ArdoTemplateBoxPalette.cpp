/*
 * Keeps the toggles of an open panel and the flags of the selected boxes in step, in both
 * directions. OnSelectionChanged collects the selected boxes in fBoxes, reads their flags and
 * shows them without writing; buttonClicked then writes the clicked toggle's state to that same
 * set. The panel starts disabled and is enabled by PostInit, or by the constructor when Register
 * returns false, but not in local login mode. gPalette leads callers to the panel and is cleared
 * when it is destroyed.
 */
#include "ArdoTemplateBoxPalette.h"

#include "IClipboard.h"
#include "IDLItemSuite.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwLocalLoginUtils.h"
#include "TwPanelIDs.h"
#include "TwPostInitManager.h"
#include "TwTranslate.h"

namespace {

ArdoTemplateBoxPalette* gPalette = nullptr;

// The colour that marks a toggle the boxes do not agree on.
constexpr int kMixedColourId = 0x1000100;

void ShowState(juce::ToggleButton& toggle, bool mixed, bool state)
{
    // Red marks disagreement; otherwise the look-and-feel's own colour is put back.
    toggle.setColour(kMixedColourId,
                     mixed ? juce::Colour(0xFFFF0000) : toggle.getLookAndFeel().findColour(kMixedColourId));
    // A mixed toggle shows off, so the next click turns it on and sets the flag on each selected
    // box. Without dontSendNotification, showing a state could come back as a click and write to
    // the boxes.
    toggle.setToggleState(!mixed && state, juce::dontSendNotification);
}

}  // namespace

ArdoTemplateBoxPalette::ArdoTemplateBoxPalette()
{
    setOpaque(true);
    setEnabled(false);
    setWantsKeyboardFocus(false);
    fTemplate = std::make_unique<juce::ToggleButton>(juce::String(TwTranslate(L"Template box").c_str()));
    fReplaceTags = std::make_unique<juce::ToggleButton>(juce::String(TwTranslate(L"Replace tags").c_str()));
    for (juce::ToggleButton* toggle : {fTemplate.get(), fReplaceTags.get()}) {
        addAndMakeVisible(*toggle);
        toggle->setEnabled(false);
        toggle->addListener(this);
    }
    gPalette = this;
    // Registration comes last, once the toggles exist. When Register returns true, enabling is
    // left to PostInit.
    if (!TwPostInitManager::GetInstance().Register(this) && !TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        setEnabled(true);
}

ArdoTemplateBoxPalette::~ArdoTemplateBoxPalette()
{
    TwPostInitManager::GetInstance().Unregister(this);
    gPalette = nullptr;
    fBoxes.clear();
    fTemplate.reset();
    fReplaceTags.reset();
}

ArdoTemplateBoxPalette* ArdoTemplateBoxPalette::GetInstance() { return gPalette; }

void ArdoTemplateBoxPalette::OnSelectionChanged(ISelectionManager* selection)
{
    fBoxes.clear();
    // Selected text, an empty selection and a null manager all leave fBoxes empty, which turns
    // both toggles off and disables them.
    InterfacePtr<IDLItemSuite> items(selection != nullptr && !selection->HasTextSelection() ? selection : nullptr,
                                     IID_IDLITEMSUITE);
    if (items && !items->IsSelectionEmpty()) {
        UIDList selected;
        items->GetSelectedItems(selected);
        for (UID item : selected)
            fBoxes.emplace_back(UIDRef(selected.GetDataBase(), item));
    }
    const bool isTemplate = !fBoxes.empty() && fBoxes.front().IsTemplate();
    const bool replaceTags = !fBoxes.empty() && fBoxes.front().IsReplaceTags();
    bool templateMixed = false, replaceMixed = false;
    // Comparing with the first box is enough: with flags on, on, off the third differs, and any
    // disagreement must show against the first.
    for (const DLPageItem& box : fBoxes) {
        templateMixed = templateMixed || box.IsTemplate() != isTemplate;
        replaceMixed = replaceMixed || box.IsReplaceTags() != replaceTags;
    }
    ShowState(*fTemplate, templateMixed, isTemplate);
    ShowState(*fReplaceTags, replaceMixed, replaceTags);
    fTemplate->setEnabled(!fBoxes.empty());
    fReplaceTags->setEnabled(!fBoxes.empty());
}

void ArdoTemplateBoxPalette::buttonClicked(juce::Button* button)
{
    if (button != fTemplate.get() && button != fReplaceTags.get())
        return;
    button->setColour(kMixedColourId, button->getLookAndFeel().findColour(kMixedColourId));
    const bool state = button->getToggleState();
    // A write may bring a selection change that rebuilds the stored boxes.
    std::vector<DLPageItem> boxes = fBoxes;
    for (DLPageItem& box : boxes) {
        if (button == fTemplate.get())
            box.SetTemplate(state);
        else
            box.SetReplaceTags(state);
    }
}

std::pair<int32_t, int32_t> ArdoTemplateBoxPalette::ConstrainSize(int32_t width, int32_t height)
{
    return {std::max(width, 140), std::max(height, 50)};
}

void ArdoTemplateBoxPalette::PostInit()
{
    if (!TwLocalLoginUtils::GetInstance().IsLocalLoginMode())
        setEnabled(true);
}

void ArdoTemplateBoxPalette::resized()
{
    fTemplate->setBounds(5, 5, 120, 20);
    fReplaceTags->setBounds(5, 25, 120, 20);
}

void ArdoTemplateBoxPalette::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

CREATE_PERSIST_PMINTERFACE(ArdoTemplateBoxView, kArdoTemplateBoxViewImpl.Get());
