/*
 * Writes the size, position and resolution of placed frames into the image-map elements of the
 * content store's XML. The constructor walks the stories and then the spreads once and indexes
 * tagged text runs and page items by object id and node id. ProcessImageMaps then goes through the
 * editable entities, finds their image maps and looks up the frames of their children in that
 * index. The index is not refreshed, so an object describes the document as it was when
 * constructed.
 */
#include "ArdoContentProcess.h"

#include "CTwDLTagIterator.h"
#include "DLDocument.h"
#include "DLXMLContent.h"
#include "HostLayoutIDs.h"
#include "HostUtils.h"
#include "IArdoContentManager.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwDateUtils.h"
#include "TwOxHostUtils.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <set>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

constexpr int32_t kEntityContentType = 6;

std::wstring ElementAttr(const DOMElement* element, const char* name)
{
    return TwUCSConv::ToWString(element->getAttribute(TwUCSConv(name).GetText()));
}

void SetReal(DOMElement* element, const char* name, double value)
{
    element->setAttribute(TwUCSConv(name).GetText(), TwUCSConv(TwDoubleToString(value, "C")).GetText());
}

// A zero in one of the three fields counts as untagged, so frames never enter the index with
// object id or node id 0.
bool IsTagged(const DLPageItem& item)
{
    return item.GetTagObjectType() != 0 && item.GetTagObjectId() != 0 && item.GetTagIndex() != 0;
}

// Every element below the root, the root included, in document order.
void CollectElements(DOMElement* element, std::vector<DOMElement*>& elements)
{
    elements.push_back(element);
    for (DOMElement* child = element->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling())
        CollectElements(child, elements);
}

}  // namespace

// Stories are indexed before spreads, and Add keeps the first location of a key. A node found both
// in tagged text and as a frame on a spread therefore stays a text location, and FindPageItem
// gives no frame for it.
ArdoContentProcess::ArdoContentProcess(const UIDRef& document, double scale, double resolution, int32_t targetWidth)
    : fDocument(document), fScale(scale), fResolution(resolution), fTargetWidth(targetWidth)
{
    IDataBase* db = document.GetDataBase();
    if (db == nullptr)
        return;
    InterfacePtr<IStoryList> stories(document, IID_ISTORYLIST);
    Utils<ITextUtils> textUtils;
    for (int32_t s = 0; stories && s < stories->Count(); ++s) {
        const UIDRef story(db, stories->GetNth(s));
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            continue;
        // A node whose tag covers several runs is offered once per run; Add keeps the first run's
        // range.
        CTwDLTagIterator tags(story, 0, text->TotalLength());
        while (tags.Next()) {
            auto location = std::make_unique<NodeLocation>();
            location->objectId = tags.GetObjectId();
            location->nodeId = tags.GetTagIndex();
            location->kind = 1;
            location->story = story;
            location->start = tags.GetRunRange().start;
            location->end = tags.GetRunRange().end;
            location->lean = tags.GetRunRange().lean;
            Add(std::move(location));
        }
        if (!textUtils)
            continue;
        for (const OwnedItemData& owned : textUtils->GetOwnedItems(story, 0, text->TotalLength())) {
            if (owned.classId != kInlineBoss)
                continue;
            const DLPageItem item(UIDRef(db, owned.uid));
            if (IsTagged(item)) {
                auto location = std::make_unique<NodeLocation>();
                location->objectId = item.GetTagObjectId();
                location->nodeId = item.GetTagIndex();
                location->kind = 2;
                location->item = item.GetUIDRef();
                Add(std::move(location));
            }
            // CollectTaggedItems looks at children only, which is why the owned item itself was
            // tested just above.
            InterfacePtr<IHierarchy> hierarchy(db, owned.uid, IID_IHIERARCHY);
            if (hierarchy)
                CollectTaggedItems(hierarchy.get());
        }
    }
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    for (int32_t s = 0; spreads && s < spreads->Count(); ++s) {
        InterfacePtr<IHierarchy> spread(db, spreads->GetNth(s), IID_IHIERARCHY);
        if (spread)
            CollectTaggedItems(spread.get());
    }
}

ArdoContentProcess::~ArdoContentProcess() = default;

void ArdoContentProcess::Add(std::unique_ptr<NodeLocation> location)
{
    // The key is copied out before the pointer is moved, because the order in which call arguments
    // are evaluated is not fixed. A location whose key is already taken is destroyed here.
    const std::pair<int32_t, int32_t> key(location->objectId, location->nodeId);
    fLocations.emplace(key, std::move(location));  // the first location of a key stays
}

// The walk goes on below tagged items too, so a tagged frame nested in another tagged frame is
// indexed as well. The node must not be null.
void ArdoContentProcess::CollectTaggedItems(const IHierarchy* node)
{
    IDataBase* db = ::GetDataBase(node);
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        const UID child = node->GetChildUID(i);
        const DLPageItem item(UIDRef(db, child));
        if (IsTagged(item)) {
            auto location = std::make_unique<NodeLocation>();
            location->objectId = item.GetTagObjectId();
            location->nodeId = item.GetTagIndex();
            location->kind = 2;
            location->item = item.GetUIDRef();
            Add(std::move(location));
        }
        InterfacePtr<IHierarchy> below(db, child, IID_IHIERARCHY);
        if (below)
            CollectTaggedItems(below.get());
    }
}

