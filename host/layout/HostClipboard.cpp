// Deep copies of page items, the clipboard with its page-item scrap, the
// copy and paste commands, the selection and the active context.

#include "HostDataBase.h"
#include "HostLayoutInternal.h"
#include "HostSession.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "ISelectionObserver.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ILinks.h"
#include "ISession.h"
#include "IStyles.h"
#include "ITableModel.h"
#include "ITextEdits.h"
#include "ITextModel.h"

#include <algorithm>
#include <memory>
#include <set>

using namespace HostInternal;

// ---- Deep copies ----

namespace HostInternal {

// Gives the UID that stands in the target for a source object a copy refers to. The map of
// finished copies is asked first, so a reference inside the copied set leads to the copy even when
// source and target are the same database.
UID CopyResolver::Resolve(UID uid)
{
    if (uid == kInvalidUID)
        return kInvalidUID;
    if (auto it = copies.find(uid); it != copies.end())
        return it->second;
    // Within one database an object that was not copied can be shared: the copy keeps pointing at
    // the original's style, swatch or link.
    if (source == target)
        return uid;
    // A dangling reference resolves to kInvalidUID and is not entered in the map.
    if (source == nullptr || target == nullptr || !source->IsValidUID(uid))
        return kInvalidUID;
    // Across databases the class decides how a counterpart is found. Styles, swatches and font
    // families have helpers of their own, and a class without a branch here leaves `resolved` at
    // its default value.
    const ClassID classId = source->GetClass(uid);
    UID resolved;
    if (classId == kStyleBoss) {
        resolved = CopyStyle(*this, uid);
    } else if (InterfacePtr<ISwatchName>(source, uid, IID_ISWATCHNAME)) {
        resolved = CopySwatch(*this, uid);
    } else if (classId == kFontFamilyBoss) {
        resolved = CopyFontFamily(*this, uid);
    } else if (classId == kLinkResourceBoss) {
        // The target document's resource of the same file; a scrap keeps a
        // copy of the resource itself.
        resolved = HostResolveLinkResource(source, uid, target);
        if (resolved == kInvalidUID) {
            // CopyObjects enters the new UID in `copies` itself, hence the early return. This
            // nests a second CopyObjects inside the remapping pass of the first, which works
            // because each call keeps its own list of made objects.
            CopyObjects(*this, {uid});
            return copies[uid];
        }
    } else if (classId == kDocumentLayerBoss) {
        InterfacePtr<IDocumentLayer> layer(source, uid, IID_IDOCUMENTLAYER);
        InterfacePtr<ILayerList> layers(RootRef(target), IID_ILAYERLIST);
        // Layers are matched by name and not created here, so a name that the target's layer list
        // does not find gives no counterpart.
        resolved = layer && layers ? layers->FindByName(layer->GetName()) : kInvalidUID;
    }
    // The answer is kept, so later references to the same object get the same counterpart. An
    // entry also makes CopyObjects pass the object by, even when it was entered without a
    // counterpart.
    copies[uid] = resolved;
    return resolved;
}

// Copies the objects in two passes. The first makes every copy with the original's saved state and
// records the UID pairs; the second turns the UIDs inside the copies over to the target. With one
// pass, an object referring to a later one in the list, or two referring to each other, would be
// resolved before the copy existed.
void CopyObjects(CopyResolver& resolver, const std::vector<UID>& uids)
{
    // Both ends must be HostDataBase, since the saved boss states are reached through it; with
    // another kind of database nothing is copied.
    auto* source = dynamic_cast<HostDataBase*>(resolver.source);
    auto* target = dynamic_cast<HostDataBase*>(resolver.target);
    if (source == nullptr || target == nullptr)
        return;
    std::vector<std::pair<UID, ObjectState>> made;
    for (UID uid : uids) {
        HostBoss* boss = source->FindBoss(uid);
        // An object that already has an entry is not copied again, so a UID listed twice gives one
        // copy.
        if (boss == nullptr || resolver.copies.count(uid) != 0)
            continue;
        ObjectState state = boss->SaveState();
        const UID copy = target->NewUID(state.classId);
        if (copy == kInvalidUID)
            continue;
        // The loaded state still holds the source's UIDs; until the second pass they must not be
        // read as objects of the target.
        target->FindBoss(copy)->LoadState(state);
        resolver.copies[uid] = copy;
        // The state is kept because its slots name the interfaces whose UIDs have to be remapped.
        made.emplace_back(copy, std::move(state));
    }
    const HostUIDHolder::UIDMap map = [&resolver](UID uid) { return resolver.Resolve(uid); };
    for (const auto& [copy, state] : made) {
        for (const auto& [iid, slot] : state.slots) {
            InterfacePtr<IPMUnknown> object(target, copy, iid);
            // The hierarchy is rebuilt through its own methods. If item 10 with children 11 and 12
            // became 50, 51 and 52, the copy still lists 11 and 12 here, and the map turns them
            // into 51 and 52 in the same order.
            if (iid == IID_IHIERARCHY) {
                auto* hierarchy = static_cast<IHierarchy*>(object.get());
                std::vector<UID> children;
                // The children are gathered before the first is removed, as removing while
                // counting up by index would skip some.
                for (int32_t i = 0; i < hierarchy->GetChildCount(); ++i)
                    children.push_back(hierarchy->GetChildUID(i));
                for (UID child : children)
                    hierarchy->RemoveChild(child);
                RemapList(children, map);
                for (UID child : children)
                    hierarchy->AddChild(child);
                // For the topmost copied item the parent lies outside the set. In the same
                // database it therefore stays the original's parent, until CopyItemsInto attaches
                // the copy where it belongs.
                hierarchy->SetParentUID(map(hierarchy->GetParentUID()));
            } else if (auto* holder = dynamic_cast<HostUIDHolder*>(object.get())) {
                holder->RemapUIDs(map);
            }
        }
    }
    // The copies' UIDs changed without an announcement.
    target->CountChange();
}

namespace {

// Declared ahead because the two walks call each other: frames lead to stories, and stories to the
// items anchored in their text.
void AddStory(IDataBase* db, UID story, std::vector<UID>& uids, std::vector<UID>* stories);

// Gathers an item and what has to be copied with it: its story, the text on its path, the parts of
// a table and its children. `uids` serves both as result and as record of visited objects, so
// objects that refer to each other do not recurse forever.
void AddTree(IDataBase* db, UID uid, std::vector<UID>& uids, std::vector<UID>& stories)
{
    if (uid == kInvalidUID || std::find(uids.begin(), uids.end(), uid) != uids.end())
        return;
    // Entered before anything is followed, which is what ends a cycle on its second visit.
    uids.push_back(uid);
    if (db->GetClass(uid) == kMultiColumnItemBoss) {
        InterfacePtr<IMultiColumnTextFrame> multi(db, uid, IID_IMULTICOLUMNTEXTFRAME);
        if (multi)
            AddStory(db, multi->GetTextModelUID(), uids, &stories);
    }
    // Text on a path comes with its path item.
    InterfacePtr<ISecondTextContainer> second(db, uid, IID_ISECONDTEXTCONTAINER);
    // Followed from the path item, while the class test below takes the story of the text-on-path
    // object itself.
    if (second && second->GetContainerUID() != kInvalidUID)
        AddTree(db, second->GetContainerUID(), uids, stories);
    if (db->GetClass(uid) == kTextOnPathBoss) {
        InterfacePtr<ITextFrameColumn> column(db, uid, IID_ITEXTFRAMECOLUMN);
        if (column)
            AddStory(db, column->GetTextModelUID(), uids, &stories);
    }
    if (db->GetClass(uid) == kTableFrameBoss) {
        const auto parts = TableParts(db, uid);
        for (size_t i = 0; i < parts.size(); ++i) {
            // The part at index 1 is walked as a story, but with no list to enter it in, so it is
            // copied without being put in the target's story list. The other parts are walked like
            // page items.
            if (i == 1)
                AddStory(db, parts[i], uids, nullptr);
            else
                AddTree(db, parts[i], uids, stories);
        }
    }
    for (UID child : Children(db, uid))
        AddTree(db, child, uids, stories);
}

// Gathers a story and the items its text owns. With `stories` null the story is copied but not
// reported for the story list.
void AddStory(IDataBase* db, UID story, std::vector<UID>& uids, std::vector<UID>* stories)
{
    if (story == kInvalidUID || std::find(uids.begin(), uids.end(), story) != uids.end())
        return;
    uids.push_back(story);
    if (stories != nullptr)
        stories->push_back(story);
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    // Takes the stories found below an unlisted story, so that these are copied but stay unlisted
    // as well.
    std::vector<UID> unused;
    // The range covers the whole text; an object without a text model has no owned items to
    // follow.
    for (const auto& owned : text ? text->GetOwnedItems(0, text->TotalLength()) : OwnedItemDataList())
        AddTree(db, owned.uid, uids, stories != nullptr ? *stories : unused);
}

}  // namespace

// May be called for several items with the same vectors: what an earlier item already brought in
// is not added twice, so two frames of one story share a single copy of it.
void CollectCopySet(IDataBase* db, UID item, std::vector<UID>& uids, std::vector<UID>& stories)
{
    AddTree(db, item, uids, stories);
}

}  // namespace HostInternal

