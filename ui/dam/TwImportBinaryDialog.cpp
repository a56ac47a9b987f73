/*
 * Collects the name, the editable file and the exchange file of a binary and uploads them in one
 * call. The constructor builds the controls, then either ticks both file options for a new binary
 * or lets Load fill the dialog from the server. Clicks go through buttonClicked to the handlers
 * that keep the enabled states consistent, and a browsed file lands in SetChosenFile. Save reads
 * fEditablePath and fExchangePath, which only Load and SetChosenFile fill, and on success stores
 * the resulting id in fBinaryId.
 */
#include "TwImportBinaryDialog.h"
#include "TwJuceTranslate.h"

#include "ArdoClientConfig.h"
#include "ArdoDAMBinaries.h"
#include "ArdoGlobalData.h"
#include "ArdoLog.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwDAMEditFileDialogs.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwMessageBox.h"
#include "TwTranslate.h"

namespace {

// Without this privilege the stage box stays disabled, though a stage is still selected by code
// and sent with the upload.
constexpr int kStagePrivilege = 1129;

juce::String Text(const std::wstring& text) { return juce::String(text.c_str()); }

void SetEnabled(std::initializer_list<juce::Component*> components, bool enabled)
{
    for (juce::Component* component : components)
        component->setEnabled(enabled);
}

}  // namespace

TwImportBinaryDialog::TwImportBinaryDialog(int binaryId, bool checkInMode, int selector)
    : fBinaryId(binaryId),
      fCheckInMode(checkInMode),
      fSelector(selector),
      fCanChangeStage(ArdoPrivileges::GetInstance().HasPrivilege(kStagePrivilege, 0, 0)),
      fNameLabel({}, Translated(L"Asset name:")),
      fName("edBinaryName"),
      fEditableOption(Translated(L"Editable file")),
      fEditableGroup("groupEditFile", Translated(L"Editable file")),
      fEditableNameLabel("lbEditFileName", Translated(L"File name:")),
      fEditableName("edEditFileName"),
      fEditableBrowse("..."),
      fEditablePathLabel("lbPathEditFile", Translated(L"Path:")),
      fEditableFolder("lbEditPath", {}),
      fTypeLabel({}, Translated(L"File type:")),
      fFileType("cmbFileType"),
      fStageLabel("lbStage", Translated(L"Stage:")),
      fStage("cbStage"),
      fExchangeOption(Translated(L"Exchange file")),
      fExchangeGroup("groupExFile", Translated(L"Exchange file")),
      fSameFile(Translated(L"Exchange file is already the editable file.")),
      fExchangeNameLabel({}, Translated(L"File name:")),
      fExchangeName("edExFileName"),
      fExchangeBrowse("..."),
      fExchangePathLabel("lbPathExFile", Translated(L"Path:")),
      fExchangeFolder("lbExPath", {}),
      fCancel(Translated(L"Cancel")),
      fSave(Translated(L"Save"))
{
    fEditableOption.setName("opcEditFile");
    fEditableBrowse.setName("btChooseEditFile");
    fExchangeOption.setName("opcExcFile");
    fSameFile.setName("opcSameFile");
    fExchangeBrowse.setName("btChooseExFile");
    fCancel.setName("btCancel");
    fSave.setName("btOk");
    fName.setTooltip(Translated(L"Name of the binary"));
    for (juce::Label* label : {&fNameLabel, &fEditableNameLabel, &fEditablePathLabel, &fEditableFolder, &fTypeLabel,
                               &fStageLabel, &fExchangeNameLabel, &fExchangePathLabel, &fExchangeFolder})
        TwDAMStyleLabel(*label);
    fFileType.setTextWhenNoChoicesAvailable(Translated(L"(no choices)"));
    fStage.setTextWhenNoChoicesAvailable(Translated(L"(no choices)"));
    fCancel.addShortcut(juce::KeyPress(juce::KeyPress::escapeKey));
    fSave.addShortcut(juce::KeyPress(juce::KeyPress::returnKey));
    TwDAMPlace(*this, {
        {&fNameLabel, {8, 16, 104, 24}},           {&fName, {104, 16, 392, 24}},
        {&fEditableOption, {8, 48, 119, 24}},      {&fEditableGroup, {24, 72, 472, 140}},
        {&fEditableNameLabel, {40, 96, 80, 24}},   {&fEditableName, {120, 96, 312, 24}},
        {&fEditableBrowse, {440, 96, 47, 24}},     {&fEditablePathLabel, {120, 120, 47, 24}},
        {&fEditableFolder, {168, 120, 312, 24}},   {&fTypeLabel, {40, 144, 80, 24}},
        {&fFileType, {120, 144, 150, 24}},         {&fStageLabel, {40, 176, 80, 24}},
        {&fStage, {120, 176, 312, 24}},            {&fExchangeOption, {8, 224, 160, 24}},
        {&fExchangeGroup, {24, 248, 472, 104}},    {&fSameFile, {40, 264, 440, 24}},
        {&fExchangeNameLabel, {40, 296, 80, 24}},  {&fExchangeName, {120, 296, 312, 24}},
        {&fExchangeBrowse, {440, 296, 47, 24}},    {&fExchangePathLabel, {120, 320, 47, 24}},
        {&fExchangeFolder, {168, 320, 312, 24}},   {&fCancel, {272, 358, 110, 24}},
        {&fSave, {384, 358, 110, 24}},
    });
    // Listeners are attached before Load runs, because Load relies on synchronous notifications
    // from fSameFile and fFileType to reach the handlers. The casts give the braced list one
    // element type, which its deduction requires.
    for (juce::Button* button : {static_cast<juce::Button*>(&fEditableOption), static_cast<juce::Button*>(&fExchangeOption),
                                 static_cast<juce::Button*>(&fSameFile), static_cast<juce::Button*>(&fEditableBrowse),
                                 static_cast<juce::Button*>(&fExchangeBrowse), static_cast<juce::Button*>(&fCancel),
                                 static_cast<juce::Button*>(&fSave)})
        button->addListener(this);
    fFileType.addListener(this);
    fStage.addListener(this);
    setSize(510, 394);
    fName.setWantsKeyboardFocus(true);
    fName.grabKeyboardFocus();

    TwDAMFillFileTypes(fFileType);
    if (fBinaryId != 0) {
        Load();
        // The file type can be chosen for a new binary only; EditableOptionChanged keeps to the
        // same rule when the option is toggled.
        fFileType.setEnabled(false);
    } else {
        fEditableOption.setToggleState(true, juce::dontSendNotification);
        fExchangeOption.setToggleState(true, juce::dontSendNotification);
    }
    // Both paths above can tick the editable option without a notification, so
    // EditableOptionChanged may not have run and the stage box's state is settled here.
    fStage.setEnabled(fCanChangeStage && fEditableOption.getToggleState());
}

