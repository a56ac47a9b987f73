// The page commands: a new spread, pages moved into a spread, pages copied
// into another document and pages removed from their document. Each is one undo step and changes only
// persistent state, so a saved document keeps the result.

#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostSession.h"
#include "ICommandData.h"
#include "ILayout.h"
#include "IPageCommands.h"

#include <algorithm>
#include <array>

using namespace HostInternal;

namespace HostInternal {
// Finds the implementation registered for a plain data interface. Resources() uses it to put the
// IID_IINTDATA one under other interface IDs, such as IID_IPAGEPOSITIONDATA.
ImplementationID DataImplementation(PMIID iid);
// Copies page items (with everything they bring) below a parent of another
// (or the same) database, each moved on its spread by the offset; the
// copies, in order (HostClipboard.cpp).
UIDList CopyItemsInto(const UIDList& items, const UIDRef& parent, const PMPoint& offset);
}

namespace {

// The document's page list in spread order, after pages changed spreads.
void RebuildPageList(IDataBase* db)
{
    InterfacePtr<IPageList> list(db, db->GetRootUID(), IID_IPAGELIST);
    InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
    if (!list || !spreads)
        return;
    // The spreads decide the order and the page list is made to match. With spreads [A, C] and [B]
    // the list becomes A, C, B, whatever it held before.
    std::vector<UID> wanted;
    for (int32_t i = 0; i < spreads->Count(); ++i) {
        InterfacePtr<ISpread> spread(db, spreads->GetNth(i), IID_ISPREAD);
        for (int32_t p = 0; spread && p < spread->GetNumPages(); ++p)
            wanted.push_back(spread->GetNthPageUID(p));
    }
    std::vector<UID> current;
    for (int32_t i = 0; i < list->Count(); ++i)
        current.push_back(list->GetNth(i));
    // An unchanged order leaves the list unwritten.
    if (current == wanted)
        return;
    // The loop runs over the copied UIDs and not over the list, because Remove changes the list's
    // count and indices.
    for (UID page : current)
        list->Remove(page);
    for (UID page : wanted)
        list->Insert(page);
}

// The page items of a spread that belong to its page: those whose centre is
// nearest to that page (on it, or on the pasteboard beside it).
std::vector<UID> ItemsOfPage(IDataBase* db, UID spread, int32_t pageIndex)
{
    // An item's owner is found by position alone, since items hang below spread layers and not
    // below pages. A spread without its data or transform yields no items.
    InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
    InterfacePtr<ITransform> place(db, spread, IID_ITRANSFORM);
    std::vector<UID> items;
    if (!data || !place)
        return items;
    for (UID layer : Children(db, spread)) {
        InterfacePtr<ISpreadLayer> part(db, layer, IID_ISPREADLAYER);
        // The children of the pages layer are the pages themselves. Guide layers are not skipped,
        // so guides follow their page too.
        if (!part || part->IsPagesLayer())
            continue;
        for (UID item : Children(db, layer)) {
            InterfacePtr<IGeometry> geometry(db, item, IID_IGEOMETRY);
            if (!geometry)
                continue;
            // The bounds go from the item's inner space to the spread, then the centre goes on to
            // the spread's parent space, in which GetPageIndexAt is asked. Leaving out the second
            // step would look up the wrong place for spreads further down the pasteboard.
            const PMRect bounds = InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
            const PMPoint centre = place->GetInnerToParentMatrix().Transform(bounds.GetCenter());
            if (data->GetPageIndexAt(centre) == pageIndex)
                items.push_back(item);
        }
    }
    return items;
}

// Takes a spread out of the document when it has no page left; its
// remaining items went with its last page.
void DropWhenEmpty(IDataBase* db, UID spread)
{
    InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
    if (!data || data->GetNumPages() > 0)
        return;
    InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
    // The spread leaves the list before its objects are deleted, so the list does not hold the UID
    // of a deleted spread.
    if (spreads)
        spreads->Remove(spread);
    DeleteTree(db, spread);
}

// The page's own zero point in spread coordinates. The difference of two such origins tells how
// far a page moved, or how far a copy lies from its source.
PMPoint PageOrigin(IDataBase* db, UID page) { return ToSpread(db, page).Transform(PMPoint(0, 0)); }

// The page items of every spread with the page they belong to, taken before
// pages move, so that afterwards each item follows its page: to the page's
// new spread and by as much as the page moved on it.
class ItemsFollowPages {
public:
    // Must run before the first page is detached or deleted, because ItemsOfPage measures against
    // the pages as they lie now. The matrix and page origin are stored by value, so later layout
    // does not alter them.
    explicit ItemsFollowPages(IDataBase* db) : fDb(db)
    {
        InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
        for (int32_t i = 0; spreads && i < spreads->Count(); ++i) {
            const UID spread = spreads->GetNth(i);
            InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
            for (int32_t p = 0; data && p < data->GetNumPages(); ++p) {
                const UID page = data->GetNthPageUID(p);
                for (UID item : ItemsOfPage(db, spread, p))
                    fItems.push_back({item, page, spread, ToSpread(db, item), PageOrigin(db, page)});
            }
        }
    }
    // The items that belong to the page.
    std::vector<UID> ItemsOf(UID page) const
    {
        // Reads the stored assignment and not the document. Thus the answer stays the same while
        // pages are being removed, when the nearest page of an item would already be another one.
        std::vector<UID> items;
        for (const Item& item : fItems) {
            if (item.page == page)
                items.push_back(item.uid);
        }
        return items;
    }
    // Call after the pages moved and the spreads were laid out.
    void Follow() const
    {
        for (const Item& item : fItems) {
            // Items and pages deleted since the snapshot are passed over; DeletePageCmd relies on
            // this when it calls Settle.
            if (!fDb->IsValidUID(item.uid) || !fDb->IsValidUID(item.page))
                continue;
            const UID spread = SpreadOf(fDb, item.page);
            // The shift compares the page's origin now with the one in the snapshot. A page that
            // went from (0, 0) to (600, 0) gives (600, 0), so an item at (100, 50) ends at (700,
            // 50).
            const PMPoint shift = PageOrigin(fDb, item.page) - item.origin;
            // Neither another spread nor another place on it: the item is left unwritten.
            if (spread == item.spread && shift == PMPoint(0, 0))
                continue;
            UID layer = Parent(fDb, item.uid);
            if (spread != item.spread) {
                InterfacePtr<ISpreadLayer> part(fDb, layer, IID_ISPREADLAYER);
                InterfacePtr<ISpread> into(fDb, spread, IID_ISPREAD);
                // Looks for the counterpart in the new spread: the same document layer, and the
                // guide part for a guide, the content part otherwise.
                layer = into && part ? into->GetSpreadLayerUID(part->GetDocLayerUID(), part->IsGuideLayer())
                                     : kInvalidUID;
                if (layer == kInvalidUID)
                    continue;
                Detach(fDb, item.uid);
                Attach(fDb, layer, item.uid);
            }
            // Starts from the stored matrix, not the item's present one, so attaching it to
            // another layer has no influence on where it ends up.
            PMMatrix moved = item.toSpread;
            moved.Translate(shift.X(), shift.Y());
            KeepPlace(fDb, item.uid, moved, layer);
        }
    }

private:
    // The state of one item before the pages moved. Both toSpread and origin are in the
    // coordinates of the old spread, and Follow needs them as a pair.
    struct Item {
        UID uid;
        UID page;
        UID spread;
        PMMatrix toSpread;
        PMPoint origin;
    };
    IDataBase* fDb;
    std::vector<Item> fItems;
};

// Lays the spreads out anew, lets the items follow their pages and drops
// the spreads left without pages.
void Settle(IDataBase* db, const ItemsFollowPages& items, const std::vector<UID>& touched)
{
    // The order matters. Pages need their final positions before Follow can measure the shifts,
    // and items must have left a spread before DropWhenEmpty deletes it with all it still holds.
    // The second layout closes up after dropped spreads.
    RebuildPageList(db);
    LayOutSpreads(db);
    items.Follow();
    for (UID spread : touched)
        DropWhenEmpty(db, spread);
    LayOutSpreads(db);
}

// Carries values both ways: the caller fills in Values before the command runs, and the command
// puts the UIDs of the spreads it made into fNew. After a failed check fNew is left as it was.
class NewSpreadCmdDataImpl final : public CPMUnknown<INewSpreadCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(const Values& values) override { fValues = values; }
    const Values& Get() const override { return fValues; }
    const UIDList& GetNewSpreads() const override { return fNew; }
    void SetNewSpreads(const UIDList& spreads) override { fNew = spreads; }

private:
    Values fValues;
    UIDList fNew;
};

