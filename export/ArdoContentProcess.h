#pragma once

// Before pages are checked in: the geometry of the image maps in the content
// XML of the document's editable entities. An image map is an element whose
// "twwidget" is "imagemap"; its direct children flagged as its main image,
// rectangles and circles are content nodes placed in frames of the page.
// Each gets the size (and, for rectangles and circles, the position relative
// to the main image) of its frame in spread coordinates, with the resolution
// and the scale at which the page images are made. The attributes stay in
// the content store's cached XML, which the content package then carries.

#include "DLPageItem.h"
#include "IDocumentStructure.h"
#include "UIDRef.h"

#include <xercesc/dom/DOMElement.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>

class IHierarchy;

class ArdoContentProcess {
public:
    // Where a content node is placed: in tagged text (kind 1) or as a frame
    // (kind 2).
    struct NodeLocation {
        int32_t objectId = 0;
        int32_t nodeId = 0;
        int32_t kind = 0;
        UIDRef story;
        int32_t start = 0;
        int32_t end = 0;
        int32_t lean = 0;
        UIDRef item;
    };

    // `targetWidth` 0: every element gets the resolution and the scale;
    // otherwise the resolution that makes its frame that many pixels wide,
    // and scale 1.
    ArdoContentProcess(const UIDRef& document, double scale, double resolution, int32_t targetWidth);
    virtual ~ArdoContentProcess();
    ArdoContentProcess(const ArdoContentProcess&) = delete;
    ArdoContentProcess& operator=(const ArdoContentProcess&) = delete;

    void ProcessImageMaps();
    // The frame placed for the element's node (by its "nodeid"); unbound
    // when there is none (a node placed only in text has none).
    DLPageItem FindPageItem(int32_t objectId, const xercesc::DOMElement* element) const;
    void ProcessImageMap(int32_t objectId, xercesc::DOMElement* imageMap);
    void CollectTaggedItems(const IHierarchy* node);

    // The first location recorded for (object id, node id); null when none.
    const NodeLocation* FindLocation(int32_t objectId, int32_t nodeId) const;

private:
    struct KeyHash {
        size_t operator()(const std::pair<int32_t, int32_t>& key) const
        {
            return std::hash<int64_t>()((static_cast<int64_t>(key.first) << 32) ^ static_cast<uint32_t>(key.second));
        }
    };
    void Add(std::unique_ptr<NodeLocation> location);
    // Writes "res" and "scale" for an element whose frame is `width` wide.
    void WriteResolution(xercesc::DOMElement* element, double width) const;

    std::unordered_map<std::pair<int32_t, int32_t>, std::unique_ptr<NodeLocation>, KeyHash> fLocations;
    UIDRef fDocument;
    double fScale;
    double fResolution;
    int32_t fTargetWidth;
};
