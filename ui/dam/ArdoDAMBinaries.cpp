/*
 * Carries out the client's operations on binaries in the asset store: check out, edit, check in,
 * undo, delete and import. Check-out, edit, check-in and undo first ask the server who holds the
 * binary, and editing goes through the check-out to get a local copy into the user's binaries
 * folder. Check-in opens the import dialog, while ArdoDAMImportFile prepares the arguments for
 * ArdoDAMImportBinary. When a command that changes binaries succeeds, its update group goes to
 * ArdoUpdateManager.
 */
#include "ArdoDAMBinaries.h"

#include "ArdoClientConfig.h"
#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoOpenURL.h"
#include "ArdoPrivileges.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLRepositorioLocal.h"
#include "TwDAMEditFileDialogs.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwImportBinaryDialog.h"
#include "TwLocalFolder.h"
#include "TwMessageBox.h"
#include "TwModalDialog.h"
#include "TwThumbCreator.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

// Numbers asked of ArdoPrivileges as global rights, with 0 for both other arguments.
constexpr int kImportPrivilege = 1050;
constexpr int kCheckInPrivilege = 1051;
constexpr int kDeletePrivilege = 1052;
constexpr int kUndoAnyPrivilege = 1055;

bool HasGlobalPrivilege(int privilege) { return ArdoPrivileges::GetInstance().HasPrivilege(privilege, 0, 0); }

int CurrentUser() { return ArdoLoginData::GetInstance().GetUserId(); }

// Held by someone else: neither nobody nor the current user (a failed
// question counts as someone else).
bool HeldByOther(int by) { return by != 0 && by != CurrentUser(); }

// The operations' messages: "Ardo" boxes with the information icon.
void Inform(const wchar_t* text) { TwShowMessage(3, "Ardo", juce::String(TwTranslate(text).c_str())); }

// Empty for null and for items that are not binaries, since the cast gives null for both.
std::wstring ItemFileName(ArdoItem* item)
{
    auto* binary = dynamic_cast<ArdoItemBinary*>(item);
    return binary != nullptr ? binary->GetValues().fileName : std::wstring();
}

std::wstring ItemExtension(ArdoItem* item)
{
    auto* binary = dynamic_cast<ArdoItemBinary*>(item);
    return binary != nullptr ? binary->GetFileExtension() : std::wstring();
}

// Called after a successful Execute, when the command holds the server's answer.
void ApplyUpdates(const SoapCommand& command)
{
    ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
}

// The delete question: "OK" or "Cancel" (also without a display).
bool ConfirmDelete()
{
    return TwDAMAlert(juce::MessageBoxIconType::QuestionIcon,
                      juce::String(TwTranslate(L"Are you sure to delete these binaries?").c_str()), true) == 1;
}

// Attaches the two thumbnails of the image when they can be made and opened.
void AttachThumbnails(SDInfoBinaries& record, TwThumbCreator& thumbs, const std::wstring& imagePath)
{
    // Thumbnails are optional: if they cannot be made, the import carries on without them.
    if (!thumbs.CreateThumbnails(imagePath))
        return;
    std::unique_ptr<TwFile> small = TwOpenUploadFile(thumbs.GetSmallPath());
    std::unique_ptr<TwFile> medium = TwOpenUploadFile(thumbs.GetMediumPath());
    // Both or neither: the pointers keep ownership until both files are open, so a single one is
    // closed again here. After release the record has them.
    if (!small || !medium)
        return;
    record.SetSmallThumbnail(small.release(), TwWidePath(thumbs.GetSmallPath()).filename().wstring());
    record.SetMediumThumbnail(medium.release(), TwWidePath(thumbs.GetMediumPath()).filename().wstring());
}

}  // namespace

bool ArdoDAMCanImport() { return HasGlobalPrivilege(kImportPrivilege); }
bool ArdoDAMCanCheckInBinaries() { return HasGlobalPrivilege(kCheckInPrivilege); }
bool ArdoDAMCanDeleteBinaries() { return HasGlobalPrivilege(kDeletePrivilege); }
bool ArdoDAMCanUndoAnyCheckOut() { return HasGlobalPrivilege(kUndoAnyPrivilege); }

