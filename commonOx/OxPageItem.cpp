/*
 * Wraps one page item: tells its kind, finds its way through hierarchy, threads, groups and
 * anchors, measures it, and locks it or clears its graphic. The free functions at the end of the
 * walker section collect items into one shared list by calling each other: a story leads to its
 * owned items and table cells, these to their children, and children back to their stories. That
 * list also serves as the record of frames already met. Text content is reached by going down from
 * frame to column, and TwColumnToFrameRef makes the way back up.
 */
#include "OxPageItem.h"

#include "HostUtils.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "IHyperlinks.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "OxPage.h"
#include "TwOxHostUtils.h"

#include <cmath>

namespace {

bool HasFrameData(const UIDRef& ref) { return bool(InterfacePtr<IGraphicFrameData>(ref, IID_IGRAPHICFRAMEDATA)); }

bool Contains(const UIDList& list, UID uid) { return list.Contains(uid); }

// The type is judged on the hierarchy, so an item without one counts as no container and the
// walkers below go through its children.
bool IsContainer(const UIDRef& ref)
{
    InterfacePtr<IHierarchy> hierarchy(ref, IID_IHIERARCHY);
    Utils<IPageItemTypeUtils> types;
    return hierarchy && types && types->IsContainer(hierarchy);
}

}  // namespace

std::wstring OxPageItem::GetMessage(bool clear)
{
    // The text is copied before the member is emptied, so the caller gets it even when it is
    // cleared.
    std::wstring message = fMessage;
    if (clear)
        fMessage.clear();
    return message;
}

// ---- Kinds ----

bool OxPageItem::IsGroup() const { return Utils<IPageItemTypeUtils>()->IsGroup(fRef); }
bool OxPageItem::IsIgnoredItem() const { return Utils<IPageItemTypeUtils>()->IsIgnoredItem(fRef); }

bool OxPageItem::IsSpreadLevelItem() const
{
    IDataBase* db = fRef.GetDataBase();
    // The inline object itself is ruled out before the host is asked, and a null database answers
    // false at once.
    if (db == nullptr || db->GetClass(fRef.GetUID()) == kInlineBoss)
        return false;
    return Utils<IPageItemTypeUtils>()->IsSpreadLevelItem(fRef);
}

bool OxPageItem::UsesOuterGroup() const { return Utils<IPageItemTypeUtils>()->UsesOuterGroup(fRef); }
bool OxPageItem::IsAnchored() const { return Utils<IPageItemTypeUtils>()->IsAnchored(fRef); }
bool OxPageItem::HasContainerText() const { return Utils<IPageItemTypeUtils>()->HasContainerText(fRef); }
bool OxPageItem::IsInFrame() const { return Utils<IInlineUtils>()->IsInline(fRef); }
// Same test as IsInFrame, but it also hands the host the caller's reference to fill with the
// frame.
bool OxPageItem::HasParentFrame(UIDRef* frame) const { return Utils<IInlineUtils>()->IsInline(fRef, frame); }

int32_t OxPageItem::GetInlineUID() const
{
    IDataBase* db = fRef.GetDataBase();
    UID uid = fRef.GetUID();
    // Climbs from the item to the nearest ancestor of class kInlineBoss. The item's own class is
    // not tested, and 0 stands for "none". The guard ends the climb after 1000 levels, so a
    // looping parent chain cannot hang it.
    for (int guard = 0; guard < 1000 && db != nullptr; ++guard) {
        InterfacePtr<IHierarchy> hierarchy(db, uid, IID_IHIERARCHY);
        if (!hierarchy || hierarchy->GetParentUID() == kInvalidUID)
            return 0;
        uid = hierarchy->GetParentUID();
        if (db->GetClass(uid) == kInlineBoss)
            return static_cast<int32_t>(uid.Get());
    }
    return 0;
}

bool OxPageItem::GetSize(double& width, double& height) const
{
    InterfacePtr<IGeometry> geometry(fRef, IID_IGEOMETRY);
    InterfacePtr<ITransform> transform(fRef, IID_ITRANSFORM);
    if (!geometry)
        return false;
    const PMRect inner = geometry->GetPathBoundingBox();
    // The path box leaves the stroke out, and the transform takes it one level up, to the parent.
    // The result is an upright box around the shape, so a 100 by 50 item turned by 90 degrees
    // reports 50 by 100. Without a transform the untransformed size is given.
    const PMRect bounds = transform ? transform->GetInnerToParentMatrix().Transform(inner) : inner;
    width = bounds.Width();
    height = bounds.Height();
    return true;
}

