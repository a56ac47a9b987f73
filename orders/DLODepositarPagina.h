#pragma once

// The check-in of a page document: checks, previews, page synchronisation
// with the server (which locks the document), merge of the server's
// changes, a backup copy, page PDFs, the uploads of the document, its
// content files and PDFs, the related editor document and finally the
// check-in command with a record per EI, page preview and binary. After a
// successful check-in the EIs give back their check-outs (unless it is a
// revision) and the document closes when nothing of it stays checked out.
//
// A run that stops after the synchronisation unlocks the document exactly
// once; nothing local is removed before the server has the new version.
//
// Made by the mini server's check-in request (signal on, queued) or by the
// user interface (signal off, run at once). Main thread only.

#include "DLDocument.h"
#include "DLOrden.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class ArdoServerCall;
class SCCheckIn;
class SCSyncDocPages;
class SDInfoDoc;

class DLODepositarPagina : public DLOrden {
public:
    DLODepositarPagina(bool signal, bool revision, bool layout, bool content);
    ~DLODepositarPagina() override;

    void AddEi(int32_t eiId) { fEis.insert(eiId); }
    void AddPage(int32_t pageId) { fPages.insert(pageId); }
    void SetPageStages(const std::map<int32_t, int32_t>& stages) { fPageStages = stages; }
    void SetEiStages(const std::map<int32_t, int32_t>& stages) { fEiStages = stages; }
    void SetSkipChecks(bool skip) { fSkipChecks = skip; }

    void Ejecutar() override;

    const std::set<int32_t>& GetEis() const { return fEis; }
    const std::set<int32_t>& GetPages() const { return fPages; }
    bool GetRevision() const { return fRevision; }
    bool GetLayout() const { return fLayout; }
    bool GetContent() const { return fContent; }
    const std::vector<std::wstring>& GetPagePdfFiles() const { return fPdfFiles; }

    // ---- Steps (each on this order, in the run's sequence) ----
    // Which pages and EIs the server wants checked, and whether styles
    // must be correct; false when nothing was asked or the call failed.
    bool GetStageInfo(ArdoServerCall& call);
    // The problems report; false when the check-in must stop.
    bool Preflight(ArdoServerCall& call);
    // False when a listed frame's link is outdated or a binary is not in a
    // closing stage (then `binaries` is set).
    bool CheckImageLinks(ArdoServerCall& call, bool& binaries);
    // Compares the document's styles with the server's styles document.
    bool CheckDocStyles(ArdoServerCall& call);
    bool SyncPages(ArdoServerCall& call, SCSyncDocPages& sync, SCCheckIn& checkIn);
    bool RemoveForeignBoxes();
    bool MergeServerChanges(const SDInfoDoc& record);
    bool BackupDocument();
    bool MakePagePdfs(SCCheckIn& checkIn, std::vector<std::wstring>& files);
    // Deletes each file of the list that exists.
    static void DeleteFiles(const std::vector<std::wstring>& files);

private:
    struct PagePreset {
        int32_t id = 0;
        std::wstring name;
        int32_t version = 0;
        bool onlyWithEi = false;
    };

    // Steps 9 to 18 of the run; false stops it.
    bool Previews(ArdoServerCall& call);
    bool Uploads(ArdoServerCall& call, SCCheckIn& checkIn);
    void FillCheckIn(SCCheckIn& checkIn);
    void FinishCheckin(SCCheckIn& checkIn);
    // Stores the failure of a server command: its own code and text, or 36
    // when the exchange brought no reply.
    void SetCommandFailure(const class SoapCommand& command, const std::wstring& fallback);
    void DeletePackage();

    DLDocument fDocument;
    std::wstring fDocumentPath;
    std::wstring fBackupPath;  // the copy without check-out flags that is uploaded
    std::set<int32_t> fEis;
    std::set<int32_t> fPages;
    std::map<int32_t, int32_t> fPageStages;
    std::map<int32_t, int32_t> fEiStages;
    bool fRevision;
    bool fLayout;
    bool fContent;
    std::vector<std::wstring> fPdfFiles;
    double fImageResolution = 72.0;
    double fImageScale = 1.0;
    int32_t fPreviewWidth = 0;
    std::map<int32_t, PagePreset> fPagePresets;
    std::map<int32_t, std::vector<PagePreset>> fExtraPresets;
    std::map<int32_t, std::wstring> fPageOutputTexts;
    bool fSkipChecks = false;
    std::set<int32_t> fStageCheckedEis;
    std::set<int32_t> fStageCheckedPages;
    bool fStrictStyles = false;
    bool fUnlockAtEnd = false;
    bool fAllPagesPdf = false;
    int32_t fRelatedEditorDocId = 0;
    std::wstring fPackagePath;
};
