/*
 * Decides what dragging list rows means for each item type and carries out the drop. One table row
 * per draggable type drives it: a caller fetches the row with ArdoFindDragRule and passes it to
 * the other functions, which describe the drag, test whether reordering is allowed, test whether a
 * list accepts the drag, and finally perform the drop. A drop is turned into a server command, and
 * on success either the command's update group is processed or the lists involved rerun their
 * queries. The description text made when a drag starts is compared again on the target side, so
 * both sides must build it the same way.
 */
#include "ArdoItemDrags.h"

#include "ArdoCurrentSelection.h"
#include "ArdoItem.h"
#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwItemsList.h"
#include "TwMessageBox.h"
#include "TwTranslate.h"

#include <sstream>

namespace {

constexpr int kInformationIcon = 3;
constexpr int kYes = 1;
constexpr int kTaskType = 12;

// With OwnRows the drag must start in the list's own table; with Tasks it must start in a
// different task list.
enum class Accepts { Nothing, OwnRows, Tasks };
enum class Drop { Nothing, ContentsSequence, PageOrder, AssignTask };

// The reorder context and contents sequence of an item of the rule's type.
struct ReorderValues {
    int context = 0;
    int sequence = 0;
};

// The dynamic_cast also rejects null, so values are filled only when true is returned. A type
// whose record has no contentsSequence still compiles and leaves the sequence at 0.
template <class Item>
bool ValuesOf(const ArdoItem* item, ReorderValues& values)
{
    const auto* typed = dynamic_cast<const Item*>(item);
    if (typed == nullptr)
        return false;
    values.context = typed->GetValues().reorderContextId;
    if constexpr (requires { typed->GetValues().contentsSequence; })
        values.sequence = typed->GetValues().contentsSequence;
    return true;
}

}  // namespace

// Defined outside the unnamed namespace because the header declares this name globally. The
// function signatures and the returned pointers refer to that type.
struct ArdoDragRule {
    int type;
    const wchar_t* description;
    // The first selected item must be of the rule's type.
    bool firstOfType;
    Accepts accepts;
    // Reordering: the sort column, whether exactly one item is selected,
    // and the privilege held for the item's CE and reorder context.
    int sortColumn;
    bool single;
    int privilege;
    // Must be set in every OwnRows rule, as ArdoCanReorder and ContentsSequenceDrop call it
    // without a null test. The other rules leave it null and never reach those calls.
    bool (*values)(const ArdoItem*, ReorderValues&);
    Drop drop;
};

