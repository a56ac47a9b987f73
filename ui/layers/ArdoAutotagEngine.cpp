/*
 * Tags the typed page items of a document into server content, spread by spread. Run loads the
 * type names, then TagSpread collects typed items, gets an EI and its content through PrepareEi,
 * clears earlier tags and elements in UntagPrevious, and hands the items to TagItem in an order
 * worked out from the region cells. fLayer, fEntries and fContent hold the state of the spread in
 * hand, so these steps depend on their sequence. CollectItems and Visit walk the page tree for
 * both the typed and the untagging pass.
 */
#include "ArdoAutotagEngine.h"

#include "ArdoAutotagLayer.h"
#include "ArdoAutotagRegionShape.h"
#include "ArdoLog.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "CTwDLXMLGenerator.h"
#include "DLDocument.h"
#include "DLItemHelpers.h"
#include "DLXMLContent.h"
#include "IArdoContentManager.h"
#include "IArdoSpreadAutotagData.h"
#include "IArdoTagUtils.h"
#include "IDLItemSuite.h"
#include "IClipboard.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "InterfacePtr.h"
#include "TwLayerRecord.h"
#include "TwNumberText.h"
#include "TwOxHostUtils.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <exception>
#include <set>

namespace {

// Used both to fetch the EI's content and to mark the tags on the page, so the two sides name the
// same kind of object.
constexpr int32_t kEntityObject = 6;
constexpr int32_t kPageDocumentType = 1;

// Borders count as inside, so a corner on the edge shared by two cells matches both; the caller
// settles that by the order in which it asks.
bool InCell(const ArdoAutotagItemEntry& entry, const ArdoAutotagCell& cell)
{
    return entry.left >= cell.x && entry.left <= cell.x + cell.width && entry.top >= cell.y &&
           entry.top <= cell.y + cell.height;
}

// The frame data of the item names the item itself (a frame, not a
// column or a path inside one).
bool IsOwnFrame(const UIDRef& item)
{
    InterfacePtr<IGraphicFrameData> frame(item, IID_IGRAPHICFRAMEDATA);
    return frame != nullptr;
}

// Xerces gives an empty string, not null, for an attribute that is not there, so an element
// without the attribute yields empty text here.
std::wstring NodeIdText(const xercesc::DOMElement* element)
{
    const XMLCh* value = element->getAttribute(TwUCSConv("nodeid").GetText());
    return value != nullptr ? TwUCSConv::ToWString(value) : std::wstring();
}

}  // namespace

std::vector<ArdoAutotagCell> ArdoAutotagCells(const std::vector<const ArdoAutotagShape*>& shapes)
{
    std::vector<ArdoAutotagCell> cells;
    for (const ArdoAutotagShape* shape : shapes) {
        if (shape == nullptr || shape->GetKind() != ArdoAutotagShape::kRegion)
            continue;
        const auto& region = static_cast<const ArdoAutotagRegionShape&>(*shape);
        // No more cells than a region may have, whatever set the count.
        const int32_t count = std::min(region.GetCellCount(), TwLayerBounds::kMostCells);
        for (int32_t i = 0; i < count; ++i) {
            ArdoAutotagCell cell;
            cell.orderNumber = region.GetOrderNumber();
            cell.index = i;
            cell.columns = region.GetColumns();
            if (cell.columns) {
                // A region at x 10, 90 wide and cut into 3 columns gives cells 30 wide at x 10, 40
                // and 70, each of the region's full height.
                cell.width = region.GetWidth() / count;
                cell.height = region.GetHeight();
                cell.x = region.GetX() + cell.width * i;
                cell.y = region.GetY();
            } else {
                cell.width = region.GetWidth();
                cell.height = region.GetHeight() / count;
                cell.x = region.GetX();
                cell.y = region.GetY() + cell.height * i;
            }
            cells.push_back(cell);
        }
    }
    // Stability matters where two regions share an order number: their cells with the same index
    // stay in the order the shapes were passed in.
    std::stable_sort(cells.begin(), cells.end(), [](const ArdoAutotagCell& a, const ArdoAutotagCell& b) {
        return a.orderNumber != b.orderNumber ? a.orderNumber < b.orderNumber : a.index < b.index;
    });
    return cells;
}

