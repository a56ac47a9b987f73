/*
 * Keeps the client's settings in an ini tree in memory and mirrors them to a file in the profile
 * folder. Loading takes the current file or imports the older one, fills in missing keys and
 * writes the result back. Getters read the tree under a shared lock; setters change it under an
 * exclusive one and save at once. Methods ending in Locked take no lock themselves and rely on the
 * caller's. An object built with saving off keeps its changes in memory and leaves the disk alone.
 */
#include "ArdoClientConfig.h"

#include "ArdoConfigInstance.h"
#include "ArdoLog.h"
#include "ArdoMachineConfig.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <boost/filesystem/operations.hpp>


namespace fs = boost::filesystem;

namespace {

const wchar_t kDefaultHost[] = L"ardo-demo.example.com";
const wchar_t kDefaultEngineLogin[] = L"torvik7";

ArdoIniTree::path_type Key(const wchar_t* section, const wchar_t* key)
{
    return ArdoIniKey(section, key);
}

// Reads the entry and puts it back, so that a present value survives and a missing one gets the
// fallback. Afterwards the key exists either way and shows up in the saved file.
void KeepText(ArdoIniTree& tree, const wchar_t* section, const wchar_t* key, const std::wstring& fallback)
{
    const auto path = Key(section, key);
    ArdoIniPutText(tree, path, ArdoIniGetText(tree, path, fallback));
}

void KeepInt(ArdoIniTree& tree, const wchar_t* section, const wchar_t* key, int fallback)
{
    const auto path = Key(section, key);
    ArdoIniPutInt(tree, path, ArdoIniGetInt(tree, path, fallback));
}

void KeepBool(ArdoIniTree& tree, const wchar_t* section, const wchar_t* key, bool fallback)
{
    const auto path = Key(section, key);
    ArdoIniPutBool(tree, path, ArdoIniGetBool(tree, path, fallback));
}

ArdoConfigInstance<ArdoClientConfig> gInstance;

std::wstring ProfileFolder() { return TwBytesToWidePath(TwGetConfigFolder()); }

}  // namespace

ArdoClientConfig& ArdoClientConfig::GetInstance()
{
    return gInstance.Get([] { return new ArdoClientConfig(ProfileFolder(), Machine::Instance, true); });
}

bool ArdoClientConfig::UseDefaultsOnError()
{
    // The first factory throws when the file cannot be read. The second builds the object with
    // saving off, which makes ReadLocked swallow that same failure and go on with defaults.
    return gInstance.GetOrFallback(
        [] { return new ArdoClientConfig(ProfileFolder(), Machine::Instance, true); },
        [] { return new ArdoClientConfig(ProfileFolder(), Machine::Instance, false); }, L"The client configuration",
        L"the file is left as it is and this run uses the settings that could be read and the defaults.");
}

ArdoClientConfig::ArdoClientConfig(const std::wstring& folder) : ArdoClientConfig(folder, Machine::Own, true) {}

// Calls ReadLocked without the lock because no other thread can know the object yet. With saving
// on, construction alone already writes the file.
ArdoClientConfig::ArdoClientConfig(const std::wstring& folder, Machine machine, bool saves)
    : fFilePath(TwWidePath(folder) / kFileName), fMachine(machine), fSaves(saves)
{
    ReadLocked();
}

ArdoClientConfig::~ArdoClientConfig() = default;

// Takes no lock, since Complete calls it while fLock may be held exclusively. The separate machine
// object is made on first use, which is during construction through Complete, so later callers
// only read the pointer.
std::wstring ArdoClientConfig::MachineId() const
{
    if (fMachine == Machine::Instance)
        return ArdoMachineConfig::GetInstance().GetUID();
    if (!fOwnMachine)
        fOwnMachine = std::make_unique<ArdoMachineConfig>(TwPathWide(fFilePath.parent_path()));
    return fOwnMachine->GetUID();
}

void ArdoClientConfig::Read()
{
    std::unique_lock<std::shared_mutex> lock(fLock);
    ReadLocked();
}

