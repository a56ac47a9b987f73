// Building and keeping the layout: spreads with their layers and pages,
// frames, groups, inline objects, threads and columns; the coordinate
// matrices; deletion of item trees.

#include "HostLayoutEdit.h"

#include "HostDataBase.h"
#include "HostDrawingEdit.h"
#include "HostLayout.h"
#include "HostLayoutInternal.h"
#include "HostSession.h"
#include "HostUtils.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITextEdits.h"
#include "ITextModel.h"

#include <algorithm>

namespace HostInternal {
// HostLayoutObjects.cpp
void SetSpreadLayer(ISpreadLayer* layer, UID docLayer, bool guide, bool pages);
// These helpers reach state that the interfaces offer no setter for, so layout building goes
// through them.
void AppendLayer(ILayerList* list, UID layer);
void AppendMasterSpread(IMasterSpreadList* list, UID spread);
void SetMultiColumnStory(IMultiColumnTextFrame* multi, UID story);
void SetColumnSizer(ITextColumnSizer* sizer, int32_t columns, PMReal gutter);
// HostTable.cpp
UID NewTableObjects(IDataBase* db, UID story, int32_t index, int32_t rows, int32_t columns, PMReal rowHeight,
                    PMReal columnWidth);
void DeleteTableObjects(IDataBase* db, UID tableFrame);
}  // namespace HostInternal

using namespace HostInternal;

namespace HostInternal {

// The bits travel as a signed integer and are cast back, so large UIDs survive the round trip.
void XferUID(IPMStream* stream, UID& uid)
{
    int32_t raw = static_cast<int32_t>(uid.Get());
    stream->XferInt32(raw);
    uid = UID(static_cast<uint32_t>(raw));
}

void XferUIDVector(IPMStream* stream, std::vector<UID>& uids)
{
    int32_t count = static_cast<int32_t>(uids.size());
    stream->XferInt32(count);
    // Writing ends here; below this the old contents are thrown away and the list is rebuilt from
    // the stream.
    if (stream->IsWriting()) {
        for (UID& uid : uids)
            XferUID(stream, uid);
        return;
    }
    uids.clear();
    for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
        UID uid;
        XferUID(stream, uid);
        // The state is tested again after the read, so a UID that was cut off isn't kept. The list
        // then holds those read before the failure.
        if (stream->GetStreamState() == IPMStream::kStreamStateGood)
            uids.push_back(uid);
    }
}

// Keeps the order and leaves out the UIDs that map to kInvalidUID, so the list can become shorter.
void RemapList(std::vector<UID>& uids, const HostUIDHolder::UIDMap& map)
{
    std::vector<UID> mapped;
    for (UID uid : uids) {
        const UID to = map(uid);
        if (to != kInvalidUID)
            mapped.push_back(to);
    }
    uids = std::move(mapped);
}

UIDRef RootRef(IDataBase* db) { return db == nullptr ? UIDRef::gNull : UIDRef(db, db->GetRootUID()); }

// Returns a snapshot. Callers can detach or delete the children while looping over it, which would
// upset a loop running on the hierarchy itself.
std::vector<UID> Children(IDataBase* db, UID uid)
{
    std::vector<UID> children;
    InterfacePtr<IHierarchy> hierarchy(db, uid, IID_IHIERARCHY);
    for (int32_t i = 0; hierarchy && i < hierarchy->GetChildCount(); ++i)
        children.push_back(hierarchy->GetChildUID(i));
    return children;
}

UID Parent(IDataBase* db, UID uid)
{
    InterfacePtr<IHierarchy> hierarchy(db, uid, IID_IHIERARCHY);
    return hierarchy ? hierarchy->GetParentUID() : kInvalidUID;
}

// Accepts derived classes as well, unlike the comparisons with GetClass elsewhere in this code. A
// null database or a UID that is no longer valid gives false.
bool IsA(IDataBase* db, UID uid, ClassID classId)
{
    if (db == nullptr || !db->IsValidUID(uid))
        return false;
    return HostSession::GetObjectModel().IsClassDerivedFrom(db->GetClass(uid), classId);
}

bool IsPageItemClass(IDataBase* db, UID uid)
{
    for (ClassID kind : {kSplineItemBoss, kGroupItemBoss, kImageItemBoss, kGuideItemBoss}) {
        if (IsA(db, uid, kind))
            return true;
    }
    return false;
}

// Sets both halves of the link, the parent's child list and the child's parent. It doesn't take
// the child out of an earlier parent; call Detach first when moving an item. If either object has
// no hierarchy, neither half is set.
void Attach(IDataBase* db, UID parent, UID child, int32_t index)
{
    InterfacePtr<IHierarchy> parentHierarchy(db, parent, IID_IHIERARCHY);
    InterfacePtr<IHierarchy> childHierarchy(db, child, IID_IHIERARCHY);
    if (!parentHierarchy || !childHierarchy)
        return;
    parentHierarchy->AddChild(child, index);
    childHierarchy->SetParentUID(parent);
}

// The object itself stays in the database without a parent, ready for Attach or deletion.
void Detach(IDataBase* db, UID child)
{
    InterfacePtr<IHierarchy> childHierarchy(db, child, IID_IHIERARCHY);
    if (!childHierarchy)
        return;
    // The parent has to be looked up before the child's link to it is cleared below.
    InterfacePtr<IHierarchy> parentHierarchy(db, childHierarchy->GetParentUID(), IID_IHIERARCHY);
    if (parentHierarchy)
        parentHierarchy->RemoveChild(child);
    childHierarchy->SetParentUID(kInvalidUID);
}

