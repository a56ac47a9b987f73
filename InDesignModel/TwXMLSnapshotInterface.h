#pragma once

// The changed tags of one story, as a history of committed sets. The host's
// undo snapshot keeps only the position in the history, so undo and redo
// move the position and ReplayChanges hands the sets in between to the text
// update manager again.

#include "CPMUnknown.h"
#include "ITwXMLSnapshotInterface.h"

#include <set>
#include <vector>

class IPMStream;

class TwXMLSnapshotInterface final : public CPMUnknown<ITwXMLSnapshotInterface> {
public:
    explicit TwXMLSnapshotInterface(IPMUnknown* boss) : CPMUnknown<ITwXMLSnapshotInterface>(boss) {}

    void CommitChanges() override;
    void AddChange(const TwDLTextUpdateEntry& entry) override;
    void ReplayChanges() override;
    void Reset() override;

    // The undo snapshot: the position alone.
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    std::vector<std::set<TwDLTextUpdateEntry>> fHistory;
    std::set<TwDLTextUpdateEntry> fPending;
    int32_t fPosition = 0;
    int32_t fReplayedPosition = 0;
};