bool OxPageItem::IsInsideInline() const
{
    Utils<IInlineUtils> inlines;
    IDataBase* db = fRef.GetDataBase();
    UID uid = fRef.GetUID();
    for (int guard = 0; guard < 1000 && db != nullptr; ++guard) {
        // The item itself is tested first and then each ancestor, so an item that is itself inline
        // also answers true, unlike GetInlineUID, which begins with the parent.
        if (inlines->IsInline(UIDRef(db, uid)))
            return true;
        InterfacePtr<IHierarchy> hierarchy(db, uid, IID_IHIERARCHY);
        if (!hierarchy || hierarchy->GetParentUID() == kInvalidUID)
            return false;
        uid = hierarchy->GetParentUID();
    }
    return false;
}

bool OxPageItem::IsGraphicFrame() const
{
    InterfacePtr<IGraphicFrameData> frame(fRef, IID_IGRAPHICFRAMEDATA);
    // The frame must carry no text content, so this and IsTextFrame are never both true for one
    // item.
    return frame && frame->IsGraphicFrame() && frame->GetTextContentUID() == kInvalidUID;
}

bool OxPageItem::IsTextFrame() const
{
    InterfacePtr<IGraphicFrameData> frame(fRef, IID_IGRAPHICFRAMEDATA);
    return frame && frame->GetTextContentUID() != kInvalidUID;
}

// ---- Navigation ----

UIDRef OxPageItem::GetFirstChildRef() const
{
    InterfacePtr<IHierarchy> hierarchy(fRef, IID_IHIERARCHY);
    if (!hierarchy || hierarchy->GetChildCount() == 0)
        return UIDRef::gNull;
    return UIDRef(fRef.GetDataBase(), hierarchy->GetChildUID(0));
}

// Appends the frames of the whole thread, this item's own included, in the order of the frame
// list. The way leads from the frame's text content to its frame list and from each column back up
// to its frame. An item without text content adds nothing.
void OxPageItem::GetLinkedItems(UIDList& items) const
{
    InterfacePtr<IGraphicFrameData> frame(fRef, IID_IGRAPHICFRAMEDATA);
    const UID content = frame ? frame->GetTextContentUID() : kInvalidUID;
    if (content == kInvalidUID)
        return;
    InterfacePtr<IMultiColumnTextFrame> text(fRef.GetDataBase(), content, IID_IMULTICOLUMNTEXTFRAME);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    for (int32_t i = 0; frames && i < frames->GetFrameCount(); ++i) {
        InterfacePtr<ITextFrameColumn> column(fRef.GetDataBase(), frames->GetNthFrameUID(i), IID_ITEXTFRAMECOLUMN);
        items.Append(TwColumnToFrameRef(column, true).GetUID());
    }
}

// Falls back to the item itself at every step that fails, so the result can be used without a
// check even for items that are not text frames.
OxPageItem OxPageItem::GetFirstLinkedItem() const
{
    InterfacePtr<IGraphicFrameData> frame(fRef, IID_IGRAPHICFRAMEDATA);
    const UID content = frame ? frame->GetTextContentUID() : kInvalidUID;
    if (content == kInvalidUID)
        return *this;
    InterfacePtr<IMultiColumnTextFrame> text(fRef.GetDataBase(), content, IID_IMULTICOLUMNTEXTFRAME);
    InterfacePtr<IFrameList> frames(text ? text->QueryFrameList() : nullptr);
    if (!frames || frames->GetFrameCount() == 0)
        return *this;
    InterfacePtr<ITextFrameColumn> column(fRef.GetDataBase(), frames->GetNthFrameUID(0), IID_ITEXTFRAMECOLUMN);
    // The column may have no enclosing frame, so the reference is checked before it replaces this
    // item.
    const UIDRef first = TwColumnToFrameRef(column, true);
    if (first == UIDRef::gNull || first.GetUID() == kInvalidUID)
        return *this;
    return OxPageItem(first);
}