// The folder depends on the user name in the login data. Finding it can throw, which check-out and
// undo catch.
std::wstring ArdoDAMBinariesFolder()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName())).GetBinariesPath(false);
}

// Gives the holder's user id, 0 when nobody holds the binary or the item is null, and -1 when the
// server call fails. Callers have to allow for -1, which matches no user.
int ArdoDAMGetCheckedOutBy(ArdoItem* item)
{
    if (item == nullptr)
        return 0;
    SCGetBinaryInfo command;
    command.SetBinaryId(item->GetId());
    command.SetPanelValue(-1);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return -1;
    return command.GetHolderId();
}

bool ArdoDAMCheckOutBinary(ArdoItem* item, bool option, int selector, std::wstring& fileName)
{
    if (item == nullptr)
        return false;
    const int by = ArdoDAMGetCheckedOutBy(item);
    // Selector -1 asks for the check on this side, and a failed question (-1) also refuses. With
    // other selectors the decision is left to the server.
    if (selector == -1 && HeldByOther(by)) {
        Inform(L"The file is check out by another user");
        return false;
    }
    std::wstring folder;
    try {
        // Found before the server is called, so a missing folder does not leave the binary checked
        // out.
        folder = ArdoDAMBinariesFolder();
    } catch (const std::exception& error) {
        ARDO_LOG(error) << L"No local folder for binaries: " << error.what();
        return false;
    }
    SCCheckOutBinaries command;
    command.SetFlag(option);
    command.SetCheckMode(selector);
    command.AddBinaryId(item->GetId());
    // Gives the call the folder for the files that come with the answer; ArdoDAMEditBinary looks
    // for the copy there.
    SoapUserContext files(folder);
    ArdoServerCall call;
    if (!call.Execute(command, &files, true))
        return false;
    SDInfoBinaries record;
    if (command.GetInfoBinariesCount() > 0 && command.GetInfoBinaries(0, record)) {
        // The name comes from the server: it names a file of the folder only.
        const std::wstring received = TwPlainFileName(record.GetFileAttachedName());
        // Falls back to the item's own name when the server sends none. Without any record in the
        // answer `fileName` is left as it was, though the result is still true.
        fileName = received.empty() ? TwPlainFileName(ItemFileName(item)) : received;
    }
    ApplyUpdates(command);
    return true;
}

// Settles the program first and checks out afterwards, so cancelling the dialog leaves the binary
// untouched on the server.
bool ArdoDAMEditBinary(ArdoItem* item, bool chooseApplication, bool option, int selector,
                       std::wstring* sharedApplication)
{
    if (item == nullptr)
        return false;
    const int by = ArdoDAMGetCheckedOutBy(item);
    // A failed question (-1) gets past this test; the check-out below asks again and, with
    // selector -1, refuses it.
    if (by >= 1 && by != CurrentUser())
        return false;
    const std::wstring extension = ItemExtension(item);
    std::wstring application =
        extension.empty() ? std::wstring() : ArdoClientConfig::GetInstance().GetDefaultApp(extension);
    // The order is the default program for the extension, then the one shared by the caller; the
    // dialog comes last.
    if (application.empty() && !chooseApplication && sharedApplication != nullptr && !sharedApplication->empty())
        application = *sharedApplication;
    boost::system::error_code error;
    // The error code keeps `exists` from throwing on a bad path; such a path counts as missing and
    // opens the dialog.
    if (application.empty() || !boost::filesystem::exists(TwWidePath(application), error) || chooseApplication) {
        TwEditBinaryMainComp dialog;
        dialog.setBounds(0, 0, 460, 80);
        dialog.SetPath(application);
        dialog.SetExtension(extension);
        if (TwRunModalDialog(&dialog, TwTranslate(L"Edit binary"), false) != 1)
            return false;
        application = dialog.GetPath();
        if (application.empty())
            return false;
    }
    std::wstring fileName;
    if (!ArdoDAMCheckOutBinary(item, option, selector, fileName))
        return false;
    const std::wstring path = TwJoinPath(ArdoDAMBinariesFolder(), fileName);
    // A successful check-out does not prove that a file arrived: the name may still be empty or
    // the copy absent.
    if (fileName.empty() || !boost::filesystem::exists(TwWidePath(path), error)) {
        Inform(L"The file is missing");
        return false;
    }
    // Lets a caller use one string for several binaries: the program settled for the first is kept
    // and serves later ones that have no default program.
    if (sharedApplication != nullptr && sharedApplication->empty())
        *sharedApplication = application;
    // A program that fails to start is logged and no more, because the check-out has already
    // succeeded.
    if (!ArdoStartProgram(TwWidePathToBytes(application), {TwWidePathToBytes(path)}, false)) {
        ARDO_LOG(error) << L"Cannot start \"" << application << L"\" on \"" << path << L"\"";
    }
    return true;
}

