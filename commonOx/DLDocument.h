#pragma once

// The editorial document: a host document bound to its server identity,
// kept in the document's data (TwOxDocData). While bound to a document it
// holds one reference to that data (ArdoAcquireDocData), which it gives
// back when it is destroyed or bound to another document; every wrapper of
// one document shares the one data object, so a change made through one is
// seen at once through the others, and the data reaches the document at the
// last release, at SaveData or at Close.
//
// Without data (the model plug-in not loaded) getters answer 0, false or
// empty and setters do nothing. Besides the persisted data it reaches the
// document's transient data (ITwTransDocData: ids for privilege checks and
// content packages, and how the document is being closed).

#include "OxDocument.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CTwDLXMLGenerator;
class DLPage;
class DLPageItem;
class TwDocEiInfo;
class TwOxDocData;
class ITwTransDocData;

// The document type kept in the document data.
enum TwDocType : int32_t {
    kTwDocTypeNone = 0,        // the document has no data
    kTwDocTypePage = 1,        // page document
    kTwDocTypeStyles = 9,      // document-styles document
    kTwDocTypeContent = 10,    // content (editor) document
};

// The layout of an EI on one page, for the check-in: the union of its boxes
// on the page in hundredths of a percent of the page's width (left, width)
// and height (top, height), and the greatest stacking position among them.
struct DLEiLayout {
    int32_t eiId = 0;
    int32_t pageId = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stacking = 0;
};

class DLDocument : public OxDocument {
public:
    // Finds a page of this document by its server id (the page-document
    // merge and the engine hand one around).
    class LocatePage {
    public:
        explicit LocatePage(DLDocument* document) : fDocument(document) {}
        virtual ~LocatePage() = default;
        virtual DLPage Locate(int32_t pageId);

    private:
        DLDocument* fDocument;
    };

    DLDocument() = default;
    // Binds to the document (its root object) and takes its data.
    explicit DLDocument(const UIDRef& document);
    explicit DLDocument(const OxDocument& document);
    DLDocument(const DLDocument& other);
    // The first open document whose data is not read-only and carries the
    // server id and type; unbound when none.
    DLDocument(int32_t documentId, int32_t documentType);
    // The first open document whose file is the same file as the path
    // (compared as files, not as texts); unbound when none.
    explicit DLDocument(const std::wstring& path);
    DLDocument& operator=(const DLDocument& other);
    ~DLDocument() override;

    // The document (root object) of an object's database; the null
    // reference when that database is not a document's.
    static UIDRef DocumentOfObject(const UIDRef& object);

    bool Open(const std::wstring& path, bool forUser) override;
    bool AttachToFrontDocument() override;
    // Sets the closing flag, writes the data when it changed, lets it go and
    // closes the document.
    void Close() override;
    // Close once: the first close request of a document closes it, later
    // ones (through any wrapper) do nothing. Without the transient data
    // nothing closes.
    void CloseSilently();
    void CloseAfterCheckin();
    // Closes every open document whose data carries a server id; the others
    // stay open.
    static void CloseAllServerDocuments();

    // The document's data (null without a document or without the model).
    TwOxDocData* GetDocData() const { return fData; }

    // ---- Document data ----
    int32_t GetDocumentId() const;
    // True when the data exists.
    bool SetDocumentId(int32_t value);
    int32_t GetDocumentType() const;
    void SetDocumentType(int32_t value);
    bool IsReadOnly() const;
    // Marks the data changed when the flag changes, so that it is kept.
    void SetReadOnly(bool value);
    int32_t GetLastId() const;
    // The next box id of the document: one more than the last, stored
    // (0 without data).
    int32_t AllocateId();
    int32_t GetLastTextFlowId() const;
    void SetLastTextFlowId(int32_t value);
    int32_t GetVersion() const;
    void SetVersion(int32_t value);
    int32_t GetStylesDocRef1() const;
    void SetStylesDocRef1(int32_t value);
    int32_t GetStylesDocRef2() const;
    void SetStylesDocRef2(int32_t value);
    void SetStylesDocName(const std::wstring& value);
    int32_t GetFirstPageId() const;
    void SetFirstPageId(int32_t value);
    int32_t GetAssetOption() const;
    void SetAssetOption(int32_t value);
    // The preview file of a table, under the table's UID.
    void SetTablePreviewInfo(const UIDRef& table, const std::wstring& fileName, int32_t objectId,
                             int32_t objectType);