bool OxPageItem::FindAncestorGroup(OxPageItem* group, bool outermost) const
{
    UIDRef found = UIDRef::gNull;
    // found stays null when there is no enclosing group; group is then not written. A null group
    // pointer is allowed for callers who just want the yes or no.
    TwGetEnclosingGroup(fRef, found, outermost);
    if (found == UIDRef::gNull)
        return false;
    if (group != nullptr)
        group->SetUIDRef(found);
    return true;
}

UIDRef OxPageItem::GetAnchorFrameRef() const
{
    if (!IsAnchored())
        return UIDRef::gNull;
    // The item's parent carries the anchor data, which names the text column it is anchored in.
    // The frame is two levels above that column, so the code loads the column's parent and returns
    // that object's parent.
    InterfacePtr<IAnchorColumn> anchor(TwGetParentRef(fRef), IID_IANCHORCOLUMN);
    if (!anchor)
        return UIDRef::gNull;
    InterfacePtr<IHierarchy> column(fRef.GetDataBase(), anchor->GetAnchorColumnUID(), IID_IHIERARCHY);
    InterfacePtr<IHierarchy> parent(fRef.GetDataBase(), column ? column->GetParentUID() : kInvalidUID, IID_IHIERARCHY);
    if (!parent || parent->GetParentUID() == kInvalidUID)
        return UIDRef::gNull;
    return UIDRef(fRef.GetDataBase(), parent->GetParentUID());
}

UID OxPageItem::GetContainerUID() const
{
    if (!IsSpreadLevelItem())
        return kInvalidUID;
    const UIDRef parent = TwGetParentRef(fRef);
    InterfacePtr<IHierarchy> hierarchy(parent, IID_IHIERARCHY);
    // The parent counts as a container if it has inline data, whatever its class; otherwise the
    // answer is kInvalidUID.
    if (!hierarchy || !InterfacePtr<IInlineData>(parent, IID_IINLINEDATA))
        return kInvalidUID;
    return parent.GetUID();
}

// Follows the chain from item to source, hyperlink and destination. A break at any link, or a
// destination that is not a URL, gives an empty string.
std::wstring OxPageItem::GetHyperlinkURL() const
{
    IDataBase* db = fRef.GetDataBase();
    InterfacePtr<IHyperlinkSourceRef> sourceRef(fRef, IID_IHYPERLINKSOURCEREF);
    if (!sourceRef || sourceRef->GetSourceUID() == kInvalidUID)
        return std::wstring();
    InterfacePtr<IHyperlinkSource> source(db, sourceRef->GetSourceUID(), IID_IHYPERLINKSOURCE);
    if (!source || source->GetHyperlinkUID() == kInvalidUID)
        return std::wstring();
    InterfacePtr<IHyperlink> link(db, source->GetHyperlinkUID(), IID_IHYPERLINK);
    InterfacePtr<IHyperlinkDestination> destination(link ? link->GetDestinationRef() : UIDRef::gNull,
                                                    IID_IHYPERLINKDESTINATION);
    if (!destination || destination->GetKind() != IHyperlinkDestination::kURL)
        return std::wstring();
    return TwPMStringToWString(destination->GetText());
}

namespace {

// Lists direct children and does not enter frames. With descendGroups a group is replaced by its
// contents, at any depth, and is not listed itself; without it the group is listed as one item.
void CollectHierarchyItems(const UIDRef& node, std::vector<OxPageItem>& items, bool descendGroups)
{
    InterfacePtr<IHierarchy> hierarchy(node, IID_IHIERARCHY);
    Utils<IPageItemTypeUtils> types;
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i) {
        const UID child = hierarchy->GetChildUID(i);
        if (child == kInvalidUID)
            continue;
        const UIDRef ref(node.GetDataBase(), child);
        if (descendGroups && types->IsGroup(ref))
            CollectHierarchyItems(ref, items, descendGroups);
        else
            items.emplace_back(ref);
    }
}

}  // namespace

void OxPageItem::CollectItems(std::vector<OxPageItem>& items, bool descendGroups) const
{
    CollectHierarchyItems(fRef, items, descendGroups);
}