// Three cases: only the older file exists and is imported; the current file exists and is read, an
// older one beside it being ignored; neither exists and the defaults make up everything.
void ArdoClientConfig::ReadLocked()
{
    const fs::path legacy = fFilePath.parent_path() / kLegacyFileName;
    try {
        if (fs::exists(legacy) && !fs::exists(fFilePath))
            ReadLegacyLocked(legacy);
        else if (fs::exists(fFilePath))
            ArdoReadIniFile(fFilePath, fTree);
    } catch (const std::exception&) {
        // Throwing here skips the write below, so an unreadable file is not overwritten with
        // defaults.
        if (fSaves)
            throw;
        // Running on defaults: what cannot be read is left alone on disk.
        fTree.clear();
    }
    Complete();
    if (fSaves)
        WriteLocked();
}

// Because the filled tree is saved, a default becomes a stored setting at the first load. If 10350
// for Port were changed here later, files already written would keep 10350; only those without the
// key would get the new number.
void ArdoClientConfig::Complete()
{
    KeepText(fTree, L"HOST", L"Host", kDefaultHost);
    KeepInt(fTree, L"HOST", L"Port", 10350);
    KeepInt(fTree, L"HOST", L"LocalPort1", 10357);
    KeepInt(fTree, L"HOST", L"LocalPort2", 10358);
    KeepInt(fTree, L"HOST", L"EditorPort", 10361);
    KeepText(fTree, L"DOWNLOAD", L"localpath", L"");
    KeepText(fTree, L"DOWNLOAD", L"path", L"");
    KeepBool(fTree, L"ArdoENGINE", L"EngineMode", false);
    KeepText(fTree, L"ArdoENGINE", L"Host", L"localhost");
    KeepInt(fTree, L"ArdoENGINE", L"Port", 10362);
    KeepText(fTree, L"ArdoENGINE", L"Username", kDefaultEngineLogin);
    KeepText(fTree, L"ArdoENGINE", L"Password", kDefaultEngineLogin);
    // Removes the whole section with its entries, so the next save drops it from the file too.
    fTree.erase(L"ENGINE");
    KeepText(fTree, L"CRASHREPORT", L"url", L"");
    KeepBool(fTree, L"SETTINGS", L"ShowButton", false);
    // Once stored, the entries keep this id, even if MachineId answers another one in a later run.
    const std::wstring machineId = MachineId();
    KeepText(fTree, L"Autologin", L"Username", machineId);
    KeepText(fTree, L"Autologin", L"Password", machineId);
}

// With saving on this deletes the file at the given path after the import. It does not run
// Complete, so keys the import does not set stay as they were.
void ArdoClientConfig::ReadLegacy(const std::wstring& path)
{
    std::unique_lock<std::shared_mutex> lock(fLock);
    ReadLegacyLocked(TwWidePath(path));
}

// Reads into a tree of its own first, so a failure to read leaves fTree untouched. Only the keys
// listed here are carried over, and they replace what fTree held; anything else in the older file
// is lost when that file is removed.
void ArdoClientConfig::ReadLegacyLocked(const fs::path& legacy)
{
    ArdoIniTree older;
    ArdoReadIniFile(legacy, older);

    const auto copyText = [&](const wchar_t* section, const wchar_t* key, const std::wstring& fallback) {
        ArdoIniPutText(fTree, Key(section, key), ArdoIniGetText(older, Key(section, key), fallback));
    };
    const auto copyInt = [&](const wchar_t* section, const wchar_t* key, int fallback) {
        ArdoIniPutInt(fTree, Key(section, key), ArdoIniGetInt(older, Key(section, key), fallback));
    };
    // The fallback differs from the one in Complete. An older file without a host gives localhost,
    // and Complete then finds the key present and keeps it.
    copyText(L"HOST", L"Host", L"localhost");
    copyInt(L"HOST", L"Port", 10350);
    copyInt(L"HOST", L"LocalPort1", 10357);
    copyInt(L"HOST", L"LocalPort2", 10358);
    copyInt(L"HOST", L"UpdatePort", 10361);
    copyText(L"DOWNLOAD", L"localpath", L"");
    copyText(L"DOWNLOAD", L"path", L"");
    copyText(L"PDF", L"LastPath", L"");
    ArdoIniPutBool(fTree, Key(L"PDF", L"MergePdfs"), ArdoIniGetBool(older, Key(L"PDF", L"MergePdfs"), false));

    // The engine settings and the crash report address are set outright, without looking in the
    // older file.
    ArdoIniPutBool(fTree, Key(L"ArdoENGINE", L"EngineMode"), false);
    ArdoIniPutText(fTree, Key(L"ArdoENGINE", L"Host"), L"localhost");
    ArdoIniPutInt(fTree, Key(L"ArdoENGINE", L"Port"), 10362);
    ArdoIniPutText(fTree, Key(L"ArdoENGINE", L"Username"), kDefaultEngineLogin);
    ArdoIniPutText(fTree, Key(L"ArdoENGINE", L"Password"), kDefaultEngineLogin);
    ArdoIniPutText(fTree, Key(L"CRASHREPORT", L"url"), L"");

    if (!fSaves)
        return;
    // The older file goes only once its settings are safe in the new one.
    WriteLocked();
    fs::remove(legacy);
}

