/*
 * Answers questions about one page of a host document and places, copies, pastes or exports what
 * lies on it. Calls start from the stored reference and go through the document root to the page
 * or spread list, or directly to the page's own interfaces. The margin area's corner, worked out
 * by MarginOrigin, is the shared origin for copying, pasting, creating and positioning. CopyItems
 * and PasteItems form a pair: the origin and the three layer vectors filled by the first must
 * reach the second with the same scrap. A missing interface ends a call early, with a null, zero
 * or false result or untouched outputs.
 */
#include "OxPage.h"

#include "ArdoLog.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "IPageCommands.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxPageItem.h"
#include "OxPdfExport.h"
#include "TwNumberText.h"
#include "TwOxHostUtils.h"

#include <algorithm>
#include <typeinfo>

namespace {

// The page list hangs on the document's root object, so the page's database is enough to reach it.
// Without a page list the text stays empty.
PMString PageString(const UIDRef& page, bool prefix, bool numberOnly, int32_t reserved, bool sectionNumbers)
{
    PMString text;
    IDataBase* db = page.GetDataBase();
    InterfacePtr<IPageList> pages(db, db != nullptr ? db->GetRootUID() : kInvalidUID, IID_IPAGELIST);
    if (pages)
        pages->GetPageString(page.GetUID(), &text, prefix, numberOnly, reserved, sectionNumbers);
    return text;
}

bool HasFrameDataAt(IDataBase* db, UID uid) { return bool(InterfacePtr<IGraphicFrameData>(db, uid, IID_IGRAPHICFRAMEDATA)); }

// The walk of an owned item's children: a group is taken whole unless
// groups are descended into; a frame is taken and walked.
void WalkOwnedChildren(const UIDRef& node, UIDList& items, bool descendGroups)
{
    InterfacePtr<IHierarchy> hierarchy(node, IID_IHIERARCHY);
    // The hierarchy test is part of the loop condition, so a node without a hierarchy simply has
    // no children to walk.
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i) {
        const UIDRef child(node.GetDataBase(), hierarchy->GetChildUID(i));
        if (!descendGroups && OxPageItem(child).IsGroup()) {
            items.Append(child.GetUID());
            continue;
        }
        // A child without frame data is not listed, but it is still walked below, since frames may
        // lie deeper under it.
        if (HasFrameDataAt(child.GetDataBase(), child.GetUID()))
            items.Append(child.GetUID());
        WalkOwnedChildren(child, items, descendGroups);
    }
}

// An owned item of a story counts when it lies on the page.
void TakeOwnedItem(const UIDRef& owned, UID page, UIDList& items, bool descendGroups)
{
    // Only the owned item itself is tested against the page. What hangs below it is taken along
    // without a page test of its own.
    InterfacePtr<IHierarchy> hierarchy(owned, IID_IHIERARCHY);
    if (!hierarchy || OxPageItem(owned).GetPageUID() != page)
        return;
    if (HasFrameDataAt(owned.GetDataBase(), owned.GetUID()))
        items.Append(owned.GetUID());
    if (!OxPageItem(owned).IsGroup() || descendGroups)
        WalkOwnedChildren(owned, items, descendGroups);
}

// The top-left corner of the page's margin rectangle in the spread.
bool MarginOrigin(const UIDRef& page, PMPoint& origin)
{
    InterfacePtr<IMargins> margins(page, IID_IMARGINS);
    InterfacePtr<ITransform> transform(page, IID_ITRANSFORM);
    InterfacePtr<IGeometry> geometry(page, IID_IGEOMETRY);
    // On failure origin keeps the caller's value, so callers that must not go on with a wrong
    // corner have to check the result.
    if (!margins || !transform || !geometry)
        return false;
    PMReal left = 0, top = 0;
    margins->GetMargins(&left, &top, nullptr, nullptr);
    // Box and margins are both in the page's own coordinates, so the margins are added before the
    // transform. A box starting at (0, 0) with margins 36 left and 48 top gives (36, 48); a
    // transform that only shifts by (595, 0) makes it (631, 48) in the spread.
    const PMRect bounds = geometry->GetPathBoundingBox();
    origin = transform->GetInnerToParentMatrix().Transform(PMPoint(bounds.Left() + left, bounds.Top() + top));
    return true;
}

}  // namespace

