#pragma once

// The editorial data of one document, kept in the document's black-box
// store under key 0xC1A00 as a record of version 6: the server identity
// (document id, type, version, first page, two publication-side ids, a
// name), the counters the document hands out (box ids and text-flow ids),
// the information entities (EIs) the document knows and the previews of its
// tables.
//
// One object exists per open document: ArdoModel's model utilities keep
// them, and both plug-ins reach a document's data only through
// ArdoAcquireDocData and ArdoReleaseDocData, which count references. The
// object loads in its constructor; Save writes it when it changed, and the
// last release writes it too.
//
// Records of older versions are read: version 1 without its EI entries,
// versions 1 and 2 without the text-flow counter, versions up to 3 without
// table previews, versions up to 5 without ServerValue27.

#include "TwDocEiInfo.h"
#include "TwDocTablePreviewInfo.h"
#include "TwOxChange.h"
#include "TwSerializable.h"
#include "UIDRef.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class TwOxDocData : public TwSerializable {
public:
    static constexpr int32_t kVersion = 6;

    // Binds the document and loads its record (defaults when it has none or
    // it cannot be read); one reference.
    explicit TwOxDocData(const UIDRef& document);
    // Writes the record when it changed and was not removed.
    ~TwOxDocData() override;
    TwOxDocData(const TwOxDocData&) = delete;
    TwOxDocData& operator=(const TwOxDocData&) = delete;

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    // Writes the record when it changed (header version 1); a removed record
    // is not written again.
    void Save();
    // Erases the document's record; nothing is written afterwards.
    void RemoveBlob();
    // Erases the document's record and puts every field back to its
    // default, as a fresh read of the now empty store would; unlike
    // RemoveBlob, the object stays in use and later changes are written.
    void Clear();
    // The document is closing while others still hold the data: it leaves
    // the cache (ArdoDetachDocData) and is never written again.
    void Detach();
    bool IsDetached() const { return fDetached; }

    const UIDRef& GetDocument() const { return fDocument; }
    // The key of the document's data among the open documents.
    uint64_t GetDataBaseKey() const { return reinterpret_cast<uint64_t>(fDocument.GetDataBase()); }
    bool IsDirty() const { return fDirty; }
    bool IsRemoved() const { return fRemoved; }

    // References (the cache's protocol): one at creation.
    int32_t AddReference() { return ++fReferences; }
    // Lowers the count and returns the new one.
    int32_t DropReference() { return --fReferences; }
    int32_t GetReferenceCount() const { return fReferences; }

    // ---- Fields ----
    // The server id (0: not an editorial document).
    int32_t GetDocumentId() const { return fDocumentId; }
    // 1 page document, 9 document-styles document, 10 content-package document.
    int32_t GetDocumentType() const { return fDocumentType; }
    bool GetLinkedToServer() const { return fLinkedToServer; }
    // The last box id handed out.
    int32_t GetLastId() const { return fLastId; }
    int32_t GetVersion() const { return fVersion; }
    int32_t GetPublicationId() const { return fPublicationId; }
    int32_t GetPublicationId2() const { return fPublicationId2; }
    const std::wstring& GetDocumentName() const { return fDocumentName; }
    int32_t GetFirstPageId() const { return fFirstPageId; }
    // The next text-flow id to hand out (0: none handed out yet).
    int32_t GetLastTextFlowId() const { return fLastTextFlowId; }
    // Field 27 of the server's document record, kept at check-out.
    int32_t GetServerValue27() const { return fServerValue27; }

    // Dirty only when the value changes.
    void SetDocumentId(int32_t value) { TwOxChange(fDocumentId, value, fDirty); }
    void SetDocumentType(int32_t value) { TwOxChange(fDocumentType, value, fDirty); }
    void SetLastId(int32_t value) { TwOxChange(fLastId, value, fDirty); }
    void SetLastTextFlowId(int32_t value) { TwOxChange(fLastTextFlowId, value, fDirty); }
    void SetVersion(int32_t value) { TwOxChange(fVersion, value, fDirty); }
    void SetLinkedToServer(bool value) { TwOxChange(fLinkedToServer, value, fDirty); }
    // Always dirty.
    void SetFirstPageId(int32_t value) { Assign(fFirstPageId, value); }
    void SetPublicationId(int32_t value) { Assign(fPublicationId, value); }
    void SetPublicationId2(int32_t value) { Assign(fPublicationId2, value); }
    void SetServerValue27(int32_t value) { Assign(fServerValue27, value); }
    void SetDocumentName(const std::wstring& value) { Assign(fDocumentName, value); }

    // ---- EIs ----
    TwDocEiInfo* FindEi(int32_t id) const;
    bool HasEi(int32_t id) const { return FindEi(id) != nullptr; }
    // The first entry, in id order, linked under that id; null when none.
    TwDocEiInfo* FindEiByLinkedId(int32_t linkedId) const;
    // Copies the entry over the one of its id, or adds a copy.
    void PutEi(const TwDocEiInfo& entry);
    void EraseEi(int32_t id);
    void ClearEiTable();
    // Every entry: PageId 0 for types above 1, Placed false.
    void ResetEiPlacements();
    void GetEiIds(std::set<int32_t>& ids) const;
    void GetEiIdsWithEditFlag(std::set<int32_t>& ids) const;
    void GetEiIdsWithEditFlag2(std::set<int32_t>& ids) const;
    int32_t CountEditableEis() const;
    // The entries on those pages; with `onlyEditable`, those with either
    // editing flag.
    void GetEisOfPages(const std::set<int32_t>& pageIds, std::set<int32_t>& result, bool onlyEditable) const;
    size_t GetEiCount() const { return fEis.size(); }

    // ---- Table previews ----
    void PutTablePreview(const UIDRef& table, const std::wstring& fileName, int32_t objectId, int32_t objectType);
    void EraseTablePreview(int32_t tableId);
    const TwDocTablePreviewInfo* FindTablePreview(int32_t tableId) const;
    const std::map<int32_t, TwDocTablePreviewInfo>& GetTablePreviews() const { return fPreviews; }

private:
    template <class T>
    void Assign(T& field, const T& value)
    {
        field = value;
        fDirty = true;
    }
    void WriteBlob();

    UIDRef fDocument;
    bool fDirty = false;
    bool fRemoved = false;
    bool fDetached = false;
    int32_t fReferences = 1;

    int32_t fDocumentId = 0;
    int32_t fDocumentType = 0;
    bool fLinkedToServer = false;
    int32_t fLastId = 0;
    bool fReserved[4] = {false, false, false, false};
    int32_t fVersion = 0;
    std::map<int32_t, std::unique_ptr<TwDocEiInfo>> fEis;
    int32_t fPublicationId = 0;
    int32_t fPublicationId2 = 0;
    std::wstring fDocumentName;
    int32_t fFirstPageId = 0;
    int32_t fLastTextFlowId = 0;
    std::map<int32_t, TwDocTablePreviewInfo> fPreviews;
    int32_t fServerValue27 = 0;
};

// The document's data, shared with every other user of the document, with
// one more reference; null when the model plug-in is not loaded.
TwOxDocData* ArdoAcquireDocData(const UIDRef& document);
// Gives a reference back; the last one takes the data out of the cache and
// destroys it (which writes it when it changed). Null is ignored.
void ArdoReleaseDocData(TwOxDocData* data);
// Before its document closes: the data leaves the cache, so that a document
// opened later never gets it, and stays with those who still hold it,
// without being written again. Null is ignored.
void ArdoDetachDocData(TwOxDocData* data);