TwImportBinaryDialog::~TwImportBinaryDialog() = default;

void TwImportBinaryDialog::Load()
{
    SCGetBinaryInfo command;
    command.SetBinaryId(fBinaryId);
    command.SetPanelValue(fSelector);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return;
    fName.setText(Text(command.GetStringResult2()), false);
    std::wstring folder;
    // A folder that cannot be determined is logged and left empty, so the dialog still opens with
    // the names the server gave.
    try {
        folder = ArdoDAMBinariesFolder();
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"No local folder for binaries: " << error.what();
    }
    // File names from the server name files of the folder only.
    const std::wstring editable = TwPlainFileName(command.GetStringResult3());
    // An editable file on the server ticks the option in either mode, but its type, stage, name
    // and path are filled in only for a check-in. Otherwise fEditablePath stays empty, and Save
    // asks for a file while the option is ticked.
    if (!editable.empty()) {
        fEditableOption.setToggleState(true, juce::dontSendNotification);
        if (fCheckInMode) {
            const int type = command.GetIntResult5();
            // The type must come before the stage and notify synchronously: comboBoxChanged clears
            // and refills the stage box for the new type. A later notification would wipe out the
            // stage selected below and put the type's default in its place.
            if (type != fFileType.getSelectedId())
                fFileType.setSelectedId(type, juce::sendNotificationSync);
            fStage.setSelectedId(command.GetIntResult7(), juce::dontSendNotification);
            fEditableName.setText(Text(editable), false);
            fEditableFolder.setText(Text(folder), juce::dontSendNotification);
            fEditablePath = TwJoinPath(folder, editable);
        }
    } else {
        // The toggle starts off, so setting it to false changes nothing and would not notify even
        // if asked to. The handler is therefore called directly to disable the dependent controls.
        fEditableOption.setToggleState(false, juce::dontSendNotification);
        EditableOptionChanged();
    }
    const std::wstring exchange = TwPlainFileName(command.GetStringResult4());
    if (command.GetBoolResult6()) {
        fExchangeOption.setToggleState(true, juce::dontSendNotification);
        // The synchronous notification runs SameFileOptionChanged, which disables the exchange
        // name and path controls. No exchange path is stored, as Save does not need one when this
        // box is ticked.
        fSameFile.setToggleState(true, juce::sendNotificationSync);
    } else if (!exchange.empty()) {
        fExchangeOption.setToggleState(true, juce::dontSendNotification);
        fExchangeName.setText(Text(exchange), false);
        fExchangeFolder.setText(Text(folder), juce::dontSendNotification);
        fExchangePath = TwJoinPath(folder, exchange);
    } else {
        fExchangeOption.setToggleState(false, juce::dontSendNotification);
        ExchangeOptionChanged();
    }
}