// Doesn't touch the columns that show the story. Callers take those out of the frame list first,
// as ReleaseColumns and ThreadFrames do.
void DeleteStory(IDataBase* db, UID story)
{
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    if (text) {
        // Inline objects and other items owned by the text are no children in the hierarchy, so
        // the story is asked for them while it still exists.
        for (const auto& owned : text->GetOwnedItems(0, text->TotalLength()))
            DeleteTree(db, owned.uid);
    }
    InterfacePtr<IStoryList> stories(db, db->GetRootUID(), IID_ISTORYLIST);
    if (stories)
        stories->Remove(story);
    db->DeleteUID(story);
}

namespace {

// Takes text columns out of their story's frame list; the story goes when
// no column shows it any more.
void ReleaseColumns(IDataBase* db, IFrameList* frames, UID story, const std::vector<UID>& columns)
{
    // Without a frame list there is no telling whether other columns show the story, so it is left
    // alone.
    if (frames == nullptr)
        return;
    for (UID column : columns)
        frames->RemoveColumn(column);
    // In a thread of two frames, deleting one leaves the other's columns in the list and the text
    // stays. Deleting the second empties the list and takes the story with it.
    if (frames->GetFrameCount() == 0)
        DeleteStory(db, story);
}

}  // namespace

// Deletes an object with everything below it, children before parents, after freeing what is tied
// to it by other links: stories, tables and text on its path. It doesn't remove the UID from its
// parent's child list; Detach does that.
void DeleteTree(IDataBase* db, UID uid)
{
    // A UID that was already deleted along another link is skipped.
    if (db == nullptr || !db->IsValidUID(uid))
        return;
    const ClassID classId = db->GetClass(uid);
    // The columns must leave the story's frame list while they still exist, so this comes before
    // the children are deleted.
    if (classId == kMultiColumnItemBoss) {
        InterfacePtr<IMultiColumnTextFrame> multi(db, uid, IID_IMULTICOLUMNTEXTFRAME);
        InterfacePtr<IFrameList> frames(multi ? multi->QueryFrameList() : nullptr);
        ReleaseColumns(db, frames, multi ? multi->GetTextModelUID() : kInvalidUID, Children(db, uid));
    } else if (classId == kTextOnPathBoss) {
        InterfacePtr<ITextFrameColumn> column(db, uid, IID_ITEXTFRAMECOLUMN);
        InterfacePtr<IFrameList> frames(column ? column->QueryFrameList() : nullptr);
        // Text on a path is its own single column, hence the list of just this UID.
        ReleaseColumns(db, frames, column ? column->GetTextModelUID() : kInvalidUID, {uid});
    } else if (classId == kTableFrameBoss) {
        DeleteTableObjects(db, uid);
    }
    // Text running along this item's outline hangs on ISecondTextContainer and not on the
    // hierarchy, so the loop over the children would miss it.
    InterfacePtr<ISecondTextContainer> second(db, uid, IID_ISECONDTEXTCONTAINER);
    if (second && second->GetContainerUID() != kInvalidUID)
        DeleteTree(db, second->GetContainerUID());
    for (UID child : Children(db, uid))
        DeleteTree(db, child);
    db->DeleteUID(uid);
}

// Climbs to the spread by way of the parents, with jumps where the hierarchy ends: text on a path
// goes on to its path item, an inline object to the column of its anchor, a table frame to the
// frame showing it. Answers kInvalidUID when a link is missing, such as an inline object without
// an anchor column.
UID SpreadOf(IDataBase* db, UID uid)
{
    // The limit of 256 steps ends the climb should the links form a loop.
    for (int guard = 0; guard < 256 && uid != kInvalidUID && db->IsValidUID(uid); ++guard) {
        if (IsA(db, uid, kSpreadBoss))
            return uid;
        // Text on a path is in its path item's coordinates.
        if (db->GetClass(uid) == kTextOnPathBoss) {
            uid = TextOnPathOwner(db, uid);
            continue;
        }
        if (db->GetClass(uid) == kInlineBoss) {
            InterfacePtr<IAnchorColumn> anchor(db, uid, IID_IANCHORCOLUMN);
            uid = anchor ? anchor->GetAnchorColumnUID() : kInvalidUID;
            continue;
        }
        if (db->GetClass(uid) == kTableFrameBoss) {
            InterfacePtr<ITableFrame> table(db, uid, IID_ITABLEFRAME);
            uid = table ? table->GetFrameRef().GetUID() : kInvalidUID;
            continue;
        }
        uid = Parent(db, uid);
    }
    return kInvalidUID;
}

// Climbs like SpreadOf but stops one level lower. Pages hang on the pages layer, which is a spread
// layer too, so a page gives that one. A spread gives kInvalidUID, having no layer above it.
UID SpreadLayerOf(IDataBase* db, UID uid)
{
    for (int guard = 0; guard < 256 && uid != kInvalidUID && db->IsValidUID(uid); ++guard) {
        if (db->GetClass(uid) == kSpreadLayerBoss)
            return uid;
        // Text on a path is in its path item's coordinates.
        if (db->GetClass(uid) == kTextOnPathBoss) {
            uid = TextOnPathOwner(db, uid);
            continue;
        }
        if (db->GetClass(uid) == kInlineBoss) {
            InterfacePtr<IAnchorColumn> anchor(db, uid, IID_IANCHORCOLUMN);
            uid = anchor ? anchor->GetAnchorColumnUID() : kInvalidUID;
            continue;
        }
        uid = Parent(db, uid);
    }
    return kInvalidUID;
}