namespace {

// Compares addresses only and does not look into `db`, so it can be asked about a database whose
// document may have been closed since the pointer was stored.
bool IsOpenDocument(const IDataBase* db)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> list(app ? app->QueryDocumentList() : nullptr);
    for (int32_t i = 0; list && i < list->GetDocCount(); ++i) {
        if (::GetDataBase(list->GetNthDoc(i)) == db)
            return true;
    }
    return false;
}

}  // namespace

namespace HostInternal {

// Copies the items with all they need below `parent` and returns the top copies. Items keep their
// place on the spread apart from `offset`, whatever transforms the old and new parents have. All
// items share one resolver, so references among them lead to the copies.
UIDList CopyItemsInto(const UIDList& items, const UIDRef& parent, const PMPoint& offset)
{
    IDataBase* source = items.GetDataBase();
    IDataBase* target = parent.GetDataBase();
    UIDList copies(target);
    if (source == nullptr || target == nullptr)
        return copies;
    std::vector<UID> uids;
    std::vector<UID> stories;
    std::vector<PMMatrix> matrices;
    for (UID item : items) {
        CollectCopySet(source, item, uids, stories);
        InterfacePtr<IHierarchy> hierarchy(source, item, IID_IHIERARCHY);
        // One matrix is stored for each item, the identity when it has no hierarchy, so that the
        // index here matches the index in the item list further down.
        matrices.push_back(hierarchy ? InnerToSpreadMatrix(hierarchy) : PMMatrix());
    }
    CopyResolver resolver;
    resolver.source = source;
    resolver.target = target;
    CopyObjects(resolver, uids);
    InterfacePtr<IStoryList> storyList(RootRef(target), IID_ISTORYLIST);
    for (UID story : stories) {
        // An entry that is missing or invalid means that the story was not copied.
        const UID copy = resolver.copies[story];
        // The IndexOf test keeps a copy from being listed twice.
        if (storyList && copy != kInvalidUID && storyList->IndexOf(copy) < 0)
            storyList->Insert(copy);
    }
    InterfacePtr<IHierarchy> parentHierarchy(parent, IID_IHIERARCHY);
    // Taken once, because the new parent is the same for all the copies.
    const PMMatrix parentToSpread = parentHierarchy ? InnerToSpreadMatrix(parentHierarchy) : PMMatrix();
    for (int32_t i = 0; i < items.Length(); ++i) {
        const UID copy = resolver.copies[items[i]];
        if (copy == kInvalidUID)
            continue;
        // Attached before the matrix is set, since the matrix is relative to the new parent.
        Attach(target, parent.GetUID(), copy);
        PMMatrix toSpread = matrices[static_cast<size_t>(i)];
        // The offset is applied in spread coordinates, so it is not scaled or turned by the new
        // parent.
        toSpread.Translate(offset.X(), offset.Y());
        InterfacePtr<ITransform> transform(target, copy, IID_ITRANSFORM);
        // Goes from the item to the spread and from there back into the parent. With plain shifts,
        // an item at (100, 50), an offset of (10, 0) and a parent at (30, 20) give (110, 50) on
        // the spread and (80, 30) in the parent.
        if (transform)
            transform->SetInnerToParentMatrix(toSpread * parentToSpread.Inverse());
        copies.Append(copy);
    }
    return copies;
}

}  // namespace HostInternal

