#pragma once

// Fetches a set of editorial documents from the server in one exchange
// ("Get documents"), saves their files into the user's local repository,
// opens them as page documents, writes the server's view of each into its
// document data and keeps the opened documents by server id until the
// caller closes or forgets them. One fetcher serves one task: made on the
// stack, ids added, GetDocuments called once, the documents worked on and
// closed or forgotten before the fetcher goes. Destroying it forgets the
// documents without closing them.
//
// A document already open (the user's, or one another fetcher holds) is not
// opened a second time: the fetcher takes the open one. A fetcher's close
// (CloseDocument, CloseDocuments, an undone fetch) closes a document only
// when a fetcher opened it and no other fetcher still holds it; the others
// are only forgotten (the last holder closes it).
//
// ArdoModel's engine adds its own operations (ArdoIDEngine/
// ArdoDocFromServerEngine.cpp, ...Put.cpp and ...Pdf.cpp, compiled into
// ArdoModel only): it stamps its request-wide settings into
// the fetcher, registers a document built in the host as a server document,
// undoes fetches and puts documents back. Every request those operations
// build carries the transfer stamps: the non-owned-transaction flag, and
// the transaction when one is set.

#include "DLDocument.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class DLPage;
class SCPutDocument;
class SDArrayInfoEI;
class SDInfoDoc;
class SoapCommand;

class ArdoDocFromServer {
public:
    ArdoDocFromServer() = default;
    virtual ~ArdoDocFromServer();
    ArdoDocFromServer(const ArdoDocFromServer&) = delete;
    ArdoDocFromServer& operator=(const ArdoDocFromServer&) = delete;

    void AddDocumentId(int32_t id) { fDocumentIds.insert(id); }
    void AddPageId(int32_t id) { fPageIds.insert(id); }
    // Documents of the pages of these EIs.
    void AddEiDocumentId(int32_t id) { fEiDocumentIds.insert(id); }
    // Ids that travel with every request on these documents.
    void AddExtraId(int32_t id) { fExtraIds.insert(id); }
    // The requests continue this server transaction (0: none).
    void SetTransactionId(int32_t id) { fTransactionId = id; }
    // The documents request is sent as this user's (0: the session's).
    void SetActingUserId(int32_t id) { fActingUserId = id; }
    void SetNonOwnedTransaction(bool value) { fNonOwnedTransaction = value; }
    // The engine's settings of the put (ignored by the fetch itself).
    void SetEditorMerge(bool value) { fEditorMerge = value; }
    // Only these PDF presets make PDFs (none given: all).
    void AddPresetFilterId(int32_t id) { fPresetFilter.insert(id); }
    void SetPagePrintPreset(int32_t pageId, int32_t presetId) { fPagePrintPresets[pageId] = presetId; }

    // Sends the ids (pages in slot 0, documents in slot 1, EIs in slot 2,
    // further ids in slot 7) with the four flags in slots 3, 4, 5 and 8,
    // receives the files into the repository folder "Paginas/<id>" of the
    // smallest page id (else document id, else EI id), opens each document
    // (or takes the open one, see above) and records it: a document it
    // opened takes the server's id, version, first page and EIs, and is a
    // page document unless its file names another kind; one taken keeps
    // its own data and learns the EIs of the reply. Throws TwSoapException: 36 without any id or for a reply record
    // that cannot be read, the server's code and text when the call fails,
    // 34 with the path when a file does not open. On a failure the documents
    // this call opened are closed again and forgotten.
    void GetDocuments(bool slot3, bool slot4, bool slot5, bool slot8);
    // Binds `page` to the first right-hand page (odd number) or left-hand
    // page (even number) of the open page document with the server id, or
    // to its first page when none is. TwSoapException 36 "Document page not
    // found" when no such document is open.
    void GetPage(int32_t documentId, int32_t pageNumber, DLPage& page);
    // Closes the fetched document with the id (after a check-in or
    // silently) when a fetcher opened it and no other holds it, has the
    // content manager release its contents, and forgets it.
    void CloseDocument(int32_t documentId, bool afterCheckin);
    // CloseDocument for every fetched document, ascending.
    void CloseDocuments(bool afterCheckin);
    // Forgets the documents (they stay open) and deletes the temporary files.
    void Clear();
    // Deletes the temporary files (page PDFs of a preview, content packages
    // of a put).
    void RemoveTempFiles();

    // The documents GetDocuments opened or took, by server id.
    const std::map<int32_t, DLDocument>& GetFetchedDocuments() const { return fDocuments; }
    // True when this fetcher opened the document of the id itself.
    bool HasOpened(int32_t documentId) const { return fOpened.count(documentId) != 0; }