namespace {

PMReal PageWidth(IDataBase* db, UID page)
{
    InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
    return geometry ? geometry->GetPathBoundingBox().Width() : 0;
}

PMReal PageHeight(IDataBase* db, UID page)
{
    InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
    return geometry ? geometry->GetPathBoundingBox().Height() : 0;
}

std::vector<UID> SpreadPages(IDataBase* db, UID spread)
{
    InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
    std::vector<UID> pages;
    for (int32_t i = 0; data && i < data->GetNumPages(); ++i)
        pages.push_back(data->GetNthPageUID(i));
    return pages;
}

// The tallest page decides; a spread without pages has height 0.
PMReal SpreadHeight(IDataBase* db, UID spread)
{
    PMReal height = 0;
    for (UID page : SpreadPages(db, spread))
        height = std::max(height, PageHeight(db, page));
    return height;
}

void SetMatrix(IDataBase* db, UID uid, const PMMatrix& matrix)
{
    InterfacePtr<ITransform> transform(db, uid, IID_ITRANSFORM);
    // Writes only when the matrix differs, so laying out the whole document again leaves unmoved
    // pages and spreads untouched.
    if (transform && transform->GetInnerToParentMatrix() != matrix)
        transform->SetInnerToParentMatrix(matrix);
}

}  // namespace

// Places the pages side by side around the spread's origin, which lies at the binding with facing
// pages and in the middle otherwise. Two facing pages 600 wide start at x -600 and 0; a lone right
// page starts at 0; a lone page without facing pages starts at -300.
void LayOutSpread(IDataBase* db, UID spread)
{
    const auto pages = SpreadPages(db, spread);
    InterfacePtr<IPageSetupPrefs> setup(db, db->GetRootUID(), IID_IPAGESETUPPREFS);
    const bool facing = setup && setup->GetFacingPages();
    Utils<IPageUtils> pageUtils;
    PMReal total = 0;
    PMReal leading = 0;  // left pages before the binding
    bool beforeBinding = true;
    for (UID page : pages) {
        total += PageWidth(db, page);
        // Counts only the unbroken run of left pages at the start. Once a page on another side has
        // come, a later left page no longer moves the binding.
        if (beforeBinding && facing && pageUtils && pageUtils->GetPageSide(UIDRef(db, page)) == 0)
            leading += PageWidth(db, page);
        else
            beforeBinding = false;
    }
    PMReal x = facing ? -leading : -total / 2;
    const PMReal height = SpreadHeight(db, spread);
    for (UID page : pages) {
        // The pages share one top edge at half the tallest height above the origin, so a shorter
        // page lines up at the top and isn't centred.
        SetMatrix(db, page, PMMatrix(1, 0, 0, 1, x, -height / 2));
        x += PageWidth(db, page);
    }
}

// Stacks the document's spreads downwards from 0 and the master spreads upwards, so the two never
// overlap. It needs to run after a change to the pages, since one taller spread moves those after
// it.
void LayOutSpreads(IDataBase* db)
{
    InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
    PMReal y = 0;
    for (int32_t i = 0; spreads && i < spreads->Count(); ++i) {
        const UID spread = spreads->GetNth(i);
        LayOutSpread(db, spread);
        const PMReal height = SpreadHeight(db, spread);
        // A spread's origin is at its vertical middle. With two spreads 800 high, the first sits
        // at 400 and the second at 800 + 36 + 400 = 1236.
        SetMatrix(db, spread, PMMatrix(1, 0, 0, 1, 0, y + height / 2));
        y += height + 36;
    }
    InterfacePtr<IMasterSpreadList> masters(db, db->GetRootUID(), IID_IMASTERSPREADLIST);
    y = 0;
    for (int32_t i = 0; masters && i < masters->GetMasterSpreadCount(); ++i) {
        const UID spread = masters->GetNthMasterSpreadUID(i);
        LayOutSpread(db, spread);
        const PMReal height = SpreadHeight(db, spread);
        // Going upwards, the height and gap come off before placing: the first master of height
        // 800 reaches from -836 to -36 and has its origin at -436.
        y -= height + 36;
        SetMatrix(db, spread, PMMatrix(1, 0, 0, 1, 0, y + height / 2));
    }
}

// Gives a spread one pages layer and, for each document layer, one content and one guide layer, in
// the order that is also their stacking as children. Layers that exist are reused, so calling it
// again is harmless, and callers do so before attaching pages.
void EnsureSpreadLayers(IDataBase* db, UID spread)
{
    InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
    InterfacePtr<ILayerList> layers(db, db->GetRootUID(), IID_ILAYERLIST);
    if (!data || !layers)
        return;
    auto make = [db](UID docLayer, bool guide, bool pages) {
        const UID uid = db->NewUID(kSpreadLayerBoss);
        InterfacePtr<ISpreadLayer> layer(db, uid, IID_ISPREADLAYER);
        SetSpreadLayer(layer, docLayer, guide, pages);
        return uid;
    };
    std::vector<UID> order;
    UID pagesLayer = data->GetPagesLayerUID();
    order.push_back(pagesLayer != kInvalidUID ? pagesLayer : make(kInvalidUID, false, true));
    // The content layers come first as a block, then the guide layers. Two document layers thus
    // give five children: pages, content 1, content 2, guides 1, guides 2.
    for (bool guide : {false, true}) {
        for (int32_t i = 0; i < layers->GetCount(); ++i) {
            const UID docLayer = layers->GetNthLayerUID(i);
            const UID existing = data->GetSpreadLayerUID(docLayer, guide);
            order.push_back(existing != kInvalidUID ? existing : make(docLayer, guide, false));
        }
    }
    // Nothing is rewritten if the children are already as wanted.
    if (Children(db, spread) == order)
        return;
    InterfacePtr<IHierarchy> hierarchy(db, spread, IID_IHIERARCHY);
    // Empties the list and fills it again in the new order. The layers themselves and what they
    // contain stay as they are.
    for (UID child : Children(db, spread))
        hierarchy->RemoveChild(child);
    for (UID layer : order)
        Attach(db, spread, layer);
}