// ---- Geometry and pages ----

PMRect OxPageItem::GetBoundsInSpread() const
{
    InterfacePtr<IGeometry> geometry(fRef, IID_IGEOMETRY);
    // An item without geometry gives a default rectangle, which a caller cannot tell from a real
    // result.
    return geometry ? geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry)) : PMRect();
}

namespace {

// The item's hierarchy and geometry, and its spread's hierarchy.
struct InSpread {
    explicit InSpread(const UIDRef& item) : hierarchy(item, IID_IHIERARCHY), geometry(item, IID_IGEOMETRY)
    {
        Utils<IPageUtils> pages;
        if (hierarchy && pages)
            spread = InterfacePtr<IHierarchy>(item.GetDataBase(), pages->GetSpreadUID(item), IID_IHIERARCHY);
    }
    bool IsComplete() const { return hierarchy && spread && geometry; }

    InterfacePtr<IHierarchy> hierarchy;
    InterfacePtr<IGeometry> geometry;
    InterfacePtr<IHierarchy> spread;
};

}  // namespace

bool OxPageItem::GetSizeInSpread(double& width, double& height) const
{
    const InSpread item(fRef);
    if (!item.IsComplete())
        return false;
    // The stroke box is taken to the spread, through all levels between, whereas GetSize stops at
    // the parent and leaves out the stroke. Scaling by enclosing groups therefore counts here.
    const PMRect bounds =
        InnerToArbitraryParentMatrix(item.hierarchy, item.spread).Transform(item.geometry->GetStrokeBoundingBox());
    width = bounds.Width();
    height = bounds.Height();
    return true;
}

bool OxPageItem::GetBoundsOnPage(double& left, double& top, double& width, double& height) const
{
    const InSpread item(fRef);
    if (!item.IsComplete())
        return false;
    PMMatrix matrix = InnerToSpreadMatrix(item.geometry);
    const UID page = GetPageUID();
    if (page != kInvalidUID) {
        InterfacePtr<IHierarchy> pageHierarchy(fRef.GetDataBase(), page, IID_IHIERARCHY);
        InterfacePtr<IGeometry> pageGeometry(fRef.GetDataBase(), page, IID_IGEOMETRY);
        if (!pageHierarchy || !pageGeometry)
            return false;
        const PMRect pageBounds = pageGeometry->GetStrokeBoundingBox(InnerToSpreadMatrix(pageGeometry));
        // Subtracting the page's corner turns spread coordinates into page coordinates: an item at
        // 645 on a page whose left edge is at 595 gets left = 50. When the item belongs to no page
        // this is skipped and the bounds remain relative to the spread.
        matrix.Translate(-pageBounds.Left(), -pageBounds.Top());
    }
    const PMRect bounds = item.geometry->GetStrokeBoundingBox(matrix);
    left = bounds.Left();
    top = bounds.Top();
    width = bounds.Width();
    height = bounds.Height();
    return true;
}

// The owner the host reports can be a page or a spread. For a page the answer is that page, unless
// it is a master page; for a spread the page is found by position.
UID OxPageItem::GetPageUID() const
{
    InterfacePtr<IHierarchy> hierarchy(fRef, IID_IHIERARCHY);
    Utils<IPageUtils> pages;
    const UID owner = hierarchy && pages ? pages->GetOwnerPageUID(hierarchy) : kInvalidUID;
    if (owner == kInvalidUID)
        return kInvalidUID;
    IDataBase* db = fRef.GetDataBase();
    InterfacePtr<ISpread> spread(db, owner, IID_ISPREAD);
    if (spread) {
        InterfacePtr<IGeometry> geometry(fRef, IID_IGEOMETRY);
        if (!geometry)
            return kInvalidUID;
        // The centre decides, so an item reaching over two pages belongs to the one its middle
        // lies on. The point is in pasteboard coordinates, and a negative index means that it hits
        // no page.
        const PMPoint centre = geometry->GetStrokeBoundingBox(InnerToPasteboardMatrix(geometry)).GetCenter();
        const int32_t index = spread->GetPageIndexAt(centre);
        return index < 0 ? kInvalidUID : spread->GetNthPageUID(index);
    }
    return pages->IsMasterPage(UIDRef(db, owner)) ? kInvalidUID : owner;
}

