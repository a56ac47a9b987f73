#pragma once

// The ids of the master regions that were already brought onto one page,
// loaded from the page's autotag blob (0xC1A27) when made.
//
// Record: int32 version (1), int32 count, the ids in ascending order.

#include "TwSerializable.h"
#include "UIDRef.h"

#include <cstdint>
#include <set>

class ArdoAutotagPage : public TwSerializable {
public:
    explicit ArdoAutotagPage(const UIDRef& page = UIDRef::gNull);

    bool Write(TwSerializer& serializer) override;
    // Replaces the set; a count beyond the data fails at the data's end
    // with the ids read so far.
    bool Read(TwSerializer& serializer) override;

    const std::set<int32_t>& GetIds() const { return fIds; }
    bool IsOverridden(int32_t id) const { return fIds.count(id) != 0; }
    void AddId(int32_t id) { fIds.insert(id); }
    // Writes the set into the page's blob.
    void Save();
    void ClearAndSave();
    // Reads the page's blob again when it is not the one the set last read
    // or wrote (undo or redo put another back).
    void FollowStored();

private:
    void Load();
    uint64_t StoredRevision() const;

    std::set<int32_t> fIds;
    UIDRef fPage;
    uint64_t fRevision = 0;
};