// Applies the state of the editable option to its group. File type and stage carry extra
// conditions: the type needs a new binary, the stage needs the privilege.
void TwImportBinaryDialog::EditableOptionChanged()
{
    const bool on = fEditableOption.getToggleState();
    SetEnabled({&fEditableGroup, &fEditableNameLabel, &fEditableName, &fEditableBrowse, &fEditablePathLabel,
                &fEditableFolder, &fTypeLabel},
               on);
    fFileType.setEnabled(on && fBinaryId == 0);
    fStage.setEnabled(on && fCanChangeStage);
    if (on) {
        fSameFile.setEnabled(fExchangeOption.getToggleState());
    } else {
        fSameFile.setEnabled(false);
        // With no editable file there is nothing for the exchange file to share. Clearing the tick
        // notifies SameFileOptionChanged, which enables the exchange controls again so that a
        // separate file can be picked.
        fSameFile.setToggleState(false, juce::sendNotificationSync);
    }
}

void TwImportBinaryDialog::ExchangeOptionChanged()
{
    const bool on = fExchangeOption.getToggleState();
    fExchangeGroup.setEnabled(on);
    if (on) {
        fSameFile.setEnabled(fEditableOption.getToggleState());
    } else {
        fSameFile.setEnabled(false);
        // Unticking here enables the exchange controls through SameFileOptionChanged, so the
        // SetEnabled call below has to come afterwards. In the opposite order, switching the
        // exchange option off while the box was ticked would leave those controls enabled.
        fSameFile.setToggleState(false, juce::sendNotificationSync);
    }
    SetEnabled({&fExchangeNameLabel, &fExchangeName, &fExchangeBrowse, &fExchangePathLabel, &fExchangeFolder}, on);
}

void TwImportBinaryDialog::SameFileOptionChanged()
{
    SetEnabled({&fExchangeNameLabel, &fExchangeName, &fExchangeBrowse, &fExchangePathLabel, &fExchangeFolder},
               !fSameFile.getToggleState());
}

void TwImportBinaryDialog::buttonClicked(juce::Button* button)
{
    if (button == &fEditableOption) {
        EditableOptionChanged();
    } else if (button == &fExchangeOption) {
        ExchangeOptionChanged();
    } else if (button == &fSameFile) {
        SameFileOptionChanged();
    } else if (button == &fEditableBrowse || button == &fExchangeBrowse) {
        std::wstring chosen;
        // A cancelled file chooser leaves both paths and the remembered folder untouched. Both
        // browse buttons start from the same remembered folder.
        if (TwDAMChooseFile(L"Choose a file to open...", ArdoClientConfig::GetInstance().GetLastDirForEditFile(), L"",
                            chosen))
            SetChosenFile(button == &fEditableBrowse, chosen);
    } else if (button == &fCancel) {
        EndDialog(0);
    } else if (button == &fSave) {
        // A refused or failed save keeps the dialog open with its entries.
        if (Save())
            EndDialog(1);
    }
}

