/*
 * Runs the dialogs in which a user gives an asset an editable file or picks the application for an
 * extension, and draws an image preview. Both dialogs follow one path: the constructor places the
 * controls and registers the dialog as listener, buttonClicked tells the buttons apart by address,
 * and EndDialog gives 1 when the input was accepted and 0 on cancel. Refused input leaves the
 * dialog open. The assign dialog sends its file to the server from a temporary copy, while the
 * application dialog writes to the client configuration.
 */
#include "TwDAMEditFileDialogs.h"
#include "TwJuceTranslate.h"

#include "ArdoClientConfig.h"
#include "ArdoDAMBinaries.h"
#include "ArdoItemContainer.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLRepositorioLocal.h"
#include "TwChooseFiles.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwMessageBox.h"
#include "TwModalDialog.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <memory>

namespace {

std::wstring Wide(const juce::String& text) { return text.toWideCharPointer(); }

}  // namespace

// Blocks until the box is closed and turns every result other than 1 into 0, so closing it some
// other way counts as not confirmed. Without a display the modal loop is not entered, since nobody
// could end it.
int TwDAMAlert(juce::MessageBoxIconType icon, const juce::String& text, bool withCancel)
{
    if (!TwCanShowWindows()) {
        ARDO_LOG(warning) << TwNoWindowsReason() << L": alert \"" << text.toWideCharPointer() << L"\" not shown.";
        return 0;
    }
    juce::AlertWindow box("Ardo", text, icon, nullptr);
    box.setUsingNativeTitleBar(true);
    box.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    if (withCancel)
        box.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    return TwRunModalLoop(box, &box) == 1 ? 1 : 0;
}

void TwDAMRefuse(const wchar_t* text) { TwShowMessage(2, Translated(text), juce::String()); }

bool TwDAMChooseFile(const std::wstring& title, const std::wstring& folder, const std::wstring& patterns,
                     std::wstring& chosen)
{
    const std::vector<std::wstring> paths = TwChooseFilesToOpen(title, folder, patterns, false);
    if (paths.empty())
        return false;
    chosen = paths.front();
    return true;
}

std::wstring TwDAMFolderWithSeparator(const std::wstring& path)
{
    // "/a/b/c.psd" gives "/a/b/" here and "c.psd" in TwDAMFileName; the two joined are the path
    // again. A name without a slash has an empty folder.
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring TwDAMFileName(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void TwDAMStyleLabel(juce::Label& label)
{
    label.setFont(juce::Font(15.0f, juce::Font::plain));
    label.setJustificationType(juce::Justification::centredLeft);
    label.setEditable(false, false, false);
}

void TwDAMPlace(juce::Component& parent, TwDAMLayout children)
{
    // JUCE draws children in the order they were added, so a frame must come before the controls
    // that lie on it. The parent does not own them; in both dialogs they are members.
    for (const auto& [child, bounds] : children) {
        child->setBounds(bounds);
        parent.addAndMakeVisible(child);
    }
}

void TwDAMFillFileTypes(juce::ComboBox& combo)
{
    // JUCE keeps id 0 for no selection, and Save relies on that to detect a missing choice, so a
    // type's id must not be 0.
    for (const ArdoBinaryFileType& type : ArdoDAMGetFileTypes())
        combo.addItem(juce::String(type.GetName().c_str()), type.GetId());
}

// The assign dialog ------------------------------------------------------------------------

TwDAMAssignEditFileDlg::TwDAMAssignEditFileDlg(int binaryId)
    : fBinaryId(binaryId),
      fExchangeOption(Translated(L"Use exchange file")),
      fFileLabel("lblName", Translated(L"Edit file:")),
      fFileName("edFileName"),
      fBrowse("..."),
      fTypeLabel({}, Translated(L"File type:")),
      fFileType("cmbFileType"),
      fCancel(Translated(L"Cancel")),
      fSave(Translated(L"Save"))
{
    fExchangeOption.setName("opcSameFile");
    fBrowse.setName("btBuscar");
    fCancel.setName("btCancelar");
    fSave.setName("btGuardar");
    TwDAMStyleLabel(fFileLabel);
    TwDAMStyleLabel(fTypeLabel);
    fFileType.setTextWhenNoChoicesAvailable(Translated(L"(no choices)"));
    fCancel.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    fSave.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    TwDAMPlace(*this, {
        {&fFrame, {8, 8, 520, 128}},       {&fExchangeOption, {24, 32, 150, 24}},
        {&fFileLabel, {24, 64, 150, 24}},  {&fFileName, {160, 64, 312, 24}},
        {&fBrowse, {480, 64, 39, 24}},     {&fTypeLabel, {24, 96, 150, 24}},
        {&fFileType, {160, 96, 150, 24}},  {&fCancel, {296, 144, 110, 24}},
        {&fSave, {416, 144, 110, 24}},
    });
    // The casts give the list one element type, which could not be deduced from a mix of
    // ToggleButton and TextButton pointers.
    for (juce::Button* button : {static_cast<juce::Button*>(&fExchangeOption), static_cast<juce::Button*>(&fBrowse),
                                 static_cast<juce::Button*>(&fCancel), static_cast<juce::Button*>(&fSave)})
        button->addListener(this);
    // The layout is fixed, and the size leaves 4 pixels beyond it: the frame ends at 8 + 520 = 528
    // and the lower buttons at 144 + 24 = 168.
    setSize(532, 172);
    TwDAMFillFileTypes(fFileType);
}

TwDAMAssignEditFileDlg::~TwDAMAssignEditFileDlg() = default;

void TwDAMAssignEditFileDlg::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white); }

