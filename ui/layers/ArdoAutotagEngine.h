#pragma once

// The autotag engine: per spread of a document it makes sure the spread has
// an EI of its own on the server ("Autotag ei"), takes the tags of the
// previous run off and tags the typed page items (those with an autotag
// type) into that EI's content: region by region in order-number order,
// inside a region cell by cell, inside a cell top to bottom (columns) or
// left to right (rows), and last the typed items that lie in no region.
// Each tagged item gets a new element named after its type. One engine per
// run, on the main thread; the menu action and the check-in make one.

#include "DLPageItem.h"
#include "UIDRef.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ArdoAutotagLayer;
class ArdoAutotagShape;
class DLXMLContent;

// A typed page item and its bounds in the spread's coordinates.
struct ArdoAutotagItemEntry {
    DLPageItem item;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// One cell of a region: its place in the tagging order, its rectangle and
// whether its region is cut into columns (items ordered top to bottom) or
// rows (left to right).
struct ArdoAutotagCell {
    int32_t orderNumber = 1;
    int32_t index = 0;
    bool columns = false;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The cells of the region shapes (kind 1, cell count above 0), in tagging
// order: order number, then cell index; cells alike keep the shapes' order.
std::vector<ArdoAutotagCell> ArdoAutotagCells(const std::vector<const ArdoAutotagShape*>& shapes);

// The positions of the entries in tagging order over the cells (already in
// tagging order): each cell takes, in list order, the entries whose top-left
// corner lies in it (borders included; an entry goes to the first cell that
// takes it), sorted stably by top (columns) or left (rows); the entries of
// no cell follow in list order.
std::vector<size_t> ArdoAutotagTaggingOrder(const std::vector<ArdoAutotagItemEntry>& entries,
                                            const std::vector<ArdoAutotagCell>& cells);

// The open content palette's part: takes the content a run tagged into at
// the end of each spread. Set by the palette while it is open.
extern void (*gArdoAutotagContentTagged)(DLXMLContent* content);

class ArdoAutotagEngine {
public:
    explicit ArdoAutotagEngine(const UIDRef& document);
    virtual ~ArdoAutotagEngine();
    ArdoAutotagEngine(const ArdoAutotagEngine&) = delete;
    ArdoAutotagEngine& operator=(const ArdoAutotagEngine&) = delete;

    // The whole run; failing server calls are shown by the server call
    // layer, and nothing throws out of it.
    void Run();

private:
    enum class Mode { kTyped, kThisEi };

    void FetchTypes();
    void TagSpread(const UIDRef& spread);
    void PrepareEi();
    void UntagPrevious(int32_t previousEi);
    void CollectItems(const UIDRef& node, Mode mode);
    void Visit(const UIDRef& child, Mode mode);
    void TagItem(DLPageItem& item);
    void ReleaseContent();

    UIDRef fDocument;
    int32_t fDocumentId = 0;
    std::vector<ArdoAutotagItemEntry> fEntries;
    std::vector<DLPageItem> fTagged;
    std::vector<int32_t> fUntagIds;
    ArdoAutotagLayer* fLayer = nullptr;
    std::map<int32_t, std::wstring> fTypes;
    DLXMLContent* fContent = nullptr;
};
