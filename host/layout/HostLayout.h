#pragma once

// Making the least of a layout in a document: spreads, pages, page items and
// stories. Each call is one transaction (one undo step unless a command or
// transaction encloses it) and answers the new UID, kInvalidUID on failure.

#include "HostIds.h"

class IDataBase;

namespace HostLayout {

// Appended to the document's spreads.
UID NewSpread(IDataBase* document);
// A page of the spread (in its pages layer), appended to the document's
// pages.
UID NewPage(IDataBase* document, UID spread);
// A rectangle below a spread (on its part of the active layer), a spread
// layer or a group item.
UID NewPageItem(IDataBase* document, UID parent);
// Appended to the document's stories.
UID NewStory(IDataBase* document);

}  // namespace HostLayout
