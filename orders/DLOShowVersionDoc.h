#pragma once

// Opens versions of editorial documents for viewing: older versions fetched
// from the server, or the local backup copies, each copied into the
// document's version folder ("VersionControl/<id>") and opened as a detached
// copy without any editorial data, so that saving it changes nothing on the
// server. A version already open is not opened again.

#include "DLOrden.h"

#include <string>
#include <vector>

class DLDocument;

class DLOShowVersionDoc : public DLOrden {
public:
    struct Version {
        int documentId = 0;
        int version = 0;
        bool local = false;
        std::wstring fileName;  // the backup copy's name, for a local entry
    };

    explicit DLOShowVersionDoc(bool signal);

    void AddVersion(int documentId, int version, bool local, const std::wstring& fileName);
    const std::vector<Version>& GetVersions() const { return fVersions; }

    void Ejecutar() override;

    // Takes every editorial trace out of an opened copy: page and document
    // data, EI table, item data (binary and autotag ids kept), locks and tag
    // attributes; then saves it when modified.
    static void DetachDocument(DLDocument& document);

private:
    void DownloadVersion(int documentId, int version);
    void OpenLocalVersion(int documentId, const std::wstring& fileName);
    void AskRemoveLocalInfo(int documentId, const std::wstring& path);

    std::vector<Version> fVersions;
};
