#pragma once

// The annotation and autotag layers of a document's spreads that could not
// be read (a record cut short, or a value beyond the bounds of what the
// layers hold): the document opens without them, and the user is told
// which, once, when the layout first draws one of them. The layers load
// when first asked for; nothing asks for them at the opening itself, which
// would give every spread layers it does not hold.

#include "UIDRef.h"

#include <string>

// The warning's text, one line per dropped layer; empty when none was.
std::wstring TwDroppedLayersText(const UIDRef& document);

// Shows that warning, when there is one, as the host's alert.
void TwReportDroppedLayers(const UIDRef& document);

// A layer of the document turned out dropped as the layout drew it: the
// warning comes after the drawing, once for each document opened.
void TwNoteDroppedLayer(const UIDRef& document);
