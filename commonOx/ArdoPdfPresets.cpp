/*
 * Keeps the host's PDF export presets in step with the server's, using a version line at the end
 * of each preset's description as the record of what is installed. SyncFromServer asks for a
 * preset's name and version, and Sync replaces the host's preset when its version line differs.
 * Edit syncs first, opens the host's editor, uploads the result and syncs again. Lookup, adding
 * and restoring work on the name last given to SetName, so that must be set before them; failures
 * leave their text in fErrorText.
 */
#include "ArdoPdfPresets.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLRepositorioLocal.h"
#include "ICommand.h"
#include "IDataBase.h"
#include "IPDFExport.h"
#include "ISession.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

#include <boost/filesystem.hpp>
#include <boost/format.hpp>

#include <fstream>
#include <iterator>

namespace fs = boost::filesystem;

namespace {

// The leading line break is part of the marker, so the word "version:" within a line of ordinary
// description text does not count.
const wchar_t* const kVersionMarker = L"\nversion:";
constexpr size_t kDescriptionRead = 1023;
constexpr size_t kDescriptionAdd = 4095;

const wchar_t* const kNoServer = L"Error de comunicacion con el server";
const wchar_t* const kUnreadableFile = L"Error leyendo archivo JobOptions del disco.";
const wchar_t* const kAddCommandFailed = L"Error procesando comando para a\u00C3\u00B1adir preset a InDesign";
const wchar_t* const kNotAdded = L"Error adding preset to Indesign.";
const wchar_t* const kDeleteCommandFailed = L"Error procesando comando para borrar preset en InDesign";

std::wstring Description(const IPDFExportPrefs& prefs, size_t limit)
{
    return prefs.GetDescription().GetWideString().substr(0, limit);
}

// The description cut at its first version line, with the version appended.
std::wstring WithVersion(const std::wstring& description, int32_t version)
{
    const size_t marker = description.find(kVersionMarker);
    // Without a marker the whole description is kept, as substr takes npos for "to the end".
    // "Press" with version 7 becomes "Press\nversion:7", and doing it again with 8 gives
    // "Press\nversion:8", not a second line. Text after an old marker is dropped.
    return description.substr(0, marker) + kVersionMarker + std::to_wstring(version);
}

int32_t ReadVersion(const std::wstring& description)
{
    const size_t marker = description.find(kVersionMarker);
    if (marker == std::wstring::npos)
        return -1;
    size_t at = marker + std::wcslen(kVersionMarker);
    // Starts at -1 so that a marker with no digit after it reads as "no version" and not as
    // version 0. "12 b" gives 1, then 1 * 10 + 2 = 12, and stops at the space.
    int64_t value = -1;
    for (; at < description.size() && description[at] >= L'0' && description[at] <= L'9'; ++at) {
        value = (value < 0 ? 0 : value) * 10 + (description[at] - L'0');
        // Checked after each digit, so the 64-bit value cannot itself overflow however many digits
        // follow; a number too large counts as no version.
        if (value > INT32_MAX)
            return -1;
    }
    return static_cast<int32_t>(value);
}

// The text is marked as not to be translated, so the host takes preset names and descriptions
// literally and not as string table keys.
PMString HostText(const std::wstring& text) { return PMString(text, PMString::kDontTranslateDuringCall); }

// Runs a host command; its error code, the global error cleared again so
// that later commands run.
ErrorCode Process(ICommand* command)
{
    const ErrorCode result = CmdUtils::ProcessCommand(command);
    if (result != kSuccess)
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    return result;
}

// The reply's failure as the error text: "Error de comunicacion con el
// server" when nothing came back, else "Error <code>: <text>".
std::wstring CallError(const SoapCommand& command)
{
    if (!command.HasError())
        return kNoServer;
    return (boost::wformat(L"Error %d: %s") % command.GetErrorCode() % command.GetErrorMessage()).str();
}

}  // namespace

ArdoPdfPresets::ArdoPdfPresets()
{
    // Without a session or workspace the object stays usable: QueryList returns an empty pointer,
    // lookups give -1 and name lists are empty.
    if (ISession* session = GetExecutionContextSession()) {
        fWorkspace.reset(session->QueryWorkspace());
        if (fWorkspace)
            fWorkspaceRef = UIDRef(::GetDataBase(fWorkspace.get()), ::GetUID(fWorkspace.get()));
    }
}

