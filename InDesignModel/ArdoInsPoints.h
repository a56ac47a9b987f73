#pragma once

// Insertion points in text: reading the older hidden-text markers and
// renumbering insertion-point ids over a story or a document.

#include "UIDRef.h"

#include <cstdint>
#include <map>
#include <string>

// The older form of an insertion point: hidden text "<@TwLEI@>", the id in
// decimal digits, and one more character.
struct ArdoInsPointMarker {
    int32_t isMarker = 0;  // 1 when the text is a marker
    std::wstring text;     // always empty
    int32_t id = 0;        // 0 unless read
};

void ArdoParseInsPointMarker(const std::wstring& text, ArdoInsPointMarker& result);

// Sets every insertion point of the text frame's story whose id is a key of
// the map to the mapped id; other ids stay.
void ArdoRenumberStoryInsPoints(const UIDRef& frame, const std::map<int32_t, int32_t>& ids);
// The same for the story of every text frame among the document's page items (groups
// descended, inline items included, master spreads left out), each story
// once.
void ArdoRenumberDocumentInsPoints(const UIDRef& document, const std::map<int32_t, int32_t>& ids);