const ArdoContentProcess::NodeLocation* ArdoContentProcess::FindLocation(int32_t objectId, int32_t nodeId) const
{
    auto found = fLocations.find({objectId, nodeId});
    return found != fLocations.end() ? found->second.get() : nullptr;
}

DLPageItem ArdoContentProcess::FindPageItem(int32_t objectId, const DOMElement* element) const
{
    const XMLCh* text = element->getAttribute(TwUCSConv("nodeid").GetText());
    if (text == nullptr || *text == 0)
        return DLPageItem();
    int32_t nodeId = 0;
    // parseInt throws for text that is not a number; such an element is treated like one without a
    // "nodeid".
    try {
        nodeId = XMLString::parseInt(text);
    } catch (const XMLException&) {
        return DLPageItem();
    }
    if (nodeId == 0)
        return DLPageItem();
    const NodeLocation* location = FindLocation(objectId, nodeId);
    return location != nullptr && location->kind == 2 ? DLPageItem(location->item) : DLPageItem();
}

// With a target width of 800 and a frame 200 wide, "res" becomes 4 and "scale" 1. With target
// width 0 the two values given to the constructor are written as they are.
void ArdoContentProcess::WriteResolution(DOMElement* element, double width) const
{
    if (fTargetWidth != 0 && width > 0) {
        SetReal(element, "res", fTargetWidth / width);
        SetReal(element, "scale", 1.0);
    } else {
        // A frame without width cannot give the target width: it keeps the
        // resolution of the page images.
        SetReal(element, "res", fResolution);
        SetReal(element, "scale", fTargetWidth != 0 ? 1.0 : fScale);
    }
}

void ArdoContentProcess::ProcessImageMap(int32_t objectId, DOMElement* imageMap)
{
    DOMElement* main = nullptr;
    std::vector<DOMElement*> rectangles;
    std::vector<DOMElement*> circles;
    for (DOMElement* child = imageMap->getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        const std::wstring widget = ElementAttr(child, "twwidget");
        if (widget == L"imagemap-mainimage")
            main = child;
        else if (widget == L"imagemap-rect")
            rectangles.push_back(child);
        else if (widget == L"imagemap-circle")
            circles.push_back(child);
    }
    // The main image is the origin for the other children, so without a frame for it no child gets
    // geometry. If several children are marked as main image, the last one counts.
    const DLPageItem mainItem = main != nullptr ? FindPageItem(objectId, main) : DLPageItem();
    if (!mainItem.IsValid())
        return;
    const PMRect mainBox = mainItem.GetBoundsInSpread();
    SetReal(main, "width", mainBox.Width());
    SetReal(main, "height", mainBox.Height());
    WriteResolution(main, mainBox.Width());
    for (DOMElement* rectangle : rectangles) {
        const DLPageItem item = FindPageItem(objectId, rectangle);
        if (!item.IsValid())
            continue;
        const PMRect box = item.GetBoundsInSpread();
        SetReal(rectangle, "width", box.Width());
        SetReal(rectangle, "height", box.Height());
        // With the main image's left edge at 100 and the rectangle's at 150, "x" is 50. It is
        // negative for a rectangle that begins left of the image.
        SetReal(rectangle, "x", box.Left() - mainBox.Left());
        SetReal(rectangle, "y", box.Top() - mainBox.Top());
        WriteResolution(rectangle, box.Width());
    }
    for (DOMElement* circle : circles) {
        const DLPageItem item = FindPageItem(objectId, circle);
        if (!item.IsValid())
            continue;
        const PMRect box = item.GetBoundsInSpread();
        const PMPoint centre = box.GetCenter();
        SetReal(circle, "x", centre.X() - mainBox.Left());
        SetReal(circle, "y", centre.Y() - mainBox.Top());
        // The circle is the largest that fits the frame: a frame of 80 by 60 gives radius 30.
        // Unlike for rectangles, "x" and "y" are the centre.
        SetReal(circle, "radius", 0.5 * std::min(box.Width(), box.Height()));
        WriteResolution(circle, box.Width());
    }
}

void ArdoContentProcess::ProcessImageMaps()
{
    DLDocument document(fDocument);
    std::set<int32_t> eiIds;
    document.GetEiIds(eiIds);
    InterfacePtr<IArdoContentManager> store(TwQuerySessionInterface<IArdoContentManager>());
    if (!store)
        return;
    for (const int32_t eiId : eiIds) {
        bool editable = false;
        if (!document.GetEiFlagEditable(eiId, editable) || !editable)
            continue;
        DLXMLContent* content = store->GetContent(kEntityContentType, eiId, true, false);
        if (content == nullptr)
            continue;
        DOMDocument* xml = content->GetDOMDocument();
        if (xml != nullptr && xml->getDocumentElement() != nullptr) {
            // The whole tree is searched, so image maps at each depth are processed, also one
            // inside another.
            std::vector<DOMElement*> elements;
            CollectElements(xml->getDocumentElement(), elements);
            for (DOMElement* element : elements) {
                if (ElementAttr(element, "twwidget") == L"imagemap")
                    ProcessImageMap(eiId, element);
            }
        }
        // Pairs with GetContent and is reached also when the content has no XML. The DOM pointers
        // taken from the content are not used after it.
        content->Release();
    }
}