ArdoPdfPresets::ArdoPdfPresets(const std::wstring& name) : ArdoPdfPresets() { SetName(name); }

bool ArdoPdfPresets::SetName(const std::wstring& name)
{
    fName = name;
    fHostName = HostText(name);
    fHasName = true;
    return true;
}

InterfacePtr<IPDFExportStyleList> ArdoPdfPresets::QueryList() const
{
    return fWorkspace ? InterfacePtr<IPDFExportStyleList>(fWorkspace, IID_IPDFEXPORTSTYLELIST)
                      : InterfacePtr<IPDFExportStyleList>();
}

// The index holds only as long as the host's list is unchanged. Deleting, adding or editing a
// preset can shift it, so it is looked up again after such steps and not stored.
int32_t ArdoPdfPresets::FindInDesignIndex() const
{
    InterfacePtr<IPDFExportStyleList> list = QueryList();
    if (!fHasName || !list)
        return -1;
    for (int32_t i = 0; i < list->GetNumStyles(); ++i)
        if (list->GetNthStyleName(i) == fHostName)
            return i;
    return -1;
}

// -1 stands both for a preset the host lacks and for one whose description has no readable version
// line; Sync checks the index first to tell them apart.
int32_t ArdoPdfPresets::GetInDesignVersion() const
{
    const int32_t index = FindInDesignIndex();
    InterfacePtr<IPDFExportStyleList> list = QueryList();
    if (index < 0 || !list)
        return -1;
    InterfacePtr<IPDFExportPrefs> prefs(list->GetNthStyleRef(index), IID_IPDFEXPORTPREFS);
    return prefs ? ReadVersion(Description(*prefs, kDescriptionRead)) : -1;
}

void ArdoPdfPresets::SetInDesignVersion(int32_t index, int32_t version)
{
    InterfacePtr<IPDFExportStyleList> list = QueryList();
    InterfacePtr<IPDFExportPrefs> prefs(list ? list->GetNthStyleRef(index) : UIDRef::gNull, IID_IPDFEXPORTPREFS);
    if (!prefs)
        return;
    IDataBase* db = ::GetDataBase(prefs.get());
    // The description is changed directly on the stored preset and not through a command, so the
    // write needs a database transaction of its own.
    db->BeginTransaction();
    prefs->SetDescription(HostText(WithVersion(Description(*prefs, kDescriptionRead), version)));
    db->EndTransaction();
}

int32_t ArdoPdfPresets::AddToInDesign(const std::wstring& path, int32_t version)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kAddPDFExportStyleCmdBoss));
    InterfacePtr<IPDFExportStyleCmdData> data(command, IID_IPDFEXPORTSTYLECMDDATA);
    InterfacePtr<IPDFExportPrefs> prefs(command, IID_IPDFEXPORTPREFS);
    if (!command || !data || !prefs) {
        fErrorText = kAddCommandFailed;
        return kFailure;
    }
    data->Set(fWorkspaceRef, fHostName, -2);
    if (!prefs->ReadJobOptionsFile(TwWidePathToBytes(path))) {
        fErrorText = kUnreadableFile;
        return kFailure;
    }
    // Name and description follow the reading of the file, because the reading loads the same
    // prefs. The description just loaded is then extended by the version line that
    // GetInDesignVersion looks for later.
    prefs->SetName(fHostName);
    prefs->SetDescription(HostText(WithVersion(Description(*prefs, kDescriptionAdd), version)));
    const ErrorCode result = Process(command.get());
    // Other error codes leave the text empty; Sync then puts its general "not added" message
    // there.
    if (result == kFailure)
        fErrorText = kAddCommandFailed;
    return result;
}

