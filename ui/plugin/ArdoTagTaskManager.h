#pragma once

// ArdoUI's listener of ArdoModel's tag utilities: what the model reports
// while host commands run is only recorded here, and the idle task answers
// it on its next pass (RunPendingTasks): the refusal of a deletion that
// would take away an anchored entity not checked out (the message, then the
// deletion undone), and the content writes the model asked for. Listens from
// Attach (the idle task's installation at ArdoUI's start-up) to Detach (its
// removal at shutdown), while the session is whole. Main thread only.

#include "IArdoTagUtils.h"
#include "UIDRef.h"

#include <cstdint>
#include <vector>

class ArdoTagTaskManager final : public IArdoTagUtils::Listener {
public:
    ArdoTagTaskManager() = default;
    ArdoTagTaskManager(const ArdoTagTaskManager&) = delete;
    ArdoTagTaskManager& operator=(const ArdoTagTaskManager&) = delete;

    // Registers with the session's tag utilities (once); Detach removes the
    // registration. Both do nothing without the tag utilities.
    void Attach();
    void Detach();
    void AnchoredItemDeleted() override;
    void AnchoredTextDeleted() override;
    void ContentUpdateRequested(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef* item,
                                TwRangeData range) override;
    void ContentUpdatesDue() override;

    // Shows the pending refusal and undoes what was refused, then writes
    // the queued content.
    void RunPendingTasks();

    // The message of a refused anchored-entity deletion.
    static constexpr const wchar_t* kAnchoredRefusal =
        L"You can not delete an anchored EI if you have not been checkout.";

private:
    // A refused change: the document and its undo level when it was refused.
    struct Refusal {
        UIDRef document;
        int32_t undoLevel = 0;
    };
    struct ContentTask {
        int32_t objectType = 0;
        int32_t objectId = 0;
        int32_t tagIndex = 0;
        UIDRef item;
        TwRangeData range;
    };

    static void Undo(const Refusal& refusal);

    bool fRegistered = false;
    bool fAnchoredPending = false;
    std::vector<Refusal> fAnchoredRefusals;
    std::vector<ContentTask> fContentTasks;
};
