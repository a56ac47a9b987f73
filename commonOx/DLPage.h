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
#include <string>
#include <vector>

class DLPageItem;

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

    // The transient flags of an import response (nothing without the
    // model plug-in).
    void SetTemplateApplied(bool value);
    void SetOrderApplied(bool value);
    void SetAdsPlaced(bool value);
};