namespace {

// ---- The scrap ----

class ScrapImpl final : public CPMUnknown<IDataExchangeHandler> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetFlavor() const override { return kPageItemFlavor; }
    // Drops the whole private database, so a database pointer or UID taken from the scrap earlier
    // must not be used after this.
    void Clear() override
    {
        fDataBase.reset();
        fRootNode = kInvalidUID;
    }
    // Builds the scrap's database on first use after creation or Clear: a document root, its
    // styles and one spread layer under which copied items hang. fRootNode is valid only once this
    // has run, so callers ask for the database first.
    IDataBase* GetDataBase()
    {
        if (!fDataBase) {
            fDataBase = std::make_unique<HostDataBase>(false);
            fDataBase->SetRootUID(fDataBase->NewUID(kDocBoss));
            SetUpDocumentStyles(fDataBase.get());
            fRootNode = fDataBase->NewUID(kSpreadLayerBoss);
        }
        return fDataBase.get();
    }
    UID GetRootNodeUID() const { return fRootNode; }
    // For readers: null while the scrap is unused, where GetDataBase would build a database.
    IDataBase* PeekDataBase() const { return fDataBase.get(); }

private:
    std::unique_ptr<HostDataBase> fDataBase;
    UID fRootNode;
};

// The page-item view of a scrap. It holds no data and reads the ScrapImpl that sits on the same
// boss.
class PageItemScrapDataImpl final : public CPMUnknown<IPageItemScrapData> {
public:
    using CPMUnknown::CPMUnknown;
    bool IsEmpty() const override { return GetItemList().IsEmpty(); }
    UIDList GetItemList() const override
    {
        ScrapImpl* scrap = Scrap();
        // Peeking keeps a mere question, such as IsEmpty, from creating the scrap's database.
        IDataBase* db = scrap != nullptr ? scrap->PeekDataBase() : nullptr;
        UIDList items(db);
        if (db != nullptr) {
            for (UID child : Children(db, scrap->GetRootNodeUID()))
                items.Append(child);
        }
        return items;
    }
    UIDRef GetRootNode() const override
    {
        ScrapImpl* scrap = Scrap();
        if (scrap == nullptr)
            return UIDRef::gNull;
        // The database is fetched first because that call sets the root node's UID.
        IDataBase* db = scrap->GetDataBase();
        return UIDRef(db, scrap->GetRootNodeUID());
    }

private:
    // Null when the handler on this boss is not a ScrapImpl; the callers then report an empty
    // scrap or a null root.
    ScrapImpl* Scrap() const
    {
        InterfacePtr<IDataExchangeHandler> handler(this, IID_IDATAEXCHANGEHANDLER);
        return dynamic_cast<ScrapImpl*>(handler.get());
    }
};

