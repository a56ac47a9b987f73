#pragma once

// What the item displays do with drags, by item type: the description a
// list's selection is dragged with, the sort column, selection and
// privilege under which a list's own rows may be reordered, which drags a
// list accepts, and the server command a drop sends (the contents sequence,
// the page order, or a task's assignment to the user of the target list).

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

class ArdoItem;
class TwItemsList;
struct ArdoDragRule;

// The rule of an item type; null for the types whose rows cannot be dragged.
const ArdoDragRule* ArdoFindDragRule(int typeCode);

std::wstring ArdoDragDescription(const ArdoDragRule& rule, TwItemsList* list);
// The description of a list whatever its mode and selection.
std::wstring ArdoTaskListDescription(const TwItemsList* list);
bool ArdoCanReorder(const ArdoDragRule& rule, int sortColumn, const std::vector<ArdoItem*>& selected);
bool ArdoIsInterestedInDrag(const ArdoDragRule& rule, const juce::DragAndDropTarget::SourceDetails& details,
                            TwItemsList* list);
void ArdoItemsDropped(const ArdoDragRule& rule, TwItemsList* list,
                      const juce::DragAndDropTarget::SourceDetails& details, const std::vector<ArdoItem*>& dragged,
                      ArdoItem* before, ArdoItem* after);
