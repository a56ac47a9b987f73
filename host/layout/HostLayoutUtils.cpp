// The layout utilities and commands: item kinds, pages and their numbers,
// layers, inline objects, hierarchy edits, frame creation, moves, resizes,
// locks, hiding, documents, and the delete, move-to-layer, lock, page
// option and update commands.

#include "HostLayoutEdit.h"
#include "HostLayoutInternal.h"
#include "HostUI.h"
#include "HostSession.h"
#include "HostUtils.h"
#include "IClipboard.h"
#include "IControlView.h"
#include "ICommandData.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ISession.h"
#include "ITextEdits.h"
#include "ITextModel.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace HostInternal;

namespace HostInternal {
// The helper D near the end calls this to find which implementation backs a plain data interface,
// such as the integer or UID a command boss carries.
ImplementationID DataImplementation(PMIID iid);
}

namespace {

IDataBase* DBOf(const IPMUnknown* object) { return ::GetDataBase(object); }

// ---- Item kinds ----

class PageItemTypeUtilsImpl final : public CPMUnknown<IPageItemTypeUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool IsGroup(const UIDRef& item) const override { return IsA(item.GetDataBase(), item.GetUID(), kGroupItemBoss); }
    bool IsIgnoredItem(const UIDRef& item) const override
    {
        return IsA(item.GetDataBase(), item.GetUID(), kGuideItemBoss);
    }
    // An item counts as spread level when its direct parent is a spread layer or an inline holder,
    // so an item inside a group or another frame gives false. The page-item check comes first
    // because layers and pages also have parents but are not items.
    bool IsSpreadLevelItem(const UIDRef& item) const override
    {
        IDataBase* db = item.GetDataBase();
        if (!IsPageItemClass(db, item.GetUID()))
            return false;
        const ClassID parent = db->GetClass(Parent(db, item.GetUID()));
        return parent == kSpreadLayerBoss || parent == kInlineBoss;
    }
    // Climbs from the parent, not from the item, so a group is not its own outer group: a group
    // placed directly on a layer gives false, a rectangle two groups deep gives true.
    bool UsesOuterGroup(const UIDRef& item) const override
    {
        IDataBase* db = item.GetDataBase();
        if (db == nullptr)
            return false;
        UID uid = Parent(db, item.GetUID());
        // The walk ends when the parent chain runs out. The limit of 256 steps keeps it finite
        // even if the chain were damaged and led back to itself.
        for (int guard = 0; guard < 256 && uid != kInvalidUID; ++guard, uid = Parent(db, uid)) {
            if (IsA(db, uid, kGroupItemBoss))
                return true;
        }
        return false;
    }
    // The placing data is read from the item's parent, the object that holds it in the text, not
    // from the item itself. An item whose parent has no such data is not anchored.
    bool IsAnchored(const UIDRef& item) const override
    {
        IDataBase* db = item.GetDataBase();
        if (db == nullptr)
            return false;
        InterfacePtr<IAnchoredObjectData> placing(db, Parent(db, item.GetUID()), IID_IANCHOREDOBJECTDATA);
        return placing && placing->GetPosition() == IAnchoredObjectData::kAnchored;
    }
    bool HasContainerText(const UIDRef& item) const override
    {
        InterfacePtr<ISecondTextContainer> second(item, IID_ISECONDTEXTCONTAINER);
        return second && second->GetContainerUID() != kInvalidUID;
    }
    bool IsTextFrame(const UIDRef& item) const override
    {
        InterfacePtr<IGraphicFrameData> data(item, IID_IGRAPHICFRAMEDATA);
        return data && data->GetTextContentUID() != kInvalidUID;
    }
    bool IsGraphicFrame(const UIDRef& item) const override
    {
        InterfacePtr<IGraphicFrameData> data(item, IID_IGRAPHICFRAMEDATA);
        return data && data->IsGraphicFrame();
    }
    // An object without frame data gives false, not true: something that is no frame at all is not
    // reported as an empty one.
    bool IsEmptyFrame(const UIDRef& item) const override
    {
        InterfacePtr<IGraphicFrameData> data(item, IID_IGRAPHICFRAMEDATA);
        return data && !data->HasContent();
    }
    // Stricter than the UIDRef overload. Besides text content, the item must have a first child
    // whose own first child is a kFrameItemBoss, so a frame that has a story but no such object
    // two levels down gives false. Just the first child at each level is looked at.
    bool IsTextFrame(const IHierarchy* item) const override
    {
        IDataBase* db = DBOf(item);
        if (db == nullptr || !IsTextFrame(UIDRef(db, ::GetUID(item))))
            return false;
        const auto children = Children(db, ::GetUID(item));
        if (children.empty())
            return false;
        const auto grandChildren = Children(db, children.front());
        return !grandChildren.empty() && db->GetClass(grandChildren.front()) == kFrameItemBoss;
    }
    // Groups alone count as containers here. A frame with something placed in it gives false.
    bool IsContainer(const IHierarchy* item) const override
    {
        return IsA(DBOf(item), ::GetUID(item), kGroupItemBoss);
    }
};

// ---- Pages ----

PMRect SpreadBounds(IDataBase* db, UID uid)
{
    // The stroke box is taken through the inner-to-spread matrix, so boxes from different parents
    // can be compared directly. An object without geometry yields a default rectangle.
    InterfacePtr<IGeometry> geometry(db, uid, IID_IGEOMETRY);
    return geometry ? geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry)) : PMRect();
}

// Gives 0 for rectangles that are apart or merely touch at an edge.
PMReal OverlapArea(const PMRect& a, const PMRect& b)
{
    const PMReal width = std::min(a.Right(), b.Right()) - std::max(a.Left(), b.Left());
    const PMReal height = std::min(a.Bottom(), b.Bottom()) - std::max(a.Top(), b.Top());
    // Both sides must be tested before multiplying: for rectangles apart in both directions, a
    // width of -10 and a height of -5 would give a false overlap of 50.
    return width > 0 && height > 0 ? width * height : 0;
}