UIDRef OxPage::GetDocumentRef() const
{
    IDataBase* db = fRef.GetDataBase();
    return db == nullptr ? UIDRef::gNull : UIDRef(db, db->GetRootUID());
}

UIDRef OxPage::GetSpreadRef() const
{
    const UIDRef document = GetDocumentRef();
    InterfacePtr<ISpreadList> spreads(document, IID_ISPREADLIST);
    // The page holds no direct link to its spread here, so the spreads are searched in order until
    // one knows the page; an index of -1 means the page is not on that spread.
    for (int32_t i = 0; spreads && i < spreads->Count(); ++i) {
        InterfacePtr<ISpread> spread(fRef.GetDataBase(), spreads->GetNth(i), IID_ISPREAD);
        if (spread && spread->GetPageIndex(fRef.GetUID()) != -1)
            return UIDRef(fRef.GetDataBase(), spreads->GetNth(i));
    }
    return UIDRef::gNull;
}

int OxPage::GetPageNumber() const
{
    InterfacePtr<IPageList> pages(GetDocumentRef(), IID_IPAGELIST);
    // IndexOf counts from 0 and gives -1 for an unknown page, so adding 1 yields both the 1-based
    // number and the 0 for "absent".
    return pages ? pages->IndexOf(fRef.GetUID()) + 1 : 0;
}

std::wstring OxPage::GetPageName() const { return TwPMStringToWString(PageString(fRef, true, false, 0, true)); }

int OxPage::GetPageNumberAsInt() const
{
    // Unlike GetPageName, this asks for the number without its prefix, as a prefix would make the
    // text unparsable.
    const std::wstring text = TwPMStringToWString(PageString(fRef, false, true, 0, true));
    try {
        return TwWStringToInt(text, "C");
    } catch (const std::bad_cast& e) {
        // The failure ends here as 0, so a caller cannot tell unparsable text from a page really
        // numbered 0.
        ARDO_LOG(error) << e.what();
        return 0;
    }
}

// The stroke box is taken through the matrix to spread coordinates, so left and top are relative
// to the spread. Without a geometry the four outputs are not written; callers should set them
// beforehand.
void OxPage::GetBounds(double& left, double& top, double& width, double& height) const
{
    InterfacePtr<IGeometry> geometry(fRef, IID_IGEOMETRY);
    if (!geometry)
        return;
    const PMRect bounds = geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry));
    left = bounds.Left();
    top = bounds.Top();
    width = bounds.Width();
    height = bounds.Height();
}

// Measures in the page's own coordinates, without the spread matrix that GetBounds applies. The
// outputs stay untouched when there is no geometry.
void OxPage::GetBoundsSize(double& width, double& height) const
{
    InterfacePtr<IGeometry> geometry(fRef, IID_IGEOMETRY);
    if (!geometry)
        return;
    const PMRect bounds = geometry->GetStrokeBoundingBox();
    width = bounds.Width();
    height = bounds.Height();
}

void OxPage::GetSize(double& width, double& height) const
{
    InterfacePtr<IGeometry> geometry(fRef, IID_IGEOMETRY);
    InterfacePtr<IMargins> margins(fRef, IID_IMARGINS);
    if (!geometry || !margins)
        return;
    PMReal left = 0, top = 0, right = 0, bottom = 0;
    margins->GetMargins(&left, &top, &right, &bottom);
    const PMRect bounds = geometry->GetStrokeBoundingBox();
    // Each margin moves its edge inwards before the difference is taken: a box from 0 to 595 with
    // margins of 36 on both sides gives (595 - 36) - (0 + 36) = 523.
    width = (bounds.Right() - right) - (bounds.Left() + left);
    height = (bounds.Bottom() - bottom) - (bounds.Top() + top);
}

PMPoint OxPage::GetMarginOrigin() const
{
    PMPoint origin;
    // The result of MarginOrigin is dropped on purpose of the signature: on failure the caller
    // receives a default point and no sign of the error.
    MarginOrigin(fRef, origin);
    return origin;
}