    // ---- The engine's operations (ArdoModel only) ----
    // Registers the open document, built in the host, as a server document
    // with its pages and the entities of its items (register-document-pages,
    // `a` and `b` in slots 1 and 2), takes the ids the server answers, keeps
    // the document under its new id and saves it as "Paginas/<id>/<server
    // name><extension of its displayed name>" in the user's repository.
    // Items of entity types up to 100 lose their entity; items of the same
    // entity of a higher type are re-pointed together to the entity the
    // server made for them. TwSoapException: the server's code and text
    // when it refuses, 25 when the file cannot be saved (the document then
    // stays open with the ids it already took).
    void ImportDocument(DLDocument& document, int32_t a, int32_t b);
    // Tells the server to undo the fetch of the document (its entities
    // taken for editing travel with it), then closes it, has the content
    // manager release it and forgets it. TwSoapException with the server's
    // code and text when the server refuses; the document then stays open
    // and kept.
    void UndoGetDocument(DLDocument& document);
    // UndoGetDocument for every kept document, ascending by id; a document
    // whose undo fails (any TwException) is closed, released and forgotten
    // all the same, so none is kept afterwards.
    void UndoAllDocuments();
    // PutDocument (closing, with the editor package) for every kept
    // document, ascending by id; the first failure stops and is raised.
    void PutAllDocuments();

    // Saves the document, synchronises its pages with the server (which
    // locks it), checks it when the server asks, merges the server's newer
    // version, makes the page PDFs and sends it back ("Put document") with
    // its pages, EIs, binaries and PDFs. With `keepOpen` it stays open with
    // its new version, else it is closed and forgotten; with
    // `withEditorPackage` its content package goes along when the server
    // names an editor document. TwSoapException on a failure (the server's
    // code, else 66); a failure after the synchronisation unlocks the
    // document once. The PDFs are removed once the server has taken them.
    void PutDocument(DLDocument& document, bool keepOpen, bool withEditorPackage);
    // Exports the page as "PDF_<user>_<page>.pdf" (with the suffix
    // "PDF_<user>_<page>OP_(P<preset>).pdf") in the user's PDF folder, the
    // prefix being the plain name of `givenPath`; the preset's name, else
    // the default preset. Its path, with the page's size in points; empty
    // when the export failed.
    std::wstring GetPagePdfPath(const std::wstring& givenPath, const DLPage& page, const std::wstring& presetName,
                                const std::wstring& exportText, double& width, double& height, int32_t presetId,
                                bool presetSuffix);
    // Makes the page's PDF and appends its preview record (kind 1 own
    // preset, 2 further preset) to the put, and, without the suffix and
    // with server preference 16, the record of its low-resolution copy
    // (kind 3). The files made are added to `files`.
    void AddPagePdfPreview(SCPutDocument& put, const std::wstring& pdfFolder, int32_t documentId, int32_t kind,
                           const DLPage& page, int32_t presetId, const std::wstring& presetName,
                           const std::wstring& exportText, bool presetSuffix, std::vector<std::wstring>& files);
    // Joins the page PDFs of the open document with the server id (each
    // with the page's print preset) into "PDF_U<user>_D<document>.pdf" and
    // uploads it for the user; the preview's file name. TwSoapException: 2
    // "Doc Id: %d" when the document is not open, the server's code and
    // text when a call fails, 20 for a preset, 36 for the joining.
    std::wstring MakeDocumentPreviewToUser(int32_t documentId, int32_t userId = 0);

    // The identity the server gave a document it registered: its id,
    // content element, group, publication instance and type, version 0.
    static void ApplyRegisteredIdentity(DLDocument& document, const SDInfoDoc& info);
    // The linked ids, texts and types of the entities in the server's
    // record of the document.
    static void ApplyEiTable(DLDocument& document, const SDInfoDoc& info);

protected:
    // Sets the request's non-owned-transaction flag and continues the
    // fetcher's transaction when it has one.
    void StampRequest(SoapCommand& command) const;
    // Writes the server's entity records of the document into its entity
    // table.
    static void ApplyEiRecords(DLDocument& document, int32_t documentId, const SDArrayInfoEI& eis);
    // Closes the document when a fetcher opened it and no other holds it,
    // has the content manager release the id's contents and forgets the id.
    void CloseAndForget(DLDocument& document, int32_t documentId, bool afterCheckin);
    // Keeps the document under the id (`opened`: this fetcher opened it).
    void Keep(int32_t documentId, const DLDocument& document, bool opened);
    // Lets go of the id's document without closing it.
    void Forget(int32_t documentId);

    std::set<int32_t> fPageIds;
    std::set<int32_t> fDocumentIds;
    std::set<int32_t> fExtraIds;
    std::set<int32_t> fPresetFilter;
    std::list<std::wstring> fTempFiles;  // page PDFs of a preview; deleted by Clear
    std::map<int32_t, int32_t> fPagePrintPresets;
    std::map<int32_t, DLDocument> fDocuments;  // through Keep and Forget only
    std::set<int32_t> fOpened;                 // ids of the documents this fetcher opened
    std::set<int32_t> fEiDocumentIds;
    int32_t fTransactionId = 0;
    int32_t fActingUserId = 0;
    bool fEditorMerge = false;
    bool fNonOwnedTransaction = false;
    int32_t fEditorDocumentId = 0;  // answered by a put's page synchronisation
    std::list<std::wstring> fEditorPackages;  // content packages of a put; deleted by Clear
};