// page is written only on success, so the caller's object survives an item that lies on no page.
bool OxPageItem::GetPage(OxPage& page) const
{
    const UID uid = GetPageUID();
    if (uid == kInvalidUID)
        return false;
    page = OxPage(UIDRef(fRef.GetDataBase(), uid));
    return true;
}

bool OxPageItem::IsOnMasterPage() const
{
    InterfacePtr<IHierarchy> hierarchy(fRef, IID_IHIERARCHY);
    Utils<IPageUtils> pages;
    const UID owner = hierarchy && pages ? pages->GetOwnerPageUID(hierarchy) : kInvalidUID;
    // Asks the host for the owner directly, because GetPageUID reports a master page as
    // kInvalidUID and would hide the answer.
    return owner != kInvalidUID && pages->IsMasterPage(UIDRef(fRef.GetDataBase(), owner));
}

// Gives the item's 1-based place in a walk over its whole tree, with the root counting as 1. For a
// root with children A and B, where A holds A1, the counts are A = 2, A1 = 3 and B = 4.
bool OxPageItem::GetZOrder(int32_t& count) const
{
    count = 0;
    IDataBase* db = fRef.GetDataBase();
    InterfacePtr<IHierarchy> hierarchy(fRef, IID_IHIERARCHY);
    if (!hierarchy)
        return false;
    UID root = fRef.GetUID();
    // Climbs to the topmost ancestor; the guard bounds the climb at 1000 steps.
    for (int guard = 0; guard < 1000; ++guard) {
        InterfacePtr<IHierarchy> node(db, root, IID_IHIERARCHY);
        if (!node || node->GetParentUID() == kInvalidUID)
            break;
        root = node->GetParentUID();
    }
    if (!InterfacePtr<IHierarchy>(db, root, IID_IHIERARCHY))
        return false;
    // Depth first from the root, children in their order (back to front);
    // the count stops at the item.
    std::vector<UID> stack{root};
    while (!stack.empty()) {
        const UID node = stack.back();
        stack.pop_back();
        ++count;
        if (node == fRef.GetUID())
            return true;
        InterfacePtr<IHierarchy> nodeHierarchy(db, node, IID_IHIERARCHY);
        // Children are pushed last to first, because the stack gives back the latest entry first;
        // the first child is thus counted first, and its whole subtree before the second child.
        for (int32_t i = nodeHierarchy ? nodeHierarchy->GetChildCount() : 0; i-- > 0;)
            stack.push_back(nodeHierarchy->GetChildUID(i));
    }
    // The item was not reached from the root through the child lists, so the partial count is
    // withdrawn.
    count = 0;
    return false;
}

// Adds two angles in degrees and brings the sum into the range above -180 up to and including 180,
// provided neither input is below -360. For -90 and -100 the inputs become 270 and 260, the sum
// 530 is cut to 170, and 170 stays.
double TwAddAngles(double first, double second)
{
    if (first < 0)
        first += 360;
    if (second < 0)
        second += 360;
    double sum = first + second;
    // trunc removes the full turns and keeps the fraction of a degree, which an integer remainder
    // would lose.
    sum -= 360 * std::trunc(sum / 360);
    // Exactly 180 is kept, so 90 + 90 gives 180 and not -180; 200 becomes -160.
    if (sum > 180)
        sum -= 360;
    return sum;
}

// ---- Locks ----

namespace {

// The lock data the item's lock state lives in: its story's for a text
// frame, else its own; null when the item is no frame.
ILockData* QueryLockData(const UIDRef& item, bool& textFrame)
{
    InterfacePtr<IGraphicFrameData> frame(item, IID_IGRAPHICFRAMEDATA);
    if (!frame)
        return nullptr;
    const UID content = frame->GetTextContentUID();
    textFrame = content != kInvalidUID;
    if (!textFrame)
        return static_cast<ILockData*>(item.GetDataBase()->Instantiate(item.GetUID(), IID_ILOCKDATA));
    // Text content without a column sizer has no lock data for this purpose, yet textFrame is
    // already true by then, and SetLockState relies on that.
    if (!InterfacePtr<ITextColumnSizer>(item.GetDataBase(), content, IID_ITEXTCOLUMNSIZER))
        return nullptr;
    InterfacePtr<IMultiColumnTextFrame> text(item.GetDataBase(), content, IID_IMULTICOLUMNTEXTFRAME);
    InterfacePtr<ITextModel> story(text ? text->QueryTextModel() : nullptr);
    // The lock belongs to the story, so all frames of one thread share the same state.
    return story ? static_cast<ILockData*>(story->QueryInterface(IID_ILOCKDATA)) : nullptr;
}

}  // namespace

