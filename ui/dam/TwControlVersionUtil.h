#pragma once

// Local versions of checked-in files: after a check-in the repository
// keeps only the newest file of a document's folder, so that older page or
// styles documents do not pile up. A file open in the host is never
// removed.

#include <cstdint>

class TwControlVersionUtil {
public:
    // The ".indd" files of "Paginas/<id>" but the newest.
    static void CleanPageDocuments(int32_t documentId);
    // The ".indd" files of "DocStyles/<id>" but the newest.
    static void CleanDocStyles(int32_t stylesDocumentId);
};