// Puts back the preset that Sync deleted, from the job options it saved beforehand, under the name
// still held in fHostName.
void ArdoPdfPresets::Restore(const std::string& jobOptions)
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kAddPDFExportStyleCmdBoss));
    InterfacePtr<IPDFExportStyleCmdData> data(command, IID_IPDFEXPORTSTYLECMDDATA);
    InterfacePtr<IPDFExportPrefs> prefs(command, IID_IPDFEXPORTPREFS);
    if (!command || !data || !prefs)
        return;
    data->Set(fWorkspaceRef, fHostName, -2);
    prefs->SetJobOptions(jobOptions);
    prefs->SetName(fHostName);
    // A failure here is only logged, so fErrorText goes on telling why the sync itself failed.
    if (Process(command.get()) != kSuccess) {
        ARDO_LOG(warning) << L"The PDF export preset \"" << fName << L"\" could not be put back";
    }
}

std::wstring ArdoPdfPresets::TempFile() const
{
    std::wstring name = TwPlainFileName(fName);
    if (name.empty())
        return {};
    const size_t dot = name.rfind(L'.');
    // An extension in the preset's name is replaced, not doubled: "Press.joboptions" becomes
    // "Press" and then "Press.joboptions" again. A name with no usable plain part gives an empty
    // path, which Sync and Upload check for.
    if (dot != std::wstring::npos)
        name.erase(dot);
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    return TwPathWide(TwWidePath(repository.GetTempPath()) / TwWidePath(name + L".joboptions"));
}

bool ArdoPdfPresets::Sync(int32_t serverId, const std::wstring& name, int32_t version)
{
    SetName(name);
    fServerPresetId = serverId;
    InterfacePtr<IPDFExportStyleList> list = QueryList();
    const int32_t index = FindInDesignIndex();
    std::string former;  // the host's preset that the server's replaces
    if (index >= 0) {
        // Equal versions end the sync without a server call. Any difference leads to a
        // replacement, even when the host's number is the higher one.
        if (GetInDesignVersion() == version)
            return true;
        InterfacePtr<IPDFExportPrefs> prefs(list->GetNthStyleRef(index), IID_IPDFEXPORTPREFS);
        // The options must be saved before the delete command runs, since the preset is their only
        // source in the host.
        if (prefs)
            former = prefs->GetJobOptions();
        InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kDeletePDFExportStyleCmdBoss));
        InterfacePtr<IPDFExportStyleCmdData> data(remove, IID_IPDFEXPORTSTYLECMDDATA);
        if (!remove || !data) {
            fErrorText = kDeleteCommandFailed;
            return false;
        }
        data->Set(fWorkspaceRef, fHostName, index);
        if (Process(remove.get()) == kFailure) {
            fErrorText = kDeleteCommandFailed;
            return false;
        }
    }
    // Everything that can fail after the deletion sits in this lambda, so that each of its exits
    // passes the restore step below.
    const bool synced = [&] {
        SCGetPresets command;
        command.SetPresetId(serverId);
        command.SetWithData(false);  // slot 1 true asks for the records without their files
        // The call stays in scope until the file is written, because the bytes point into the
        // record its reply delivered.
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, false)) {
            fErrorText = CallError(command);
            return false;
        }
        SDPresetInfo record;
        int size = 0;
        const unsigned char* bytes = command.GetPresetInfoCount() > 0 && command.GetPresetInfo(0, record)
                                         ? record.GetContents(size)
                                         : nullptr;
        const std::wstring file = TempFile();
        // No file in the reply writes no empty preset.
        if (bytes == nullptr || size <= 0 || file.empty()) {
            fErrorText = kUnreadableFile;
            return false;
        }
        bool written = false;
        {
            std::ofstream out(TwWidePath(file).string(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes), size);
            // Closing flushes the buffered rest, so the stream's state is read only afterwards; a
            // full disk may not show before that.
            out.close();
            written = static_cast<bool>(out);
        }
        int32_t result = kFailure;
        if (!written) {
            fErrorText = kUnreadableFile;
        } else {
            // Clears the text of an earlier failure, so that an empty text after AddToInDesign
            // means it gave no reason.
            fErrorText.clear();
            result = AddToInDesign(file, version);
            if (result != kSuccess && fErrorText.empty())
                fErrorText = kNotAdded;
        }
        boost::system::error_code ignored;
        // The file is only a carrier for the host command and goes whether or not the preset was
        // added; failing to remove it does not change the result.
        fs::remove(TwWidePath(file), ignored);
        return result == kSuccess;
    }();
    // Nothing is put back when the host had no such preset before or its options could not be
    // read.
    if (!synced && !former.empty())
        Restore(former);
    return synced;
}

