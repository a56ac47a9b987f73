#pragma once

// The program's handle on one host document: open, bind to the front
// document, save, close, enumerate pages and page items, copy items to the
// clipboard, delete them, the preflight tests and PDF export with a named
// preset. It holds only the document's reference: creating, copying or
// destroying it never opens, saves or closes a document, and every call
// asks the host afresh.

#include "HostGeometry.h"
#include "IDHyperlink.h"
#include "IDHyperlinkDestination.h"
#include "IDFile.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>
#include <vector>

class IDataExchangeHandler;
class OxPage;
class OxPageItem;

class OxDocument {
public:
    OxDocument() = default;
    explicit OxDocument(const UIDRef& ref) : fRef(ref) {}
    OxDocument(const OxDocument&) = default;
    OxDocument& operator=(const OxDocument&) = default;
    virtual ~OxDocument() = default;

    const UIDRef& GetUIDRef() const { return fRef; }
    bool IsValid() const { return fRef != UIDRef::gNull; }

    // Opens the document file (`forUser`: for the user to work in) and
    // takes it; a failed open leaves the wrapper and the host's error state
    // as they were.
    virtual bool Open(const std::wstring& path, bool forUser);
    virtual bool AttachToFrontDocument();
    // Saves the document under the path; true when the host saved it.
    virtual bool SaveAs(const std::wstring& path);
    // Writes the document as it stands to the path; the document keeps its
    // own file and its unsaved state. True when the host wrote it.
    bool SaveACopy(const std::wstring& path) const;
    // Saves a document with unsaved changes (to its own file, or to the
    // file it was opened from).
    virtual bool SaveIfModified();
    // Drops unsaved changes and closes the document.
    virtual void Close();

    bool GetFilePath(std::wstring& path) const;
    std::wstring GetName() const;
    int GetPageCount() const;
    void GetPages(std::vector<OxPage>& pages) const;
    OxPage GetPage(int index) const;
    OxPage GetCurrentPage() const;
    void CollectPageItems(UIDList& items, bool descendGroups, bool masterSpreads, bool inlineItems,
                          bool tableCellItems) const;
    void GetPageItems(std::vector<OxPageItem>& items, bool descendGroups, bool masterSpreads, bool inlineItems,
                      bool tableCellItems) const;
    void CollectTextModels(UIDList& textModels) const;
    void CollectSelectedItems(UIDList& items, bool descendGroups, bool inlineItems, bool tableCellItems) const;
    // The host error code of the copy (kSuccess when it was copied).
    ErrorCode CopyItemsToClipboard(const UIDList& items) const;
    // Copies the items into a scrap of the caller's own (TwNewScrap), the
    // clipboard left as the user filled it.
    ErrorCode CopyItemsToScrap(const UIDList& items, IDataExchangeHandler* scrap) const;
    // True when the host deleted the items (or there were none).
    bool DeletePageItems(const std::vector<OxPageItem>& items) const;
    bool HasMissingFonts() const;
    bool HasOverflowTexts() const;
    void NotifyDocumentChanged() const;
    void RunDocumentCommand() const;
    // Exports every page with the preset (found regardless of letter
    // case), the items given hidden meanwhile.
    bool ExportPdf(const std::wstring& path, const std::wstring& presetName, const UIDList* hiddenItems) const;
    // Undoes up to `steps` steps of the document, when the host's undo
    // facility says it can be undone at all.
    void UndoSteps(int steps) const;

    // The hyperlinks whose source lies in the story, in the order of the
    // document's hyperlink table; an empty array when there are none.
    ArrayPtrIDHyperlink GetHyperlinks(UID story) const;
    // The text-anchor destinations in the story, by ascending UID, each with
    // the first bookmark that refers to it.
    ArrayPtrIDHyperlinkDestination GetHyperlinkDestinations(UID story) const;

    static void GetOpenDocuments(std::vector<OxDocument>& documents);
    // Places the file into the target frame, or (no target) at the points
    // inside the parent, as one command sequence; the placed item's UID,
    // kInvalidUID when nothing was placed. Whatever succeeded is kept and
    // the host's error code is left clear.
    static UID PlaceFileInItem(IDataBase* db, const IDFile& file, UID target, UID parent,
                               const std::vector<PMPoint>& points);
    // The first open document of that name (exact); the empty wrapper when
    // none.
    static OxDocument FindOpenDocumentByName(const std::wstring& name);

protected:
    UIDRef fRef;
};
