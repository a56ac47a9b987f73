#pragma once

// ArdoUI's listener of ArdoModel's tag utilities: what the model reports
// while host commands run is only recorded here, and the idle task answers
// it on its next pass (RunPendingTasks): the refusal of a deletion of tagged
// content, of a deletion that would take away an anchored entity not
// checked out, and of new frames in a server document the user may not add
// to (each refused edit undone after its message), and the content writes
// the model asked for. Listens from Attach (the idle task's installation at
// ArdoUI's start-up) to Detach (its removal at shutdown), while the session
// is whole. Main thread only.
//
// It also carries the two steps of making a new entity (EI) from the boxes
// selected on the layout: CollectSelectionForEI and CreateEI.

#include "IArdoTagUtils.h"
#include "UIDRef.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

class ArdoTagTaskManager final : public IArdoTagUtils::Listener {
public:
    ArdoTagTaskManager();
    ArdoTagTaskManager(const ArdoTagTaskManager&) = delete;
    ArdoTagTaskManager& operator=(const ArdoTagTaskManager&) = delete;

    // Registers with the session's tag utilities (once); Detach removes the
    // registration. Both do nothing without the tag utilities.
    void Attach();
    void Detach();
    // A tagged element left its content.
    void ContentEdited(int32_t objectType, int32_t objectId, int32_t tagIndex) override;
    void ItemsAdded() override;
    void LibraryItemsAdded() override;
    void AnchoredItemDeleted() override;
    void AnchoredTextDeleted() override;
    void ContentUpdateRequested(int32_t objectType, int32_t objectId, int32_t tagIndex, const UIDRef* item,
                                TwRangeData range) override;
    void ContentUpdatesDue() override;

    // Shows the pending refusals (at most one of anchored entities or added
    // items a pass) and undoes what was refused, then writes the queued
    // content.
    void RunPendingTasks();

    // The boxes of the current layout selection in the list's document that
    // may make a new EI, appended to `items`. With `boxIds`, boxes of a
    // non-editable EI lying on a page whose EI is checked out go into the
    // set instead (the caller checks those pages out first). Refuses an
    // empty selection and a selection of other EIs' boxes only; asks before
    // going on without the other EIs' boxes (which it deselects).
    static void CollectSelectionForEI(UIDList& items, std::set<int32_t>* boxIds);
    // Asks for the new EI's name, type, schema and template flag, creates it
    // on the server and gives it the items. False when the user cancelled or
    // the server refused; the items and the document are then untouched.
    static bool CreateEI(const UIDRef& document, const UIDList& items, int32_t& newEiId);

    // Who may do what: global privileges (the session's by default).
    using PrivilegeCheck = std::function<bool(int32_t privilege)>;
    void SetPrivilegeCheck(PrivilegeCheck check) { fHasPrivilege = std::move(check); }

    static constexpr const wchar_t* kTaggedRefusal =
        L"El elemento contiene etiquetas y no se puede eliminar. Elimine las etiquetas primero.";
    static constexpr const wchar_t* kAnchoredRefusal =
        L"You can not delete an anchored EI if you have not been checkout.";
    static constexpr const wchar_t* kAddRefusal = L"You do not have permission to add items.";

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

    // Appends the front document at its current level, after dropping an
    // older entry of the document.
    static void RecordNewest(std::vector<Refusal>& refusals, const UIDRef& document);
    // Undoes the list's entries, front first; entries recorded meanwhile
    // are undone too.
    static void UndoAll(std::vector<Refusal>& refusals);
    static void Undo(const Refusal& refusal);

    bool fRegistered = false;
    bool fAnchoredPending = false;
    bool fCancelAdd = false;
    std::vector<Refusal> fDeleteRefusals;
    std::vector<Refusal> fAddRefusals;
    std::vector<Refusal> fAnchoredRefusals;
    std::vector<ContentTask> fContentTasks;
    PrivilegeCheck fHasPrivilege;
};
