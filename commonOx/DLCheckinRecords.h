#pragma once

// Records that a check-in and the engine's put of a document fill alike.

#include <cstdint>
#include <functional>

class DLDocument;
class SDBinaryRelationInfo;
class SDInfoEI;

// One layout record per page that holds the EI's items (none for EI types
// 1 and 2), appended to the record's field 21.
void DLAddEiLayouts(const DLDocument& document, int32_t eiId, SDInfoEI& record);
// For each page item (groups descended, master spreads left out, inline
// items included) with a binary: a relation of kind 1 to its EI when it has
// one, and of kind 0 to the page it lies on, each handed to `add`.
void DLForEachBinaryRelation(const DLDocument& document, const std::function<void(SDBinaryRelationInfo&)>& add);