bool OxPageItem::GetLockState() const
{
    bool textFrame = false;
    InterfacePtr<ILockData> lock(QueryLockData(fRef, textFrame));
    // False also covers items that have no lock data at all.
    return lock && lock->IsLocked();
}

// Locks the content rather than the frame: insertion and attributes through the lock data, and for
// a frame without text also the position of its children. An item that is no frame is left alone.
void OxPageItem::SetLockState(bool locked)
{
    bool textFrame = false;
    InterfacePtr<ILockData> lock(QueryLockData(fRef, textFrame));
    if (!HasFrameData(fRef))
        return;
    IDataBase* db = fRef.GetDataBase();
    if (lock) {
        db->BeginTransaction();
        lock->SetInsertLock(locked);
        lock->SetAttributeLock(locked);
        db->EndTransaction();
    }
    InterfacePtr<IHierarchy> hierarchy(fRef, IID_IHIERARCHY);
    // For a text frame the story's lock is enough. The children of other frames are handled even
    // when no lock data was found above.
    if (textFrame || !hierarchy || hierarchy->GetChildCount() == 0)
        return;
    UIDList children(db);
    for (int32_t i = 0; i < hierarchy->GetChildCount(); ++i)
        children.Append(hierarchy->GetChildUID(i));
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kSetLockPositionCmdBoss));
    InterfacePtr<IIntData> data(command, IID_IINTDATA);
    if (!command || !data)
        return;
    // All children go into one command, so they change together, with 1 for locked and 0 for
    // unlocked.
    command->SetItemList(children);
    data->Set(locked ? 1 : 0);
    CmdUtils::ProcessCommand(command);
}

// Locks or unlocks the item itself, in contrast to SetLockState. The host is asked first, and if
// it refuses, nothing happens and the caller is not told.
void OxPageItem::SetLocked(bool lock)
{
    Utils<ILockUtils> locks;
    const UIDList items(fRef);
    if (!locks || items.IsEmpty())
        return;
    if (lock && locks->CanLock(items))
        locks->Lock(items);
    else if (!lock && locks->CanUnlock(items))
        locks->Unlock(items);
}

// ---- Walkers ----

UIDRef TwGetStoryRef(const UIDRef& item)
{
    InterfacePtr<IHierarchy> hierarchy(item, IID_IHIERARCHY);
    if (!hierarchy)
        return UIDRef::gNull;
    IDataBase* db = item.GetDataBase();
    UID object = item.GetUID();
    const UID firstChild = hierarchy->GetChildCount() > 0 ? hierarchy->GetChildUID(0) : kInvalidUID;
    Utils<IPageItemTypeUtils> types;
    if (firstChild != kInvalidUID && types->IsTextFrame(hierarchy.get())) {
        InterfacePtr<IHierarchy> child(db, firstChild, IID_IHIERARCHY);
        // A frame whose child has no children gives kInvalidUID, so no column is found and the
        // result is null.
        object = child && child->GetChildCount() > 0 ? child->GetChildUID(0) : kInvalidUID;
    }
    InterfacePtr<ITextFrameColumn> column(db, object, IID_ITEXTFRAMECOLUMN);
    const UID story = column ? column->GetTextModelUID() : kInvalidUID;
    return story == kInvalidUID ? UIDRef::gNull : UIDRef(db, story);
}

// The whole-story form of TwCollectStoryRangeItems; a null or foreign reference has no text model
// and adds nothing, which lets callers pass the result of TwGetStoryRef unchecked.
void TwCollectStoryItems(const UIDRef& story, UIDList& items, bool descendGroups, bool inlineItems,
                         bool includeGroups, bool tableCellItems)
{
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    if (text)
        TwCollectStoryRangeItems(story, 0, text->TotalLength(), items, descendGroups, inlineItems, includeGroups,
                                 tableCellItems);
}

