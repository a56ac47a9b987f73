#pragma once

// Undoing a document back to a level recorded earlier, through the host's
// undo facility. An action that is refused after the host has performed it
// records the level before showing the refusal and undoes back to it
// afterwards.

#include "UIDRef.h"

#include <cstdint>

class IUndoFacility;

// The application's undo facility, referenced; null when the session, the
// application or the facility is missing.
IUndoFacility* TwQueryUndoFacility();

// The document's current undo level (the number of steps that can be
// undone); 0 when there is no undo facility.
int32_t TwGetUndoLevel(const UIDRef& document);

// Undoes the document back to the recorded level: the steps above it, and
// never a step at or below it. With nothing to undo, or a level at or above
// the current one, nothing is undone.
void TwUndoToLevel(const UIDRef& document, int32_t level);
