#pragma once

// What the selection observer last saw of the selection and its document,
// for the suppressed user interface and the query executer. Written only by
// the observer, on the main thread.

#include "UIDRef.h"

#include <cstdint>

struct TwSelectionState {
    static inline UIDRef frontDocument;         // null until a document was seen
    static inline int32_t documentId = 0;       // its server id
    static inline int32_t instPubId = 0;        // its publication instance
    static inline int16_t hasLockedItems = 0;   // a selected box's EI is not open for editing
    static inline int16_t unlinkedServerDocument = 0;  // a server document no longer linked to the server
};
