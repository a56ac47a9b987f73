#pragma once

// The operations on binary assets (server objects of type 16): checking a
// binary out into the user's repository and opening it in the application
// configured for its extension, checking it in, undoing a check-out,
// deleting binaries, assigning an editable file, uploading new files, and
// the process-wide list of binary file types. Everything runs on the main
// thread; server errors are shown by the server call, the messages of the
// operations themselves in "Ardo" message boxes.

#include <string>
#include <vector>

class ArdoItem;

// One binary file type as the server lists it.
class ArdoBinaryFileType {
public:
    ArdoBinaryFileType(int id, const std::wstring& name) : fId(id), fName(name) {}
    virtual ~ArdoBinaryFileType() = default;
    ArdoBinaryFileType(const ArdoBinaryFileType&) = default;
    ArdoBinaryFileType& operator=(const ArdoBinaryFileType&) = default;

    int GetId() const { return fId; }
    std::wstring GetName() const { return fName; }

private:
    int fId;
    std::wstring fName;
};

// The global privileges on binaries.
bool ArdoDAMCanImport();             // 1050
bool ArdoDAMCanCheckInBinaries();    // 1051
bool ArdoDAMCanDeleteBinaries();     // 1052
bool ArdoDAMCanUndoAnyCheckOut();    // 1055

// The user who has the binary checked out: 0 for nobody (and a null item),
// -1 when the question failed.
int ArdoDAMGetCheckedOutBy(ArdoItem* item);

// Checks the binary out into the repository's "Binaries" folder; the name
// of the received file goes to `fileName`. Refused with a message when
// another user holds it (selector -1 only).
bool ArdoDAMCheckOutBinary(ArdoItem* item, bool option, int selector, std::wstring& fileName);

// Checks the binary out and starts the application of its extension on the
// received file (the path as the program's one argument). Without an
// existing configured application, or with `chooseApplication`, the
// application dialog asks for one. `sharedApplication` (may be null) carries
// the application chosen for the first binary of a selection to the others.
bool ArdoDAMEditBinary(ArdoItem* item, bool chooseApplication, bool option, int selector,
                       std::wstring* sharedApplication);

// Opens the check-in dialog for a binary the user holds.
bool ArdoDAMCheckInBinary(ArdoItem* item, int selector);

// Undoes the check-out and removes the local copy; false only when refused
// before anything was sent.
bool ArdoDAMUndoCheckOut(ArdoItem* item);

// Asks, then deletes the binaries in order, stopping at the first failure.
bool ArdoDAMDeleteBinaries(const std::vector<ArdoItem*>& items);

bool ArdoDAMAssignEditFile(ArdoItem* item);
bool ArdoDAMShowAssignEditFileDialog(int binaryId);

// The import dialog: "Update asset" without check-in mode, "Check in asset"
// for an existing binary in check-in mode, else "Import binary". True when
// it ended with a successful save.
bool ArdoDAMShowImportDialog(int binaryId, bool checkInMode, int selector);
// The dialog's title for those arguments.
std::wstring ArdoDAMImportDialogTitle(int binaryId, bool checkInMode);

// Uploads a binary (a new one for id 0). Transaction mode 1 begins a server
// transaction, 2 continues and 3 ends the one of `transactionId`. The id the
// server answered, 0 on failure; nothing is sent when a given file cannot be
// opened.
int ArdoDAMImportBinary(int binaryId, const std::wstring& name, const std::wstring& editablePath, int fileType,
                        int stage, const std::wstring& exchangePath, bool checkIn, bool exchangeIsEditable,
                        bool serverOption, int transactionMode, int transactionId);

// Uploads one local file as an asset named after the file without its last
// extension: as the editable file with `sameFile`, else as the exchange file
// only.
int ArdoDAMImportFile(const std::wstring& fileName, const std::wstring& path, int fileType, int stage, bool sameFile,
                      int binaryId, int transactionMode, int transactionId);

// The server's binary file types, fetched once per process (a failed fetch
// leaves the list empty).
const std::vector<ArdoBinaryFileType>& ArdoDAMGetFileTypes();

// The "Binaries" folder of the logged-in user's repository.
std::wstring ArdoDAMBinariesFolder();

// Gives the binaries' context menu of the item lists these operations
// (ArdoUI's start-up), or takes them back.
void ArdoDAMInstallItemOperations();
void ArdoDAMRemoveItemOperations();
