#pragma once

// The program's handle on one page of a host document: its number, name and
// geometry, the page items on it, copying items to another page (of any
// document) through the clipboard with their layers, advertisement frames,
// and exporting the page as a PDF with a named preset. It holds only the
// page's reference and asks the host afresh on every call.

#include "HostGeometry.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>
#include <vector>

class IDataExchangeHandler;
class OxPageItem;

class OxPage {
public:
    OxPage() = default;
    explicit OxPage(const UIDRef& ref) : fRef(ref) {}
    OxPage(const OxPage&) = default;
    OxPage& operator=(const OxPage&) = default;
    virtual ~OxPage() = default;

    const UIDRef& GetUIDRef() const { return fRef; }
    bool IsValid() const { return fRef != UIDRef::gNull; }

    UIDRef GetDocumentRef() const;
    UIDRef GetSpreadRef() const;
    // The 1-based position in the document's page list; 0 when absent.
    int GetPageNumber() const;
    std::wstring GetPageName() const;
    // The page's number as an integer; 0 (logged) when it is not a decimal
    // number, as with roman numbers.
    int GetPageNumberAsInt() const;
    void GetBounds(double& left, double& top, double& width, double& height) const;
    void GetBoundsSize(double& width, double& height) const;
    // The size of the margin area.
    void GetSize(double& width, double& height) const;
    // The top-left corner of the margin area in the spread's coordinates.
    PMPoint GetMarginOrigin() const;
    void CollectPageItems(UIDList& items, bool descendGroups) const;

    // Copies the items into the scrap (one of the caller's own: the user's
    // clipboard stays as it is), recording each item's layer by name (names
    // once each, in first use order; one index and one guide flag per item,
    // in item order). False when the list is empty or the copy fails; the
    // record is filled in any case.
    bool CopyItems(IDataExchangeHandler* scrap, PMPoint& origin, const UIDList& items,
                   std::vector<PMString>& layerNames, std::vector<int32_t>& layerIndexes,
                   std::vector<int32_t>& guideFlags) const;
    // Pastes the scrap's items onto this page's spread at the same place
    // relative to the margin area, then puts each on its recorded layer
    // (its guide part when it came from one) with its lock state.
    void PasteItems(IDataExchangeHandler* scrap, const PMPoint& sourceOrigin, UIDList& pasted,
                    const std::vector<PMString>& layerNames, const std::vector<int32_t>& layerIndexes,
                    const std::vector<int32_t>& guideFlags) const;

    // A rectangle frame at (x, y) from the margin area's corner.
    OxPageItem CreateRectangleFrame(double x, double y, double width, double height) const;
    void PositionItem(double x, double y, double width, double height, const OxPageItem& item) const;

    bool ExportToPdf(const std::wstring& path, const std::wstring& presetName, double* pageWidth,
                     double* pageHeight, const std::wstring& documentName) const;
    // Removes the page (with its items) from its document, as one undo
    // step; false when the host refuses (the document's last page).
    bool SetPageOption() const;
    // 3 left, 1 single, 2 right, 0 unknown.
    int GetSide() const;

protected:
    UIDRef fRef;
};