std::vector<size_t> ArdoAutotagTaggingOrder(const std::vector<ArdoAutotagItemEntry>& entries,
                                            const std::vector<ArdoAutotagCell>& cells)
{
    std::vector<size_t> order;
    // Marks entries already claimed, so an item in overlapping regions or on a shared border is
    // tagged once, by the earliest cell.
    std::vector<bool> taken(entries.size(), false);
    for (const ArdoAutotagCell& cell : cells) {
        std::vector<size_t> inCell;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!taken[i] && InCell(entries[i], cell)) {
                taken[i] = true;
                inCell.push_back(i);
            }
        }
        // For a column cell, items with tops 50, 20 and 20 come out as the two at 20 in list
        // order, then the one at 50; the left edge plays no part there.
        std::stable_sort(inCell.begin(), inCell.end(), [&](size_t a, size_t b) {
            return cell.columns ? entries[a].top < entries[b].top : entries[a].left < entries[b].left;
        });
        order.insert(order.end(), inCell.begin(), inCell.end());
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (!taken[i])
            order.push_back(i);
    return order;
}

ArdoAutotagEngine::ArdoAutotagEngine(const UIDRef& document)
    : fDocument(document), fDocumentId(DLDocument(document).GetDocumentId())
{
}

void (*gArdoAutotagContentTagged)(DLXMLContent* content) = nullptr;

ArdoAutotagEngine::~ArdoAutotagEngine() { ReleaseContent(); }

// Can be called again at no cost, because the pointer is cleared after the release; PrepareEi, Run
// and the destructor rely on that.
void ArdoAutotagEngine::ReleaseContent()
{
    if (fContent != nullptr)
        fContent->Release();
    fContent = nullptr;
}

void ArdoAutotagEngine::Run()
{
    try {
        FetchTypes();
        InterfacePtr<ISpreadList> spreads(fDocument, IID_ISPREADLIST);
        for (int32_t i = 0; spreads && i < spreads->Count(); ++i)
            TagSpread(UIDRef(fDocument.GetDataBase(), spreads->GetNth(i)));
    } catch (const std::exception& error) {
        // Nothing of a run may reach the host: what was tagged stays.
        ARDO_LOG(error) << L"The autotag run stopped: " << error.what();
    }
    // Reached after a normal end and after a caught exception alike, so neither the page items nor
    // the content reference outlive the run.
    fEntries.clear();
    fTagged.clear();
    ReleaseContent();
}

void ArdoAutotagEngine::FetchTypes()
{
    fTypes.clear();
    SCGetAutotagTypes command;
    ArdoServerCall call;
    // On failure the map stays empty, and TagItem then finds no type for an item and adds no
    // element.
    if (!call.Execute(command, nullptr, true))
        return;
    for (int i = 0; i < command.GetAutotagTypeCount(); ++i) {
        SDAutotagType type;
        if (command.GetAutotagType(i, type))
            fTypes[type.GetId()] = type.GetElementName();
    }
}

void ArdoAutotagEngine::TagSpread(const UIDRef& spread)
{
    InterfacePtr<IArdoSpreadAutotagData> data(spread, IID_IARDOSPREADAUTOTAGDATA);
    // Borrowed from the spread's data and set anew for each spread; PrepareEi, UntagPrevious and
    // TagItem read it from here.
    fLayer = data ? data->GetLayer() : nullptr;
    if (fLayer == nullptr)
        return;
    std::vector<ArdoAutotagShape*> shapes;
    fLayer->CollectShapes(shapes);

    fEntries.clear();
    // Must come before PrepareEi, which creates an EI only when there are entries and passes it
    // these items.
    CollectItems(spread, Mode::kTyped);
    // The EI the items carried before this run: a new EI replaces it in the
    // layer, and its tags go all the same.
    const int32_t previousEi = fLayer->GetAutotagEiId();
    PrepareEi();
    // Still 0 when the spread had no EI and either holds no typed items or the creation failed. A
    // spread with an EI but no typed items goes on, so that its old tags and elements are cleared.
    if (fLayer->GetAutotagEiId() == 0)
        return;
    // Has to run before the new EI is assigned below: it resets the EI id of items that carry the
    // current id too, and would wipe a fresh assignment.
    UntagPrevious(previousEi);
    if (!fEntries.empty()) {
        UIDList items(fDocument.GetDataBase());
        for (const ArdoAutotagItemEntry& entry : fEntries)
            items.Append(entry.item.GetUIDRef().GetUID());
        DLAssignAutotagEiToPageItems(items, fLayer->GetAutotagEiId());
    }

    // Owns the copies that the raw pointers in the region list refer to, so it has to live until
    // the cells are computed.
    std::vector<std::unique_ptr<ArdoAutotagShape>> masters;
    fLayer->CollectMasterShapes(masters);
    // The spread's own shapes go first, so on equal order number and cell index they take items
    // ahead of the master copies.
    std::vector<const ArdoAutotagShape*> regions(shapes.begin(), shapes.end());
    for (const auto& master : masters)
        regions.push_back(master.get());
    // The order is computed once, before the loop starts, and holds indexes into fEntries; the
    // entries must not be added to or removed while the loop runs.
    for (size_t index : ArdoAutotagTaggingOrder(fEntries, ArdoAutotagCells(regions)))
        TagItem(fEntries[index].item);
    fEntries.clear();
    // The engine gives up its own reference at the next PrepareEi or at the end of Run, so the
    // pointer is passed while that reference is still held.
    if (fContent != nullptr && gArdoAutotagContentTagged != nullptr)
        gArdoAutotagContentTagged(fContent);
}