void TwCollectStoryRangeItems(const UIDRef& story, int32_t start, int32_t end, UIDList& items, bool descendGroups,
                              bool inlineItems, bool includeGroups, bool tableCellItems)
{
    IDataBase* db = story.GetDataBase();
    Utils<ITextUtils> textUtils;
    if (db == nullptr || !textUtils)
        return;
    // Each owned item is either a table, handled cell by cell, or something placed in the text,
    // handled below. The two branches do not mix: the table branch ends with continue.
    for (const OwnedItemData& owned : textUtils->GetOwnedItems(story, start, end)) {
        const UIDRef ownedRef(db, owned.uid);
        InterfacePtr<ITableFrame> table(ownedRef, IID_ITABLEFRAME);
        if (table) {
            InterfacePtr<ITableModel> model(table->QueryModel());
            InterfacePtr<ITableTextContainer> cells(model, IID_ITABLETEXTCONTAINER);
            InterfacePtr<ITableTextModelRef> cellText(model, IID_ITABLETEXTMODELREF);
            InterfacePtr<ITableGraphicCells> graphics(model, IID_ITABLEGRAPHICCELLS);
            // Going by cell anchors visits a merged cell once, at its anchor, and not once for
            // each grid position it covers.
            for (const GridAddress& anchor : model ? model->GetCellAnchors() : std::vector<GridAddress>()) {
                const ClassID kind = model->GetCellContentKind(anchor);
                if (kind == kTextCellContentBoss && cells && cellText) {
                    int32_t cellStart = 0, cellEnd = 0;
                    // A cell's text is a range within the text model the table refers to, so the
                    // function calls itself for that range. The last position is left out: a range
                    // of 120 to 131 is searched from 120 to 130.
                    if (cells->GetCellTextRange(anchor, cellStart, cellEnd))
                        TwCollectStoryRangeItems(UIDRef(db, cellText->GetTextModelUID()), cellStart, cellEnd - 1,
                                                 items, descendGroups, inlineItems, includeGroups, tableCellItems);
                } else if (kind == kGraphicCellContentBoss && tableCellItems && graphics) {
                    const UIDRef graphic = graphics->GetCellGraphicRef(anchor);
                    if (graphic == UIDRef::gNull || !HasFrameData(graphic))
                        continue;
                    // The frame is listed before its story and children are walked, so an outer
                    // frame precedes what it contains.
                    if (!Contains(items, graphic.GetUID()))
                        items.Append(graphic.GetUID());
                    TwCollectStoryItems(TwGetStoryRef(graphic), items, descendGroups, inlineItems, includeGroups, true);
                    if (!IsContainer(graphic) || descendGroups)
                        TwCollectChildItems(InterfacePtr<IHierarchy>(graphic, IID_IHIERARCHY), items, descendGroups,
                                            inlineItems, includeGroups, true);
                }
            }
            continue;
        }
        // A frame already in the list is not listed again, and its story is not searched a second
        // time.
        if (HasFrameData(ownedRef) && !Contains(items, owned.uid)) {
            // inlineItems governs the listing of the frame itself; its story is searched either
            // way, so frames nested deeper can still turn up.
            if (inlineItems)
                items.Append(owned.uid);
            TwCollectStoryItems(TwGetStoryRef(ownedRef), items, descendGroups, inlineItems, includeGroups,
                                tableCellItems);
        }
        // A group is opened only with descendGroups; everything else is searched for child items
        // in any case.
        if (!IsContainer(ownedRef) || descendGroups)
            TwCollectChildItems(InterfacePtr<IHierarchy>(ownedRef, IID_IHIERARCHY), items, descendGroups, inlineItems,
                                includeGroups, tableCellItems);
    }
}

