#pragma once

// The editorial page item: a host page item with the editorial data kept in
// its item data (TwOxItemData). Each accessor loads the item data, reads or
// writes one field and writes the data back when a value changed.
//
// This is the part of the editorial page item that the model utilities use.

#include "OxPageItem.h"

#include <cstdint>
#include <vector>

class DLDocument;

class DLPageItem : public OxPageItem {
public:
    DLPageItem() = default;
    explicit DLPageItem(const UIDRef& ref) : OxPageItem(ref) {}

    // The stored EI id (0: none).
    int32_t GetEiIdRaw() const;
    // The stored EI id resolved through the document's EI table.
    int32_t GetEiId() const;
    int32_t GetEiId(const DLDocument& document) const;
    void SetEiId(int32_t value);
    int32_t GetEiType() const;
    void SetEiType(int32_t value);
    int32_t GetBoxId() const;
    void SetBoxId(int32_t value);
    int32_t GetDocumentId() const;
    void SetDocumentId(int32_t value);
    int32_t GetBinaryId() const;
    // Gives the item the next box id of its document; returns it.
    int32_t AssignNewBoxId();
    int32_t AssignNewBoxId(DLDocument& document);
};

// The items that belong with the given ones: the members of groups, the
// frames threaded with text frames, and the inline and table-cell frames of
// their stories, each once and in the order met.
std::vector<DLPageItem> DLCollectRelatedPageItems(const std::vector<DLPageItem>& items, bool descendGroups);