bool ArdoPdfPresets::SyncFromServer(int32_t serverId)
{
    SCGetPresets command;
    command.SetPresetId(serverId);
    command.SetWithData(true);  // slot 1 true: the records without their files
    std::wstring name;
    int32_t version = 0;
    {
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, false)) {
            fErrorText = CallError(command);
            return false;
        }
        SDPresetInfo record;
        if (command.GetPresetInfoCount() > 0 && command.GetPresetInfo(0, record)) {
            name = record.GetName();
            version = record.GetValue();
        }
    }
    return Sync(serverId, name, version);
}

// Returns 1 when the preset was edited and synced, 0 when it is not in the host's list or the
// editor returned false, and -1 when a sync or the upload failed.
int32_t ArdoPdfPresets::Edit(int32_t serverId)
{
    if (!SyncFromServer(serverId))
        return -1;
    InterfacePtr<IPDFExportStyleList> list = QueryList();
    const int32_t index = FindInDesignIndex();
    if (!list || index < 0 || !list->EditStyle(index))
        return 0;
    // Looked up anew, as editing may move or rename the preset. If the name is no longer found,
    // nothing is uploaded and the sync below fetches the server's preset again.
    const int32_t edited = FindInDesignIndex();
    if (edited >= 0 && !Upload(edited, fServerPresetId, fName))
        return -1;
    // Fetches the preset back after the upload: if the server now gives it another version, the
    // host's copy is replaced and carries that number.
    return SyncFromServer(serverId) ? 1 : -1;
}

bool ArdoPdfPresets::Upload(int32_t index, int32_t serverId, const std::wstring& name)
{
    SetName(name);
    const std::wstring file = TempFile();
    if (file.empty()) {
        fErrorText = kUnreadableFile;
        return false;
    }
    // With server id 0 the version line is set to 1, and this happens before the export so that
    // the file is written from the updated preset.
    if (serverId == 0)
        SetInDesignVersion(index, 1);
    if (!ExportPresetToFile(index, file))
        return false;
    // Declared outside the reading block because the command is given a pointer into this buffer,
    // which has to last until the call has run.
    std::string bytes;
    {
        std::ifstream in(TwWidePath(file).string(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    SCSetPresets command;
    command.SetPresetId(serverId);
    command.SetPresetName(name);
    command.SetPresetData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, false)) {
        fErrorText = CallError(command);
        return false;
    }
    boost::system::error_code ignored;
    fs::remove(TwWidePath(file), ignored);
    return true;
}

std::vector<std::wstring> ArdoPdfPresets::ListPresetNames(bool all) const
{
    std::vector<std::wstring> names;
    InterfacePtr<IPDFExportStyleList> list = QueryList();
    // Without `all` only the presets the host marks as default or read-only are listed. The list
    // pointer is tested in the loop condition, so a missing list gives an empty result.
    for (int32_t i = 0; list && i < list->GetNumStyles(); ++i)
        if (all || list->IsNthStyleDefault(i) || list->IsNthStyleReadOnly(i))
            names.push_back(list->GetNthStyleName(i).GetWideString().substr(0, kDescriptionRead));
    return names;
}

std::wstring ArdoPdfPresets::GetDefaultPresetName() const
{
    // Two passes: the host's default or read-only presets are preferred, and only if there are
    // none does the first of all presets count.
    for (bool all : {false, true}) {
        const std::vector<std::wstring> names = ListPresetNames(all);
        if (!names.empty())
            return names.front();
    }
    return {};
}

bool ArdoPdfPresets::ExportPresetToFile(int32_t index, const std::wstring& path) const
{
    InterfacePtr<IPDFExportStyleList> list = QueryList();
    InterfacePtr<IPDFExportPrefs> prefs(list ? list->GetNthStyleRef(index) : UIDRef::gNull, IID_IPDFEXPORTPREFS);
    // False covers both a preset that cannot be reached and a failed write; fErrorText is not set
    // here, since the method is const.
    return prefs && prefs->WriteJobOptionsFile(TwWidePathToBytes(path));
}