// Brings the number of column objects under a text frame to the number its sizer asks for, and
// keeps the story's frame list in step. Callers set the sizer and the story before calling it.
void LayOutColumns(IDataBase* db, UID multi)
{
    InterfacePtr<ITextColumnSizer> sizer(db, multi, IID_ITEXTCOLUMNSIZER);
    InterfacePtr<IMultiColumnTextFrame> text(db, multi, IID_IMULTICOLUMNTEXTFRAME);
    if (!sizer || !text)
        return;
    auto columns = Children(db, multi);
    InterfacePtr<IFrameList> frames(text->QueryFrameList());
    const auto wanted = static_cast<size_t>(sizer->GetNumberOfColumns());
    std::vector<UID> added;
    while (columns.size() < wanted) {
        const UID column = db->NewUID(kFrameItemBoss);
        Attach(db, multi, column);
        columns.push_back(column);
        added.push_back(column);
    }
    // Surplus columns go from the end, and each leaves the frame list before it is deleted, so the
    // story doesn't refer to a column that no longer exists.
    while (columns.size() > wanted) {
        const UID column = columns.back();
        columns.pop_back();
        if (frames)
            frames->RemoveColumn(column);
        Detach(db, column);
        db->DeleteUID(column);
    }
    if (frames && !added.empty()) {
        // New columns go straight after this frame's last one, so text flows through them before
        // it reaches the next frame of the thread. If the last index is 3 they go in at 4; a frame
        // not yet in the list answers below 0 and is appended.
        const int32_t last = text->GetLastFrameIndex();
        frames->InsertColumns(added, last < 0 ? -1 : last + 1);
    }
}

// Records the message as the global error and returns kFailure, so a command can end with one
// return statement.
ErrorCode Fail(const std::string& message)
{
    const PMString text(message.c_str(), PMString::kDontTranslateDuringCall);
    ErrorUtils::PMSetGlobalErrorCode(kFailure, &text);
    return kFailure;
}

}  // namespace HostInternal

// ---- Matrices ----

namespace {

// Walks from the object up to its spread (or to `stop`), collecting the
// matrices; inline objects continue from their anchor's column.
PMMatrix WalkToSpread(IDataBase* db, UID uid, UID stop, UID* spreadFound)
{
    PMMatrix matrix;
    // The walk ends before the matrix of `stop` is applied, so the result is in that object's own
    // coordinates. The step limit guards against links that form a loop.
    for (int guard = 0; guard < 256 && uid != kInvalidUID && db->IsValidUID(uid) && uid != stop; ++guard) {
        // Reaching the spread ends the walk without its matrix, which leads to the pasteboard. The
        // output is written only here; a walk that ends elsewhere leaves it as the caller set it.
        if (IsA(db, uid, kSpreadBoss)) {
            if (spreadFound != nullptr)
                *spreadFound = uid;
            return matrix;
        }
        InterfacePtr<ITransform> transform(db, uid, IID_ITRANSFORM);
        // The inner matrix stays on the left because it is applied first, in keeping with
        // PMMatrix::Concat.
        if (transform)
            matrix = matrix * transform->GetInnerToParentMatrix();
        // Text on a path is in its path item's coordinates.
        if (db->GetClass(uid) == kTextOnPathBoss) {
            uid = TextOnPathOwner(db, uid);
            continue;
        }
        if (db->GetClass(uid) == kInlineBoss) {
            InterfacePtr<IAnchorColumn> anchor(db, uid, IID_IANCHORCOLUMN);
            InterfacePtr<IAnchoredObjectData> placing(db, uid, IID_IANCHOREDOBJECTDATA);
            const UID column = anchor ? anchor->GetAnchorColumnUID() : kInvalidUID;
            InterfacePtr<IGeometry> columnGeometry(db, column, IID_IGEOMETRY);
            // An inline object without a placed column has no position on a spread yet; the answer
            // is the matrix collected so far.
            if (!columnGeometry)
                return matrix;
            const PMRect bounds = columnGeometry->GetPathBoundingBox();
            const PMPoint offset = placing ? placing->GetOffset() : PMPoint();
            // An inline object's origin is the top left of its column plus its offset. A column
            // box starting at (10,20) and an offset of (5,40) give a shift of (15,60).
            matrix.Translate(bounds.Left() + offset.X(), bounds.Top() + offset.Y());
            uid = column;
            continue;
        }
        uid = Parent(db, uid);
    }
    return matrix;
}

}  // namespace

// Without a transform the answer is a default matrix.
PMMatrix InnerToParentMatrix(const IPMUnknown* object)
{
    InterfacePtr<ITransform> transform(object, IID_ITRANSFORM);
    return transform ? transform->GetInnerToParentMatrix() : PMMatrix();
}

