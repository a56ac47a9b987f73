#pragma once

// The host's PDF export presets kept in step with the server's (".joboptions"
// files with a server id, a name and a version). The host does not know a
// preset's server version, so it is written at the end of the preset's
// description: "\nversion:" and the decimal version. Made on the stack for
// one task; every failure is answered by the result (false, 1 or -1) and
// the error text, which keeps the last failure's text until replaced.

#include "InterfacePtr.h"
#include "PMString.h"
#include "UIDRef.h"

#include <cstdint>
#include <string>
#include <vector>

class IPDFExportStyleList;

class ArdoPdfPresets {
public:
    ArdoPdfPresets();
    explicit ArdoPdfPresets(const std::wstring& name);
    ArdoPdfPresets(const ArdoPdfPresets&) = delete;
    ArdoPdfPresets& operator=(const ArdoPdfPresets&) = delete;

    bool SetName(const std::wstring& name);
    // The index of the host's preset with this name; -1 when none.
    int32_t FindInDesignIndex() const;
    // The version in the description of the host's preset with this name;
    // -1 when there is none.
    int32_t GetInDesignVersion() const;
    // Writes the version into the description of the host's preset at the
    // index.
    void SetInDesignVersion(int32_t index, int32_t version);
    // Adds a preset with this name from a ".joboptions" file, the version
    // written into its description; 0 on success, else the host's error.
    int32_t AddToInDesign(const std::wstring& path, int32_t version);
    // Makes the host's preset of the name the server's at the version:
    // nothing when it already is, else replaced by the server's file. When
    // the replacement fails, the host's former preset is put back.
    bool Sync(int32_t serverId, const std::wstring& name, int32_t version);
    // Sync with the name and version the server gives for the id.
    bool SyncFromServer(int32_t serverId);
    // Lets the user edit the server's preset in the host and stores the
    // result on the server: 1 done, 0 cancelled, -1 failed.
    int32_t Edit(int32_t serverId);
    // Stores the host's preset at the index on the server (a new server
    // preset, stamped version 1, when the server id is 0).
    bool Upload(int32_t index, int32_t serverId, const std::wstring& name);
    // The host's preset names in list order; without `all` only those the
    // host marks as its own or read-only.
    std::vector<std::wstring> ListPresetNames(bool all) const;
    std::wstring GetDefaultPresetName() const;
    // Writes the host's preset at the index as a ".joboptions" file; true
    // when it was written.
    bool ExportPresetToFile(int32_t index, const std::wstring& path) const;

    const std::wstring& GetErrorText() const { return fErrorText; }
    int32_t GetServerPresetId() const { return fServerPresetId; }

private:
    InterfacePtr<IPDFExportStyleList> QueryList() const;
    // The preset's temporary file: its plain name in the repository's
    // "Temp" folder, the extension replaced by ".joboptions"; empty when the
    // name gives no file name.
    std::wstring TempFile() const;
    // Runs the host's add-preset command over settings given as bytes (a
    // deleted preset put back).
    void Restore(const std::string& jobOptions);

    int32_t fServerPresetId = 0;
    bool fHasName = false;
    std::wstring fName;
    InterfacePtr<IPMUnknown> fWorkspace;
    UIDRef fWorkspaceRef;
    PMString fHostName;
    std::wstring fErrorText;
};