class PageUtilsImpl final : public CPMUnknown<IPageUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Picks the page of the item's spread that the item covers most. An item that lies 30 by 100
    // on the left page and 70 by 100 on the right scores 3000 against 7000 and belongs to the
    // right one. On equal areas the earlier page stays, because the comparison is strict. A page
    // is its own owner.
    UID GetOwnerPageUID(const IHierarchy* item) const override
    {
        IDataBase* db = DBOf(item);
        if (db == nullptr)
            return kInvalidUID;
        const UID uid = ::GetUID(item);
        if (db->GetClass(uid) == kPageBoss)
            return uid;
        const UID spread = SpreadOf(db, uid);
        InterfacePtr<ISpread> data(db, spread, IID_ISPREAD);
        if (!data)
            return kInvalidUID;
        const PMRect bounds = SpreadBounds(db, uid);
        UID best;
        PMReal bestArea = 0;
        for (int32_t i = 0; i < data->GetNumPages(); ++i) {
            const UID page = data->GetNthPageUID(i);
            const PMRect pageBounds = SpreadBounds(db, page);
            PMReal area = OverlapArea(bounds, pageBounds);
            // A line or point has no area, so no page would win on overlap. The tiny value lets
            // the page that contains its centre win, yet is small enough not to beat a real
            // overlap of normal size.
            if (area == 0 && bounds.IsEmpty() && pageBounds.Contains(bounds.GetCenter()))
                area = 1e-9;  // a line or point on the page
            if (area > bestArea) {
                bestArea = area;
                best = page;
            }
        }
        // An item that lies on no page, for example on the pasteboard beside them, gets its
        // spread's UID. Callers must therefore be ready for a result that is not a page;
        // GetSelectedPages drops such values by looking them up in the page list.
        return best != kInvalidUID ? best : spread;
    }
    bool IsMasterPage(const UIDRef& page) const override
    {
        IDataBase* db = page.GetDataBase();
        return db != nullptr && db->GetClass(page.GetUID()) == kPageBoss
               && IsA(db, SpreadOf(db, page.GetUID()), kMasterSpreadBoss);
    }
    // Returns 0 or 2 for the two sides of a facing-pages document and 1 when there are no sides to
    // speak of: the object is not a page, the document has no facing pages, or the page is not in
    // the page list.
    int32_t GetPageSide(const UIDRef& page) const override
    {
        IDataBase* db = page.GetDataBase();
        if (db == nullptr || db->GetClass(page.GetUID()) != kPageBoss)
            return 1;
        InterfacePtr<IPageSetupPrefs> setup(db, db->GetRootUID(), IID_IPAGESETUPPREFS);
        if (!setup || !setup->GetFacingPages())
            return 1;
        // Master pages take their side from their place in their own spread, index 0 giving 0 and
        // index 1 giving 2. They must be handled before the page list is asked, since their side
        // does not depend on document numbering.
        if (IsMasterPage(page)) {
            InterfacePtr<ISpread> spread(db, SpreadOf(db, page.GetUID()), IID_ISPREAD);
            const int32_t index = spread ? spread->GetPageIndex(page.GetUID()) : 0;
            return index % 2 == 0 ? 0 : 2;
        }
        InterfacePtr<IPageList> pages(db, db->GetRootUID(), IID_IPAGELIST);
        InterfacePtr<ISectionList> sections(db, db->GetRootUID(), IID_ISECTIONLIST);
        const int32_t position = pages ? pages->IndexOf(page.GetUID()) : -1;
        if (position < 0)
            return 1;
        // The side follows the parity of a running number that starts at the first section's start
        // number. With start 1, position 0 is number 1, odd, so side 2, and position 1 is number
        // 2, so side 0. With start 2 the two swap. The start numbers of later sections do not
        // change the side.
        const int32_t first = sections ? sections->GetNthSection(0).startNumber : 1;
        return (first + position) % 2 == 1 ? 2 : 0;
    }
    UID GetSpreadUID(const UIDRef& object) const override
    {
        return object.GetDataBase() == nullptr ? kInvalidUID : SpreadOf(object.GetDataBase(), object.GetUID());
    }
};

// Takes the largest value that still fits, again and again: 1994 uses up 1000, 900, 90 and 4 and
// becomes "mcmxciv". Zero, negative numbers and 4000 upwards have no such form here and come out
// as plain digits.
std::wstring Roman(int32_t number, bool upper)
{
    if (number <= 0 || number >= 4000)
        return std::to_wstring(number);
    // The order must stay descending and the subtractive pairs must stay in the table. With 9
    // missing, the loop would write "viiii" instead of "ix".
    static const std::pair<int32_t, const wchar_t*> kDigits[] = {
        {1000, L"m"}, {900, L"cm"}, {500, L"d"}, {400, L"cd"}, {100, L"c"}, {90, L"xc"}, {50, L"l"},
        {40, L"xl"},  {10, L"x"},   {9, L"ix"},  {5, L"v"},    {4, L"iv"},  {1, L"i"}};
    std::wstring text;
    for (const auto& [value, digits] : kDigits) {
        while (number >= value) {
            text += digits;
            number -= value;
        }
    }
    // The text holds just the lowercase ASCII letters of the table, so taking 32 off each code
    // gives the capital.
    if (upper)
        std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(c - 32); });
    return text;
}

std::wstring Letters(int32_t number, bool upper)
{
    if (number <= 0)
        return std::to_wstring(number);
    // a..z, aa..zz, aaa.. (as the pages panel counts).
    const int32_t repeat = (number - 1) / 26 + 1;
    const auto letter = static_cast<wchar_t>((upper ? L'A' : L'a') + (number - 1) % 26);
    return std::wstring(static_cast<size_t>(repeat), letter);
}

std::wstring FormatNumber(int32_t number, ISectionList::NumberingStyle style)
{
    switch (style) {
    case ISectionList::kUpperRoman:
        return Roman(number, true);
    case ISectionList::kLowerRoman:
        return Roman(number, false);
    case ISectionList::kUpperLetters:
        return Letters(number, true);
    case ISectionList::kLowerLetters:
        return Letters(number, false);
    // Arabic numbers and styles not listed above both end up as plain digits.
    default:
        return std::to_wstring(number);
    }
}

// ---- Layers ----