void TwDAMAssignEditFileDlg::buttonClicked(juce::Button* button)
{
    if (button == &fExchangeOption) {
        // Only the visible name is cleared; fChosenPath keeps its value. Save asks for both, so
        // after the option is switched on and off again the empty field is refused.
        const bool exchange = fExchangeOption.getToggleState();
        if (exchange)
            fFileName.clear();
        fFileName.setEnabled(!exchange);
        fBrowse.setEnabled(!exchange);
    } else if (button == &fBrowse) {
        std::wstring chosen;
        if (TwDAMChooseFile(TwTranslate(L"Choose a file to open..."),
                            ArdoClientConfig::GetInstance().GetLastDirForEditFile(), L"", chosen))
            SetChosenFile(chosen);
    } else if (button == &fCancel) {
        EndDialog(0);
    } else if (button == &fSave) {
        if (Save())
            EndDialog(1);
    }
}

void TwDAMAssignEditFileDlg::SetChosenFile(const std::wstring& path)
{
    ArdoClientConfig::GetInstance().SetLastDirForEditFile(TwDAMFolderWithSeparator(path));
    // The upload reads this full path; the field shows just the file name, and text typed there
    // does not change what is sent.
    fChosenPath = path;
    fFileName.setText(juce::String(TwDAMFileName(path).c_str()), true);
}

bool TwDAMAssignEditFileDlg::Save()
{
    const bool exchange = fExchangeOption.getToggleState();
    if (!exchange && (fFileName.isEmpty() || fChosenPath.empty())) {
        TwDAMRefuse(L"Select editable file");
        return false;
    }
    if (fFileType.getSelectedId() == 0) {
        TwDAMRefuse(L"Select file type");
        return false;
    }
    return Upload();
}