void ArdoAutotagEngine::PrepareEi()
{
    ReleaseContent();
    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    auto fetch = [&] {
        if (contents && fLayer->GetAutotagEiId() != 0)
            fContent = contents->GetContent(kEntityObject, fLayer->GetAutotagEiId(), true, false);
    };
    // Fetches the content of the EI the layer already has, even without entries, because
    // UntagPrevious empties it. It also stays in use when the creation below fails.
    fetch();
    if (fEntries.empty())
        return;
    UIDList items(fDocument.GetDataBase());
    for (const ArdoAutotagItemEntry& entry : fEntries)
        items.Append(entry.item.GetUIDRef().GetUID());
    int32_t eiId = 0;
    int32_t secondId = 0;
    if (!DLCreateAutotagEi(fDocument, items, eiId, secondId))
        return;
    // The layer is saved as soon as the server has answered, before anything is tagged, so the
    // document knows the new EI even if a later step throws.
    fLayer->SetAutotagEiId(eiId);
    fLayer->SetAutotagEiSecondId(secondId);
    fLayer->Save();
    // The fetch overwrites the pointer, so the reference to the previous content has to be
    // released first.
    ReleaseContent();
    fetch();
}

void ArdoAutotagEngine::UntagPrevious(int32_t previousEi)
{
    fTagged.clear();
    // If the layer went from EI 40 to EI 57, the list is 57 and 40; if the id did not change, it
    // is there only once.
    fUntagIds = {fLayer->GetAutotagEiId()};
    if (previousEi != 0 && previousEi != fLayer->GetAutotagEiId())
        fUntagIds.push_back(previousEi);
    // The walk only gathers matches into fTagged; the items are changed after it has ended.
    CollectItems(fLayer->GetSpread(), Mode::kThisEi);
    IActiveContext* context = GetActiveContext();
    ISelectionManager* selection = context != nullptr ? context->GetContextSelection() : nullptr;
    InterfacePtr<IDLItemSuite> suite(selection, IID_IDLITEMSUITE);
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    for (DLPageItem& item : fTagged) {
        // Text frames carry their tags in the story, graphic frames on the item itself, hence the
        // two ways of removal. The EI fields below are reset even when the needed interface was
        // not available.
        if (item.IsTextFrame()) {
            if (tags)
                tags->RemoveStoryTags(TwGetStoryRef(item.GetUIDRef()));
        } else if (item.IsGraphicFrame() && suite) {
            suite->UntagItem(item.GetUIDRef());
        }
        item.SetEiId(0);
        item.SetEiType(0);
        item.SetPreviewName(std::wstring());
    }
    fTagged.clear();
    xercesc::DOMDocument* dom = fContent != nullptr ? fContent->GetDOMDocument() : nullptr;
    if (xercesc::DOMElement* root = dom != nullptr ? dom->getDocumentElement() : nullptr) {
        // Takes the first child until none is left, since removing a child shifts the rest. A
        // removed node still belongs to the Xerces document, and release gives it back.
        while (xercesc::DOMNode* child = root->getFirstChild())
            root->removeChild(child)->release();
        fContent->SetModified(true);
    }
}

