#pragma once

// Page items that arrive in a document while a host command runs (placed,
// pasted, created, linked into a text thread) are settled later, outside
// the command, when the engine's idle task or the document responder asks.
// The processor also keeps the items a script placed for a new entity until
// the document observer creates the entity from them, and the entity the
// current selection designates. One processor for the process; main thread
// only (only its creation is thread-safe).

#include "UIDRef.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class NewEiFromLibraryCmdData;

class ArdoDPlaceProcessor {
public:
    static ArdoDPlaceProcessor& GetInstance();
    virtual ~ArdoDPlaceProcessor();
    ArdoDPlaceProcessor(const ArdoDPlaceProcessor&) = delete;
    ArdoDPlaceProcessor& operator=(const ArdoDPlaceProcessor&) = delete;

    // True when the entity had no list yet (one is made with the item);
    // false when the item joined the entity's list.
    bool AddPlacedItem(const UIDRef& item, int32_t eiId);
    // The entity's items; an empty list when none.
    const UIDList& FindItems(int32_t eiId) const;
    void ForgetElement(int32_t eiId);
    void QueueItem(const UIDRef& item);
    // The text frame the last link command added to a thread.
    void SetLinkedFrame(const UIDRef& frame);
    // -1 when the selected frames belong to several entities, 0 for none.
    void SetSelectedEi(int32_t eiId) { fSelectedEi = eiId; }
    int32_t GetSelectedEi() const { return fSelectedEi; }

    // Settles the linked frame's entity and the queued items, then forgets
    // them.
    void ProcessPending();
    // The items with everything anchored in their stories, for a new entity
    // on the server: its id, 0 when none was created.
    int32_t CreateEiFromItems(int32_t eiId, const UIDList& items, int32_t value);
    // The library entity's content added to the target entity; the command
    // data keeps the resulting XML and the new node ids.
    void ApplyLibraryContent(NewEiFromLibraryCmdData& data, int32_t libraryEiId, int32_t targetEiId);

    // The items CreateEiFromItems hands to the entity creation.
    static UIDList CollectItemsForEi(const UIDList& items);

private:
    ArdoDPlaceProcessor();
    void SettleLinkedFrame();
    void SettleItem(const UIDRef& item);

    UIDRef fLinkedFrame;
    std::vector<UIDRef> fQueue;
    std::map<int32_t, UIDList> fPlacedItems;
    UIDList fEmpty;
    int32_t fSelectedEi = 0;
};