    // ---- EI table ----
    void GetEiIds(std::set<int32_t>& ids) const;
    void GetEiIdsWithFlagEditable(std::set<int32_t>& ids) const;
    void GetEiIdsWithFlagEditable2(std::set<int32_t>& ids) const;
    // False when the EI has no entry.
    bool GetEiFlagEditable(int32_t eiId, bool& flag) const;
    bool GetEiFlagEditable2(int32_t eiId, bool& flag) const;
    // The EI has an entry with either editing flag.
    bool IsEiEditable(int32_t eiId) const;
    int32_t CountEditableEis() const;
    void GetEisOfPages(const std::set<int32_t>& pageIds, std::set<int32_t>& eiIds, bool onlyEditable) const;
    int32_t GetEiType(int32_t eiId) const;
    int32_t GetEiPageId(int32_t eiId) const;
    bool IsEiPlaced(int32_t eiId) const;
    bool GetEiRemoveFlag(int32_t eiId) const;
    // 0 for 0; the entry's linked id; the EI id itself without entry.
    int32_t GetEiLinkedId(int32_t eiId) const;
    // 0 for 0; the lowest EI id whose entry is linked under the id; else the
    // id itself.
    int32_t ResolveEiId(int32_t id) const;
    void SetEiInfo(int32_t eiId, int32_t linkedId, int32_t pageId, bool editFlag2, bool editFlag);
    // An entry already linked under the id moves to the EI id; otherwise the
    // EI's entry takes the link. Linked id 0 is no link and moves nothing.
    void SetEiLinkedId(int32_t eiId, int32_t linkedId);
    void SetEiText(int32_t eiId, const std::wstring& text);
    void SetEiEditFlag(int32_t eiId, bool flagA, bool editFlag);
    void SetEiEditFlag2(int32_t eiId, bool flagA, bool editFlag2);
    void SetEiType(int32_t eiId, int32_t type);
    void SetEiRemoveFlag(int32_t eiId, bool flag);
    void RemoveEi(int32_t eiId);
    void ClearEiTable();

    // ---- Transient data (0 and nothing without it) ----
    int32_t GetCeId() const;
    void SetCeId(int32_t value);
    int32_t GetGroupId() const;
    void SetGroupId(int32_t value);
    int32_t GetInstPubId() const;
    void SetInstPubId(int32_t value);

    // ---- Open documents ----
    // Appends a wrapper for every open document of the type (a document
    // without data is of type 0), in the application's order.
    static void GetOpenDocumentsOfType(int32_t documentType, std::vector<DLDocument>& documents);
    // The first open document of the type, not read-only, that knows the EI;
    // unbound when none.
    static DLDocument FindOpenDocumentWithEi(int32_t eiId, int32_t documentType);
    // The EI's linked id in the first open document of the type that knows
    // it; the EI id itself when none does.
    static int32_t MapEiId(int32_t eiId, int32_t documentType);

    // ---- Persistence of the data ----
    // Writes the data now when it changed.
    void SaveData();
    // Drops the document's stored data: every wrapper of the document then
    // sees empty data, and later changes are written as usual.
    void ReloadData();
    // ArdoUI's autotag layers of the document forget their EIs (nothing
    // without ArdoUI).
    void ResetAutotagData();
    // ReloadData, the data of every page removed, and ResetAutotagData.
    void ClearServerData();

