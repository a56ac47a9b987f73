#pragma once

// What the selection means editorially, as the selection observer last saw
// it: kept for the suppressed UI and the query executer. Main thread only;
// the values stay between selections and across documents.

#include "UIDRef.h"

#include <cstdint>

struct TwSelectionState {
    // The front document last seen and its server id.
    static inline UIDRef frontDocument;
    static inline int32_t documentId = 0;
    // The publication instance of that document (its transient data).
    static inline int32_t instPubId = 0;
    // The selected boxes include one whose entity is not open for editing.
    static inline int16_t hasLockedItems = 0;
    // The front document has a server id and is not a read-only copy.
    static inline int16_t unlinkedServerDocument = 0;
};