class LayerUtilsImpl final : public CPMUnknown<ILayerUtils> {
public:
    using CPMUnknown::CPMUnknown;
    UID GetSpreadLayerUID(const IHierarchy* item) const override
    {
        IDataBase* db = DBOf(item);
        return db == nullptr ? kInvalidUID : SpreadLayerOf(db, ::GetUID(item));
    }
    UID GetActiveLayerUID(IDataBase* document) const override
    {
        InterfacePtr<ILayerList> layers(RootRef(document), IID_ILAYERLIST);
        return layers ? layers->GetActiveLayerUID() : kInvalidUID;
    }
    // Returns an instantiated interface that the caller has to release, or null when the document
    // has no active layer. The UID test also protects the use of document: a valid layer UID means
    // its layer list was reached.
    IDocumentLayer* QueryActiveLayer(IDataBase* document) const override
    {
        const UID layer = GetActiveLayerUID(document);
        return layer == kInvalidUID ? nullptr
                                    : static_cast<IDocumentLayer*>(document->Instantiate(layer, IID_IDOCUMENTLAYER));
    }
};

// ---- Inline objects ----

class InlineUtilsImpl final : public CPMUnknown<IInlineUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // The holder is written just when the answer is true and a holder was asked for; on false it
    // keeps its old value. True with a null holder is possible too, when the anchor column or the
    // frame above it cannot be found.
    bool IsInline(const UIDRef& item, UIDRef* holder) const override
    {
        IDataBase* db = item.GetDataBase();
        if (db == nullptr)
            return false;
        const UID parent = Parent(db, item.GetUID());
        if (db->GetClass(parent) != kInlineBoss)
            return false;
        if (holder != nullptr) {
            InterfacePtr<IAnchorColumn> anchor(db, parent, IID_IANCHORCOLUMN);
            const UID column = anchor ? anchor->GetAnchorColumnUID() : kInvalidUID;
            // The frame is two levels above the text column, the same shape that the IHierarchy
            // overload of IsTextFrame looks for from the top down.
            const UID frame = column == kInvalidUID ? kInvalidUID : Parent(db, Parent(db, column));
            *holder = frame == kInvalidUID ? UIDRef::gNull : UIDRef(db, frame);
        }
        return true;
    }
};

// ---- Hierarchy edits, frames, moves, resizes ----

}  // namespace

namespace HostInternal {

// Rewrites the item's own matrix so that, under newParent, it lands at the spread position given
// by toSpread. The caller must read toSpread before it detaches the item or changes its parent,
// because afterwards the old chain of matrices is gone. An item without a transform or a parent
// without a hierarchy is left as it is.
void KeepPlace(IDataBase* db, UID item, const PMMatrix& toSpread, UID newParent)
{
    InterfacePtr<ITransform> transform(db, item, IID_ITRANSFORM);
    InterfacePtr<IHierarchy> parent(db, newParent, IID_IHIERARCHY);
    if (!transform || !parent)
        return;
    const PMMatrix parentToSpread = InnerToSpreadMatrix(parent);
    // The new matrix goes from item to spread and then back from spread into the parent. With
    // shifts alone, an item at x 100 on the spread under a parent at x 30 gets an own shift of 70.
    const PMMatrix matrix = toSpread * parentToSpread.Inverse();
    // An unchanged matrix is not written again, so an item already in place sees no needless
    // change.
    if (matrix != transform->GetInnerToParentMatrix())
        transform->SetInnerToParentMatrix(matrix);
}

// An object without a hierarchy yields the default matrix rather than an error.
PMMatrix ToSpread(IDataBase* db, UID item)
{
    InterfacePtr<IHierarchy> hierarchy(db, item, IID_IHIERARCHY);
    return hierarchy ? InnerToSpreadMatrix(hierarchy) : PMMatrix();
}

}  // namespace HostInternal

namespace {

class HierarchyUtilsImpl final : public CPMUnknown<IHierarchyUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // An item that already has no parent is refused with kFailure, so calling this twice on the
    // same item fails the second time. The item itself is not deleted, just unlinked.
    ErrorCode RemoveFromHierarchy(const UIDRef& item) const override
    {
        IDataBase* db = item.GetDataBase();
        if (db == nullptr || Parent(db, item.GetUID()) == kInvalidUID)
            return kFailure;
        return RunEdit(db, PMString("Remove From Hierarchy"), [db, item] {
            // Must be read before Detach, which cuts the link to the parents whose matrices make
            // up this one.
            const PMMatrix toSpread = ToSpread(db, item.GetUID());
            Detach(db, item.GetUID());
            InterfacePtr<ITransform> transform(db, item.GetUID(), IID_ITRANSFORM);
            // With no parent left to add its share, the item's own matrix has to carry the whole
            // spread position.
            if (transform)
                transform->SetInnerToParentMatrix(toSpread);
            return true;
        });
    }
    // Also serves as a move between parents: an item that already has one is detached first and
    // keeps its place on the spread. Both objects must be in the same database, and the new parent
    // must be of a kind that can hold items.
    ErrorCode AddToHierarchy(const UIDRef& parent, const UIDRef& item, int32_t index) const override
    {
        IDataBase* db = item.GetDataBase();
        if (db == nullptr || parent.GetDataBase() != db || !IsItemParent(db, parent.GetUID())
            || !db->IsValidUID(item.GetUID()))
            return kFailure;
        return RunEdit(db, PMString("Add To Hierarchy"), [db, parent, item, index] {
            const PMMatrix toSpread = ToSpread(db, item.GetUID());
            // Detaching before attaching keeps the item from standing in two child lists. When old
            // and new parent are the same, index therefore counts in the list without the item:
            // moving the first of three children to index 1 puts it between the other two.
            if (Parent(db, item.GetUID()) != kInvalidUID)
                Detach(db, item.GetUID());
            Attach(db, parent.GetUID(), item.GetUID(), index);
            KeepPlace(db, item.GetUID(), toSpread, parent.GetUID());
            return true;
        });
    }
};