bool ArdoDAMCheckInBinary(ArdoItem* item, int selector)
{
    if (item == nullptr)
        return false;
    const int by = ArdoDAMGetCheckedOutBy(item);
    // Any selector but -1 goes straight to the dialog, whoever holds the binary.
    if (selector != -1)
        return ArdoDAMShowImportDialog(item->GetId(), true, selector);
    if (by == 0) {
        Inform(L"The file is not checked out.");
        return false;
    }
    // With -1, just the current user may go on. Another holder and a failed question both end in
    // the last message.
    if (by == CurrentUser())
        return ArdoDAMShowImportDialog(item->GetId(), true, selector);
    Inform(L"The file is checked out by another user.");
    return false;
}

bool ArdoDAMUndoCheckOut(ArdoItem* item)
{
    if (item == nullptr)
        return false;
    const int by = ArdoDAMGetCheckedOutBy(item);
    if (by == 0) {
        Inform(L"The file is not checked out");
        return false;
    }
    // The right to undo any check-out lets a user release someone else's binary. It is also needed
    // when the holder could not be found out (-1).
    if (by != CurrentUser() && !ArdoDAMCanUndoAnyCheckOut()) {
        Inform(L"This file is checked out by another user.");
        return false;
    }
    SCUndoCheckoutBinaries command;
    command.AddBinaryId(item->GetId());
    ArdoServerCall call;
    if (call.Execute(command, nullptr, true)) {
        // The local copy is removed only after the server has released the binary. The name is cut
        // to a plain file name so that it stays within the folder.
        const std::wstring fileName = TwPlainFileName(ItemFileName(item));
        if (!fileName.empty()) {
            // A copy that cannot be removed, perhaps because it is open, is logged and must not
            // stop the updates below.
            try {
                TwRemoveFileIfExists(TwJoinPath(ArdoDAMBinariesFolder(), fileName));
            } catch (const std::exception& error) {
                ARDO_LOG(error) << L"Cannot remove the local copy of binary " << item->GetId() << L": "
                                << error.what();
            }
        }
        ApplyUpdates(command);
    }
    return true;
}

// Sends one command per binary and stops at the first failure. If the second of three fails, the
// first stays deleted, the third is not tried and the result is false. The items must not be null.
bool ArdoDAMDeleteBinaries(const std::vector<ArdoItem*>& items)
{
    if (items.empty() || !ConfirmDelete())
        return false;
    for (ArdoItem* item : items) {
        SCDeleteBinaries command;
        command.SetBinaryId(item->GetId());
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, true))
            return false;
        ApplyUpdates(command);
    }
    return true;
}

bool ArdoDAMAssignEditFile(ArdoItem* item)
{
    return item != nullptr && ArdoDAMShowAssignEditFileDialog(item->GetId());
}

// True says that the dialog was shown, not that a file was assigned.
bool ArdoDAMShowAssignEditFileDialog(int binaryId)
{
    if (binaryId <= 0)
        return false;
    auto dialog = std::make_unique<TwDAMAssignEditFileDlg>(binaryId);
    TwRunModalDialog(dialog.get(), TwTranslate(L"Assign edit file"), false);
    return true;
}

// Outside check-in mode the id plays no part. In check-in mode an id above 0 means a binary that
// exists, anything else a new one.
std::wstring ArdoDAMImportDialogTitle(int binaryId, bool checkInMode)
{
    if (!checkInMode)
        return TwTranslate(L"Update asset");
    return binaryId > 0 ? TwTranslate(L"Check in asset") : TwTranslate(L"Import binary");
}