void ArdoClientConfig::Write()
{
    // Shared is enough because saving only reads the tree, so getters need not wait for the disk.
    std::shared_lock<std::shared_mutex> lock(fLock);
    WriteLocked();
}

void ArdoClientConfig::WriteLocked()
{
    // Answers with a log entry instead of an exception, so in such a run the setters still take
    // effect for the getters until the program ends.
    if (!fSaves) {
        ARDO_LOG(warning) << L"The client configuration is not saved in this run: its file could not be loaded.";
        return;
    }
    ArdoWriteIniFile(fFilePath, fTree);
}

void ArdoClientConfig::SetDefaultApp(const std::wstring& extension, const std::wstring& application)
{
    // Checked before anything changes, so a refused name or value leaves both tree and file as
    // they were. The extension becomes a section name: for "txt" the application is stored as
    // DefaultApp in section txt.
    if (!ArdoIniCanHoldName(extension) || !ArdoIniCanHoldValue(application)) {
        ARDO_LOG(warning) << L"The application for the extension \"" << extension
                          << L"\" cannot be stored in the client configuration.";
        return;
    }
    std::unique_lock<std::shared_mutex> lock(fLock);
    ArdoIniPutText(fTree, ArdoIniKey(extension, L"DefaultApp"), application);
    WriteLocked();
}

void ArdoClientConfig::SetLastDirForEditFile(const std::wstring& folder)
{
    if (!ArdoIniCanHoldValue(folder)) {
        ARDO_LOG(warning) << L"The folder \"" << folder << L"\" cannot be stored in the client configuration.";
        return;
    }
    std::unique_lock<std::shared_mutex> lock(fLock);
    ArdoIniPutText(fTree, Key(L"ImportMainComp", L"LastDirForEditFile"), folder);
    WriteLocked();
}

// Returns a copy, so the result stays valid after the lock is released and another thread changes
// the tree.
std::wstring ArdoClientConfig::Text(const ArdoIniTree::path_type& key, const std::wstring& fallback) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    return ArdoIniGetText(fTree, key, fallback);
}

int ArdoClientConfig::Int(const ArdoIniTree::path_type& key, int fallback) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    return ArdoIniGetInt(fTree, key, fallback);
}

bool ArdoClientConfig::Bool(const ArdoIniTree::path_type& key, bool fallback) const
{
    std::shared_lock<std::shared_mutex> lock(fLock);
    return ArdoIniGetBool(fTree, key, fallback);
}