// Works in two passes: first the items the spread reports for this page with their children, then
// the items anchored in the text of the document's stories, which the first pass does not follow.
void OxPage::CollectPageItems(UIDList& items, bool descendGroups) const
{
    const UIDRef spreadRef = GetSpreadRef();
    InterfacePtr<ISpread> spread(spreadRef, IID_ISPREAD);
    if (!spread)
        return;
    IDataBase* db = fRef.GetDataBase();
    std::vector<UID> onPage;
    spread->GetItemsOnPage(spread->GetPageIndex(fRef.GetUID()), onPage, false, false, true);
    for (UID item : onPage) {
        items.Append(item);
        // The item itself is already listed, so a group stays whole unless groups are descended
        // into. The first false after descendGroups keeps the walk out of the frames' stories,
        // which are left to the second pass.
        if (!OxPageItem(UIDRef(db, item)).IsGroup() || descendGroups)
            TwCollectChildItems(InterfacePtr<IHierarchy>(db, item, IID_IHIERARCHY), items, descendGroups, false,
                                false, false);
    }
    InterfacePtr<IStoryList> stories(GetDocumentRef(), IID_ISTORYLIST);
    Utils<ITextUtils> textUtils;
    // Every story of the document is scanned over its full length, because a story is not tied to
    // one page; TakeOwnedItem then sorts out the items lying elsewhere. The cost therefore grows
    // with the document, not with the page.
    for (int32_t i = 0; stories && textUtils && i < stories->Count(); ++i) {
        const UIDRef story(db, stories->GetNth(i));
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        if (!text)
            continue;
        for (const OwnedItemData& owned : textUtils->GetOwnedItems(story, 0, text->TotalLength())) {
            const UIDRef ownedRef(db, owned.uid);
            TakeOwnedItem(ownedRef, fRef.GetUID(), items, descendGroups);
            // An owned item can be a table, whose cell text is reached through the table model.
            // For other items the chain table, model, cellText stays null and the loop goes on.
            InterfacePtr<ITableFrame> table(ownedRef, IID_ITABLEFRAME);
            InterfacePtr<ITableModel> model(table ? table->QueryModel() : nullptr);
            InterfacePtr<ITableTextModelRef> cellText(model, IID_ITABLETEXTMODELREF);
            if (!cellText)
                continue;
            const UIDRef cellStory(db, cellText->GetTextModelUID());
            InterfacePtr<ITextModel> cells(cellStory, IID_ITEXTMODEL);
            // Items owned by the cell text pass the same page test. A table found among them is
            // not opened in turn, so this goes one table level deep.
            for (const OwnedItemData& cellOwned :
                 cells ? textUtils->GetOwnedItems(cellStory, 0, cells->TotalLength()) : OwnedItemDataList())
                TakeOwnedItem(UIDRef(db, cellOwned.uid), fRef.GetUID(), items, descendGroups);
        }
    }
}

bool OxPage::CopyItems(IDataExchangeHandler* scrap, PMPoint& origin, const UIDList& items,
                       std::vector<PMString>& layerNames, std::vector<int32_t>& layerIndexes,
                       std::vector<int32_t>& guideFlags) const
{
    origin = GetMarginOrigin();
    IDataBase* db = items.GetDataBase();
    Utils<ILayerUtils> layers;
    // The walk runs from the last item to the first and inserts at the front, so the indexes end
    // up in item order while the names are numbered from the end. For layers Text, Images, Text
    // the names become Text, Images and the indexes grow from 0 to 1, 0 to 0, 1, 0.
    for (int32_t i = items.Length(); i-- > 0;) {
        InterfacePtr<IHierarchy> hierarchy(db, items[i], IID_IHIERARCHY);
        const UID spreadLayerUID = hierarchy && layers ? layers->GetSpreadLayerUID(hierarchy) : kInvalidUID;
        if (spreadLayerUID == kInvalidUID)
            continue;
        InterfacePtr<ISpreadLayer> spreadLayer(db, spreadLayerUID, IID_ISPREADLAYER);
        InterfacePtr<IDocumentLayer> documentLayer(spreadLayer ? spreadLayer->QueryDocLayer() : nullptr);
        if (!documentLayer)
            continue;
        const PMString name = documentLayer->GetName();
        auto found = std::find(layerNames.begin(), layerNames.end(), name);
        // insert returns an iterator to the new element, so found is valid for the index computed
        // below even if the vector was reallocated.
        if (found == layerNames.end())
            found = layerNames.insert(layerNames.end(), name);
        layerIndexes.insert(layerIndexes.begin(), static_cast<int32_t>(found - layerNames.begin()));
        guideFlags.insert(guideFlags.begin(), spreadLayer->IsGuideLayer() ? 1 : 0);
    }
    if (items.IsEmpty())
        return false;
    return OxDocument(GetDocumentRef()).CopyItemsToScrap(items, scrap) == kSuccess;
}