class ClipboardControllerImpl final : public CPMUnknown<IClipboardController> {
public:
    using CPMUnknown::CPMUnknown;
    // Empties the clipboard's own scrap, not the active handler, which may be a scrap that a
    // caller supplied.
    ErrorCode PrepareForCopy() override
    {
        InterfacePtr<IDataExchangeHandler> scrap(QueryHandler(kPageItemFlavor));
        if (!scrap)
            return kFailure;
        scrap->Clear();
        return kSuccess;
    }
    // Returns the clipboard's single page-item scrap, made on first request, with a reference
    // added for the caller to release. Other flavors give null.
    IDataExchangeHandler* QueryHandler(int32_t flavor) override
    {
        if (flavor != kPageItemFlavor)
            return nullptr;
        if (!fScrap)
            fScrap.reset(CreateObject2<IDataExchangeHandler>(kScrapBoss, IID_IDATAEXCHANGEHANDLER));
        if (fScrap)
            fScrap->AddRef();
        return fScrap.get();
    }
    void SetActiveScrapHandler(IDataExchangeHandler* handler) override
    {
        // The new reference is taken before the old one is released, so setting the handler that
        // is already active cannot destroy it in between.
        if (handler != nullptr)
            handler->AddRef();
        fActive.reset(handler);
    }
    IDataExchangeHandler* QueryActiveScrapHandler() override
    {
        // Without an active handler the clipboard's own scrap answers, so setting null means going
        // back to it.
        if (!fActive)
            return QueryHandler(kPageItemFlavor);
        fActive->AddRef();
        return fActive.get();
    }

private:
    InterfacePtr<IDataExchangeHandler> fScrap;
    InterfacePtr<IDataExchangeHandler> fActive;
};

// The parameters shared by the copy, paste and duplicate commands. Set leaves the offset alone, so
// SetOffset may come before or after it, and without it the offset is PMPoint's default.
class CopyCmdDataImpl final : public CPMUnknown<ICopyCmdData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(ICommand*, const UIDList& items, const UIDRef& parent, IDataExchangeHandler* handler, bool option) override
    {
        fItems = items;
        fParent = parent;
        // The command data holds its own reference, so the scrap lives at least until the data
        // goes or is set anew.
        if (handler != nullptr)
            handler->AddRef();
        fHandler.reset(handler);
        fOption = option;
    }
    const UIDList& GetItemList() const override { return fItems; }
    const UIDRef& GetParent() const override { return fParent; }
    IDataExchangeHandler* GetHandler() const override { return fHandler.get(); }
    bool GetOption() const override { return fOption; }
    void SetOffset(const PMPoint& offset) override { fOffset = offset; }
    PMPoint GetOffset() const override { return fOffset; }

private:
    UIDList fItems;
    UIDRef fParent;
    InterfacePtr<IDataExchangeHandler> fHandler;
    bool fOption = false;
    PMPoint fOffset;
};

// Copies the items into the scrap (its root node).
class CopyCmd final : public Command {
public:
    explicit CopyCmd(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }
    void Do() override
    {
        InterfacePtr<ICopyCmdData> data(this, IID_ICOPYCMDDATA);
        const UIDList items = data ? data->GetItemList() : GetItemList();
        // The command can fill only a ScrapImpl; another handler, or none, ends as a failure
        // below.
        auto* scrap = data ? dynamic_cast<ScrapImpl*>(data->GetHandler()) : nullptr;
        if (scrap == nullptr || items.IsEmpty() || items.GetDataBase() == nullptr) {
            Fail("nothing to copy");
            return;
        }
        // Every item is checked before the scrap is cleared, so a refused copy leaves the earlier
        // contents in place.
        for (UID item : items) {
            if (!IsPageItemClass(items.GetDataBase(), item)) {
                Fail("only page items can be copied");
                return;
            }
        }
        scrap->Clear();
        // Must follow Clear and precede GetRootNodeUID, as it builds the new database and its root
        // node.
        IDataBase* db = scrap->GetDataBase();
        CopyItemsInto(items, UIDRef(db, scrap->GetRootNodeUID()), PMPoint());
        // The command's item list names the originals here, while the paste and duplicate commands
        // leave the new copies in it.
        SetItemList(items);
        // A copy into the clipboard's scrap is what the clipboard holds now;
        // a scrap of the caller's own leaves the clipboard alone.
        InterfacePtr<IClipboardController> clipboard(GetExecutionContextSession(), IID_ICLIPBOARDCONTROLLER);
        InterfacePtr<IDataExchangeHandler> own(clipboard ? clipboard->QueryHandler(kPageItemFlavor) : nullptr);
        if (clipboard && own.get() == data->GetHandler())
            clipboard->SetActiveScrapHandler(scrap);
    }
};

