#pragma once

// A character style of a document by its group path: the names of its
// style groups, outermost first, then its own name, joined by "#\#" (a style
// outside any group: its bare name). Names are compared without regard to
// case; the search is depth first in the hierarchy's order and the first
// style found wins. Only the last part names a style, every earlier part a
// group; an empty part names nothing.

#include "UIDRef.h"

#include <string>
#include <vector>

class IDocument;
class IStyleGroupHierarchy;

// The style's UID; kInvalidUID when the document has no such style.
UID ArdoFindCharStyleByPath(IDocument* document, const std::wstring& path);

// The style that `parts` from `depth` on name below the node; kInvalidUID
// when none.
UID ArdoFindStyleInGroup(IStyleGroupHierarchy* node, const std::vector<std::wstring>& parts, size_t depth);

// The path cut at every "#\#", left to right; every piece kept, empty ones
// included.
std::vector<std::wstring> ArdoSplitGroupPath(const std::wstring& path);
