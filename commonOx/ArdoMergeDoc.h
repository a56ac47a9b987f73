#pragma once

// The merge of the server's newer version of a page document (or of a
// content document) into the document open here. The newest version is
// downloaded into the document's repository folder (a version the server
// names into "Temp"), opened as a second document, and its boxes merged
// into the open one page by page (DLDocument::MergePageItemsFrom); the
// downloaded document is closed silently afterwards and its file stays.
// Everything the merge changes in the open document is one host command
// sequence, with the model's observers quiet meanwhile. An instance serves
// one call.

#include <cstdint>
#include <map>
#include <string>

class DLDocument;
class ICommandSequence;
class SDInfoDoc;

// A host command sequence held for its caller.
struct TwCommandSequenceHolder {
    ICommandSequence* sequence = nullptr;
};
void TwBeginCommandSequence(TwCommandSequenceHolder& holder);
// Ends the held sequence. A host command that failed inside it is not
// reported: what succeeded is kept.
void TwEndCommandSequence(TwCommandSequenceHolder& holder);

class ArdoMergeDoc {
public:
    ArdoMergeDoc() = default;
    virtual ~ArdoMergeDoc() = default;
    ArdoMergeDoc(const ArdoMergeDoc&) = delete;
    ArdoMergeDoc& operator=(const ArdoMergeDoc&) = delete;

    // The server's newest version into the open page document with the
    // server id; false when none is open or the download failed.
    bool MergeIntoDocument(int32_t documentId);
    // The version the record names ("Download documents" into "Temp"): a
    // page document (type 1) is opened and merged, a content document
    // (type 10) merged through its content package; false for other types
    // and when the download or the opening failed.
    bool MergeDocument(const SDInfoDoc& record, DLDocument& target);
    // Downloads the newest version of the target's document into its
    // repository folder and opens it into `downloaded` (observer detached,
    // record applied); false when the call failed or it did not open.
    bool DownloadLastDocument(DLDocument& downloaded, DLDocument& target);
    // Writes the record's ids, version, type and pages into the document.
    bool ApplyDocInfo(DLDocument& document, const SDInfoDoc& record);
    // Each page record's id, order, position and EI into the page data of
    // the page at its position (1-based; pages the document lacks are
    // passed over).
    static void ApplyPageInfo(DLDocument& document, const SDInfoDoc& record);
    bool MergePageDocument(DLDocument& source, DLDocument& target);
    // The package's entities handed to the session's content-element
    // manager (those whose content the user edits left out); false when the
    // package could not be read (logged).
    bool MergeContentDocument(const std::wstring& path, DLDocument& target);

    const std::wstring& GetDownloadedPath() const { return fDownloadedPath; }

    // ---- The related editor document (the engine's) ----
    // The editor document's entity stands for the entity placed here; a
    // later pair of the same editor entity replaces the earlier.
    void SetEiMapping(int32_t editorEiId, int32_t placedEiId);
    // A content package merged later unpacks into the folder.
    void SetWorkFolder(bool useFolder, const std::wstring& folder);
    // Downloads the editor document (a content package) of the name for the
    // user into the user's temporary folder, merges it into the document
    // (MergeContentDocument) and removes the download. False when the
    // download or the merge failed.
    bool MergeEditorDocument(int32_t userId, const std::wstring& fileName, DLDocument& document);

private:
    bool fSourceFlag = false;
    std::wstring fSourceText;
    std::wstring fDownloadedPath;
    std::wstring fDocumentsFolder;
    std::map<int, int> fEiMap;
};