class CopyListImpl final : public CPMUnknown<ICopyList> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t Count() const override { return static_cast<int32_t>(fPairs.size()); }
    UIDRef GetOriginal(int32_t index) const override { return At(index).first; }
    UIDRef GetCopy(int32_t index) const override { return At(index).second; }
    void Add(const UIDRef& original, const UIDRef& copy) override { fPairs.emplace_back(original, copy); }

private:
    // An index outside 0 to Count() - 1 gives a pair of default references, so callers can probe
    // without checking the count first.
    std::pair<UIDRef, UIDRef> At(int32_t index) const
    {
        return index >= 0 && index < Count() ? fPairs[static_cast<size_t>(index)] : std::pair<UIDRef, UIDRef>();
    }
    std::vector<std::pair<UIDRef, UIDRef>> fPairs;
};

// Copies the page items of its item list (of an open document) in place:
// each copy below its original's parent, moved by the offset of its copy
// data; the item list becomes the copies and the copy list pairs them with
// their originals.
class CopyPageItemsCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<ICopyCmdData> data(this, IID_ICOPYCMDDATA);
        InterfacePtr<ICopyList> list(this, IID_ICOPYLIST);
        const UIDList items = GetItemList();
        IDataBase* db = items.GetDataBase();
        // The copy list is required, but the copy data is optional: without it the copies get no
        // offset.
        if (!list || items.IsEmpty() || !IsOpenDocument(db)) {
            Fail("nothing to copy");
            return;
        }
        UIDList copies(db);
        for (UID item : items) {
            InterfacePtr<IHierarchy> hierarchy(db, item, IID_IHIERARCHY);
            if (!IsPageItemClass(db, item) || !hierarchy) {
                Fail("only page items can be copied");
                return;
            }
            // Each item goes through a call of its own because each has its own parent. The calls
            // do not share a resolver, so two listed frames of one story each get their own copy
            // of that story, unlike in DuplicateCmd.
            const UIDList one(UIDRef(db, item));
            const UIDList made = CopyItemsInto(one, UIDRef(db, hierarchy->GetParentUID()),
                                               data ? data->GetOffset() : PMPoint());
            for (UID copy : made) {
                copies.Append(copy);
                list->Add(UIDRef(db, item), UIDRef(db, copy));
            }
        }
        SetItemList(copies);
    }
};

// Paste-into replaces what a graphic frame shows.
void ClearGraphicFrame(IDataBase* db, UID frame)
{
    InterfacePtr<IGraphicFrameData> data(db, frame, IID_IGRAPHICFRAMEDATA);
    // A frame that holds text keeps its contents; the new items are then added beside them.
    if (!data || data->GetTextContentUID() != kInvalidUID)
        return;
    for (UID child : Children(db, frame)) {
        // The child is taken out of the hierarchy before its tree is deleted, so the frame does
        // not keep a UID that no longer exists.
        Detach(db, child);
        DeleteTree(db, child);
    }
}

// Copies the scrap's items below the parent, moved by the offset; the item
// list becomes the pasted items.
class PasteCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        // The items to paste come from the command data, not from the clipboard itself, so the
        // caller has to put the scrap's item list there.
        InterfacePtr<ICopyCmdData> data(this, IID_ICOPYCMDDATA);
        if (!data || data->GetItemList().IsEmpty()) {
            Fail("the clipboard holds no page items");
            return;
        }
        const UIDRef parent = data->GetParent();
        IDataBase* target = parent.GetDataBase();
        // One class serves both paste commands, and the boss it runs on tells them apart. The
        // open-document test comes first because clearing changes the target.
        if (::GetClass(this) == kPasteIntoCmdBoss && IsOpenDocument(target))
            ClearGraphicFrame(target, parent.GetUID());
        if (!IsOpenDocument(target) || !IsItemParent(target, parent.GetUID())) {
            Fail("the items cannot be pasted there");
            return;
        }
        const UIDList pasted = CopyItemsInto(data->GetItemList(), parent, data->GetOffset());
        SetItemList(pasted);
    }
};