    // ---- Pages and page items ----
    void GetPages(std::vector<DLPage>& pages) const;
    // The page whose server id is the id; an empty page when none.
    DLPage FindPageById(int32_t pageId) const;
    // The first page with the server id over the open documents of the type,
    // with `document` bound to the one that holds it; an empty page and the
    // wrapper untouched when none.
    static DLPage FindPageInOpenDocuments(int32_t pageId, int32_t documentType, DLDocument& document);
    void GetPagesOfEis(const std::set<int32_t>& eiIds, std::vector<DLPage>& pages) const;
    // The pages whose EI may be edited (either editing flag).
    void GetEditablePages(std::vector<DLPage>& pages) const;
    void GetPageItems(std::vector<DLPageItem>& items, bool descendGroups, bool masterSpreads, bool inlineItems,
                      bool tableCellItems) const;
    // The items of the current layout selection.
    void GetSelectedPageItems(std::vector<DLPageItem>& items, bool descendGroups, bool inlineItems) const;
    // The spreads' items whose resolved EI id is in the set.
    void GetPageItemsOfEis(const std::set<int32_t>& eiIds, std::vector<DLPageItem>& items, bool descendGroups,
                           bool inlineItems) const;
    // Unlocks the position and the content of every item of the spreads and
    // master spreads.
    void UnlockAllPageItems() const;

    // ---- Upkeep for check-out and check-in ----
    // Recomputes the EI table's pages and placed flags from the boxes; boxes
    // of EI type 1 follow the EI of the page where their thread starts, boxes
    // without EI on a page join it, and boxes without box id get one.
    void UpdateEiInfoFromPageItems();
    void StampDocumentIdOnPageItems();
    // Positions of boxes whose EI is not checked out for editing are locked,
    // unless `mayEditLayout` (the user's layout privilege); contents of boxes
    // whose EI lacks edit flag 2 are locked.
    void UpdatePageItemLocks(bool mayEditLayout);
    // Asks the server which of the document's EIs are gone and detaches
    // their boxes and tags; then removes orphan insertion points.
    void CheckDeletedObjects();
    // Asks the server which of the EIs are gone (errors shown) and adds them
    // to `deleted`; false when the call failed.
    static bool AskDeletedEis(const std::set<int32_t>& ids, std::set<int32_t>& deleted);
    void ReattachItemsOfDeletedEis(const std::set<int32_t>& eiIds);
    // Deletes the insertion points whose id no box of the document carries.
    void RemoveOrphanInsertionPoints();
    // Turns the document into a plain document: no item, page or document
    // data is left but the items' binary and autotag ids.
    void UnlinkFromServer();
    // Writes a copy of the document to the path with every editing flag
    // off, then puts the flags back; the document's own file is not
    // written. True when the copy was written.
    bool SaveCopyWithoutEditFlags(const std::wstring& path);
    // Saves the document (when modified) with every EI's check-out flags
    // cleared, then gives the flags back to the document's data, so that
    // the file holds no check-out while the open document keeps its own.
    // False when the save failed.
    bool ResetEiFlags();
    // The selected items and those that belong with them lose their EI;
    // false when nothing is selected.
    bool DetachSelectedItemsFromEi(bool withAnchored);
    // One record per page that holds boxes of the EI, in stacking order;
    // false when none (and for EIs of types 1 and 2).
    bool GetEiLayout(int32_t eiId, std::vector<DLEiLayout>& records) const;
    // Every page item that carries an inline preview has it made again at
    // the next export of the previews.
    void MarkPreviewsChanged();
    // The host's story command (42100) over each story in turn.
    void RunStoryCommand();
    // The host's story command with a flag (42005) over all stories at once.
    void ApplyStoryCommandFlag(bool flag);