void OxPage::PasteItems(IDataExchangeHandler* scrap, const PMPoint& sourceOrigin, UIDList& pasted,
                        const std::vector<PMString>& layerNames, const std::vector<int32_t>& layerIndexes,
                        const std::vector<int32_t>& guideFlags) const
{
    // With a missing or empty scrap the page and the pasted list stay as they are.
    InterfacePtr<IPageItemScrapData> scrapData(scrap, IID_IPAGEITEMSCRAPDATA);
    if (!scrapData || scrapData->IsEmpty())
        return;
    IDataBase* db = fRef.GetDataBase();
    Utils<ILayerUtils> layerUtils;
    InterfacePtr<ILayerList> layers(GetDocumentRef(), IID_ILAYERLIST);
    // The paste command needs a single parent, so all items first land on the active layer, or on
    // the document's first layer when none is active. The loop further down then spreads them over
    // their recorded layers.
    UID targetLayer = layerUtils ? layerUtils->GetActiveLayerUID(db) : kInvalidUID;
    if (targetLayer == kInvalidUID && layers)
        targetLayer = layers->GetNthLayerUID(0);
    InterfacePtr<ISpread> spread(GetSpreadRef(), IID_ISPREAD);
    const UID spreadLayer = spread ? spread->GetSpreadLayerUID(targetLayer, false) : kInvalidUID;
    if (spreadLayer == kInvalidUID)
        return;

    InterfacePtr<ICommand> paste(CmdUtils::CreateCommand(kPasteCmdBoss));
    InterfacePtr<ICopyCmdData> data(paste, IID_ICOPYCMDDATA);
    if (!paste || !data)
        return;
    data->Set(paste, scrapData->GetItemList(), UIDRef(db, spreadLayer), scrap, true);
    // Shifting by the difference of the two margin corners keeps the distance to the margins: from
    // a source corner of (36, 36) to one of (50, 60) here, everything moves by (14, 24).
    data->SetOffset(GetMarginOrigin() - sourceOrigin);
    if (CmdUtils::ProcessCommand(paste) != kSuccess)
        return;
    const UIDList items = paste->GetItemList();
    for (UID item : items)
        pasted.Append(item);

    // Pasted item i is matched with record entry i, so this relies on the command listing the
    // items in the order they were copied.
    for (int32_t i = 0; i < items.Length(); ++i) {
        const auto at = static_cast<size_t>(i);
        const bool guide = at < guideFlags.size() && guideFlags[at] != 0;
        // An item without a usable entry stays on the layer it was pasted to, as does one whose
        // layer name does not exist in this document.
        if (at >= layerIndexes.size() || layerIndexes[at] < 0
            || static_cast<size_t>(layerIndexes[at]) >= layerNames.size() || !layers)
            continue;
        const UID layer = layers->FindByName(layerNames[static_cast<size_t>(layerIndexes[at])]);
        if (layer == kInvalidUID)
            continue;
        const UIDRef itemRef(db, items[i]);
        InterfacePtr<ILockPosition> lock(itemRef, IID_ILOCKPOSITION);
        const bool locked = lock && lock->IsLocked();
        // A position lock is lifted for the move and put back afterwards; locked remembers the
        // state across both steps.
        if (locked) {
            db->BeginTransaction();
            lock->SetLocked(false);
            db->EndTransaction();
        }
        InterfacePtr<ICommand> move(CmdUtils::CreateCommand(kMoveToLayerCmdBoss));
        InterfacePtr<IUIDData> target(move, IID_IUIDDATA);
        if (move && target) {
            move->SetItemList(UIDList(itemRef));
            target->Set(UIDRef(db, layer));
            CmdUtils::ProcessCommand(move);
        }
        if (guide) {
            // This follows the layer move because it takes the item out of the hierarchy and hangs
            // it under the guide part of the same layer. spread cannot be null here, since a valid
            // spreadLayer was obtained from it above.
            const UID guidePart = spread->GetSpreadLayerUID(layer, true);
            Utils<IHierarchyUtils> hierarchy;
            if (guidePart != kInvalidUID && hierarchy) {
                hierarchy->RemoveFromHierarchy(itemRef);
                hierarchy->AddToHierarchy(UIDRef(db, guidePart), itemRef, -1);
            }
        }
        if (lock) {
            db->BeginTransaction();
            lock->SetLocked(locked);
            db->EndTransaction();
        }
    }
}