PMMatrix InnerToSpreadMatrix(const IPMUnknown* object)
{
    IDataBase* db = ::GetDataBase(object);
    return db == nullptr ? PMMatrix() : WalkToSpread(db, ::GetUID(object), kInvalidUID, nullptr);
}

PMMatrix InnerToPasteboardMatrix(const IPMUnknown* object)
{
    IDataBase* db = ::GetDataBase(object);
    if (db == nullptr)
        return PMMatrix();
    UID spread;
    const PMMatrix toSpread = WalkToSpread(db, ::GetUID(object), kInvalidUID, &spread);
    InterfacePtr<ITransform> spreadTransform(db, spread, IID_ITRANSFORM);
    // Adds the position that LayOutSpreads gave the spread. If the walk found no spread, the
    // matrix collected up to that point is returned as it is.
    return spreadTransform ? toSpread * spreadTransform->GetInnerToParentMatrix() : toSpread;
}

PMMatrix InnerToArbitraryParentMatrix(const IPMUnknown* object, const IPMUnknown* ancestor)
{
    IDataBase* db = ::GetDataBase(object);
    if (db == nullptr)
        return PMMatrix();
    const UID stop = ::GetUID(ancestor);
    // A spread as ancestor means the object's own spread, and the walk stops there by itself, so
    // no stop is needed.
    if (db->GetClass(stop) != kInvalidClass && IsA(db, stop, kSpreadBoss))
        return WalkToSpread(db, ::GetUID(object), kInvalidUID, nullptr);
    // If the given ancestor isn't on the way up, the walk goes on and the answer is relative to
    // the spread.
    return WalkToSpread(db, ::GetUID(object), stop, nullptr);
}

// With a document the preferences come from its root object; with null they come from the
// workspace of the current session, or the result is null if there is no session. As with other
// Query functions, the caller takes over the reference, best in an InterfacePtr.
IPMUnknown* QueryPreferences(PMIID interfaceId, const IPMUnknown* document)
{
    IDataBase* db = nullptr;
    if (document != nullptr) {
        db = ::GetDataBase(document);
    } else if (HostSession* session = HostSession::Current()) {
        db = session->GetWorkspaceDataBase();
    }
    return db == nullptr ? nullptr : db->Instantiate(db->GetRootUID(), interfaceId);
}

// ---- Registration ----

void RegisterHostPart(HostObjectModel& model, const PluginResources& resources, const ImplementationRecord* records,
                      size_t count)
{
    model.RegisterBossClasses(resources);
    // Hands over the address of each record, so callers pass tables with static lifetime, such as
    // kRecords.
    for (size_t i = 0; i < count; ++i)
        model.RegisterImplementation(&records[i], kHostPluginID);
}

void RegisterHostLayout(HostObjectModel& model)
{
    RegisterHostLayoutObjects(model);
    RegisterHostLayoutUtils(model);
    RegisterHostPageCommands(model);
    RegisterHostText(model);
    RegisterHostTextAttributes(model);
    RegisterHostStyles(model);
    RegisterHostTables(model);
    RegisterHostClipboard(model);
    RegisterHostPdfExport(model);
    RegisterHostSnapshots(model);
    RegisterHostHyperlinks(model);
    RegisterHostTextEdits(model);
    RegisterHostFindChange(model);
    RegisterHostImages(model);
    RegisterHostLinks(model);
    RegisterHostColorCommands(model);
    RegisterHostStyleCommands(model);
    RegisterHostLanguages(model);
    RegisterHostTableAttributes(model);
    RegisterHostComposition(model);
    RegisterHostFootnotes(model);
    RegisterHostDrawingData(model);
}

// ---- Building ----

namespace HostInternal {

// Demands the document class at the root, which keeps the workspace database and others from being
// edited as a layout.
bool UsableDocument(IDataBase* db) { return db != nullptr && db->GetClass(db->GetRootUID()) == kDocBoss; }

// The page has the size from the document's setup and its origin at the top left. It belongs
// nowhere yet; the caller attaches it to a pages layer and, outside masters, enters it in the page
// list.
UID NewPageObject(IDataBase* db)
{
    InterfacePtr<IPageSetupPrefs> setup(db, db->GetRootUID(), IID_IPAGESETUPPREFS);
    const UID page = db->NewUID(kPageBoss);
    InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
    if (geometry && setup)
        geometry->SetPathBoundingBox(PMRect(0, 0, setup->GetWidth(), setup->GetHeight()));
    return page;
}

// Where a spread's page goes in the document's page list.
int32_t PageListIndex(IDataBase* db, UID spread, int32_t indexInSpread)
{
    // Adds up the pages of the spreads before this one. With spreads of 1, 2 and 2 pages, position
    // 1 in the third gives 1 + 2 + 1 = 4. Only earlier spreads are counted, so it makes no
    // difference that the new page is already attached.
    InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
    int32_t index = 0;
    for (int32_t i = 0; spreads && i < spreads->Count() && spreads->GetNth(i) != spread; ++i) {
        InterfacePtr<ISpread> data(db, spreads->GetNth(i), IID_ISPREAD);
        index += data ? data->GetNumPages() : 0;
    }
    return index + indexInSpread;
}

// Opens no transaction, so it is to be called inside one. Its bounds are stored as the frame's own
// box, and no matrix is set. With kInvalidUID as parent the frame stays unattached.
UID NewFrameObject(IDataBase* db, UID parent, const PMRect& bounds, int32_t frameKind)
{
    const auto kind = static_cast<IGraphicFrameData::FrameKind>(frameKind);
    const UID frame = db->NewUID(kSplineItemBoss);
    InterfacePtr<IGeometry> geometry(db, frame, IID_IGEOMETRY);
    InterfacePtr<IGraphicFrameData> data(db, frame, IID_IGRAPHICFRAMEDATA);
    if (geometry)
        geometry->SetPathBoundingBox(bounds);
    if (data)
        data->SetFrameKind(kind);
    if (parent != kInvalidUID)
        Attach(db, parent, frame);
    return frame;
}

bool IsItemParent(IDataBase* db, UID parent)
{
    const ClassID c = db->GetClass(parent);
    // A frame accepts a child only while it is empty, so one that already holds text or an image
    // can't receive a second content. Callers check the database for null beforehand.
    return c == kSpreadLayerBoss || c == kGroupItemBoss || c == kInlineBoss
           || (c == kSplineItemBoss && Children(db, parent).empty());
}

}  // namespace HostInternal