class RectFrameUtilsImpl final : public CPMUnknown<IRectFrameUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Kind 1 makes a text frame, while 0 and 2 go to NewFrameObject with the kind passed on; other
    // numbers are refused before a command is created. Failure gives UIDRef::gNull. Selecting
    // comes after the edit, and a missing selection does not turn a created frame into a failure.
    UIDRef CreateRectangleFrame(const UIDRef& parent, const PMRect& bounds, int32_t frameKind, bool select,
                                const Attributes& attributes) const override
    {
        IDataBase* db = parent.GetDataBase();
        if (!UsableDocument(db) || !IsItemParent(db, parent.GetUID()) || frameKind < 0 || frameKind > 2)
            return UIDRef::gNull;
        UID frame;
        // The action captures by reference to hand the new UID back through frame. That relies on
        // RunEdit processing the command before it returns; an action for a command that is run
        // later must capture by value, as CreateShowHideCommand does.
        const ErrorCode result = RunEdit(db, PMString("Create Frame"), [&] {
            frame = frameKind == 1 ? HostLayout::NewTextFrame(db, parent.GetUID(), bounds)
                                   : NewFrameObject(db, parent.GetUID(), bounds, frameKind);
            InterfacePtr<ITransform> transform(db, frame, IID_ITRANSFORM);
            // Identity means that the caller gave no matrix of its own, so the one from creation
            // stays. Any other matrix replaces it instead of being combined with it.
            if (transform && !attributes.innerToParent.IsIdentity())
                transform->SetInnerToParentMatrix(attributes.innerToParent);
            return frame != kInvalidUID;
        });
        if (result != kSuccess)
            return UIDRef::gNull;
        if (select) {
            Utils<ISelectionUtils> selection;
            if (selection && selection->GetActiveSelection() != nullptr)
                selection->GetActiveSelection()->SelectPageItems(UIDList(UIDRef(db, frame)));
        }
        return UIDRef(db, frame);
    }
};

// An object without the lock interface counts as unlocked, so it is not held back from moves and
// resizes.
bool IsPositionLocked(IDataBase* db, UID item)
{
    InterfacePtr<ILockPosition> lock(db, item, IID_ILOCKPOSITION);
    return lock && lock->IsLocked();
}

class MoveUtilsImpl final : public CPMUnknown<IMoveUtils> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode MoveItems(const UIDList& items, const PMPoint& offset) const override
    {
        IDataBase* db = items.GetDataBase();
        if (db == nullptr || items.IsEmpty())
            return kFailure;
        // The whole list is checked before the command starts, so one locked or immovable item
        // refuses the entire move and the items before it have not shifted.
        for (UID item : items) {
            if (IsPositionLocked(db, item))
                return Fail("a locked item cannot be moved");
            if (!InterfacePtr<ITransform>(db, item, IID_ITRANSFORM))
                return Fail("the object cannot be moved");
        }
        return RunEdit(db, PMString("Move"), [db, items, offset] {
            for (UID item : items) {
                // The offset is added to the spread matrix, and KeepPlace turns the result back
                // into the parent's space. An item under a parent scaled to half size therefore
                // gets its own shift doubled, and still moves by the given distance on the spread.
                PMMatrix toSpread = ToSpread(db, item);
                toSpread.Translate(offset.X(), offset.Y());
                KeepPlace(db, item, toSpread, Parent(db, item));
            }
            return true;
        });
    }
};

class ResizeUtilsImpl final : public CPMUnknown<IResizeUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Width and height may be zero but not negative. Groups are refused, since this sets a path
    // box directly and does not rescale children; a locked item is refused with its own message.
    ErrorCode ResizeItem(const UIDRef& item, const PMRect& spreadBounds) const override
    {
        IDataBase* db = item.GetDataBase();
        InterfacePtr<IGeometry> geometry(item, IID_IGEOMETRY);
        if (db == nullptr || !geometry || spreadBounds.Width() < 0 || spreadBounds.Height() < 0
            || IsA(db, item.GetUID(), kGroupItemBoss) || !IsPageItemClass(db, item.GetUID()))
            return kFailure;
        if (IsPositionLocked(db, item.GetUID()))
            return Fail("a locked item cannot be resized");
        return RunEdit(db, PMString("Resize"), [db, item, spreadBounds] {
            // The interface is queried again inside the action from the captured reference, so the
            // action does not lean on the pointer of the outer function.
            InterfacePtr<IGeometry> geometry(item, IID_IGEOMETRY);
            // Spread bounds are brought into the item's own space before they are set. For an item
            // shifted by 50, a left edge at 60 and a right edge at 160 become 10 and 110. The
            // item's matrix stays as it was.
            const PMRect inner = InnerToSpreadMatrix(geometry).Inverse().Transform(spreadBounds);
            geometry->SetPathBoundingBox(inner);
            // A placed graphic takes the frame's size.
            for (UID child : Children(db, item.GetUID())) {
                if (db->GetClass(child) == kImageItemBoss) {
                    InterfacePtr<IGeometry> image(db, child, IID_IGEOMETRY);
                    // The image has its own space inside the frame, so the frame's box is taken
                    // back through the image's matrix. At a scale of 0.5, a frame 100 wide needs
                    // an image box 200 wide to fill it. The image keeps its scale.
                    image->SetPathBoundingBox(InnerToParentMatrix(image).Inverse().Transform(inner));
                }
            }
            return true;
        });
    }
};

// ---- Locks ----

class LockUtilsImpl final : public CPMUnknown<ILockUtils> {
public:
    using CPMUnknown::CPMUnknown;
    bool CanLock(const UIDList& items) const override { return AnyWith(items, false); }
    bool CanUnlock(const UIDList& items) const override { return AnyWith(items, true); }
    ErrorCode Lock(const UIDList& items) const override { return Run(items, 1); }
    ErrorCode Unlock(const UIDList& items) const override { return Run(items, 0); }

private:
    // One matching item is enough, so a mixed selection can be both locked and unlocked. Objects
    // without a lock are passed over, and an empty list gives false for both questions.
    static bool AnyWith(const UIDList& items, bool locked)
    {
        for (UID item : items) {
            InterfacePtr<ILockPosition> lock(items.GetDataBase(), item, IID_ILOCKPOSITION);
            if (lock && lock->IsLocked() == locked)
                return true;
        }
        return false;
    }
    // Goes through the lock command instead of setting the locks here, so that the change runs as
    // a command like other edits. The integer carries the wish: SetLockPositionCmd takes 0 as
    // unlock and other values as lock.
    static ErrorCode Run(const UIDList& items, int32_t value)
    {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kSetLockPositionCmdBoss));
        InterfacePtr<IIntData> data(command, IID_IINTDATA);
        if (!command || !data)
            return kFailure;
        command->SetItemList(items);
        data->Set(value);
        return CmdUtils::ProcessCommand(command);
    }
};

// ---- Page items, documents, views ----

