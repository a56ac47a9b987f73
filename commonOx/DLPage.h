#pragma once

// The editorial page: a host page with the editorial data kept in its page
// record (TwOxPageData: the server's page id, its order and the EI the page
// belongs to) and three flags of ArdoModel's transient page data. It holds
// nothing of its own: each accessor opens the record, reads or writes one
// field and closes it, which writes a changed record back at once.
//
// A page over the null reference must not be asked for data.

#include "OxPage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DLPageItem;
class SDApplyDocPage;
class SDInfoSyncDocPages;

class DLPage : public OxPage {
public:
    DLPage() = default;
    explicit DLPage(const OxPage& page) : OxPage(page) {}
    explicit DLPage(const UIDRef& ref) : OxPage(ref) {}
    ~DLPage() override = default;

    // The server's page id (0: not a server page).
    int32_t GetId() const;
    int32_t GetOrder() const;
    void SetOrder(int32_t value);
    // The EI id as stored.
    int32_t GetEiIdRaw() const;
    // The stored EI id resolved through the document's EI table.
    int32_t GetEiId() const;
    // Appends the page's items (not the ignored ones), descending into
    // groups when `recurse`.
    void GetPageItems(std::vector<DLPageItem>& items, bool recurse) const;
    // Deletes the page's record; afterwards every field reads its default.
    void RemoveData();
    // The page's data as text, for the tool-information palette.
    std::wstring Dump() const;

    // ---- Import responses ----
    // Lays out the record's advertisement boxes on the page's grid of
    // columns and rows: boxes the record lists are moved (or made), the
    // others deleted. A grid of no column or no row places nothing.
    void PlaceAdvertisements(const SDApplyDocPage& record);
    // The page's advertisement boxes (type 1) by advertisement id.
    void GetAdvertisementItems(std::map<int32_t, DLPageItem>& items) const;
    // Replaces the page's template items by copies of the template page's.
    void ApplyTemplateItems(const DLPage& templatePage);
    // Replaces the record's texts in the page's text frames flagged for it.
    void ApplyReplaceTags(const SDApplyDocPage& record);
    // Copies the items of the source page onto this page at the same place
    // relative to the page, each on its layer; the copies go to `copies`
    // when given. False when the copy failed.
    bool CopyItemsToPage(const std::vector<DLPageItem>& items, const DLPage& source,
                         std::vector<DLPageItem>* copies);

    // The transient flags of an import response (nothing without the
    // model plug-in).
    void SetTemplateApplied(bool value);
    void SetOrderApplied(bool value);
    void SetAdsPlaced(bool value);
    // The same flags as set (false without the data).
    bool IsTemplateApplied() const;
    bool IsOrderApplied() const;
    bool IsAdvertisingPlaced() const;

    // ---- The engine's file import (ArdoModel only) ----
    // Places into every frame on the page (groups descended, ignored items
    // left out) the file it stands for: its binary asset when it carries a
    // binary id, else the file of its virtual path when it carries one with
    // a tag registration. With `skipLinked` a frame whose one link is
    // available is left alone, with `skipText` a text frame. Download errors
    // are not shown; the model's placing-files flag is raised meanwhile.
    // TwImportImageException (no text) at the first frame
    // that could not be placed; the frames placed before stay placed.
    void ImportFiles(bool skipLinked, bool skipText);

    // The page's side as the server counts it: 3 for the host's side 2,
    // 2 for the host's 3, else 1.
    int32_t GetServerSide() const;
    // The page in a synchronisation request: its position, id, displayed
    // name and number, field 15 set, and its server side.
    void FillSyncRecord(SDInfoSyncDocPages& record) const;
};
