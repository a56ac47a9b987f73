#pragma once

// What the text model asks of its story's threads and owned items (see
// ITextStoryThread.h): the threads' extents follow the model's edits.

#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "InterfacePtr.h"

#include <vector>

class HostObjectModel;

namespace HostInternal {

// The characters of the story's secondary threads (0 without any).
int32_t SecondaryThreadsLength(const ITextModel* story);
// The end (exclusive) of the thread holding the index, in a text of
// `total` characters.
int32_t ThreadEndAt(const ITextModel* story, int32_t total, int32_t index);
// Before an edit of a text of `total` characters: `delta` characters are
// inserted at `at` (> 0) or deleted from it (< 0), inside one thread.
void ThreadsEdited(const ITextModel* story, int32_t total, int32_t at, int32_t delta);
// Deletes an owned item whose anchor left the story: through its memento
// and delete command when it offers them, else with everything below it.
void DeleteOwnedItem(IDataBase* db, UID item);
// Owned items that a copy of text moves over through their mementos: the
// transfer (destination story, copies) and the mementos, to be restored
// once the copied text is in place.
struct MovedOwnedItems {
    TextTransferContext context;
    std::vector<InterfacePtr<ITextModelMemento>> mementos;
};
// Moves the item over when it offers a memento (saved and transferred);
// false when it offers none or the transfer fails.
bool MoveOwnedItem(IDataBase* db, UID item, MovedOwnedItems& moved);
void RestoreMovedItems(MovedOwnedItems& moved);
// Takes the owned item off its anchor character (both stay); answers it.
UID DetachOwnedItemAt(ITextModel* story, int32_t index);
bool AttachOwnedItemAt(ITextModel* story, int32_t index, UID item);

}  // namespace HostInternal

void RegisterHostStoryThreads(HostObjectModel& model);