// Recurses together with Visit; a node without a hierarchy simply has no children to visit.
void ArdoAutotagEngine::CollectItems(const UIDRef& node, Mode mode)
{
    InterfacePtr<IHierarchy> hierarchy(node, IID_IHIERARCHY);
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i)
        Visit(UIDRef(node.GetDataBase(), hierarchy->GetChildUID(i)), mode);
}

// Records a frame before what is nested in it, so items outside the regions are later tagged
// parent first. A group is never recorded itself, only searched.
void ArdoAutotagEngine::Visit(const UIDRef& child, Mode mode)
{
    DLPageItem item(child);
    if (item.IsGroup()) {
        CollectItems(child, mode);
        return;
    }
    if (IsOwnFrame(child)) {
        if (mode == Mode::kTyped) {
            if (item.GetAutotagId() > 0) {
                const PMRect bounds = item.GetBoundsInSpread();
                fEntries.push_back({item, bounds.Left(), bounds.Top(), bounds.Width(), bounds.Height()});
            }
        } else if (std::find(fUntagIds.begin(), fUntagIds.end(), item.GetEiIdRaw()) != fUntagIds.end()) {
            fTagged.push_back(item);
        }
        // Only a text frame has a story to search; for other frames the null reference leaves no
        // text model and the block is skipped.
        const UIDRef story = item.IsTextFrame() ? TwGetStoryRef(child) : UIDRef::gNull;
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (text) {
            UIDList anchored(child.GetDataBase());
            TwCollectStoryRangeItems(story, 0, text->TotalLength(), anchored, false, true, true, false);
            // Items anchored in the text get the full visit, so a typed frame inside a story is
            // found, as are frames nested in it.
            for (UID each : anchored)
                Visit(UIDRef(child.GetDataBase(), each), mode);
        }
    }
    CollectItems(child, mode);
}

void ArdoAutotagEngine::TagItem(DLPageItem& item)
{
    const auto type = fTypes.find(item.GetAutotagId());
    if (fContent == nullptr || type == fTypes.end())
        return;
    xercesc::DOMElement* element = fContent->AddNode(type->second);
    if (element == nullptr) {
        ARDO_LOG(warning) << L"No element \"" << type->second << L"\" could be added to the autotag EI";
        return;
    }
    // This number ties the page to the content: it goes into the story tag or the item's tag index
    // and comes from the element just added.
    const int32_t nodeId = TwWStringToInt(NodeIdText(element), "C");
    const int32_t eiId = fLayer->GetAutotagEiId();
    // The tags on the page carry this mapped id, not the EI id itself.
    const int32_t objectId = DLDocument::MapEiId(eiId, kPageDocumentType);
    if (item.IsTextFrame()) {
        const UIDRef story = TwGetStoryRef(item.GetUIDRef());
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
        // A story always ends with a paragraph mark, so a length of 1 means there is no text to
        // tag. The element added above stays in the content, empty.
        if (!text || !tags || text->TotalLength() <= 1)
            return;
        const int32_t length = text->TotalLength();
        InterfacePtr<ITwDLDataTagTextAttr> tag(
            tags->CreateTag(PMString(type->second, PMString::kDontTranslateDuringCall), nodeId, kEntityObject, objectId));
        const int32_t start = 0;
        // Covers the story from its first position to its total length, the same range that is
        // written into the element below.
        if (tag)
            tags->ApplyTag(text.get(), start, length, tag.get());
        CTwDLXMLGenerator generator(fContent->GetDOMDocument(), fDocument);
        generator.WriteTextRange(story, 0, length, element, kEntityObject, objectId);
    } else if (item.IsGraphicFrame()) {
        CTwDLXMLGenerator generator(fContent->GetDOMDocument(), fDocument);
        generator.WriteGraphic(item.GetUIDRef(), element, fDocumentId, fContent->GetType(), fContent->GetId(), true);
        // A graphic has no text to hold a tag attribute, so the item itself records the object,
        // the node and the element name.
        item.SetTagObjectType(kEntityObject);
        item.SetTagObjectId(objectId);
        item.SetTagIndex(nodeId);
        item.SetTagName(type->second);
    }
}