void TwImportBinaryDialog::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo != &fFileType)
        return;
    // Stages belong to a file type, so the list is rebuilt whenever the type changes. Clearing
    // also drops the selection. A stage with its first flag set becomes the default, the last such
    // stage if there are several; with none, the selected id stays 0 and Save refuses with "Select
    // stage".
    fStage.clear(juce::dontSendNotification);
    for (const ArdoBinaryStageData& stage : ArdoGlobalData::GetInstance().GetBinaryStages(fFileType.getSelectedId())) {
        fStage.addItem(Text(stage.GetName()), stage.GetId());
        if (stage.GetFirstFlag())
            fStage.setSelectedId(stage.GetId(), juce::dontSendNotification);
    }
}

// Stores the full path for the upload and shows it split in two. For C:\art\logo.psd the file name
// field gets logo.psd and the folder label C:\art, its trailing separator cut off.
void TwImportBinaryDialog::SetChosenFile(bool editable, const std::wstring& path)
{
    const std::wstring folder = TwDAMFolderWithSeparator(path);
    ArdoClientConfig::GetInstance().SetLastDirForEditFile(folder);
    (editable ? fEditablePath : fExchangePath) = path;
    const std::wstring fileName = TwDAMFileName(path);
    // An asset name that is already there is kept. A blank one is proposed from the file name
    // without its last extension, so logo.psd gives "logo" and a.tar.gz gives "a.tar".
    if (fName.getText().trim().isEmpty())
        fName.setText(Text(TwWidePath(fileName).stem().wstring()), false);
    (editable ? fEditableName : fExchangeName).setText(Text(fileName), true);
    (editable ? fEditableFolder : fExchangeFolder)
        .setText(Text(folder.empty() ? folder : folder.substr(0, folder.size() - 1)), juce::dontSendNotification);
}

bool TwImportBinaryDialog::Save()
{
    const bool editableOn = fEditableOption.getToggleState();
    const bool exchangeOn = fExchangeOption.getToggleState();
    const bool sameFile = fSameFile.getToggleState();
    if (fName.getText().trim().isEmpty()) {
        TwDAMRefuse(L"The name cannot be empty.");
        fName.grabKeyboardFocus();
        return false;
    }
    // Conditions are listed in the order they are reported, and only the first failure is shown.
    // With the editable option on and neither file nor type chosen, the user sees "Select editable
    // file" first. The exchange path is not required when the editable file serves as the exchange
    // file.
    const std::pair<bool, const wchar_t*> checks[] = {
        {editableOn && fEditablePath.empty(), L"Select editable file"},
        {editableOn && fFileType.getSelectedId() == 0, L"Select file type"},
        {editableOn && fStage.getSelectedId() == 0, L"Select stage"},
        {exchangeOn && !sameFile && fExchangePath.empty(), L"Select exchange file"},
    };
    for (const auto& [failed, text] : checks)
        if (failed) {
            TwDAMRefuse(text);
            return false;
        }
    // A switched-off option sends an empty path, even if a file was chosen before it was switched
    // off.
    const std::wstring editablePath = editableOn ? fEditablePath : std::wstring();
    std::wstring exchangePath = exchangeOn ? fExchangePath : std::wstring();
    bool exchangeIsEditable = false;
    // Picking the same path for both files counts as ticking the box. The exchange path is then
    // emptied and the flag alone tells the import that one file plays both parts. The comparison
    // is on the exact text, so two spellings of one path count as two files.
    if (exchangeOn && (sameFile || (!editablePath.empty() && exchangePath == editablePath))) {
        exchangeIsEditable = true;
        exchangePath.clear();
    }
    const int result = ArdoDAMImportBinary(fBinaryId, fName.getText().toWideCharPointer(), editablePath,
                                           fFileType.getSelectedId(), fStage.getSelectedId(), exchangePath,
                                           fCheckInMode, exchangeIsEditable, fSelector != -1, 0, 0);
    // A positive result is the binary's id; zero or less means failure, and fBinaryId keeps its
    // old value.
    if (result <= 0)
        return false;
    // Stored so that GetBinaryId gives the caller the id of a newly created binary after the
    // dialog has ended.
    fBinaryId = result;
    TwShowMessage(3, Translated(L"Check in successful."), juce::String());
    return true;
}