namespace HostLayout {

namespace {
bool Usable(IDataBase* db) { return UsableDocument(db); }
}  // namespace

void SetUpNewDocument(IDataBase* db)
{
    if (!Usable(db))
        return;
    // The calls inside open transactions of their own, which join this enclosing one, making the
    // whole setup a single step.
    InTransaction(db, [db] {
        // The layer has to be first: the spreads made below get their layers from the document's
        // layer list. Likewise the master comes before the page that is to use it.
        NewLayer(db, PMString("Layer 1", PMString::kDontTranslateDuringCall));
        SetUpDocumentStyles(db);
        SetUpDocumentLanguages(db);
        const UID master = NewMasterSpread(db, PMString("A", PMString::kDontTranslateDuringCall),
                                           PMString("Master", PMString::kDontTranslateDuringCall), 2);
        const UID spread = HostLayout::NewSpread(db);
        const UID page = AddPage(db, spread);
        InterfacePtr<IMasterPage> pageMaster(db, page, IID_IMASTERPAGE);
        if (pageMaster)
            pageMaster->SetMaster(master, 1);
        return true;
    });
}

UID NewLayer(IDataBase* db, const PMString& name)
{
    if (!Usable(db))
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID layer = db->NewUID(kDocumentLayerBoss);
        InterfacePtr<IDocumentLayer> data(db, layer, IID_IDOCUMENTLAYER);
        data->SetName(name);
        InterfacePtr<ILayerList> list(db, db->GetRootUID(), IID_ILAYERLIST);
        // The list must contain the layer before EnsureSpreadLayers runs, as that reads the list
        // to find what each spread lacks. Normal and master spreads are both brought up to date.
        AppendLayer(list, layer);
        // A new layer becomes the active one, so items added to a spread without naming a layer
        // land on it.
        list->SetActiveLayerUID(layer);
        InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
        for (int32_t i = 0; spreads && i < spreads->Count(); ++i)
            EnsureSpreadLayers(db, spreads->GetNth(i));
        InterfacePtr<IMasterSpreadList> masters(db, db->GetRootUID(), IID_IMASTERSPREADLIST);
        for (int32_t i = 0; masters && i < masters->GetMasterSpreadCount(); ++i)
            EnsureSpreadLayers(db, masters->GetNthMasterSpreadUID(i));
        return layer;
    });
}

UID NewMasterSpread(IDataBase* db, const PMString& prefix, const PMString& baseName, int32_t pages)
{
    if (!Usable(db) || pages < 1)
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID spread = db->NewUID(kMasterSpreadBoss);
        InterfacePtr<IMasterSpreadName> name(db, spread, IID_IMASTERSPREADNAME);
        name->SetName(prefix, baseName);
        InterfacePtr<IMasterSpreadList> masters(db, db->GetRootUID(), IID_IMASTERSPREADLIST);
        AppendMasterSpread(masters, spread);
        // Creates the pages layer that the loop below attaches the pages to.
        EnsureSpreadLayers(db, spread);
        InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
        // Master pages hang only on their spread and are left out of the document's page list, as
        // in AddPage.
        for (int32_t i = 0; i < pages; ++i)
            Attach(db, data->GetPagesLayerUID(), NewPageObject(db));
        LayOutSpreads(db);
        return spread;
    });
}

// Inserts a page at a position within its spread and at the matching place in the document's page
// list. The two orders have to agree, since PageListIndex derives one from the other.
UID AddPage(IDataBase* db, UID spread, int32_t index)
{
    if (!Usable(db) || !IsA(db, spread, kSpreadBoss))
        return kInvalidUID;
    return InTransaction(db, [&] {
        EnsureSpreadLayers(db, spread);
        InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
        const int32_t count = data->GetNumPages();
        // A negative index or one past the end appends: in a spread of two pages, both -1 and 5
        // become 2.
        const int32_t at = index < 0 || index > count ? count : index;
        const UID page = NewPageObject(db);
        Attach(db, data->GetPagesLayerUID(), page, at);
        if (!IsA(db, spread, kMasterSpreadBoss)) {
            InterfacePtr<IPageList> list(db, db->GetRootUID(), IID_IPAGELIST);
            list->Insert(page, PageListIndex(db, spread, at));
        }
        // Lays out the whole document, because a taller spread moves the spreads that follow.
        LayOutSpreads(db);
        return page;
    });
}

