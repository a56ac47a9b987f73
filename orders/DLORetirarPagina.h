#pragma once

// Checks pages or information entities (EIs) out of the editorial server:
// one check-out command reserves them and answers one document record per
// page document concerned; the order then downloads what it needs into the
// user's "Temp" folder, places the page documents in the repository
// ("Paginas/<id>", or "SoloLectura/<id>" for read-only copies), opens them
// (or the user's local copy, merging the server's newer pages into it),
// writes the server's identities into them and compares their styles with
// the server's styles documents, each downloaded once per run.
//
// Every failure is the order's result (server calls: the server's code, or
// 36 without one), so that a caller through the mini server is told. All
// host commands of a run are one command sequence, with the model's
// observers suspended.

#include "DLOrden.h"

#include <set>
#include <string>
#include <vector>

class DLDocument;
class SDInfoDoc;

class DLORetirarPagina : public DLOrden {
public:
    // Always signals: a queued check-out always wakes its caller.
    DLORetirarPagina();

    void SetReadOnly(bool value) { fReadOnly = value; }
    void SetCheckoutLayout(bool value) { fCheckoutLayout = value; }
    void SetCheckoutContent(bool value) { fCheckoutContent = value; }
    void SetAllEis(bool value) { fAllEis = value; }
    void SetStageId(int value) { fStageId = value; }
    // Duplicates stay; the lists go to the server in this order.
    void AddPage(int pageId) { fPages.push_back(pageId); }
    void AddEi(int eiId) { fEis.push_back(eiId); }

    bool IsReadOnly() const { return fReadOnly; }
    bool GetCheckoutLayout() const { return fCheckoutLayout; }
    bool GetCheckoutContent() const { return fCheckoutContent; }
    bool GetAllEis() const { return fAllEis; }
    int GetStageId() const { return fStageId; }
    const std::vector<int>& GetPages() const { return fPages; }
    const std::vector<int>& GetEis() const { return fEis; }

    void Ejecutar() override;

    // The user's local copy of the record's document: "Paginas/<id>/" and
    // the record's local name with ".indd", else "p<id>(<local version,
    // five digits>).indd". Empty when the name is not a plain file name.
    std::wstring GetLocalCopyPath(const SDInfoDoc& record) const;
    // Moves the downloaded file from `tempFolder` into the repository under
    // the record's name; its path, or empty (after a warning and with the
    // order's result set) when it could not be placed. A file already there
    // is replaced only by a complete move.
    std::wstring PlaceDownloadedFile(const SDInfoDoc& record, const std::wstring& tempFolder);
    // The record written into an open document: read-only flag, the merge
    // of newer server pages into a local copy, version, identities, pages,
    // EIs, locks and the styles check; then saved when modified.
    void UpdateOpenedDocument(DLDocument& document, const SDInfoDoc& record, bool alreadyLocal);
    void ApplyDocumentInfo(DLDocument& document, const SDInfoDoc& record);
    void CheckDocumentStyles(DLDocument& document, const SDInfoDoc& record);
    // One warning with the differences of every document as its details.
    void ShowStylesWarning() const;

    const std::wstring& GetStylesReport() const { return fStylesReport; }

private:
    struct Download {
        std::wstring fileName;
        int documentType;
    };
    // Fills the download list from the reply; false (result set) when a
    // record cannot be read.
    bool ListDownloads(const class SCCheckOut& command, std::vector<Download>& downloads);
    // False (warning shown, result set) at the first download that failed.
    bool DownloadAll(const std::vector<Download>& downloads, const std::wstring& tempFolder);
    void OpenDocuments(const class SCCheckOut& command, const std::wstring& tempFolder);
    // False (warning shown, result set) when the file did not open.
    bool OpenPath(const std::wstring& path, DLDocument& document);
    // The documents of the check-out that the user has no local work in
    // (not open, no local copy to use), by record position.
    std::vector<bool> WithoutLocalWork(const class SCCheckOut& command) const;
    // After a failure: the check-out of each such document that did not
    // open is given back, so that the server holds nothing the user cannot
    // work on.
    void GiveBackUnopened(const class SCCheckOut& command, const std::vector<bool>& withoutLocalWork);
    void Fail(int code, const std::wstring& message);

    bool fReadOnly = false;
    bool fCheckoutLayout = false;
    bool fCheckoutContent = false;
    bool fAllEis = false;
    int fStageId = 0;
    std::vector<int> fPages;
    std::vector<int> fEis;
    std::wstring fStylesReport;
    bool fStylesChanged = false;
};