namespace {

// The fields follow the order of ArdoDragRule. The task row has no fixed description, because each
// task list gets its own from ArdoTaskListDescription.
const ArdoDragRule kRules[] = {
    {9, L"publicity_TwItemsList", false, Accepts::Nothing, -1, false, 0, nullptr, Drop::Nothing},
    {6, L"ei_TwItemsList", false, Accepts::OwnRows, 10, true, 1116, &ValuesOf<ArdoItemEi>, Drop::ContentsSequence},
    {3, L"InstPub_TwItemsList", true, Accepts::Nothing, -1, false, 0, nullptr, Drop::Nothing},
    {4, L"objfunc_TwItemsList", false, Accepts::OwnRows, 3, true, 1116, &ValuesOf<ArdoItemObjFunc>,
     Drop::ContentsSequence},
    {5, L"page_TwItemsList", true, Accepts::OwnRows, 0, false, 35, &ValuesOf<ArdoItemPage>, Drop::PageOrder},
    {kTaskType, nullptr, true, Accepts::Tasks, -1, false, 0, nullptr, Drop::AssignTask},
};

// The list whose table a drag started from, null for any other source.
TwItemsList* SourceList(const juce::DragAndDropTarget::SourceDetails& details)
{
    // The source component is the table inside a list, so the list is its direct parent. The
    // source is held weakly and reads as null once the component is deleted.
    juce::Component* source = details.sourceComponent.get();
    return source != nullptr ? dynamic_cast<TwItemsList*>(source->getParentComponent()) : nullptr;
}

bool IsTableMode(const TwItemsList* list) { return list->GetDisplayMode() == 0 && list->GetTable() != nullptr; }

juce::String Text(const std::wstring& text) { return juce::String(text.c_str()); }

// Maps a missing neighbour to 0, which ContentsSequenceDrop treats as no item on that side.
int IdOf(const ArdoItem* item) { return item != nullptr ? item->GetId() : 0; }

void ContentsSequenceDrop(const ArdoDragRule& rule, TwItemsList* list, const juce::String& description,
                          const std::vector<ArdoItem*>& dragged, ArdoItem* before, ArdoItem* after)
{
    // A null neighbour passes, so a drop with a row on one side only still goes through; a
    // neighbour of another type cancels it.
    const auto ofType = [&](const ArdoItem* item) { return item == nullptr || item->GetType() == rule.type; };
    if (description != Text(rule.description) || dragged.size() != 1 || dragged.front()->GetType() != rule.type ||
        !ofType(before) || !ofType(after))
        return;
    const int a = IdOf(before);
    const int b = dragged.front()->GetId();
    const int c = IdOf(after);
    // Dropping a row directly beside itself changes nothing, so no command is sent.
    if (b == a || b == c)
        return;
    int reference = a != 0 ? a : c;
    // With two neighbours the reference is the last row the dragged one passes. Sorted forwards,
    // moving sequence 1 between 3 and 4 finds 3 > 1 and takes the row before, 3; moving 4 between
    // 1 and 2 finds 1 < 4 and takes the row after, 2. Sorted backwards the comparison is inverted,
    // so 4 dropped between 2 and 1 takes 2.
    if (a != 0 && c != 0) {
        ReorderValues beforeValues;
        ReorderValues draggedValues;
        rule.values(before, beforeValues);
        rule.values(dragged.front(), draggedValues);
        const bool beforeIsLater = beforeValues.sequence > draggedValues.sequence;
        reference = list->IsSortedForwards() == beforeIsLater ? a : c;
    }
    SCModifyContentSequence command;
    command.SetObjectType(rule.type);
    command.SetObjectId(b);
    // The new position is given as the id of the reference item, not as a sequence number.
    command.SetNewPosition(reference);
    ArdoServerCall call;
    if (call.Execute(command, nullptr, true) && !command.HasError())
        ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
    // Selects the moved item again whether or not the server accepted the move.
    list->SelectItem(b);
}

void PageOrderDrop(const std::vector<ArdoItem*>& dragged, ArdoItem* before, ArdoItem* after)
{
    // Compares by id. A dragged page cannot serve as an anchor for its own move, so such a
    // neighbour is dropped. Moving pages 5 and 6 to the gap between them leaves no anchor, and the
    // function returns before asking.
    const auto isDragged = [&](const ArdoItem* item) {
        return item != nullptr &&
               std::any_of(dragged.begin(), dragged.end(), [&](ArdoItem* d) { return d->GetId() == item->GetId(); });
    };
    if (isDragged(before))
        before = nullptr;
    if (isDragged(after))
        after = nullptr;
    if ((before == nullptr && after == nullptr) || dragged.empty())
        return;
    if (TwAskYesNo(kInformationIcon, Text(TwTranslate(L"Ardo")), Text(TwTranslate(L"Do you want to move the pages?"))) !=
        kYes)
        return;
    SCModifyPageOrder command;
    for (ArdoItem* page : dragged)
        command.AddMovedPageId(page->GetId());
    // One anchor is enough; a side without a neighbour is left unset in the command.
    if (before != nullptr)
        command.SetPageBefore(before->GetId());
    if (after != nullptr)
        command.SetPageAfter(after->GetId());
    ArdoServerCall call;
    if (call.Execute(command, nullptr, true))
        ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
}

void AssignTaskDrop(TwItemsList* list, const juce::DragAndDropTarget::SourceDetails& details,
                    const std::vector<ArdoItem*>& dragged)
{
    const juce::String own = Text(ArdoTaskListDescription(list));
    const int user = list->GetContextId();
    bool reassigned = false;
    // Each task is sent in its own command, so a failed one does not stop the rest. Skipped are
    // items that are no tasks, drops from this same list, lists with context 0, and tasks the user
    // already has.
    for (ArdoItem* item : dragged) {
        const auto* task = dynamic_cast<const ArdoItemTask*>(item);
        if (task == nullptr || details.description.toString() == own || user == 0 ||
            user == task->GetValues().receptorUserId)
            continue;
        SCAssignTask command;
        command.SetTaskId(task->GetId());
        command.SetUserId(user);
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, true))
            continue;
        if (command.GetAssigned()) {
            // The server keeps the task: pages of its elements are checked out.
            const juce::String text =
                Text(TwTranslate(
                         L"One or more pages of tasks' elements: %s are checked out, so tasks can't be unassigned."))
                    .replace("%s", Text(task->GetName()));
            TwShowMessage(kInformationIcon, Text(TwTranslate(L"Ardo")), text);
        } else {
            reassigned = true;
        }
    }
    if (!reassigned)
        return;
    // The queries run after the loop, once per list however many tasks moved, and not at all when
    // none did. The source list reruns too, since it may still show the tasks that left.
    TwItemsList* source = SourceList(details);
    list->RerunQuery(nullptr);
    if (source != nullptr && source != list)
        source->RerunQuery(nullptr);
}

}  // namespace