class PageItemUtilsImpl final : public CPMUnknown<IPageItemUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // Hands back the command without running it; the caller sets it going and releases it. An
    // empty list gives null, which the caller must check. The action copies items and hide because
    // it runs after this function has returned.
    ICommand* CreateShowHideCommand(const UIDList& items, bool hide) const override
    {
        if (items.IsEmpty())
            return nullptr;
        return NewEditCommand(items, PMString(hide ? "Hide" : "Show"), [items, hide] {
            for (UID item : items) {
                InterfacePtr<IItemVisibility> visibility(items.GetDataBase(), item, IID_IITEMVISIBILITY);
                // Items already in the wanted state are left alone, and those without a visibility
                // interface are skipped without failing the command.
                if (visibility && visibility->IsHidden() != hide)
                    visibility->SetHidden(hide);
            }
            return true;
        });
    }
    // The swatch argument is written on success alone, so on kFailure the caller still sees its
    // earlier value.
    ErrorCode GetFillColorUID(const IGraphicAttributes* attributes, UID& swatch) const override
    {
        if (attributes == nullptr || attributes->GetFillSwatch() == kInvalidUID)
            return kFailure;
        swatch = attributes->GetFillSwatch();
        return kSuccess;
    }
};

// Returns a reference the caller owns, which is why the users below put it straight into an
// InterfacePtr. It is null when there is no session, application or file handler.
IDocFileHandler* QueryFileHandler()
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    return app ? static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)) : nullptr;
}

// The reference must name the root object of a database that belongs to a document in the
// application's list. A reference to a page or item of an open document is not enough and gives
// false.
bool IsOpenDocument(const UIDRef& document)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
    InterfacePtr<IDocumentList> list(app ? app->QueryDocumentList() : nullptr);
    for (int32_t i = 0; list && i < list->GetDocCount(); ++i) {
        if (::GetDataBase(list->GetNthDoc(i)) == document.GetDataBase() && document.GetDataBase() != nullptr
            && document.GetUID() == document.GetDataBase()->GetRootUID())
            return true;
    }
    return false;
}

class DocumentCommandsImpl final : public CPMUnknown<IDocumentCommands> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode Open(UIDRef* document, const std::string& path, int32_t, int32_t openFlags, int32_t, bool,
                   int32_t) const override
    {
        InterfacePtr<IDocFileHandler> files(QueryFileHandler());
        if (!files || document == nullptr)
            return kFailure;
        // The value 1 opens a copy, while other values open the original. The unnamed parameters
        // have no effect in this implementation.
        const UIDRef opened =
            files->Open(path, openFlags == 1 ? IDocFileHandler::kOpenCopy : IDocFileHandler::kOpenOriginal);
        // The global error code tells why the handler failed and is preferred; kFailure stands in
        // when none was set, so a failed open cannot be reported as kSuccess. The document
        // argument is left untouched.
        if (opened == UIDRef::gNull)
            return ErrorUtils::PMGetGlobalErrorCode() != kSuccess ? ErrorUtils::PMGetGlobalErrorCode() : kFailure;
        *document = opened;
        return kSuccess;
    }
    ErrorCode Save(const UIDRef& document, int32_t) const override
    {
        InterfacePtr<IDocFileHandler> files(QueryFileHandler());
        return files && IsOpenDocument(document) ? files->Save(document) : kFailure;
    }
    ErrorCode SaveAs(const UIDRef& document, const std::string& path, int32_t) const override
    {
        InterfacePtr<IDocFileHandler> files(QueryFileHandler());
        return files && IsOpenDocument(document) ? files->SaveAs(document, path) : kFailure;
    }
    // The command comes back empty. Before it is run, the caller has to set the document as its
    // first item and put the path into its ISysFileData, both of which SaveAsCmd reads.
    ICommand* CreateSaveAsCommand() const override { return CmdUtils::CreateCommand(kSaveAsCmdBoss); }
    // Asks just whether the document is open; unsaved changes play no part in the answer.
    bool CanClose(const UIDRef& document) const override { return IsOpenDocument(document); }
    ErrorCode Close(const UIDRef& document, int32_t, bool, int32_t) const override
    {
        InterfacePtr<IDocFileHandler> files(QueryFileHandler());
        return files && IsOpenDocument(document) ? files->Close(document) : kFailure;
    }
};

class BackgroundTaskUtilsImpl final : public CPMUnknown<IBackgroundTaskUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // There are no background tasks to report, so the answer is fixed and the wait below returns 0
    // at once.
    bool HasPendingTasks(const UIDRef&) const override { return false; }
    int32_t WaitForPendingTasks(const UIDRef&) const override { return 0; }
};