// Copies page items below a parent of their own document, moved by the
// offset, without going through the clipboard: what the user copied stays.
class DuplicateCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<ICopyCmdData> data(this, IID_ICOPYCMDDATA);
        // Missing data yields an empty list, which the test below turns into a failure; that is
        // why the offset can be read from `data` later without another check.
        const UIDList items = data ? data->GetItemList() : UIDList();
        const UIDRef parent = data ? data->GetParent() : UIDRef::gNull;
        IDataBase* db = items.GetDataBase();
        // Source and target must be the same open document, so styles, swatches and links are
        // shared rather than resolved by CopyResolver.
        if (items.IsEmpty() || db == nullptr || parent.GetDataBase() != db || !IsOpenDocument(db) ||
            !IsItemParent(db, parent.GetUID())) {
            Fail("the items cannot be duplicated there");
            return;
        }
        for (UID item : items) {
            if (!IsPageItemClass(db, item)) {
                Fail("only page items can be duplicated");
                return;
            }
        }
        SetItemList(CopyItemsInto(items, parent, data->GetOffset()));
    }
};

// ---- Selection and active context ----

class SelectionManagerImpl final : public CPMUnknown<ISelectionManager> {
public:
    using CPMUnknown::CPMUnknown;
    void SelectPageItems(const UIDList& items) override
    {
        Clear();
        fItems = items;
        HostNotifySelectionChanged();
    }
    void SelectText(const UIDRef& story, int32_t start, int32_t length) override
    {
        Clear();
        fStory = story;
        // Negative values become 0, so a start of -3 with length 5 selects from 0 with length 5.
        // The end is not compared with the story's length.
        fStart = std::max(0, start);
        fLength = std::max(0, length);
        HostNotifySelectionChanged();
    }
    void DeselectAll() override
    {
        Clear();
        HostNotifySelectionChanged();
    }
    // Sends no notice itself, so a select call tells the observers once, after the new selection
    // is in place.
    void Clear()
    {
        fItems = UIDList();
        fStory = UIDRef::gNull;
        fStart = fLength = 0;
    }
    bool HasLayoutSelection() const override { return !Items().IsEmpty(); }
    bool HasTextSelection() const override { return Story() != UIDRef::gNull; }

    // The selection's objects that still exist in open documents.
    UIDList Items() const
    {
        UIDList items(fItems.GetDataBase());
        // Comes before IsValidUID, because the stored database pointer may only be followed while
        // its document is open.
        if (!IsOpenDocument(fItems.GetDataBase()))
            return UIDList();
        for (UID item : fItems) {
            if (fItems.GetDataBase()->IsValidUID(item))
                items.Append(item);
        }
        return items;
    }
    UIDRef Story() const
    {
        // (No story is the common case: it asks nothing of the document list.)
        return fStory.GetDataBase() != nullptr && IsOpenDocument(fStory.GetDataBase()) && fStory.ExistsInDB()
                   ? fStory
                   : UIDRef::gNull;
    }
    // The stored range is returned even when Story has become null, so ask for the story first.
    int32_t Start() const { return fStart; }
    int32_t Length() const { return fLength; }

private:
    UIDList fItems;
    UIDRef fStory;
    int32_t fStart = 0;
    int32_t fLength = 0;
};

// The reference is released on return; the pointer stays good because the selection boss that was
// asked keeps the object.
SelectionManagerImpl* ManagerOf(const IPMUnknown* object)
{
    InterfacePtr<ISelectionManager> manager(object, IID_ISELECTIONMANAGER);
    return dynamic_cast<SelectionManagerImpl*>(manager.get());
}

IDocument* FrontDocument()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> list(app ? app->QueryDocumentList() : nullptr);
    return list ? list->GetFrontDocument() : nullptr;
}

// ---- Selection observers ----

std::vector<IActiveSelectionObserver*> gSelectionObservers;

// A change of what the selected objects hold: every suite of the selection
// may answer differently.
class AttributeMessage final : public ISelectionMessage {
public:
    // Keeps the pointer without a reference, so the message is meant for the duration of the call
    // and not for storing.
    explicit AttributeMessage(const IPMUnknown* selection) : fSelection(selection) {}
    bool WasSuiteAffected(PMIID suite) const override
    {
        // A suite counts as affected when the selection boss has that interface, which holds for
        // IID_ITEXTTARGET, for example.
        return InterfacePtr<IPMUnknown>(fSelection, suite).get() != nullptr;
    }

private:
    const IPMUnknown* fSelection;
};

// Each observer attached when the change began, while it stays attached.
template <class Call>
void TellObservers(Call call)
{
    // A callback may attach or detach observers, so the loop runs over a copy. The search in the
    // live list compares addresses only, so an observer destroyed by an earlier callback is
    // skipped without being touched.
    const std::vector<IActiveSelectionObserver*> observers = gSelectionObservers;
    for (IActiveSelectionObserver* observer : observers)
        if (std::find(gSelectionObservers.begin(), gSelectionObservers.end(), observer) != gSelectionObservers.end())
            call(*observer);
}