bool TwDAMAssignEditFileDlg::Upload()
{
    SDInfoBinaries record;
    record.SetId(fBinaryId);
    record.SetFileTypeId(fFileType.getSelectedId());
    record.SetCheckinFlag(false);
    std::wstring copy;
    if (fExchangeOption.getToggleState()) {
        record.SetThumbnailsIncluded(true);
    } else {
        try {
            const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
            // The copy is named by session id and extension: session 42 sending "/a/photo.psd"
            // uses "42.psd" in the temporary folder.
            copy = TwJoinPath(repository.GetTempPath(),
                              std::to_wstring(ArdoLoginData::GetInstance().GetSessionId()) +
                                  TwWidePath(fChosenPath).extension().wstring());
        } catch (const std::exception& error) {
            ARDO_LOG(error) << L"No temporary folder for the editable file: " << error.what();
            return false;
        }
        // The copy is opened only if copying succeeded; if either step fails, whatever was written
        // is removed and the save fails.
        std::unique_ptr<TwFile> file =
            TwCopyFile(fChosenPath, copy, true) ? TwOpenUploadFile(copy) : std::unique_ptr<TwFile>();
        if (!file) {
            TwRemoveFileIfExists(copy);
            return false;
        }
        // release() gives up ownership here, so the file object is not destroyed at the end of
        // this block, before the command has been sent.
        record.SetFile(file.release());
    }
    SCImportBinaries command;
    command.AddInfoBinariesParam(record);
    command.SetReplace(false);
    bool saved = false;
    {
        ArdoServerCall call;
        if (call.Execute(command, nullptr, true)) {
            SDInfoBinaries answered;
            // A successful call is not enough: the answer must carry a record with a positive id.
            // Otherwise the save counts as failed and the update manager is told nothing.
            saved = command.GetInfoBinariesCount() > 0 && command.GetInfoBinaries(0, answered) && answered.GetId() > 0;
            if (saved)
                ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
        }
    }
    // The copy goes whether or not the save succeeded. With the exchange option no file was
    // attached and the name is still empty.
    if (!copy.empty())
        TwRemoveFileIfExists(copy);
    return saved;
}

// The application dialog -------------------------------------------------------------------

TwEditBinaryMainComp::TwEditBinaryMainComp()
    : fLabel({}, Translated(L"Application path")),
      fChoose(Translated(L"Choose")),
      fOk(Translated(L"OK")),
      fCancel(Translated(L"Cancel"))
{
    // Read-only, so the path comes only from the chooser or SetPath, and the field itself serves
    // as the storage for GetPath.
    fPath.setReadOnly(true);
    fOk.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    fCancel.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    TwDAMPlace(*this, {
        {&fLabel, {10, 10, 100, 25}}, {&fPath, {120, 10, 250, 25}}, {&fChoose, {375, 12, 65, 20}},
        {&fOk, {295, 50, 65, 20}},    {&fCancel, {375, 50, 65, 20}},
    });
    for (juce::Button* button : {&fChoose, &fOk, &fCancel})
        button->addListener(this);
}

TwEditBinaryMainComp::~TwEditBinaryMainComp() = default;

void TwEditBinaryMainComp::SetPath(const std::wstring& path) { fPath.setText(juce::String(path.c_str()), false); }

std::wstring TwEditBinaryMainComp::GetPath() const { return Wide(fPath.getText()); }

void TwEditBinaryMainComp::buttonClicked(juce::Button* button)
{
    if (button == &fChoose) {
        std::wstring chosen;
        if (TwDAMChooseFile(TwTranslate(L"You have to choose an application to open the file."),
                            Wide(juce::File::getCurrentWorkingDirectory().getFullPathName()), L"", chosen))
            SetPath(chosen);
    } else if (button == &fOk) {
        if (GetPath().empty()) {
            TwDAMAlert(juce::MessageBoxIconType::WarningIcon,
                       Translated(L"Please, select an application to edit the binary."), false);
            return;
        }
        // The choice is stored under fExtension, so SetExtension has to be called before the user
        // can confirm.
        ArdoClientConfig::GetInstance().SetDefaultApp(fExtension, GetPath());
        EndDialog(1);
    } else if (button == &fCancel) {
        EndDialog(0);
    }
}

// The image preview ------------------------------------------------------------------------

TwImagePreviewComponent::TwImagePreviewComponent(const juce::Image& image) : fImage(image) { setSize(300, 300); }

void TwImagePreviewComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
    // An invalid image leaves the black square. A valid one is scaled to fit with its proportions
    // kept: 600 by 300 becomes 300 by 150, with 75 pixels of black above and below.
    if (fImage.isValid())
        g.drawImage(fImage, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}