bool ArdoDAMShowImportDialog(int binaryId, bool checkInMode, int selector)
{
    TwImportBinaryDialog dialog(binaryId, checkInMode, selector);
    // Any way of closing the dialog other than with result 1 counts as not imported.
    return TwRunModalDialog(&dialog, ArdoDAMImportDialogTitle(binaryId, checkInMode), false) == 1;
}

// Returns the id from the server's answer, or 0 when a file cannot be opened, the call fails or
// the answer has no record.
int ArdoDAMImportBinary(int binaryId, const std::wstring& name, const std::wstring& editablePath, int fileType,
                        int stage, const std::wstring& exchangePath, bool checkIn, bool exchangeIsEditable,
                        bool serverOption, int transactionMode, int transactionId)
{
    SDInfoBinaries record;
    record.SetId(binaryId);
    record.SetName(name);
    record.SetFileTypeId(fileType);
    record.SetUploadValue(stage);
    if (!editablePath.empty()) {
        // A file that cannot be opened ends the import before anything is sent.
        std::unique_ptr<TwFile> file = TwOpenUploadFile(editablePath);
        if (!file)
            return 0;
        record.SetFile(file.release());
    }
    TwThumbCreator thumbs;
    // One file serves as both here: no separate exchange file is attached, and the thumbnails come
    // from the editable file.
    if (exchangeIsEditable) {
        AttachThumbnails(record, thumbs, editablePath);
    } else if (!exchangePath.empty()) {
        // Opened before any thumbnails are made, so the early return leaves none behind.
        std::unique_ptr<TwFile> file = TwOpenUploadFile(exchangePath);
        if (!file)
            return 0;
        record.SetExchangeFile(file.release());
        AttachThumbnails(record, thumbs, exchangePath);
    }
    record.SetCheckinFlag(checkIn);
    record.SetThumbnailsIncluded(exchangeIsEditable);

    SCImportBinaries command;
    // Three files in one transaction would use modes 1, 2 and 3 in turn, the last two with the
    // transaction's id. Any other mode sends the import on its own.
    switch (transactionMode) {
    case 1:
        command.BeginTransaction();
        break;
    case 2:
        command.ContinueTransaction(transactionId);
        break;
    case 3:
        command.EndTransaction(transactionId);
        break;
    default:
        break;
    }
    command.AddInfoBinariesParam(record);
    command.SetReplace(serverOption);
    int result = 0;
    {
        // The block ends the server call before the thumbnails it sends are deleted.
        ArdoServerCall call;
        if (call.Execute(command, nullptr, true)) {
            SDInfoBinaries answered;
            if (command.GetInfoBinariesCount() > 0 && command.GetInfoBinaries(0, answered))
                result = answered.GetId();
            ApplyUpdates(command);
        }
    }
    thumbs.DeleteThumbnails();
    return result;
}

int ArdoDAMImportFile(const std::wstring& fileName, const std::wstring& path, int fileType, int stage, bool sameFile,
                      int binaryId, int transactionMode, int transactionId)
{
    // "photo.tif" becomes the asset name "photo"; of "a.b.tif" just the last extension goes,
    // leaving "a.b".
    const std::wstring assetName = TwWidePath(fileName).stem().wstring();
    // With `sameFile` the path is passed as the editable file and the exchange path goes unused;
    // otherwise the editable path is empty and the file is sent as the exchange file alone.
    return ArdoDAMImportBinary(binaryId, assetName, sameFile ? path : std::wstring(), fileType, stage, path, true,
                               sameFile, false, transactionMode, transactionId);
}

// Asks the server at the first call and keeps the list for as long as the program runs, so the
// returned reference stays valid. Types added on the server later do not appear.
const std::vector<ArdoBinaryFileType>& ArdoDAMGetFileTypes()
{
    static std::vector<ArdoBinaryFileType> types;
    static bool loaded = false;
    if (loaded)
        return types;
    // Set before the call, so a failed one is not repeated and the list stays empty.
    loaded = true;
    SCGetFileTypes command;
    ArdoServerCall call;
    if (call.Execute(command, nullptr, true)) {
        for (int i = 0; i < command.GetFileTypeCount(); ++i) {
            SDInfoBinaries record;
            if (command.GetFileType(i, record))
                types.emplace_back(record.GetFileTypeId(), record.GetFileTypeName());
        }
    }
    return types;
}
