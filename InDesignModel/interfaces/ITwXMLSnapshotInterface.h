#pragma once

// The changed tags of one story (interface 0xC1A31), kept as a history of
// committed sets so that undo and redo hand them to the text update manager
// again. Only the position in the history takes part in undo.

#include "IPMUnknown.h"
#include "TwDLTextUpdateEntry.h"
#include "TwModelIDs.h"

class ITwXMLSnapshotInterface : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWXMLSNAPSHOTINTERFACE;

    // Makes the pending set a step of the history (nothing when it is empty).
    virtual void CommitChanges() = 0;
    // Adds an entry to the pending set, replacing an equal one.
    virtual void AddChange(const TwDLTextUpdateEntry& entry) = 0;
    // Hands the steps between the last replayed position and the current one
    // to the text update manager.
    virtual void ReplayChanges() = 0;
    // Empties the history; then commits and replays.
    virtual void Reset() = 0;
};
