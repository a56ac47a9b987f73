/*
 * Shows the virtual path and registration tag of the frames selected in a document, writes changes
 * back to them, and places the virtual-path files. SetDocument loads the controls from the
 * selection; the combo box and editor callbacks then write straight into the frames, with no
 * separate save step. fDocument links these paths: while it is null, nothing is written and Import
 * only warns. The frames are looked up afresh for each action, so edits go to the current
 * selection and not to the one that was loaded.
 */
#include "ArdoImportComponent.h"
#include "TwJuceTranslate.h"

#include "ArdoCEManager.h"
#include "ArdoLog.h"
#include "DLActionHelpers.h"
#include "TwException.h"
#include "TwTranslate.h"

#include <algorithm>

namespace {

constexpr int kQuestionIcon = 1;
constexpr int kImportWarningIcon = 2;
constexpr int kInformationIcon = 3;
constexpr int kYes = 1;
// The two document types SetDocument accepts; with another type the Import button is disabled.
constexpr int32_t kImportPageDocument = 1;
constexpr int32_t kImportableDocument = 3;
constexpr int kMargin = 10;
constexpr int kRowHeight = 25;

void SetUpLabel(juce::Label& label, const wchar_t* text)
{
    label.setText(Translated(text), juce::dontSendNotification);
    label.setFont(juce::Font(15.0f, juce::Font::plain));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setEditable(false, false, false);
}

// Appends without clearing, so that FillVirtualPaths can gather the paths of several CEs in one
// list.
void AddVirtualPaths(juce::ComboBox& list, const std::vector<ArdoVirtualPathData>& paths)
{
    for (const ArdoVirtualPathData& path : paths)
        if (path.GetId() != 0)  // the list's item ids are never 0
            list.addItem(juce::String(path.GetName().c_str()), path.GetId());
}

}  // namespace

ArdoImportComponent::ArdoImportComponent()
{
    fVirtualPathLabel = std::make_unique<juce::Label>();
    SetUpLabel(*fVirtualPathLabel, L"Virtual Path:");
    addAndMakeVisible(*fVirtualPathLabel);

    fVirtualPaths = std::make_unique<juce::ComboBox>(juce::String());
    fVirtualPaths->setEditableText(false);
    fVirtualPaths->setJustificationType(juce::Justification::centredLeft);
    fVirtualPaths->setTextWhenNothingSelected(Translated(L"(there are no virtual paths selected)"));
    fVirtualPaths->setTextWhenNoChoicesAvailable(Translated(L"(there are no virtual paths available)"));
    fVirtualPaths->addListener(this);
    addAndMakeVisible(*fVirtualPaths);

    fRegistrationLabel = std::make_unique<juce::Label>();
    SetUpLabel(*fRegistrationLabel, L"Registration tag");
    addAndMakeVisible(*fRegistrationLabel);

    fRegistration = std::make_unique<juce::TextEditor>("teRegister");
    fRegistration->setMultiLine(false);
    fRegistration->setReturnKeyStartsNewLine(false);
    fRegistration->setReadOnly(false);
    fRegistration->setScrollbarsShown(true);
    fRegistration->setCaretVisible(true);
    fRegistration->setText(juce::String(), false);
    fRegistration->addListener(this);
    addAndMakeVisible(*fRegistration);

    fImport = std::make_unique<juce::TextButton>(juce::String());
    fImport->setButtonText(Translated(L"Import"));
    fImport->addListener(this);
    addAndMakeVisible(*fImport);
}

ArdoImportComponent::~ArdoImportComponent()
{
    // The listeners are taken off while the controls still exist, so none of them can call back
    // into a half-destroyed component.
    fImport->removeListener(this);
    fRegistration->removeListener(this);
    fVirtualPaths->removeListener(this);
}

void ArdoImportComponent::FillVirtualPaths(int ceId)
{
    // The list depends on the CE alone, so moving between documents of the same CE keeps it as it
    // is.
    if (ceId == fCEId)
        return;
    fCEId = ceId;
    // Quietly: a change announced now would reach the frames still selected
    // and take their virtual path and registration tag away.
    fVirtualPaths->clear(juce::dontSendNotification);
    fRegistration->setText(juce::String(), false);
    ArdoCEManager& ces = ArdoCEManager::GetInstance();
    // A document with CE id 0 is offered the paths of all CEs, another one only those of its own.
    if (ceId != 0) {
        AddVirtualPaths(*fVirtualPaths, ces.GetVirtualPaths(ceId));
        return;
    }
    for (const auto& ce : ces.GetCEs())
        AddVirtualPaths(*fVirtualPaths, ce.second->GetVirtualPaths());
}

std::vector<DLPageItem> ArdoImportComponent::SelectedFrames() const
{
    // Without a document the result is empty, so a caller's loop simply does nothing.
    std::vector<DLPageItem> frames;
    if (fDocument != UIDRef::gNull)
        DLDocument(fDocument).GetSelectedPageItems(frames, true, false);
    return frames;
}