class LayoutUIUtilsImpl final : public CPMUnknown<ILayoutUIUtils> {
public:
    using CPMUnknown::CPMUnknown;
    // The layout data sits on the front document itself, not on a window. The result is an owned
    // reference, or null when no document is in front.
    ILayoutControlData* QueryFrontLayoutData() const override
    {
        ISession* session = GetExecutionContextSession();
        InterfacePtr<IApplication> app(session != nullptr ? session->QueryApplication() : nullptr);
        InterfacePtr<IDocumentList> list(app ? app->QueryDocumentList() : nullptr);
        IDocument* front = list ? list->GetFrontDocument() : nullptr;
        return front != nullptr ? static_cast<ILayoutControlData*>(front->QueryInterface(IID_ILAYOUTCONTROLDATA))
                                : nullptr;
    }
    // The layout view is shared and comes as a plain pointer, so a reference is added before it is
    // returned; without that, the caller's release would take away one it never held. With no
    // front document the result is null.
    IControlView* QueryFrontView() const override
    {
        InterfacePtr<ILayoutControlData> front(QueryFrontLayoutData());
        IControlView* view = front ? HostUI::GetLayoutView() : nullptr;
        if (view != nullptr)
            view->AddRef();
        return view;
    }
    // The caller must pass a list that already has its database, as that decides which document is
    // asked. Pages are appended to it, so a list that is not empty on entry keeps its contents and
    // also turns off the fallback to the current page.
    void GetSelectedPages(UIDList& pages, bool currentPageWhenNone) const override
    {
        IDataBase* db = pages.GetDataBase();
        if (db == nullptr)
            return;
        Utils<ISelectionUtils> selections;
        ISelectionManager* selection = selections ? selections->GetActiveSelection() : nullptr;
        InterfacePtr<ILayoutTarget> target(selection, IID_ILAYOUTTARGET);
        const UIDList selected = target ? target->GetUIDList() : UIDList();
        Utils<IPageUtils> pageUtils;
        // Several items may share a page, and the set keeps it from being listed more than once.
        std::set<UID> held;
        // A selection made in another document is ignored, since its UIDs would mean different
        // objects in this database.
        if (selected.GetDataBase() == db && pageUtils)
            for (UID item : selected) {
                InterfacePtr<IHierarchy> hierarchy(db, item, IID_IHIERARCHY);
                const UID page = pageUtils->GetOwnerPageUID(hierarchy.get());
                if (page != kInvalidUID)
                    held.insert(page);
            }
        InterfacePtr<IPageList> list(RootRef(db), IID_IPAGELIST);
        // Running through the page list gives the result in page order, whatever the order of
        // selection: items picked on pages 5, 2 and 5 yield 2, 5. It also filters out the spread
        // UIDs that GetOwnerPageUID returns for items off the page.
        for (int32_t i = 0; list && i < list->Count(); ++i)
            if (held.count(list->GetNth(i)) != 0)
                pages.Append(list->GetNth(i));
        if (!pages.IsEmpty() || !currentPageWhenNone)
            return;
        InterfacePtr<ILayoutControlData> view(RootRef(db), IID_ILAYOUTCONTROLDATA);
        if (view && view->GetPage() != kInvalidUID)
            pages.Append(view->GetPage());
    }
    void InvalidateViews(const UIDRef& document) const override
    {
        InterfacePtr<ILayoutControlData> view(RootRef(document.GetDataBase()), IID_ILAYOUTCONTROLDATA);
        if (view)
            view->Invalidate();
    }
    PMPoint GlobalToPasteboard(const IControlView* view, const PMPoint& global) const override
    {
        if (view == nullptr)
            return global;
        // The matrices are joined in the order content to window to global, and the product is
        // then inverted to go the other way. Without a view, the point is returned unchanged.
        return (view->GetContentToWindowMatrix() * view->GetWindowToGlobalMatrix()).Inverse().Transform(global);
    }
};

// ---- Commands ----

class IHostEditCmdData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHOSTEDITCMDDATA;
    // The closure that NewEditCommand stores and HostEditCmd::Do runs. While it is empty, running
    // the command counts as a failure.
    std::function<bool()> action;
};

class HostEditCmdDataImpl final : public CPMUnknown<IHostEditCmdData> {
public:
    using CPMUnknown::CPMUnknown;
};

class HostEditCmd final : public Command {
public:
    using Command::Command;
    // An action reports failure by returning false. An error code it has already set is kept,
    // because it says more than the general kFailure, which is filled in when none is there;
    // without that, a failed action would look like a success.
    void Do() override
    {
        InterfacePtr<IHostEditCmdData> data(this, IID_IHOSTEDITCMDDATA);
        if (data && data->action && data->action())
            return;
        if (ErrorUtils::PMGetGlobalErrorCode() == kSuccess)
            ErrorUtils::PMSetGlobalErrorCode(kFailure);
    }
};

// An empty list passes, and the database is then not looked at. For a list with items, a null
// database or one item of another kind refuses the whole list.
bool OnlyPageItems(const UIDList& items)
{
    IDataBase* db = items.GetDataBase();
    for (UID item : items)
        if (db == nullptr || !IsPageItemClass(db, item))
            return false;
    return true;
}

// The delete command: its items go by the page-item deletion nested in it
// (so observers of commands see both, the inner one inside the outer).
class DeleteCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        if (!OnlyPageItems(GetItemList())) {
            Fail("only page items can be deleted");
            return;
        }
        // The inner command gets the same item list and does the actual removal. The check above
        // is made in both commands because the inner one can also be run on its own.
        InterfacePtr<ICommand> inner(CmdUtils::CreateCommand(kDeletePageItemCmdBoss));
        if (!inner) {
            Fail("the page items cannot be deleted");
            return;
        }
        inner->SetItemList(GetItemList());
        if (CmdUtils::ProcessCommand(inner) != kSuccess)
            Fail("the page items could not be deleted");
    }
};

class DeletePageItemCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        IDataBase* db = GetItemList().GetDataBase();
        // The class check covers the full list before the first deletion. Inside the loop it would
        // come too late: earlier items would be gone, and children deleted with their group could
        // no longer be checked.
        if (!OnlyPageItems(GetItemList())) {
            Fail("only page items can be deleted");
            return;
        }
        for (UID item : GetItemList()) {
            if (!db->IsValidUID(item))
                continue;  // went with an item before it
            // Unlinking comes first, so that the parent's child list does not keep a UID whose
            // object is deleted next.
            Detach(db, item);
            DeleteTree(db, item);
        }
    }
};

class MoveToLayerCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        IDataBase* db = GetItemList().GetDataBase();
        // The target is a document layer, not a spread layer. The loop below finds the matching
        // spread layer for each item's own spread, so items from several spreads can be moved in
        // one command, each staying on its spread.
        InterfacePtr<IUIDData> target(this, IID_IUIDDATA);
        if (db == nullptr || !target || db->GetClass(target->GetUID()) != kDocumentLayerBoss) {
            Fail("the target layer is missing");
            return;
        }
        // Locks are checked in a pass of their own, so that a locked item late in the list does
        // not leave the earlier ones already moved.
        for (UID item : GetItemList()) {
            if (IsPositionLocked(db, item)) {
                Fail("a locked item cannot be moved to another layer");
                return;
            }
        }
        for (UID item : GetItemList()) {
            InterfacePtr<ISpread> spread(db, SpreadOf(db, item), IID_ISPREAD);
            const UID layer = spread ? spread->GetSpreadLayerUID(target->GetUID(), false) : kInvalidUID;
            // Items whose spread has no layer for the target, and those already directly on it,
            // are skipped without an error. An item inside a group on that layer is not skipped,
            // as its parent is the group; it is taken out and put on the layer itself.
            if (layer == kInvalidUID || Parent(db, item) == layer)
                continue;
            // The same order as in AddToHierarchy: read the place, detach, attach, then restore
            // the place under the new parent.
            const PMMatrix toSpread = ToSpread(db, item);
            Detach(db, item);
            Attach(db, layer, item);
            KeepPlace(db, item, toSpread, layer);
        }
    }
};

class SetLockPositionCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        InterfacePtr<IIntData> data(this, IID_IINTDATA);
        // A missing integer is read as 0, which means unlock.
        const bool locked = data && data->Get() != 0;
        for (UID item : GetItemList()) {
            InterfacePtr<ILockPosition> lock(GetItemList().GetDataBase(), item, IID_ILOCKPOSITION);
            if (lock && lock->IsLocked() != locked)
                lock->SetLocked(locked);
        }
    }
};

// Brings the document's layout up to date (spreads and pages placed).
class UpdateDocumentCmd final : public Command {
public:
    using Command::Command;
    void Do() override
    {
        // The items merely lead to the database; the layout covers the whole document whichever of
        // them are listed. An unusable document is passed over without an error.
        IDataBase* db = GetItemList().GetDataBase();
        if (UsableDocument(db))
            LayOutSpreads(db);
    }
};

class SaveAsCmd final : public Command {
public:
    explicit SaveAsCmd(IPMUnknown* boss) : Command(boss) { SetUndoability(kAutoUndo); }
    void Do() override
    {
        InterfacePtr<ISysFileData> file(this, IID_ISYSFILEDATA);
        const UIDRef document = GetItemList().GetRef(0);
        InterfacePtr<IDocFileHandler> files(QueryFileHandler());
        if (!file || !files || GetItemList().IsEmpty()) {
            Fail("the save-as command lacks its document or file");
            return;
        }
        // The path comes from the command's file data, which the caller must have filled in before
        // processing.
        files->SaveAs(document, file->GetSysFile());
    }
};

// Records what it was given (HostLayout::StoryCommandRuns).
template <uint32_t kClass>
class StoryCmd final : public Command {
public:
    using Command::Command;
    // Changes nothing in the document. It appends the class, a copy of the item UIDs and the flag,
    // in the order the commands run. kStoryRefreshCmdBoss has no boolean data in the table below,
    // so its runs are recorded with the flag false.
    void Do() override
    {
        InterfacePtr<IBoolData> flag(this, IID_IBOOLDATA);
        const UIDList& items = GetItemList();
        HostLayout::StoryCommandRuns().push_back(
            {ClassID(kClass), std::vector<UID>(items.begin(), items.end()), flag && flag->Get()});
    }
};

// ---- Registration ----

enum : uint32_t {
    // The ids count up from this value, so the order of the names is part of their meaning. Add
    // new ones at the end: a name put in the middle would shift the ids of those after it.
    kPageItemTypeUtilsImpl = 0x7F0260,
    kPageUtilsImpl,
    kLayerUtilsImpl,
    kInlineUtilsImpl,
    kHierarchyUtilsImpl,
    kRectFrameUtilsImpl,
    kMoveUtilsImpl,
    kResizeUtilsImpl,
    kLockUtilsImpl,
    kPageItemUtilsImpl,
    kDocumentCommandsImpl,
    kBackgroundTaskUtilsImpl,
    kLayoutUIUtilsImpl,
    kHostEditCmdDataImpl,
    kHostEditCmdImpl,
    kDeleteCmdImpl,
    kMoveToLayerCmdImpl,
    kSetLockPositionCmdImpl,
    kUpdateDocumentCmdImpl,
    kSaveAsCmdImpl,
    kStoryRefreshCmdImpl,
    kStoryFlagCmdImpl,
    kDeletePageItemCmdImpl,  // 0x7F0276
};

// Binds an implementation class to its id as a plain implementation. An id used in Resources needs
// a matching entry in kRecords, or the boss would name an implementation that nothing provides.
template <class Impl>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, ImplKind::kPlain>(id, name);
}

