#pragma once

// Boxes copied from one page document onto the pages of another: shared by
// the merge of a newer version (DLDocument::MergePageItemsFrom) and the
// engine's pasted boxes (DLPasteBoxes).

#include "DLBoxKey.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"

#include <cstdint>
#include <map>
#include <vector>

using DLBoxMap = std::map<DLBoxKey, DLPageItem>;

// Finds the page that stands for a page of another document: a page id the
// map knows is looked up as the id it maps to, any other as itself.
class DLLocatePastePage : public DLDocument::LocatePage {
public:
    DLLocatePastePage(DLDocument* document, const std::map<int32_t, int32_t>& pageMap)
        : LocatePage(document), fPageMap(pageMap)
    {
    }
    DLPage Locate(int32_t pageId) override;

private:
    std::map<int32_t, int32_t> fPageMap;
};

// Copies the items (consecutive items of one page together) onto the pages
// the locator gives for their pages' server ids, adding the copies by key
// (the last copy of a key wins). Items whose page the locator does not find
// are not copied.
void DLMovePageItemsToPages(const std::vector<DLPageItem>& items, DLBoxMap& copies, DLDocument::LocatePage& locate);
// Threads the copies again as their sources are threaded. False at the
// first thread that was not copied whole.
bool DLRelinkCopiedItems(const DLBoxMap& copies, const DLBoxMap& sources, bool flag);

// ---- ArdoModel only (the engine's, ArdoIDEngine/DLDocumentPaste.cpp) ----
// Copies the editorial boxes of the source pages (in page order) onto the
// target's pages from the first target page on, one source page per target
// page, gives the copies new box ids and has the server register their
// entities anew (register-document-boxes); the copies then carry the new
// entities, tags and insertion points, and the server's entity records
// enter the entity table. The model's item-check suspension (the copies
// keep their data) is raised meanwhile. TwSoapException 36 with the server's text when the
// registration fails (the copies stay).
void DLPasteBoxes(DLDocument& target, const std::vector<DLPage>& sourcePages, int32_t firstTargetPageId);