OxPageItem OxPage::CreateRectangleFrame(double x, double y, double width, double height) const
{
    PMPoint origin;
    if (!MarginOrigin(fRef, origin))
        return OxPageItem();
    // The rectangle is built relative to the margin corner and then shifted into spread
    // coordinates: x = 10 with a corner at 36 puts the left edge at 46.
    PMRect frame(x, y, x + width, y + height);
    frame.MoveRel(origin.X(), origin.Y());
    InterfacePtr<ILayerList> layers(GetDocumentRef(), IID_ILAYERLIST);
    InterfacePtr<IDocumentLayer> layer(layers ? layers->QueryLayer(0) : nullptr);
    InterfacePtr<ISpread> spread(GetSpreadRef(), IID_ISPREAD);
    // The frame goes on the first layer of the document's list, not on the active one. A missing
    // layer or spread gives kInvalidUID and so a default item as result.
    const UID spreadLayer = layer && spread ? spread->GetSpreadLayerUID(::GetUID(layer), false) : kInvalidUID;
    Utils<IRectFrameUtils> frames;
    if (spreadLayer == kInvalidUID || !frames)
        return OxPageItem();
    IRectFrameUtils::Attributes attributes;
    attributes.contentKind = 2;
    const UIDRef created = frames->CreateRectangleFrame(UIDRef(fRef.GetDataBase(), spreadLayer), frame, 2, true, attributes);
    return created == UIDRef::gNull ? OxPageItem() : OxPageItem(created);
}

void OxPage::PositionItem(double x, double y, double width, double height, const OxPageItem& item) const
{
    PMPoint origin;
    if (!MarginOrigin(fRef, origin))
        return;
    const PMPoint corner = origin + PMPoint(x, y);
    InterfacePtr<IGeometry> geometry(item.GetUIDRef(), IID_IGEOMETRY);
    Utils<IMoveUtils> move;
    Utils<IResizeUtils> resize;
    if (!geometry || !move || !resize)
        return;
    const PMRect bounds = geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry));
    // The move uses the stroke box measured before any change, so it has to come before the
    // resize. With a margin corner of (36, 48), x = 10 and y = 20 the target is (46, 68), and an
    // item at (100, 100) moves by (-54, -32).
    move->MoveItems(UIDList(item.GetUIDRef()), corner - bounds.LeftTop());
    resize->ResizeItem(item.GetUIDRef(), PMRect(corner, corner + PMPoint(width, height)));
}

bool OxPage::ExportToPdf(const std::wstring& path, const std::wstring& presetName, double* pageWidth,
                         double* pageHeight, const std::wstring& documentName) const
{
    OxPdfExport request;
    request.document = GetDocumentRef();
    request.path = path;
    request.presetName = presetName;
    // A list holding just this page limits the export to it, although the request names the whole
    // document.
    request.pages = UIDList(fRef);
    request.name = PMString(documentName, PMString::kDontTranslateDuringCall);
    request.pageWidth = pageWidth;
    request.pageHeight = pageHeight;
    request.logMissingPreset = true;
    request.pageOptions = true;
    return OxRunPdfExport(request);
}

bool OxPage::SetPageOption() const
{
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kSetPageOptionCmdBoss));
    InterfacePtr<IBoolData> data(command, IID_IBOOLDATA);
    if (!command || !data)
        return false;
    command->SetItemList(UIDList(fRef));
    data->Set(false);
    // False covers both a command that could not be created and one the host did not carry out.
    return CmdUtils::ProcessCommand(command) == kSuccess;
}

int OxPage::GetSide() const
{
    Utils<IPageUtils> pages;
    if (!pages)
        return 0;
    // The host's 0 cannot be passed on, because 0 means unknown to the callers of this method; it
    // becomes 3, while 1 and 2 keep their values.
    switch (pages->GetPageSide(fRef)) {
    case 0:
        return 3;
    case 1:
        return 1;
    case 2:
        return 2;
    default:
        return 0;
    }
}