// Hands MovePagesToSpreadCmd its target. Both forms of Set fill the same reference, which GetRef
// returns.
class TargetSpreadDataImpl final : public CPMUnknown<ITargetSpreadData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(const UIDRef& ref) override { fRef = ref; }
    void Set(const UIDRef& spread, int32_t first, int32_t second, int32_t third) override
    {
        fRef = spread;
        fOptions = {first, second, third};
    }
    const UIDRef& GetRef() const override { return fRef; }

private:
    UIDRef fRef;
    std::array<int32_t, 3> fOptions{};
};

// Makes spreadCount spreads of pagesPerSpread pages each. All input is checked before the first
// object is created, so a refused call leaves the document as it was.
class NewSpreadCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<INewSpreadCmdData> data(this, IID_INEWSPREADCMDDATA);
        if (!data) {
            Fail("the new spread command lacks its data");
            return;
        }
        const INewSpreadCmdData::Values& values = data->Get();
        IDataBase* db = values.document.GetDataBase();
        if (!UsableDocument(db) || values.spreadCount < 1 || values.pagesPerSpread < 1) {
            Fail("a new spread needs a document and at least one spread of one page");
            return;
        }
        InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
        UIDList made(db);
        for (int32_t n = 0; n < values.spreadCount; ++n) {
            const UID spread = db->NewUID(kSpreadBoss);
            // A negative position is passed on as -1 for the end. Otherwise the spreads stay in
            // the order they are made: at 2, three spreads go to 2, 3 and 4.
            spreads->Insert(spread, values.at < 0 ? -1 : values.at + n);
            // The layers have to exist before the pages, which are attached to the pages layer
            // below.
            EnsureSpreadLayers(db, spread);
            InterfacePtr<ISpread> pages(db, spread, IID_ISPREAD);
            for (int32_t p = 0; p < values.pagesPerSpread; ++p) {
                const UID page = NewPageObject(db);
                InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
                // Both sides must be positive for the size to be used; otherwise the page keeps
                // the one NewPageObject gave it.
                if (geometry && values.pageSize.X() > 0 && values.pageSize.Y() > 0)
                    geometry->SetPathBoundingBox(PMRect(0, 0, values.pageSize.X(), values.pageSize.Y()));
                Attach(db, pages->GetPagesLayerUID(), page);
            }
            made.Append(spread);
        }
        // Done once after the loop, when all new pages hang in their spreads, because the page
        // list is read off the spreads.
        RebuildPageList(db);
        LayOutSpreads(db);
        data->SetNewSpreads(made);
    }
};

