#include "TwXMLSnapshotInterface.h"

#include "IPMStream.h"
#include "ImplementationRegistry.h"
#include "TwDLTextUpdateManager.h"

#include <algorithm>

void TwXMLSnapshotInterface::AddChange(const TwDLTextUpdateEntry& entry)
{
    fPending.erase(entry);
    fPending.insert(entry);
}

void TwXMLSnapshotInterface::CommitChanges()
{
    if (fPending.empty())
        return;
    // The host's undo snapshot keeps the position from before the commit.
    PreDirty();
    fHistory.resize(static_cast<size_t>(std::clamp<int32_t>(fPosition, 0, static_cast<int32_t>(fHistory.size()))));
    fHistory.push_back(fPending);
    fPending.clear();
    fPosition = static_cast<int32_t>(fHistory.size());
}

void TwXMLSnapshotInterface::ReplayChanges()
{
    if (fPosition == fReplayedPosition)
        return;
    // A position restored by undo after a Reset may lie beyond the history:
    // only the sets that exist are handed over.
    const int32_t count = static_cast<int32_t>(fHistory.size());
    const int32_t low = std::clamp(std::min(fPosition, fReplayedPosition), 0, count);
    const int32_t high = std::clamp(std::max(fPosition, fReplayedPosition), 0, count);
    TwDLTextUpdateManager& manager = TwDLTextUpdateManager::GetInstance();
    for (int32_t index = low; index < high; ++index) {
        for (const auto& entry : fHistory[static_cast<size_t>(index)])
            manager.Add(entry);
    }
    fReplayedPosition = fPosition;
}

void TwXMLSnapshotInterface::Reset()
{
    fPosition = 0;
    fReplayedPosition = 0;
    fHistory.clear();
    CommitChanges();
    ReplayChanges();
}

void TwXMLSnapshotInterface::ReadWrite(IPMStream* stream, ImplementationID) { stream->XferInt32(fPosition); }

CREATE_SNAPSHOT_PMINTERFACE(TwXMLSnapshotInterface, kTwXMLSnapshotInterfaceImpl.Get());