// For keys that Complete stores, the fallbacks in these getters repeat its values; change both
// together.
std::wstring ArdoClientConfig::GetHost() const { return Text(Key(L"HOST", L"Host"), kDefaultHost); }
int ArdoClientConfig::GetPort() const { return Int(Key(L"HOST", L"Port"), 10350); }
int ArdoClientConfig::GetLocalPort1() const { return Int(Key(L"HOST", L"LocalPort1"), 10357); }
int ArdoClientConfig::GetLocalPort2() const { return Int(Key(L"HOST", L"LocalPort2"), 10358); }
std::wstring ArdoClientConfig::GetLocalPath() const { return Text(Key(L"DOWNLOAD", L"localpath"), L""); }
std::wstring ArdoClientConfig::GetDownloadPath() const { return Text(Key(L"DOWNLOAD", L"path"), L""); }
bool ArdoClientConfig::GetEngineMode() const { return Bool(Key(L"ArdoENGINE", L"EngineMode"), false); }
std::wstring ArdoClientConfig::GetEngineHost() const { return Text(Key(L"ArdoENGINE", L"Host"), L"localhost"); }
int ArdoClientConfig::GetEnginePort() const { return Int(Key(L"ArdoENGINE", L"Port"), 10362); }
// Treats zero and negative entries like missing ones. A ReceiveTimeout of -5 gives 600, while an
// ExchangeTimeout of -5 gives 0, the one getter here whose result can be 0.
int ArdoClientConfig::PositiveInt(const ArdoIniTree::path_type& key, int fallback) const
{
    const int value = Int(key, fallback);
    return value > 0 ? value : fallback;
}
// Complete does not store the keys of these limits, so a new fallback here reaches every
// installation whose file does not set them.
int ArdoClientConfig::GetConnectTimeout() const { return PositiveInt(Key(L"HOST", L"ConnectTimeout"), 60); }
int ArdoClientConfig::GetReceiveTimeout() const { return PositiveInt(Key(L"HOST", L"ReceiveTimeout"), 600); }
int ArdoClientConfig::GetExchangeTimeout() const { return PositiveInt(Key(L"HOST", L"ExchangeTimeout"), 0); }
int ArdoClientConfig::GetStartupTimeout() const { return PositiveInt(Key(L"HOST", L"StartupTimeout"), 10); }
int ArdoClientConfig::GetMaxReplySize() const { return PositiveInt(Key(L"HOST", L"MaxReplySize"), 32); }
int ArdoClientConfig::GetMaxDeclaredSize() const { return PositiveInt(Key(L"HOST", L"MaxDeclaredSize"), 32); }
int ArdoClientConfig::GetMaxAttachmentSize() const
{
    return PositiveInt(Key(L"HOST", L"MaxAttachmentSize"), 16384);
}
std::wstring ArdoClientConfig::GetEngineUserName() const
{
    return Text(Key(L"ArdoENGINE", L"Username"), kDefaultEngineLogin);
}
std::wstring ArdoClientConfig::GetEnginePassword() const
{
    return Text(Key(L"ArdoENGINE", L"Password"), kDefaultEngineLogin);
}
std::wstring ArdoClientConfig::GetCrashReportUrl() const { return Text(Key(L"CRASHREPORT", L"url"), L""); }
std::wstring ArdoClientConfig::GetAutologinUsername() const
{
    const std::wstring machineId = MachineId();
    return Text(Key(L"Autologin", L"Username"), machineId);
}
bool ArdoClientConfig::GetReimportImages() const { return Bool(Key(L"IMPORT", L"reimportimages"), false); }
std::wstring ArdoClientConfig::GetReimportPath() const { return Text(Key(L"IMPORT", L"reimportpath"), L""); }
std::wstring ArdoClientConfig::GetUrlOpener() const { return Text(Key(L"HOST", L"UrlOpener"), L"xdg-open"); }
std::wstring ArdoClientConfig::GetLastDirForEditFile() const
{
    return Text(Key(L"ImportMainComp", L"LastDirForEditFile"), L"");
}

std::wstring ArdoClientConfig::GetDefaultApp(const std::wstring& extension) const
{
    return Text(ArdoIniKey(extension, L"DefaultApp"), L"");
}

int ArdoClientConfig::GetMessageChoice(const std::wstring& identifier) const
{
    // For the identifier "A" this reads section MSGCHOICE_A and gives 2 when nothing is stored.
    // The key's spelling must stay as it is, or choices already in files would no longer be found.
    return Int(ArdoIniKey(L"MSGCHOICE_" + identifier, L"reasign"), 2);
}

bool ArdoLoadConfiguration()
{
    // The machine's first: the client configuration asks it for the
    // Autologin defaults.
    const bool machine = ArdoMachineConfig::UseDefaultsOnError();
    // Called in a statement of its own so that it runs even when the machine's configuration
    // failed; joining the two calls with && would skip it.
    const bool client = ArdoClientConfig::UseDefaultsOnError();
    return machine && client;
}
