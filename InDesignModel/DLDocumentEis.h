#pragma once

// The model plug-in's operations on the EIs of a document's page items:
// creating an EI on the server from items, deleting an EI's items and
// duplicating them into a new EI (the user-interface plug-in does not
// carry them). Main thread only.

#include "UIDRef.h"

#include <cstdint>

class DLDocument;

// A new EI created on the server (with errors shown) for the items of one
// document: recorded in the document's EI table with its type and linked
// id, its content cached (with a copy of the source EI's content when
// asked; the source is the given EI, else the first the items carry), the
// items' preview names cleared, the items given the EI and their tags moved
// to it. Its id; 0 when the server refused or there were no items.
int32_t DLCreateEiFromItems(const UIDList& items, bool copyContent, int32_t sourceEiId, int32_t eiType);

// The EI's page items: the outermost items that carry it, with the frames
// threaded to their text frames; each once.
UIDList DLCollectEiItems(const DLDocument& document, int32_t eiId);

// Deletes the items with one host delete command; true when done (or none
// was given).
bool DLDeletePageItems(const UIDList& items);

// Deletes the EI's page items from the document.
bool DLDeleteEiItems(const DLDocument& document, int32_t eiId);

// The EI's page items copied onto the first one's spread, 20 points right
// and down (the copies keep their editorial data), made a new EI: its id.
// 0 when the EI has no items, the copy failed or the server refused the new
// EI; then no copy is left in the document. `copies`, when given, receives
// the copies of a new EI.
int32_t DLDuplicateEi(const DLDocument& document, int32_t eiId, UIDList* copies = nullptr);