class LayoutTargetImpl final : public CPMUnknown<ILayoutTarget> {
public:
    using CPMUnknown::CPMUnknown;
    UIDList GetUIDList() const override
    {
        SelectionManagerImpl* manager = ManagerOf(this);
        return manager != nullptr ? manager->Items() : UIDList();
    }
};

class TextTargetImpl final : public CPMUnknown<ITextTarget> {
public:
    using CPMUnknown::CPMUnknown;
    UIDRef GetTextModel() const override
    {
        SelectionManagerImpl* manager = ManagerOf(this);
        return manager != nullptr ? manager->Story() : UIDRef::gNull;
    }
    int32_t GetStart() const override
    {
        SelectionManagerImpl* manager = ManagerOf(this);
        return manager != nullptr ? manager->Start() : 0;
    }
    int32_t GetLength() const override
    {
        SelectionManagerImpl* manager = ManagerOf(this);
        return manager != nullptr ? manager->Length() : 0;
    }
};

class LayoutSelectionSuiteImpl final : public CPMUnknown<ILayoutSelectionSuite> {
public:
    using CPMUnknown::CPMUnknown;
    bool CanSelectAll() const override { return FrontDocument() != nullptr; }
    // Selects what lies directly below the layers of the spread shown in the front document.
    // Groups are taken as one item, and the layer that holds the pages is passed over. Without a
    // document or view the present selection stays; a spread with no items gives an empty one.
    void SelectAll() override
    {
        IDocument* front = FrontDocument();
        IDataBase* db = ::GetDataBase(front);
        InterfacePtr<ILayoutControlData> view(front, IID_ILAYOUTCONTROLDATA);
        InterfacePtr<ISelectionManager> manager(this, IID_ISELECTIONMANAGER);
        if (db == nullptr || !view || !manager)
            return;
        UIDList items(db);
        const UID spread = SpreadOf(db, view->GetPage());
        for (UID layer : Children(db, spread)) {
            InterfacePtr<ISpreadLayer> data(db, layer, IID_ISPREADLAYER);
            if (!data || data->IsPagesLayer())
                continue;
            for (UID item : Children(db, layer))
                items.Append(item);
        }
        manager->SelectPageItems(items);
    }
};

class SelectionUtilsImpl final : public CPMUnknown<ISelectionUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ISelectionManager* GetActiveSelection() const override
    {
        IActiveContext* context = GetActiveContext();
        return context != nullptr ? context->GetContextSelection() : nullptr;
    }
};

// Sits on the session and owns the one selection that all documents share. The selection is made
// on first request and then kept, so the raw pointers handed out stay good as long as this object
// does.
class ActiveContextImpl final : public CPMUnknown<IActiveContext> {
public:
    using CPMUnknown::CPMUnknown;
    IPMUnknown* GetContextDocument() const override { return FrontDocument(); }
    ISelectionManager* GetContextSelection() const override
    {
        if (!fSelection)
            fSelection.reset(CreateObject2<ISelectionManager>(kSelectionBoss, IID_ISELECTIONMANAGER));
        return fSelection.get();
    }

private:
    mutable InterfacePtr<ISelectionManager> fSelection;
};

// Each value follows the one before it, from 0x7F02D0 up to 0x7F02DE for the last. Adding at the
// end keeps the others as they are. A new implementation needs an entry here, one in kRecords and
// one on a boss in Resources.
enum : uint32_t {
    kScrapImpl = 0x7F02D0,
    kPageItemScrapDataImpl,
    kClipboardControllerImpl,
    kCopyCmdDataImpl,
    kCopyCmdImpl,
    kPasteCmdImpl,
    kSelectionManagerImpl,
    kLayoutTargetImpl,
    kTextTargetImpl,
    kLayoutSelectionSuiteImpl,
    kSelectionUtilsImpl,
    kActiveContextImpl,
    kDuplicateCmdImpl,
    kCopyListImpl,
    kCopyPageItemsCmdImpl,
};

template <class Impl>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id, name);
}