// Moves the listed pages into one spread of the same document, in list order, starting at the
// given position. Their items move afterwards, in Settle, from a snapshot taken before the first
// page leaves.
class MovePagesToSpreadCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        const UIDList& pages = GetItemList();
        IDataBase* db = pages.GetDataBase();
        InterfacePtr<ITargetSpreadData> target(this, IID_ITARGETSPREADDATA);
        InterfacePtr<IIntData> position(this, IID_IPAGEPOSITIONDATA);
        const UID spread = target ? target->GetRef().GetUID() : kInvalidUID;
        // UsableDocument stands first, so the class lookup is not reached with an unusable
        // database. The target must lie in the pages' own database, as UIDs mean nothing in
        // another one.
        if (!UsableDocument(db) || !target || target->GetRef().GetDataBase() != db || db->GetClass(spread) != kSpreadBoss) {
            Fail("the page move lacks its document or target spread");
            return;
        }
        // The whole list is checked before the first page is touched; a bad entry at the end must
        // not leave the earlier pages moved.
        for (UID page : pages) {
            if (db->GetClass(page) != kPageBoss || db->GetClass(SpreadOf(db, page)) != kSpreadBoss) {
                Fail("only pages of spreads can be moved");
                return;
            }
        }
        const ItemsFollowPages items(db);
        InterfacePtr<ISpread> into(db, spread, IID_ISPREAD);
        // Without position data, or with a negative one, the pages go to the end of the spread.
        int32_t at = position ? position->Get() : -1;
        std::vector<UID> touched;
        for (UID page : pages) {
            const UID from = SpreadOf(db, page);
            // The index is needed before the page is detached. In [A, B, C], moving A to place 2
            // lowers the place to 1; with A out, [B, C] takes it there and becomes [B, A, C].
            InterfacePtr<ISpread> source(db, from, IID_ISPREAD);
            // A page that stays in its spread does not count for the place.
            if (from == spread && at > source->GetPageIndex(page))
                --at;
            Detach(db, page);
            const int32_t count = into->GetNumPages();
            // Counted after Detach, so the limit fits the pages really left. A place beyond the
            // end becomes the end.
            const int32_t where = at < 0 || at > count ? count : at;
            Attach(db, into->GetPagesLayerUID(), page, where);
            // The next page goes right after this one, which keeps the list order: X and Y at
            // place 1 of [A, B] give [A, X, Y, B]. A negative place stays negative and keeps
            // appending.
            if (at >= 0)
                at = where + 1;
            // This may be the target spread itself, which does no harm: DropWhenEmpty leaves
            // spreads with pages alone.
            touched.push_back(from);
        }
        Settle(db, items, touched);
    }
};