UID GetSpreadLayer(IDataBase* db, UID spread, UID documentLayer, bool guide)
{
    if (!Usable(db))
        return kInvalidUID;
    // kInvalidUID stands for the active layer. No layer is created here; one the spread doesn't
    // have is answered by what ISpread gives.
    if (documentLayer == kInvalidUID) {
        InterfacePtr<ILayerList> layers(db, db->GetRootUID(), IID_ILAYERLIST);
        documentLayer = layers ? layers->GetActiveLayerUID() : kInvalidUID;
    }
    InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
    return data ? data->GetSpreadLayerUID(documentLayer, guide) : kInvalidUID;
}

// Builds a chain of objects: the frame, below it the multi-column item, below that the columns.
// The text is in a separate story, tied to them by the multi-column item and the story's frame
// list.
UID NewTextFrame(IDataBase* db, UID parent, const PMRect& bounds, int32_t columns, const std::wstring& text)
{
    if (!Usable(db) || !IsItemParent(db, parent) || columns < 1)
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID frame = NewFrameObject(db, parent, bounds, IGraphicFrameData::kTextFrame);
        const UID multi = db->NewUID(kMultiColumnItemBoss);
        Attach(db, frame, multi);
        const UID story = HostLayout::NewStory(db);
        InterfacePtr<IMultiColumnTextFrame> multiData(db, multi, IID_IMULTICOLUMNTEXTFRAME);
        // Story and column count are set before LayOutColumns, which takes the frame list from the
        // one and the wanted number from the other.
        SetMultiColumnStory(multiData, story);
        InterfacePtr<ITextColumnSizer> sizer(db, multi, IID_ITEXTCOLUMNSIZER);
        SetColumnSizer(sizer, columns, 12);
        LayOutColumns(db, multi);
        InterfacePtr<ITextModel> model(db, story, IID_ITEXTMODEL);
        // The text goes in last, when the columns that will show it are in the frame list.
        if (model && !text.empty())
            model->Insert(0, text);
        return frame;
    });
}

UID NewTextOnPath(IDataBase* db, UID item, const std::wstring& text)
{
    InterfacePtr<ISecondTextContainer> second(db, item, IID_ISECONDTEXTCONTAINER);
    // An item can carry one text on its path; a second is refused.
    if (!Usable(db) || !second || second->GetContainerUID() != kInvalidUID)
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID container = db->NewUID(kTextOnPathBoss);
        const UID story = HostLayout::NewStory(db);
        SetTextOnPath(db, item, container, story);
        InterfacePtr<IFrameList> frames(db, story, IID_IFRAMELIST);
        // The container takes the place of a column and is the only entry in the new story's frame
        // list, which DeleteTree counts on when it releases it.
        frames->InsertColumns({container}, -1);
        InterfacePtr<ITextModel> model(db, story, IID_ITEXTMODEL);
        if (model && !text.empty())
            model->Insert(0, text);
        return container;
    });
}

UID NewGraphicFrame(IDataBase* db, UID parent, const PMRect& bounds, const PMString& imagePath)
{
    if (!Usable(db) || !IsItemParent(db, parent))
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID frame = NewFrameObject(db, parent, bounds, IGraphicFrameData::kGraphicFrame);
        // An empty path gives an empty graphic frame, not a failure.
        if (!imagePath.IsEmpty()) {
            const UID image = db->NewUID(kImageItemBoss);
            InterfacePtr<IGeometry> geometry(db, image, IID_IGEOMETRY);
            // The image gets the same box as its frame and so starts out filling it exactly.
            geometry->SetPathBoundingBox(bounds);
            InterfacePtr<IPlacedFileData> file(db, image, IID_IPLACEDFILEDATA);
            file->SetPath(imagePath);
            Attach(db, frame, image);
        }
        return frame;
    });
}

UID NewRectangle(IDataBase* db, UID parent, const PMRect& bounds)
{
    if (!Usable(db) || !IsItemParent(db, parent))
        return kInvalidUID;
    return InTransaction(db, [&] { return NewFrameObject(db, parent, bounds, IGraphicFrameData::kUnassigned); });
}

UID NewGroup(IDataBase* db, const std::vector<UID>& items)
{
    if (!Usable(db) || items.empty())
        return kInvalidUID;
    const UID parent = Parent(db, items.front());
    // The items must be page items with one common parent, because the group takes their place
    // there. This is settled before anything is detached.
    for (UID item : items) {
        if (!IsPageItemClass(db, item) || Parent(db, item) != parent)
            return kInvalidUID;
    }
    return InTransaction(db, [&] {
        const auto siblings = Children(db, parent);
        // The position is taken while the items are still attached. Grouping B and D out of A, B,
        // C, D finds 1, which leaves A, the group, C.
        const auto at = static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), items.front()) - siblings.begin());
        const UID group = db->NewUID(kGroupItemBoss);
        for (UID item : items)
            Detach(db, item);
        Attach(db, parent, group, at);
        // Inside the group the items are stacked in the order given by the caller.
        for (UID item : items)
            Attach(db, group, item);
        return group;
    });
}

UID NewGuide(IDataBase* db, UID parent, bool horizontal, PMReal position)
{
    if (!Usable(db) || db->GetClass(parent) != kSpreadLayerBoss)
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID guide = db->NewUID(kGuideItemBoss);
        InterfacePtr<IGuideData> data(db, guide, IID_IGUIDEDATA);
        data->Set(horizontal, position);
        InterfacePtr<IGeometry> geometry(db, guide, IID_IGEOMETRY);
        // A guide's box has no thickness and reaches 1000 to both sides of the origin: a
        // horizontal one at 50 has the box (-1000, 50, 1000, 50).
        geometry->SetPathBoundingBox(horizontal ? PMRect(-1000, position, 1000, position)
                                                : PMRect(position, -1000, position, 1000));
        Attach(db, parent, guide);
        return guide;
    });
}