// Ties each ID to the class that is created for it; Resources then names the same IDs to place
// them on bosses.
const ImplementationRecord kRecords[] = {
    Record<ScrapImpl>(kScrapImpl, "ScrapImpl"),
    Record<PageItemScrapDataImpl>(kPageItemScrapDataImpl, "PageItemScrapDataImpl"),
    Record<ClipboardControllerImpl>(kClipboardControllerImpl, "ClipboardControllerImpl"),
    Record<CopyCmdDataImpl>(kCopyCmdDataImpl, "CopyCmdDataImpl"),
    Record<CopyCmd>(kCopyCmdImpl, "CopyCmd"),
    Record<PasteCmd>(kPasteCmdImpl, "PasteCmd"),
    Record<SelectionManagerImpl>(kSelectionManagerImpl, "SelectionManagerImpl"),
    Record<LayoutTargetImpl>(kLayoutTargetImpl, "LayoutTargetImpl"),
    Record<TextTargetImpl>(kTextTargetImpl, "TextTargetImpl"),
    Record<LayoutSelectionSuiteImpl>(kLayoutSelectionSuiteImpl, "LayoutSelectionSuiteImpl"),
    Record<SelectionUtilsImpl>(kSelectionUtilsImpl, "SelectionUtilsImpl"),
    Record<ActiveContextImpl>(kActiveContextImpl, "ActiveContextImpl"),
    Record<DuplicateCmd>(kDuplicateCmdImpl, "DuplicateCmd"),
    Record<CopyListImpl>(kCopyListImpl, "CopyListImpl"),
    Record<CopyPageItemsCmd>(kCopyPageItemsCmdImpl, "CopyPageItemsCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Describes the bosses and their interfaces. The first list defines the scrap, command and
// selection bosses; the second adds interfaces to the session and utilities bosses. Both paste
// bosses use the same command implementation, and the five command bosses share one kind of copy
// data.
const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kScrapBoss,
             kInvalidClass,
             {I(IID_IDATAEXCHANGEHANDLER, kScrapImpl), I(IID_IPAGEITEMSCRAPDATA, kPageItemScrapDataImpl)},
             "kScrapBoss"},
            {kCopyCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kCopyCmdImpl), I(IID_ICOPYCMDDATA, kCopyCmdDataImpl)},
             "kCopyCmdBoss"},
            {kPasteCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kPasteCmdImpl), I(IID_ICOPYCMDDATA, kCopyCmdDataImpl)},
             "kPasteCmdBoss"},
            {kPasteIntoCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kPasteCmdImpl), I(IID_ICOPYCMDDATA, kCopyCmdDataImpl)},
             "kPasteIntoCmdBoss"},
            {kDuplicateCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kDuplicateCmdImpl), I(IID_ICOPYCMDDATA, kCopyCmdDataImpl)},
             "kDuplicateCmdBoss"},
            {kCopyPageItemsCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kCopyPageItemsCmdImpl), I(IID_ICOPYCMDDATA, kCopyCmdDataImpl),
              I(IID_ICOPYLIST, kCopyListImpl)},
             "kCopyPageItemsCmdBoss"},
            {kSelectionBoss,
             kInvalidClass,
             {I(IID_ISELECTIONMANAGER, kSelectionManagerImpl), I(IID_ILAYOUTTARGET, kLayoutTargetImpl),
              I(IID_ITEXTTARGET, kTextTargetImpl), I(IID_ILAYOUTSELECTIONSUITE, kLayoutSelectionSuiteImpl)},
             "kSelectionBoss"},
        },
        {
            {kSessionBoss,
             {I(IID_ICLIPBOARDCONTROLLER, kClipboardControllerImpl), I(IID_IACTIVECONTEXT, kActiveContextImpl)}},
            {kUtilsBoss, {I(IID_ISELECTIONUTILS, kSelectionUtilsImpl)}},
        }};
    return resources;
}

}  // namespace

IActiveContext* GetActiveContext()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IActiveContext> context(session, IID_IACTIVECONTEXT);
    return context.get();  // the session keeps it
}

void HostNotifySelectionChanged()
{
    TellObservers([](IActiveSelectionObserver& observer) { observer.OnSelectionChanged(); });
}

// Reports a change inside the selected objects when the text selection's story lies in `document`.
// A selection of page items alone does not lead to a message here.
void HostNotifySelectionAttributeChanged(IDataBase* document)
{
    if (gSelectionObservers.empty())
        return;  // nobody to tell (every command comes here)
    IActiveContext* context = GetActiveContext();
    SelectionManagerImpl* manager = context != nullptr ? ManagerOf(context->GetContextSelection()) : nullptr;
    // The null test on `document` matters: without a valid story the story's database is null too,
    // and the two would otherwise compare equal.
    if (manager == nullptr || document == nullptr || manager->Story().GetDataBase() != document)
        return;
    const AttributeMessage message(context->GetContextSelection());
    TellObservers([&message](IActiveSelectionObserver& observer) { observer.OnSelectionAttributeChanged(&message); });
}

ActiveSelectionObserver::~ActiveSelectionObserver() { AutoDetach(); }

// Attaching twice has no further effect, so one change does not reach an observer twice.
void ActiveSelectionObserver::AutoAttach()
{
    if (std::find(gSelectionObservers.begin(), gSelectionObservers.end(), this) == gSelectionObservers.end())
        gSelectionObservers.push_back(this);
}

// Does nothing for an observer that is not attached, so the destructor can call it after an
// explicit detach.
void ActiveSelectionObserver::AutoDetach() { std::erase(gSelectionObservers, this); }

ISelectionManager* ActiveSelectionObserver::GetSelectionManager() const
{
    IActiveContext* context = GetActiveContext();
    return context != nullptr ? context->GetContextSelection() : nullptr;
}

// The resources and records are static, so they remain in place after this call returns.
void RegisterHostClipboard(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