// The spread layer of the target spread that matches a source item's
// layer: the part (content or guide) of the document layer of the same
// name, else the target's active layer.
UID MatchingLayer(CopyResolver& resolver, UID sourceLayer, UID targetSpread)
{
    // A missing source layer counts as content. The guide flag goes into both lookups, so a guide
    // is also sent to a guide layer when the fallback is used.
    InterfacePtr<ISpreadLayer> part(resolver.source, sourceLayer, IID_ISPREADLAYER);
    const bool guide = part && part->IsGuideLayer();
    const UID documentLayer = part ? resolver.Resolve(part->GetDocLayerUID()) : kInvalidUID;
    InterfacePtr<ISpread> spread(resolver.target, targetSpread, IID_ISPREAD);
    UID layer = spread && documentLayer != kInvalidUID ? spread->GetSpreadLayerUID(documentLayer, guide) : kInvalidUID;
    if (layer == kInvalidUID)
        layer = HostLayout::GetSpreadLayer(resolver.target, targetSpread, kInvalidUID, guide);
    return layer;
}

// Copies pages to new spreads at the end of the target document in two passes: first all pages,
// then, once these are laid out, their items. The offsets of the items depend on the final places
// of the pages.
class CopyPagesCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        const UIDList& pages = GetItemList();
        IDataBase* source = pages.GetDataBase();
        InterfacePtr<IUIDData> target(this, IID_ITARGETDOCUMENTDATA);
        IDataBase* db = target ? target->GetRef().GetDataBase() : nullptr;
        if (source == nullptr || pages.IsEmpty() || !UsableDocument(db)) {
            Fail("the page copy needs pages and a target document");
            return;
        }
        for (UID page : pages) {
            if (source->GetClass(page) != kPageBoss || source->GetClass(SpreadOf(source, page)) != kSpreadBoss) {
                Fail("only pages of spreads can be copied");
                return;
            }
        }
        // The source pages and their items, taken before anything changes.
        struct Copied {
            // One source page with its spread and items. Source and target may be the same
            // database, so this is gathered before new spreads are added.
            UID page;
            UID spread;
            std::vector<UID> items;
        };
        std::vector<Copied> copied;
        for (UID page : pages) {
            const UID spread = SpreadOf(source, page);
            InterfacePtr<ISpread> data(source, spread, IID_ISPREAD);
            copied.push_back({page, spread, ItemsOfPage(source, spread, data->GetPageIndex(page))});
        }
        // One resolver serves all pages, so what it has mapped for one page is known for the next,
        // and MatchingLayer can use it for the items.
        CopyResolver resolver;
        resolver.source = source;
        resolver.target = db;
        InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
        UIDList made(db);
        std::vector<std::pair<UID, UID>> newPages;  // source page, its copy
        UID lastSource = kInvalidUID;
        for (const Copied& page : copied) {
            // Neighbours in the list that share a source spread share a new one. Pages from
            // spreads S, S, T, S therefore give three new spreads, since the last page does not
            // rejoin the first two.
            if (page.spread != lastSource || made.IsEmpty()) {
                const UID spread = db->NewUID(kSpreadBoss);
                spreads->Insert(spread, -1);
                EnsureSpreadLayers(db, spread);
                made.Append(spread);
                lastSource = page.spread;
            }
            CopyObjects(resolver, {page.page});
            // CopyObjects records the copy under the source UID in the resolver, from where it is
            // fetched here.
            const UID copy = resolver.copies[page.page];
            InterfacePtr<ISpread> into(db, made[made.Length() - 1], IID_ISPREAD);
            Attach(db, into->GetPagesLayerUID(), copy);
            newPages.emplace_back(page.page, copy);
        }
        RebuildPageList(db);
        LayOutSpreads(db);
        for (size_t i = 0; i < copied.size(); ++i) {
            const UID copy = newPages[i].second;
            // Moves items as far as their page was moved. If a page had its origin at (600, 0) and
            // its copy has it at (0, 0), the offset is (-600, 0).
            const PMPoint offset = PageOrigin(db, copy) - PageOrigin(source, copied[i].page);
            const UID spread = SpreadOf(db, copy);
            // All items of a page are first copied to this one layer, as CopyItemsInto takes a
            // single parent.
            const UID active = HostLayout::GetSpreadLayer(db, spread, kInvalidUID);
            if (copied[i].items.empty() || active == kInvalidUID)
                continue;
            // In one copy, so that threads among the page's frames hold;
            // then each copy goes to its layer.
            UIDList items(source);
            for (UID item : copied[i].items)
                items.Append(item);
            const UIDList copies = CopyItemsInto(items, UIDRef(db, active), offset);
            // Copies come back in the order of the items, so index n pairs a copy with its source,
            // whose parent names the layer to match.
            for (int32_t n = 0; n < copies.Length() && n < items.Length(); ++n) {
                const UID layer = MatchingLayer(resolver, Parent(source, items[n]), spread);
                if (layer == kInvalidUID || layer == active)
                    continue;
                // Must be read before Detach: the place in the spread depends on the parents above
                // the copy. KeepPlace then restores it below the new layer.
                const PMMatrix place = ToSpread(db, copies[n]);
                Detach(db, copies[n]);
                Attach(db, layer, copies[n]);
                KeepPlace(db, copies[n], place, layer);
            }
        }
        // The command's item list becomes its result, the new spreads of the target document. This
        // comes last because the list named the source pages until now.
        SetItemList(made);
    }
};