UID NewInlineFrame(IDataBase* db, UID story, int32_t index, const PMRect& bounds, bool anchored)
{
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    // The index must name an existing character, so the object goes in front of it; the position
    // after the last character is refused.
    if (!Usable(db) || !text || index < 0 || index >= text->TotalLength())
        return kInvalidUID;
    return InTransaction(db, [&] {
        const UID holder = db->NewUID(kInlineBoss);
        InterfacePtr<IOwnedItem> owned(db, holder, IID_IOWNEDITEM);
        // The holder is tied to the story by ownership, not by the hierarchy. This is why
        // DeleteStory asks the text for its owned items.
        owned->SetTextModelUID(story);
        if (anchored) {
            InterfacePtr<IAnchoredObjectData> placing(db, holder, IID_IANCHOREDOBJECTDATA);
            placing->SetPosition(IAnchoredObjectData::kAnchored);
        }
        const UID frame = NewFrameObject(db, holder, bounds, IGraphicFrameData::kGraphicFrame);
        // The placeholder character comes last, so the text receives a holder that already has its
        // frame. The caller gets the frame, not the holder.
        text->InsertOwnedItem(index, kTextChar_ObjectReplacementCharacter, holder);
        return frame;
    });
}

UID NewTable(IDataBase* db, UID story, int32_t index, int32_t rows, int32_t columns, PMReal rowHeight,
             PMReal columnWidth)
{
    if (!Usable(db) || rows < 1 || columns < 1)
        return kInvalidUID;
    return InTransaction(db, [&] { return NewTableObjects(db, story, index, rows, columns, rowHeight, columnWidth); });
}

// Answers kInvalidUID for a frame without text content, which ThreadFrames uses to refuse graphic
// frames.
UID GetStoryOfFrame(IDataBase* db, UID frame)
{
    InterfacePtr<IGraphicFrameData> data(db, frame, IID_IGRAPHICFRAMEDATA);
    InterfacePtr<IMultiColumnTextFrame> multi(db, data ? data->GetTextContentUID() : kInvalidUID,
                                              IID_IMULTICOLUMNTEXTFRAME);
    return multi ? multi->GetTextModelUID() : kInvalidUID;
}

// Joins two stories into one: the text of `next` is appended to the story of `frame`, and its
// columns then continue that story. Two frames that already share a story are refused.
bool ThreadFrames(IDataBase* db, UID frame, UID next)
{
    const UID story = GetStoryOfFrame(db, frame);
    const UID nextStory = GetStoryOfFrame(db, next);
    if (!Usable(db) || story == kInvalidUID || nextStory == kInvalidUID || story == nextStory)
        return false;
    return InTransaction(db, [&] {
        // Must happen before the second story is deleted, as DeleteStory also deletes the items
        // that story still owns.
        AppendStoryText(db, story, nextStory);
        InterfacePtr<IGraphicFrameData> data(db, next, IID_IGRAPHICFRAMEDATA);
        const UID multi = data->GetTextContentUID();
        InterfacePtr<IFrameList> nextFrames(db, nextStory, IID_IFRAMELIST);
        const auto columns = Children(db, multi);
        // The columns leave the old frame list before its story goes; they stay children of their
        // frame and are used again below.
        for (UID column : columns)
            nextFrames->RemoveColumn(column);
        DeleteStory(db, nextStory);
        InterfacePtr<IMultiColumnTextFrame> multiData(db, multi, IID_IMULTICOLUMNTEXTFRAME);
        SetMultiColumnStory(multiData, story);
        InterfacePtr<IFrameList> frames(db, story, IID_IFRAMELIST);
        // With -1 they go to the end of the thread, which is where the appended text flows to.
        frames->InsertColumns(columns, -1);
        return true;
    });
}

bool SetColumns(IDataBase* db, UID textFrame, int32_t columns, PMReal gutter)
{
    InterfacePtr<IGraphicFrameData> data(db, textFrame, IID_IGRAPHICFRAMEDATA);
    const UID multi = data ? data->GetTextContentUID() : kInvalidUID;
    if (!Usable(db) || multi == kInvalidUID || columns < 1)
        return false;
    return InTransaction(db, [&] {
        InterfacePtr<ITextColumnSizer> sizer(db, multi, IID_ITEXTCOLUMNSIZER);
        SetColumnSizer(sizer, columns, gutter);
        // The sizer holds only the wanted number; this adds or removes the column objects to
        // match.
        LayOutColumns(db, multi);
        return true;
    });
}

bool SetItemBounds(IDataBase* db, UID item, const PMRect& bounds)
{
    InterfacePtr<IGeometry> geometry(db, item, IID_IGEOMETRY);
    if (!Usable(db) || !geometry)
        return false;
    return InTransaction(db, [&] {
        // The bounds are given in the parent's coordinates, while the box is stored in the item's
        // own. For an item shifted by (10,20), bounds of (10,20,110,70) are stored as
        // (0,0,100,50). Under a rotation the stored box is the one enclosing the transformed
        // corners.
        geometry->SetPathBoundingBox(InnerToParentMatrix(geometry).Inverse().Transform(bounds));
        return true;
    });
}

}  // namespace HostLayout