void ArdoImportComponent::SetDocument(const DLDocument& document)
{
    // Dropped first, so that a document refused below leaves the callbacks with nothing to write
    // to. It is set again only after the path list has been rebuilt.
    fDocument = UIDRef::gNull;
    const int32_t type = document.GetDocumentType();
    if (document.GetDocumentId() == 0 || (type != kImportPageDocument && type != kImportableDocument)) {
        fImport->setEnabled(false);
        return;
    }
    FillVirtualPaths(document.GetCeId());
    fImport->setEnabled(true);
    // This has to come before SelectedFrames, which answers an empty list while fDocument is null.
    fDocument = document.GetUIDRef();

    // "(multiple values)" stands only while the frames differ.
    fVirtualPaths->setTextWhenNothingSelected(Translated(L"(there are no virtual paths selected)"));
    const std::vector<DLPageItem> frames = SelectedFrames();
    if (frames.empty()) {
        fVirtualPaths->setSelectedItemIndex(-1, juce::dontSendNotification);
        fRegistration->setText(juce::String(), false);
        return;
    }
    const juce::String multiple = Translated(L"(multiple values)");
    // The first frame gives the values the others are compared with. Path ids 4, 4 and 7 turn id
    // into -1 at the third frame, which matches no list entry, so the box shows its
    // nothing-selected text.
    int32_t id = frames.front().GetVirtualPathId();
    std::wstring registration = frames.front().GetTagRegistration();
    juce::String text(registration.c_str());
    for (const DLPageItem& frame : frames) {
        if (frame.GetVirtualPathId() != id) {
            fVirtualPaths->setTextWhenNothingSelected(multiple);
            id = -1;
        }
        // Once the marker stands in text it remains, unless every later tag equals it: tags "a",
        // "b", "a" still end as the marker.
        if (juce::String(frame.GetTagRegistration().c_str()) != text)
            text = multiple;
    }
    fVirtualPaths->setSelectedId(id, juce::dontSendNotification);
    // Set without notifying the listener; otherwise textEditorTextChanged would write the
    // "(multiple values)" marker into the frames as their tag.
    fRegistration->setText(text, false);
}

void ArdoImportComponent::comboBoxChanged(juce::ComboBox* list)
{
    // Nothing chosen (id 0) is no choice to write.
    if (list != fVirtualPaths.get() || fDocument == UIDRef::gNull || list->getSelectedId() == 0)
        return;
    const int32_t id = list->getSelectedId();
    for (DLPageItem& frame : SelectedFrames())
        frame.SetVirtualPathId(id);
}

void ArdoImportComponent::textEditorTextChanged(juce::TextEditor& editor)
{
    if (&editor != fRegistration.get() || fDocument == UIDRef::gNull)
        return;
    // Runs as the text changes, so typing updates the tag of each selected frame at once; an
    // emptied editor writes an empty tag.
    const std::wstring text = editor.getText().toWideCharPointer();
    for (DLPageItem& frame : SelectedFrames())
        frame.SetTagRegistration(text);
}

void ArdoImportComponent::buttonClicked(juce::Button* button)
{
    if (button == fImport.get())
        Import();
}

void ArdoImportComponent::Import()
{
    if (fDocument == UIDRef::gNull) {
        DLShowMessage(kImportWarningIcon, TwTranslate(L"Ardo"), TwTranslate(L"You must select a document to import."));
        return;
    }
    const DLDocument document(fDocument);
    std::vector<DLPageItem> frames = SelectedFrames();
    // With nothing selected the import widens to the document's page items, but only after a yes;
    // another answer ends it before anything is placed.
    if (frames.empty()) {
        if (DLAskYesNo(kQuestionIcon, TwTranslate(L"Ardo"),
                       TwTranslate(L"Do you want to import all virtual path to the active document?")) != kYes)
            return;
        document.GetPageItems(frames, true, false, true, true);
    }
    // A frame whose file cannot be had or placed is reported and the others
    // go on; the download's own server errors are shown by its call.
    std::vector<std::wstring> failures;
    // Counts only the frames that report a placed file. Of five frames where three answer true,
    // one false and one throws, the log tells 3 placed and 1 failed; the false one is in neither
    // number.
    int placed = 0;
    for (DLPageItem& frame : frames) {
        try {
            placed += frame.PlaceVirtualPathFile(true) ? 1 : 0;
        } catch (const TwException& e) {
            const std::wstring text = TwExceptionText(e);
            ARDO_LOG(error) << L"Import of the virtual-path file of item " << frame.GetUIDRef().GetUID().Get()
                            << L" failed: " << text;
            failures.push_back(text);
        }
    }
    ARDO_LOG(info) << L"Import complete. Files placed: " << placed << L", failed: " << failures.size();
    if (!failures.empty()) {
        std::wstring text;
        // The line break goes before each text but the first, so two failures give two lines
        // without an empty one at the end.
        for (const std::wstring& failure : failures)
            text += (text.empty() ? L"" : L"\n") + failure;
        DLShowMessage(kImportWarningIcon, L"Ardo", text);
    }
    DLShowMessage(kInformationIcon, L"Ardo", L"Import complete.");
}

void ArdoImportComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Keeps the sizes from going negative in a very small panel: a width of 300 gives margin 10
    // and controls 280 wide, a width of 15 gives margin 7 and controls 1 wide.
    const int margin = std::min(kMargin, w / 2);
    const int width = std::max(0, w - 2 * margin);
    const auto at = [h](int y) { return std::min(y, h); };
    fVirtualPathLabel->setBounds(margin, at(10), width, kRowHeight);
    fVirtualPaths->setBounds(margin, at(40), width, kRowHeight);
    fRegistrationLabel->setBounds(margin, at(70), width, kRowHeight);
    // The editor takes the height left over. At a height of 400 it runs from 100 to 370 and the
    // button from 375 to 400; at 80 it starts at 80 with height 0.
    fRegistration->setBounds(margin, at(100), width, std::max(0, h - 30 - at(100)));
    fImport->setBounds(margin, std::max(0, h - kRowHeight), width, kRowHeight);
}

void ArdoImportComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(240, 240, 240)); }