// Removes pages together with their items. The checks run over the whole list first, so a refusal
// changes nothing.
class DeletePageCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        const UIDList& pages = GetItemList();
        IDataBase* db = pages.GetDataBase();
        // The root is asked for only when there is a database; the check on the next line then
        // turns a null one into a failure.
        InterfacePtr<IPageList> list(db, db != nullptr ? db->GetRootUID() : kInvalidUID, IID_IPAGELIST);
        if (!UsableDocument(db) || !list) {
            Fail("pages can only be removed from a document");
            return;
        }
        // Counts down without removing anything yet. In a document of three pages, a request for
        // all three ends at 0 and is refused.
        int32_t left = list->Count();
        for (UID page : pages) {
            if (db->GetClass(page) != kPageBoss || list->IndexOf(page) < 0) {
                Fail("only pages of the document's spreads can be removed");
                return;
            }
            --left;
        }
        if (left < 1) {
            Fail("a document keeps at least one page");
            return;
        }
        // Taken once for all pages. Asked again after a page is gone, ItemsOfPage could give its
        // items to the neighbour that is now nearest.
        const ItemsFollowPages items(db);
        std::vector<UID> touched;
        for (UID page : pages) {
            // The page's items go with it.
            for (UID item : items.ItemsOf(page)) {
                Detach(db, item);
                DeleteTree(db, item);
            }
            // The spread has to be read while the page still hangs in it; after Detach there is no
            // way up from the page.
            touched.push_back(SpreadOf(db, page));
            list->Remove(page);
            Detach(db, page);
            DeleteTree(db, page);
        }
        // Pages that remain on a touched spread may be laid out at a new place, and their items
        // follow them here.
        Settle(db, items, touched);
    }
};