    // ---- Page order, downloads, annotations ----
    // Puts the pages into the order of their server order numbers; an even
    // page starts a spread and the odd page after it joins it. Throws
    // TwSoapException (36, "Can't move page") at the first page the host
    // does not move; the pages moved before stay moved.
    void SortPages();
    // Downloads the binary's interchange file into the document's folder;
    // its local path, empty on failure.
    std::wstring DownloadBinary(int32_t binaryId);
    // The same, errors shown only when `showErrors`; true with the path
    // when a file arrived.
    bool DownloadBinaryFile(int32_t binaryId, std::wstring& localPath, bool showErrors);
    // Downloads the file of the virtual path into the document's folder.
    // Throws TwSoapException (36) for a document without file; false when
    // the server failed (shown when asked) or sent no file.
    bool DownloadVirtualPathFile(int32_t id, const std::wstring& virtualPath, std::wstring& localPath,
                                 bool showErrors);
    // Other users' annotations become those of the source; the user's own
    // stay.
    void CopyAnnotationsFrom(const DLDocument& source, int32_t userId);
    // Every annotation of every spread goes.
    void RemoveAllAnnotations();
    // Every box without a unique id gets a random one.
    void EnsureItemUUIDs();
    // ---- Exports (library ardo_ox_export) ----
    // Writes the PNG preview of every box whose preview changed into the
    // folder under its preview name and registers it with its content
    // (its tag's object, else its EI); with a pixel width the resolution
    // gives the box that many pixels across. Then the tables' previews of
    // the document data; those written leave the data. False when a box's
    // preview could not be written (the others still are).
    bool ExportInlinePreviews(const std::wstring& folder, double scale, double resolution, int32_t pixelWidth);
    // Ties every EI placed inline in another EI's text to this document:
    // the "inlineUID" attribute of its content's CONTENT element becomes
    // "<document id>_<inline id>"; an inline box of its frame's own EI
    // loses the attribute. Each change marks the content modified.
    void StampInlineUIDs();
    // Unique ids for the boxes, the document saved when modified, then
    // ExportPackageWith. The default makes a Corvel writer for the call.
    bool ExportPackage(const std::wstring& path, CTwDLXMLGenerator& exporter);
    bool ExportPackageDefault(const std::wstring& path);
    // Writes the package at the path: the document XML through the writer
    // and the pages' PDF (preset "CORVEL", the writer's boxes hidden), which
    // is written apart and removed afterwards. False, with the reason
    // logged, when the PDF export or the package write failed.
    bool ExportPackageWith(const std::wstring& path, CTwDLXMLGenerator& exporter);
    // One pair per paragraph style: its group path and name joined by "/",
    // and the same joined by "#\#"; a style outside groups has its bare
    // name in both.
    void GetStyleNames(std::vector<std::pair<std::wstring, std::wstring>>& names) const;
    // The same for the character styles (the styles documents' records).
    void GetCharacterStyleNames(std::vector<std::pair<std::wstring, std::wstring>>& names) const;

    // ---- Merge of a newer version ----
    // Brings the page items of `source`, the server's newer version of this
    // page document, into this document. `editable` is this document's set
    // of EIs the user may edit: boxes of other EIs are replaced by the
    // server's, boxes of layout-only EIs keep their place and take the
    // server's content, boxes of content-only EIs take the server's place
    // and keep their content, boxes of EIs with both flags stay; template
    // boxes are always replaced. False when a text thread of the source
    // could not be rebuilt here. `flag` is passed on to the content copies.
    bool MergePageItemsFrom(const std::set<int32_t>& editable, DLDocument& source, bool flag);

private:
    void GetStyleNames(std::vector<std::pair<std::wstring, std::wstring>>& names, PMIID table) const;
    void Bind(const UIDRef& document);
    void Release();
    // The document is open in the host (not closed behind this wrapper).
    bool IsOpen() const;
    ITwTransDocData* QueryTransData() const;
    // Sets the flag through the setter, then closes unless a close has
    // begun.
    void CloseOnce(void (ITwTransDocData::*setFlag)(bool));
    template <class T>
    T DataField(T (TwOxDocData::*get)() const) const;
    template <class Arg, class T>
    void SetDataField(void (TwOxDocData::*set)(Arg), const T& value);
    int32_t ReadTransient(int32_t (ITwTransDocData::*get)() const) const;
    void WriteTransient(void (ITwTransDocData::*set)(int32_t), int32_t value);
    // The EI's entry; null without one or without data.
    const TwDocEiInfo* FindEi(int32_t eiId) const;
    // A field of the EI's entry; the type's zero without one.
    template <class T>
    T EiField(int32_t eiId, T (TwDocEiInfo::*get)() const) const;
    template <class Change>
    void ChangeEi(int32_t eiId, Change change);

    TwOxDocData* fData = nullptr;
};