// Lists the frames below a node in hierarchy order, parent before child. The node itself is not
// listed, so callers add it themselves. A null node is allowed, which lets them pass an interface
// pointer without testing it.
void TwCollectChildItems(const IHierarchy* node, UIDList& items, bool descendGroups, bool inlineItems,
                         bool includeGroups, bool tableCellItems)
{
    if (node == nullptr)
        return;
    IDataBase* db = ::GetDataBase(node);
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        const UIDRef child(db, node->GetChildUID(i));
        const bool frame = HasFrameData(child);
        if (frame && !Contains(items, child.GetUID()))
            items.Append(child.GetUID());
        InterfacePtr<IHierarchy> childHierarchy(child, IID_IHIERARCHY);
        // A container is listed with includeGroups and entered with descendGroups, independently
        // of each other. The continue keeps it from the general descent at the end, which would
        // enter it regardless of the flag.
        if (IsContainer(child)) {
            if (includeGroups && !Contains(items, child.GetUID()))
                items.Append(child.GetUID());
            if (descendGroups)
                TwCollectChildItems(childHierarchy, items, descendGroups, inlineItems, includeGroups, tableCellItems);
            continue;
        }
        // Stories are followed only with inlineItems set, so the call can pass a plain true.
        // Without it the walk stays in the hierarchy and anchored items are not found.
        if (inlineItems && frame) {
            const UIDRef story = TwGetStoryRef(child);
            if (story != UIDRef::gNull)
                TwCollectStoryItems(story, items, descendGroups, true, includeGroups, tableCellItems);
        }
        TwCollectChildItems(childHierarchy, items, descendGroups, inlineItems, includeGroups, tableCellItems);
    }
}

void TwAppendItemsToList(const std::vector<OxPageItem>& items, UIDList& list)
{
    for (const OxPageItem& item : items)
        list.Append(item.GetUIDRef().GetUID());
}

UIDRef TwColumnToFrameRef(const IPMUnknown* column, bool keepFrame)
{
    InterfacePtr<IHierarchy> hierarchy(column, IID_IHIERARCHY);
    IDataBase* db = ::GetDataBase(column);
    UIDRef frame = UIDRef::gNull;
    UID parent = hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
    // Climbs to the nearest ancestor with frame data, for at most 1000 steps; if there is none,
    // the result is null.
    for (int guard = 0; guard < 1000 && parent != kInvalidUID; ++guard) {
        if (HasFrameData(UIDRef(db, parent))) {
            frame = UIDRef(db, parent);
            break;
        }
        InterfacePtr<IHierarchy> node(db, parent, IID_IHIERARCHY);
        if (!node)
            break;
        parent = node->GetParentUID();
    }
    // Unless the caller wants to keep the frame, a valid replacement recorded on it takes its
    // place. The thread methods pass true and so get the real frames.
    if (frame != UIDRef::gNull && !keepFrame) {
        InterfacePtr<IUIDData> replacement(frame, IID_IREPLACEMENTUID);
        if (replacement && replacement->GetUID() != kInvalidUID)
            frame = UIDRef(db, replacement->GetUID());
    }
    return frame;
}

// ---- Threads ----

void OxPageItem::GetLinkedPageItems(std::vector<OxPageItem>& items) const
{
    UIDList frames(fRef.GetDataBase());
    GetLinkedItems(frames);
    for (const UID frame : frames)
        items.emplace_back(UIDRef(fRef.GetDataBase(), frame));
}

bool OxPageItem::IsLastThreadFrame() const
{
    std::vector<OxPageItem> thread;
    GetLinkedPageItems(thread);
    // An item with no thread, or alone in it, counts as last. The size test also has to come
    // first, since back() must not be called on an empty vector.
    return thread.size() < 2 || thread.back().GetUIDRef() == fRef;
}

bool OxPageItem::IsThreaded() const
{
    std::vector<OxPageItem> thread;
    GetLinkedPageItems(thread);
    // A single text frame is listed as its own thread of one, so threading starts at two.
    return thread.size() > 1;
}

// ---- Content ----

bool OxPageItem::ClearGraphicContent()
{
    const UIDRef content = GetFirstChildRef();
    // A text frame or an empty frame is refused, so neither loses anything by this call.
    if (!IsGraphicFrame() || content == UIDRef::gNull)
        return false;
    IDataBase* db = fRef.GetDataBase();
    // Deletion goes through the document, which takes a list; here it holds the first child alone,
    // and the frame itself is not in it.
    return OxDocument(UIDRef(db, db->GetRootUID())).DeletePageItems({OxPageItem(content)});
}