// The values count up from the first one, so an entry put in the middle changes the ids of all
// after it. Add new ones at the end.
enum : uint32_t {
    kNewSpreadCmdDataImpl = 0x7F0AD0,
    kTargetSpreadDataImpl,
    kNewSpreadCmdImpl,
    kMovePagesToSpreadCmdImpl,
    kDeletePageCmdImpl,
    kCopyPagesCmdImpl,
};

template <class Impl>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id, name);
}

// Ties each id to the class that implements it. Resources() names the same ids, so a new
// implementation needs an entry in both places.
const ImplementationRecord kRecords[] = {
    Record<NewSpreadCmdDataImpl>(kNewSpreadCmdDataImpl, "NewSpreadCmdDataImpl"),
    Record<TargetSpreadDataImpl>(kTargetSpreadDataImpl, "TargetSpreadDataImpl"),
    Record<NewSpreadCmd>(kNewSpreadCmdImpl, "NewSpreadCmd"),
    Record<MovePagesToSpreadCmd>(kMovePagesToSpreadCmdImpl, "MovePagesToSpreadCmd"),
    Record<DeletePageCmd>(kDeletePageCmdImpl, "DeletePageCmd"),
    Record<CopyPagesCmd>(kCopyPagesCmdImpl, "CopyPagesCmd"),
};

// Makes the table entry for an implementation of this file from its plain number.
BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    // Built on the first call and kept, so DataImplementation is asked at registration and not
    // during static initialisation. The boss kSetPageOptionCmdBoss is the one that runs
    // DeletePageCmd.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kNewSpreadCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kNewSpreadCmdImpl), I(IID_INEWSPREADCMDDATA, kNewSpreadCmdDataImpl),
              {IID_INEWSPREADOPTIONDATA, DataImplementation(IID_IINTDATA)}},
             "kNewSpreadCmdBoss"},
            {kMovePagesToSpreadCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kMovePagesToSpreadCmdImpl), I(IID_ITARGETSPREADDATA, kTargetSpreadDataImpl),
              {IID_IBOOLDATA, DataImplementation(IID_IBOOLDATA)},
              {IID_IPAGEPOSITIONDATA, DataImplementation(IID_IINTDATA)}},
             "kMovePagesToSpreadCmdBoss"},
            {kCopyPagesCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kCopyPagesCmdImpl), {IID_ITARGETDOCUMENTDATA, DataImplementation(IID_IUIDDATA)}},
             "kCopyPagesCmdBoss"},
            {kSetPageOptionCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kDeletePageCmdImpl), {IID_IBOOLDATA, DataImplementation(IID_IBOOLDATA)}},
             "kSetPageOptionCmdBoss"},
        },
        {}};
    return resources;
}

}  // namespace

void RegisterHostPageCommands(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