// Returns a pointer into the static table, so the caller must not delete it and it stays valid for
// the whole run.
const ArdoDragRule* ArdoFindDragRule(int typeCode)
{
    for (const ArdoDragRule& rule : kRules)
        if (rule.type == typeCode)
            return &rule;
    return nullptr;
}

// The list's address makes the text differ between lists that exist at the same time, which lets
// AssignTaskDrop recognise a drop on the list the drag came from. The prefix must match the one
// tested in ArdoIsInterestedInDrag.
std::wstring ArdoTaskListDescription(const TwItemsList* list)
{
    std::wostringstream text;
    text << L"task_TwItemsList_" << static_cast<const void*>(list);
    return text.str();
}

std::wstring ArdoDragDescription(const ArdoDragRule& rule, TwItemsList* list)
{
    // Gives an empty text when the list is not in display mode 0, nothing is selected, or the rule
    // wants its own type first and the first item differs.
    std::vector<ArdoItem*> selected;
    list->GetSelectedItems(selected);
    if (list->GetDisplayMode() != 0 || selected.empty() ||
        (rule.firstOfType && selected.front()->GetType() != rule.type))
        return std::wstring();
    return rule.description != nullptr ? std::wstring(rule.description) : ArdoTaskListDescription(list);
}

bool ArdoCanReorder(const ArdoDragRule& rule, int sortColumn, const std::vector<ArdoItem*>& selected)
{
    // Rows can be moved only while sorted by the rule's column, where their place on screen
    // reflects the order being edited. Two selected items of type 6 fail on the single flag, while
    // several pages pass.
    if (rule.accepts != Accepts::OwnRows || sortColumn != rule.sortColumn || selected.empty() ||
        (rule.single && selected.size() != 1))
        return false;
    ReorderValues values;
    // Fails when the first item is of another type, which covers the rules that leave firstOfType
    // false.
    if (!rule.values(selected.front(), values))
        return false;
    return ArdoPrivileges::GetInstance().HasPrivilege(rule.privilege, selected.front()->GetCEId(), values.context);
}

bool ArdoIsInterestedInDrag(const ArdoDragRule& rule, const juce::DragAndDropTarget::SourceDetails& details,
                            TwItemsList* list)
{
    const juce::String description = details.description.toString();
    // Reordering needs the drag to come from this very table, so two lists showing the same type
    // cannot exchange rows.
    if (rule.accepts == Accepts::OwnRows) {
        if (!IsTableMode(list) || rule.description == nullptr || description != Text(rule.description) ||
            details.sourceComponent.get() != list->GetTable() || list->GetItemType() != rule.type ||
            !list->CanReorderSelection())
            return false;
        list->SetDropHighlight(true, true);
        return true;
    }
    if (rule.accepts != Accepts::Tasks)
        return false;
    const TwItemsList* source = SourceList(details);
    // The description does not carry the tasks, so the first one is looked up in the current
    // selection to compare its user with the target list's.
    const std::vector<ArdoItem*>& selection = ArdoCurrentSelection::GetInstance().GetSelection();
    const auto* task = selection.empty() ? nullptr : dynamic_cast<const ArdoItemTask*>(selection.front());
    const bool accepted = IsTableMode(list) && list->GetItemType() == kTaskType &&
                          description.startsWith("task_TwItemsList_") && source != nullptr &&
                          source->GetItemType() == kTaskType && IsTableMode(source) && task != nullptr &&
                          source != list && list->GetContextId() != 0 &&
                          task->GetValues().receptorUserId != list->GetContextId();
    // Also called for a refused drag, with false, so the highlight follows the result.
    list->SetDropHighlight(accepted, true);
    return accepted;
}

void ArdoItemsDropped(const ArdoDragRule& rule, TwItemsList* list,
                      const juce::DragAndDropTarget::SourceDetails& details, const std::vector<ArdoItem*>& dragged,
                      ArdoItem* before, ArdoItem* after)
{
    switch (rule.drop) {
    case Drop::ContentsSequence:
        ContentsSequenceDrop(rule, list, details.description.toString(), dragged, before, after);
        break;
    case Drop::PageOrder: PageOrderDrop(dragged, before, after); break;
    case Drop::AssignTask: AssignTaskDrop(list, details, dragged); break;
    case Drop::Nothing: break;
    }
}
