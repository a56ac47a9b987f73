#pragma once

// The model plug-in's creation of EIs on the server from page items (the
// user-interface plug-in does not carry it).

#include "UIDRef.h"

#include <cstdint>

// A new EI created on the server (with errors shown) for the items of one
// document: recorded in the document's EI table with its type and linked
// id, its content cached (with a copy of the source EI's content when
// asked; the source is the given EI, else the first the items carry), the
// items' preview names cleared, the items given the EI and their tags moved
// to it. Its id; 0 when the server refused or there were no items.
int32_t DLCreateEiFromItems(const UIDList& items, bool copyContent, int32_t sourceEiId, int32_t eiType);