const ImplementationRecord kRecords[] = {
    Record<PageItemTypeUtilsImpl>(kPageItemTypeUtilsImpl, "PageItemTypeUtilsImpl"),
    Record<PageUtilsImpl>(kPageUtilsImpl, "PageUtilsImpl"),
    Record<LayerUtilsImpl>(kLayerUtilsImpl, "LayerUtilsImpl"),
    Record<InlineUtilsImpl>(kInlineUtilsImpl, "InlineUtilsImpl"),
    Record<HierarchyUtilsImpl>(kHierarchyUtilsImpl, "HierarchyUtilsImpl"),
    Record<RectFrameUtilsImpl>(kRectFrameUtilsImpl, "RectFrameUtilsImpl"),
    Record<MoveUtilsImpl>(kMoveUtilsImpl, "MoveUtilsImpl"),
    Record<ResizeUtilsImpl>(kResizeUtilsImpl, "ResizeUtilsImpl"),
    Record<LockUtilsImpl>(kLockUtilsImpl, "LockUtilsImpl"),
    Record<PageItemUtilsImpl>(kPageItemUtilsImpl, "PageItemUtilsImpl"),
    Record<DocumentCommandsImpl>(kDocumentCommandsImpl, "DocumentCommandsImpl"),
    Record<BackgroundTaskUtilsImpl>(kBackgroundTaskUtilsImpl, "BackgroundTaskUtilsImpl"),
    Record<LayoutUIUtilsImpl>(kLayoutUIUtilsImpl, "LayoutUIUtilsImpl"),
    Record<HostEditCmdDataImpl>(kHostEditCmdDataImpl, "HostEditCmdDataImpl"),
    Record<HostEditCmd>(kHostEditCmdImpl, "HostEditCmd"),
    Record<DeleteCmd>(kDeleteCmdImpl, "DeleteCmd"),
    Record<DeletePageItemCmd>(kDeletePageItemCmdImpl, "DeletePageItemCmd"),
    Record<MoveToLayerCmd>(kMoveToLayerCmdImpl, "MoveToLayerCmd"),
    Record<SetLockPositionCmd>(kSetLockPositionCmdImpl, "SetLockPositionCmd"),
    Record<UpdateDocumentCmd>(kUpdateDocumentCmdImpl, "UpdateDocumentCmd"),
    Record<SaveAsCmd>(kSaveAsCmdImpl, "SaveAsCmd"),
    Record<StoryCmd<42100>>(kStoryRefreshCmdImpl, "StoryRefreshCmd"),
    Record<StoryCmd<42005>>(kStoryFlagCmdImpl, "StoryFlagCmd"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }
BossInterface D(PMIID iid) { return {iid, DataImplementation(iid)}; }

const PluginResources& Resources()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The interfaces listed on a command's boss must include the data its Do reads:
    // without the D entry for IID_IUIDDATA, for example, MoveToLayerCmd would fail with a missing
    // target.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kUtilsBoss,
             kInvalidClass,
             {I(IID_IPAGEITEMTYPEUTILS, kPageItemTypeUtilsImpl), I(IID_IPAGEUTILS, kPageUtilsImpl),
              I(IID_ILAYERUTILS, kLayerUtilsImpl), I(IID_IINLINEUTILS, kInlineUtilsImpl),
              I(IID_IHIERARCHYUTILS, kHierarchyUtilsImpl), I(IID_IRECTFRAMEUTILS, kRectFrameUtilsImpl),
              I(IID_IMOVEUTILS, kMoveUtilsImpl), I(IID_IRESIZEUTILS, kResizeUtilsImpl),
              I(IID_ILOCKUTILS, kLockUtilsImpl), I(IID_IPAGEITEMUTILS, kPageItemUtilsImpl),
              I(IID_IDOCUMENTCOMMANDS, kDocumentCommandsImpl),
              I(IID_IBACKGROUNDTASKUTILS, kBackgroundTaskUtilsImpl), I(IID_ILAYOUTUIUTILS, kLayoutUIUtilsImpl)},
             "kUtilsBoss"},
            {kHostEditCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kHostEditCmdImpl), I(IID_IHOSTEDITCMDDATA, kHostEditCmdDataImpl)},
             "kHostEditCmdBoss"},
            {kDeleteCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kDeleteCmdImpl)}, "kDeleteCmdBoss"},
            {kDeletePageItemCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kDeletePageItemCmdImpl)},
             "kDeletePageItemCmdBoss"},
            {kMoveToLayerCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kMoveToLayerCmdImpl), D(IID_IUIDDATA)},
             "kMoveToLayerCmdBoss"},
            {kSetLockPositionCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kSetLockPositionCmdImpl), D(IID_IINTDATA)},
             "kSetLockPositionCmdBoss"},
            {kUpdateDocumentCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kUpdateDocumentCmdImpl)}, "kUpdateDocumentCmdBoss"},
            {kSaveAsCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kSaveAsCmdImpl), D(IID_ISYSFILEDATA), D(IID_IUIFLAGDATA)},
             "kSaveAsCmdBoss"},
            {kStoryRefreshCmdBoss, kInvalidClass, {I(IID_ICOMMAND, kStoryRefreshCmdImpl)}, "kStoryRefreshCmdBoss"},
            {kStoryFlagCmdBoss,
             kInvalidClass,
             {I(IID_ICOMMAND, kStoryFlagCmdImpl), D(IID_IBOOLDATA)},
             "kStoryFlagCmdBoss"},
        },
        {}};
    return resources;
}

}  // namespace

std::vector<HostLayout::StoryCommandRun>& HostLayout::StoryCommandRuns()
{
    // One list shared by the whole program. It keeps growing as story commands run, and the
    // reference is not const, so a caller who wants to see just new runs can clear it first.
    static std::vector<StoryCommandRun> runs;
    return runs;
}

// Writes the page's number as text. The text is cleared before the lookup, so a page that is not
// in the list leaves an empty string and not the caller's old text.
void IPageList::GetPageString(UID page, PMString* text, bool includeSectionPrefix, bool numberOnly, int32_t,
                              bool useSectionNumbering) const
{
    if (text == nullptr)
        return;
    text->Clear();
    const int32_t position = IndexOf(page);
    if (position < 0)
        return;
    // Without section numbering the result is the place in the document, counted from 1, in plain
    // digits and with no prefix.
    if (!useSectionNumbering) {
        text->AppendNumber(position + 1);
        return;
    }
    // The section that holds the page: the last one starting at or before it.
    InterfacePtr<ISectionList> sections(this, IID_ISECTIONLIST);
    ISectionList::Section section;
    int32_t sectionStart = 0;
    for (int32_t i = 0; sections && i < sections->GetSectionCount(); ++i) {
        const ISectionList::Section candidate = sections->GetNthSection(i);
        // A section without a start page begins at the first page. One whose start page is no
        // longer in the list gets -1 and is left out by the test below.
        const int32_t start = candidate.startPage == kInvalidUID ? 0 : IndexOf(candidate.startPage);
        // Keeping the highest start found so far means the sections need not be sorted; when two
        // start on the same page, the later one in the list wins.
        if (start >= 0 && start <= position && start >= sectionStart) {
            section = candidate;
            sectionStart = start;
        }
    }
    if (includeSectionPrefix && !numberOnly && !section.prefix.IsEmpty())
        text->Append(section.prefix);
    // Counts on from the section's start number. If the section starts at position 4 with number 1
    // in lower Roman, the page at position 6 gets 1 + 6 - 4 = 3, written "iii".
    text->Append(FormatNumber(section.startNumber + position - sectionStart, section.style));
}

namespace HostInternal {

// Wraps a closure in a command so that small edits need no command class of their own. The command
// is returned unprocessed and the caller owns it. If it lacks the data interface it comes back
// without an action, and running it then fails in HostEditCmd::Do.
ICommand* NewEditCommand(const UIDList& items, const PMString& name, std::function<bool()> action)
{
    auto* command = CmdUtils::CreateCommand(kHostEditCmdBoss);
    InterfacePtr<IHostEditCmdData> data(command, IID_IHOSTEDITCMDDATA);
    if (command == nullptr || !data)
        return command;
    data->action = std::move(action);
    command->SetItemList(items);
    command->SetName(name);
    return command;
}

// Builds and processes the command in one step. Its item list holds the document root and not the
// edited objects, so those must reach the action through its captures. A false result from the
// action comes back to the caller as an error code.
ErrorCode RunEdit(IDataBase* db, const PMString& name, std::function<bool()> action)
{
    InterfacePtr<ICommand> command(NewEditCommand(UIDList(RootRef(db)), name, std::move(action)));
    return command ? CmdUtils::ProcessCommand(command) : kFailure;
}

}  // namespace HostInternal

void RegisterHostLayoutUtils(HostObjectModel& model)
{
    // Hands over the boss table and the implementation records together, since the table refers to
    // the records by id.
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
