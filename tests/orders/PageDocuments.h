#pragma once

// Page documents as the stand-in host makes and saves them, for the
// stand-in editorial server to serve in the check-out's tests and
// benchmark: several pages, on each a text frame whose text is tagged to
// its EI (page item data: EI and box id) and image frames whose pixels are
// kept in the document, and optionally paragraph styles.

#include <cstdint>
#include <string>
#include <vector>

struct PageDocumentBox {
    int page = 0;          // 0-based
    std::wstring text;
    int32_t ei = 0;
    int32_t boxId = 0;
    int32_t eiType = 0;    // the EI's type on the box, when not 0
    int32_t inlineEi = 0;  // when not 0, an inline graphic frame of this EI in the text
};

struct PageDocumentPlan {
    int pages = 2;
    std::vector<PageDocumentBox> boxes;
    int imagesPerPage = 1;
    uint32_t imageSide = 8;  // pixels of each image's side (RGB)
    std::vector<std::string> paragraphStyles;
};

// Makes the document in the running host session, saves it at the path and
// closes it. False when the host refused a step.
bool MakePageDocument(const std::string& path, const PageDocumentPlan& plan);
