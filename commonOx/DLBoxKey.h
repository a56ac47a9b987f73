#pragma once

// A box identified across page documents: the EI id stored in its item data
// (not resolved through the document's EI table) and its box id. Keys order
// by EI id, then box id, so that page documents keep their boxes in maps by
// this key.

#include <cstdint>

class DLBoxKey {
public:
    DLBoxKey(int32_t eiId, int32_t boxId) : fEiId(eiId), fBoxId(boxId) {}
    DLBoxKey(const DLBoxKey&) = default;
    DLBoxKey& operator=(const DLBoxKey&) = default;
    virtual ~DLBoxKey() = default;

    int32_t GetEiId() const { return fEiId; }
    int32_t GetBoxId() const { return fBoxId; }

    bool operator<(const DLBoxKey& other) const
    {
        return fEiId < other.fEiId || (fEiId == other.fEiId && fBoxId < other.fBoxId);
    }
    bool operator==(const DLBoxKey& other) const { return fEiId == other.fEiId && fBoxId == other.fBoxId; }

private:
    int32_t fEiId;
    int32_t fBoxId;
};
