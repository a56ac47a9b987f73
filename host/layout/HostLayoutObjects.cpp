// The data of layout objects: spreads, pages, layers, geometry, frames,
// locks, inline objects, guides, and the small command data.

#include "HostLayoutInternal.h"
#include "HostTextSetting.h"
#include "HostUI.h"
#include "IItemAdornmentList.h"
#include "ICommandData.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "ITextEdits.h"
#include "ITextModel.h"
#include "HostUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace HostInternal;

namespace {

// ---- Spreads and pages ----

class SpreadImpl final : public CPMUnknown<ISpread> {
public:
    using CPMUnknown::CPMUnknown;

    // The count comes from the pages layer's children at the time of the call. No page list is
    // cached in the spread, so adding or removing a child of that layer shows up here at once.
    int32_t GetNumPages() const override { return static_cast<int32_t>(Pages().size()); }
    UID GetNthPageUID(int32_t index) const override
    {
        const auto pages = Pages();
        // The sign test comes before the cast to size_t, since a negative index would turn into a
        // huge unsigned one. An index outside the list gives kInvalidUID instead of an error.
        return index >= 0 && static_cast<size_t>(index) < pages.size() ? pages[static_cast<size_t>(index)] : kInvalidUID;
    }
    int32_t GetPageIndex(UID page) const override
    {
        const auto pages = Pages();
        auto it = std::find(pages.begin(), pages.end(), page);
        return it == pages.end() ? -1 : static_cast<int32_t>(it - pages.begin());
    }
    // Finds the page nearest to a point in pasteboard coordinates, measured along X alone; Y plays
    // no part. With pages at 0..612 and 612..1224, x = -50 is 50 from the first and 662 from the
    // second, so the result is 0. A spread without pages gives -1.
    int32_t GetPageIndexAt(const PMPoint& point) const override
    {
        const auto pages = Pages();
        int32_t best = -1;
        PMReal bestDistance = std::numeric_limits<PMReal>::max();
        for (size_t i = 0; i < pages.size(); ++i) {
            const PMRect bounds = PasteboardBounds(pages[i]);
            // Zero means that the point lies between the page's left and right edges, both
            // included.
            PMReal distance = 0;
            if (point.X() < bounds.Left())
                distance = bounds.Left() - point.X();
            else if (point.X() > bounds.Right())
                distance = point.X() - bounds.Right();
            // The strict comparison lets the earlier page win a tie. A point on the shared edge of
            // two facing pages (x = 612 in the case of 0..612 and 612..1224) has distance 0 to
            // both, and the left one is kept.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int32_t>(i);
            }
        }
        return best;
    }
    UID GetPagesLayerUID() const override
    {
        // The pages layer is known by its flag and not by its position among the children, so
        // other layers may come before it. The first flagged child wins.
        for (UID child : Children(DB(), Self())) {
            InterfacePtr<ISpreadLayer> layer(DB(), child, IID_ISPREADLAYER);
            if (layer && layer->IsPagesLayer())
                return child;
        }
        return kInvalidUID;
    }
    // Looks up this spread's counterpart of a document layer. The guide flag must match exactly:
    // one document layer can have two spread layers here, one for guides and one for page items,
    // and the flag picks between them.
    UID GetSpreadLayerUID(UID documentLayer, bool guide) const override
    {
        // Without this test an unset layer id would match a spread layer that has no document
        // layer of its own.
        if (documentLayer == kInvalidUID)
            return kInvalidUID;
        for (UID child : Children(DB(), Self())) {
            InterfacePtr<ISpreadLayer> layer(DB(), child, IID_ISPREADLAYER);
            if (layer && !layer->IsPagesLayer() && layer->GetDocLayerUID() == documentLayer
                && layer->IsGuideLayer() == guide)
                return child;
        }
        return kInvalidUID;
    }
    // Gives a null pointer when the spread has no such layer, so a caller has to test the result
    // before using it.
    ISpreadLayer* QueryLayer(UID documentLayer, bool guide) const override
    {
        const UID uid = GetSpreadLayerUID(documentLayer, guide);
        return uid == kInvalidUID ? nullptr : static_cast<ISpreadLayer*>(DB()->Instantiate(uid, IID_ISPREADLAYER));
    }
    // Appends to the caller's list without clearing it and returns how many entries this call
    // added. With 3 entries already in the list, the page itself and two items on it, the list
    // grows to 6 and the result is 3. An item that straddles two pages is reported for both.
    // Groups are reported as one item; their members are not visited.
    int32_t GetItemsOnPage(int32_t pageIndex, std::vector<UID>& items, bool includePage, bool includePasteboard,
                           bool includeGuideLayers) const override
    {
        const auto pages = Pages();
        // A bad index leaves the caller's list untouched.
        if (pageIndex < 0 || static_cast<size_t>(pageIndex) >= pages.size())
            return 0;
        const size_t before = items.size();
        if (includePage)
            items.push_back(pages[static_cast<size_t>(pageIndex)]);
        // The bounds of all pages, parallel to the page list and in spread coordinates, the same
        // space the item bounds below are in. The other pages are needed too, to tell a pasteboard
        // item from one on a neighbouring page.
        std::vector<PMRect> pageBounds;
        for (UID page : pages)
            pageBounds.push_back(SpreadBounds(page));
        for (UID child : Children(DB(), Self())) {
            InterfacePtr<ISpreadLayer> layer(DB(), child, IID_ISPREADLAYER);
            // The pages layer is passed over because its children are the pages themselves; the
            // requested page was already added above if the caller asked for it.
            if (!layer || layer->IsPagesLayer() || (layer->IsGuideLayer() && !includeGuideLayers))
                continue;
            for (UID item : Children(DB(), child)) {
                // These bounds include the stroke, so an item whose path ends just beside the page
                // still counts when its stroke reaches onto it.
                const PMRect bounds = SpreadBounds(item);
                if (bounds.Intersects(pageBounds[static_cast<size_t>(pageIndex)])) {
                    items.push_back(item);
                    continue;
                }
                if (!includePasteboard)
                    continue;
                // An item that misses this page but touches another belongs to that other page and
                // must not be taken for a pasteboard item.
                const bool onAnyPage = std::any_of(pageBounds.begin(), pageBounds.end(),
                                                   [&bounds](const PMRect& p) { return bounds.Intersects(p); });
                // An item on no page goes to the page horizontally nearest to its centre. As
                // GetPageIndexAt names a single page, asking for the pages one after another
                // reports such an item once. The centre is in spread coordinates and has to be
                // converted first, because GetPageIndexAt compares with pasteboard bounds.
                if (!onAnyPage
                    && GetPageIndexAt(InnerToSpreadToPasteboard(bounds.GetCenter())) == pageIndex)
                    items.push_back(item);
            }
        }
        return static_cast<int32_t>(items.size() - before);
    }
    bool GetAllowPageShuffle() const override { return fAllowShuffle; }
    void SetAllowPageShuffle(bool allow) override
    {
        // PreDirty comes before the field changes, an order the other setters of persistent data
        // in this part keep too.
        PreDirty();
        fAllowShuffle = allow;
    }

    // The shuffle flag is the spread's own saved state. Its pages and layers are children in the
    // hierarchy and are not written here.
    void ReadWrite(IPMStream* stream, ImplementationID) { stream->XferBool(fAllowShuffle); }

private:
    IDataBase* DB() const { return ::GetDataBase(this); }
    UID Self() const { return ::GetUID(this); }
    // Builds a fresh vector on every call, in the order of the pages layer's children; that order
    // is what a page index means. Code that needs several pages should fetch the list once, as
    // GetItemsOnPage does.
    std::vector<UID> Pages() const
    {
        const UID pagesLayer = GetPagesLayerUID();
        return pagesLayer == kInvalidUID ? std::vector<UID>() : Children(DB(), pagesLayer);
    }
    // An object without geometry yields a default PMRect, so callers need no null test of their
    // own.
    PMRect SpreadBounds(UID uid) const
    {
        InterfacePtr<IGeometry> geometry(DB(), uid, IID_IGEOMETRY);
        return geometry ? geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry)) : PMRect();
    }
    // Same box as SpreadBounds but in pasteboard coordinates. The two must not be mixed:
    // GetPageIndexAt works with this one, the intersection tests in GetItemsOnPage with the other.
    PMRect PasteboardBounds(UID uid) const
    {
        InterfacePtr<IGeometry> geometry(DB(), uid, IID_IGEOMETRY);
        return geometry ? geometry->GetStrokeBoundingBox(InnerToPasteboardMatrix(geometry)) : PMRect();
    }
    // The point passed in is in spread coordinates, which are the spread's own inner ones, so the
    // spread's inner-to-parent matrix is all that is needed to reach the pasteboard.
    PMPoint InnerToSpreadToPasteboard(PMPoint p) const { return InnerToParentMatrix(this).Transform(p); }

    bool fAllowShuffle = true;
};

// The document's master spreads in order, held as ids and not as objects. Being a HostUIDHolder,
// it has to pass each id it stores through the map in RemapUIDs; an id field added to such a class
// and left out there would keep its old value after a remap.
class MasterSpreadListImpl final : public CPMUnknown<IMasterSpreadList>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetMasterSpreadCount() const override { return static_cast<int32_t>(fSpreads.size()); }
    UID GetNthMasterSpreadUID(int32_t index) const override
    {
        // Out-of-range indexes, negative ones included, give kInvalidUID.
        return index >= 0 && static_cast<size_t>(index) < fSpreads.size() ? fSpreads[static_cast<size_t>(index)]
                                                                           : kInvalidUID;
    }
    UID FindMasterSpread(const PMString& name) const override;
    // Not part of the IMasterSpreadList interface; code outside reaches it through
    // AppendMasterSpread. Duplicates are not checked for, so appending the same spread twice lists
    // it twice.
    void Append(UID spread)
    {
        PreDirty();
        fSpreads.push_back(spread);
    }
    void Remove(UID spread)
    {
        PreDirty();
        // Erases all entries equal to the id. An id that is not listed leaves the list as it was,
        // although PreDirty has run by then.
        std::erase(fSpreads, spread);
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUIDVector(stream, fSpreads); }
    void RemapUIDs(const UIDMap& map) override { RemapList(fSpreads, map); }

private:
    std::vector<UID> fSpreads;
};

// A page's master, or a master spread's own name (prefix, base name).
class MasterPageImpl final : public CPMUnknown<IMasterPage>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    // The master is stored as the id of its spread plus an index; neither is checked against the
    // master spread when set.
    UID GetMasterSpreadUID() const override { return fMaster; }
    int32_t GetMasterIndex() const override { return fIndex; }
    void SetMaster(UID master, int32_t index) override
    {
        PreDirty();
        fMaster = master;
        fIndex = index;
    }
    // One routine serves reading and writing, so the order of the calls is the stored format:
    // first the master's id, then the index. Swapping them would misread data already written.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUID(stream, fMaster);
        stream->XferInt32(fIndex);
    }
    // Only the spread id goes through the map. The index is a plain number and stays the same when
    // ids change.
    void RemapUIDs(const UIDMap& map) override { fMaster = map(fMaster); }

private:
    UID fMaster;
    int32_t fIndex = 0;
};

// The name of a master spread: prefix and base name.
class MasterSpreadNameImpl final : public CPMUnknown<IMasterSpreadName> {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetPrefix() const override { return fPrefix; }
    PMString GetBaseName() const override { return fBaseName; }
    // Joins the parts with a hyphen: prefix "A" and base name "Master" give "A-Master". The hyphen
    // is added even when the prefix is empty, giving "-Master". FindMasterSpread compares against
    // exactly this string.
    PMString GetName() const override
    {
        PMString name = fPrefix;
        name.Append(L"-");
        name.Append(fBaseName);
        return name;
    }
    // Both parts are set together, so the joined name never mixes an old prefix with a new base
    // name.
    void SetName(const PMString& prefix, const PMString& baseName) override
    {
        PreDirty();
        fPrefix = prefix;
        fBaseName = baseName;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        fPrefix.ReadWrite(stream);
        fBaseName.ReadWrite(stream);
    }

private:
    PMString fPrefix;
    PMString fBaseName;
};

UID MasterSpreadListImpl::FindMasterSpread(const PMString& name) const
{
    // Each spread's name is built afresh and compared as a whole, so searching for the base name
    // alone finds nothing. With equal names the earliest in the list is returned; a spread without
    // a name interface is skipped.
    for (UID spread : fSpreads) {
        InterfacePtr<IMasterSpreadName> label(::GetDataBase(this), spread, IID_IMASTERSPREADNAME);
        if (label && label->GetName() == name)
            return spread;
    }
    return kInvalidUID;
}

// ---- Geometry ----

// An object with its own path bounds (spline items, pages, guides, placed
// graphics).
class GeometryImpl final : public CPMUnknown<IGeometry> {
public:
    using CPMUnknown::CPMUnknown;
    PMRect GetPathBoundingBox() const override { return fBounds; }
    // Widens the path bounds by half the stroke weight on each side, as the stroke is centred on
    // the path. A path box of 0,0 to 100,50 with weight 4 gives -2,-2 to 102,52. The weight counts
    // only when a stroke swatch is set; an object with none, or without graphic attributes, keeps
    // its path bounds.
    PMRect GetStrokeBoundingBox() const override
    {
        InterfacePtr<IGraphicAttributes> attributes(this, IID_IGRAPHICATTRIBUTES);
        const PMReal half = attributes && attributes->GetStrokeSwatch() != kInvalidUID
                                ? attributes->GetStrokeWeight() / 2
                                : 0;
        PMRect bounds = fBounds;
        bounds = PMRect(bounds.Left() - half, bounds.Top() - half, bounds.Right() + half, bounds.Bottom() + half);
        return bounds;
    }
    PMRect GetStrokeBoundingBox(const PMMatrix& matrix) const override
    {
        // The box is widened before the transform, so the stroke's share scales with the object: a
        // margin of 2 becomes 4 under a matrix that doubles sizes.
        return matrix.Transform(GetStrokeBoundingBox());
    }
    // Stores the bounds in the object's own inner coordinates. They do not move when the object's
    // transform changes.
    void SetPathBoundingBox(const PMRect& bounds) override
    {
        PreDirty();
        fBounds = bounds;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { fBounds.ReadWrite(stream); }

private:
    PMRect fBounds;
};

// Bounds made of the children's (groups, inline objects, spreads, layers).
class ChildrenGeometryImpl final : public CPMUnknown<IGeometry> {
public:
    using CPMUnknown::CPMUnknown;
    // The bounds are worked out from the children on each call and nothing is stored, so they
    // follow a child's move or resize without any update. With no children that have geometry, the
    // result is a default PMRect.
    PMRect GetPathBoundingBox() const override { return Union(false); }
    PMRect GetStrokeBoundingBox() const override { return Union(true); }
    PMRect GetStrokeBoundingBox(const PMMatrix& matrix) const override
    {
        // The children's bounds under the matrix, each through its own
        // transform (tighter than transforming the union).
        PMRect box;
        for (UID child : Children(::GetDataBase(this), ::GetUID(this))) {
            InterfacePtr<IGeometry> geometry(::GetDataBase(this), child, IID_IGEOMETRY);
            // The child's own transform is applied first and the given matrix after it. A child
            // that is itself a group runs this same method, so the matrices build up level by
            // level down to the real items.
            if (geometry)
                box = box.Union(geometry->GetStrokeBoundingBox(InnerToParentMatrix(geometry) * matrix));
        }
        return box;
    }
    // Deliberately empty: the box is derived from the children, so there is nothing to set. To
    // change it, change the children's bounds or transforms.
    void SetPathBoundingBox(const PMRect&) override {}

private:
    // Gives the union in this object's inner coordinates, which is why each child's box is first
    // brought through the child's inner-to-parent matrix.
    PMRect Union(bool stroke) const
    {
        PMRect box;
        for (UID child : Children(::GetDataBase(this), ::GetUID(this))) {
            InterfacePtr<IGeometry> geometry(::GetDataBase(this), child, IID_IGEOMETRY);
            if (!geometry)
                continue;
            const PMMatrix toParent = InnerToParentMatrix(geometry);
            // For the stroke box the matrix is handed down, so a nested group can apply it to its
            // own children one by one. The path box has no such form and is transformed as a
            // finished rectangle.
            box = box.Union(stroke ? geometry->GetStrokeBoundingBox(toParent)
                                   : toParent.Transform(geometry->GetPathBoundingBox()));
        }
        return box;
    }
};

// The bounds of a text frame's multi-column item (its frame's path) and of
// its columns (slices of it, with the gutter between).
class TextGeometryImpl final : public CPMUnknown<IGeometry> {
public:
    using CPMUnknown::CPMUnknown;
    // One class serves two kinds of object and tells them apart by class: a multi-column item
    // takes the whole path box of its frame, a column a vertical slice of it. The result is in the
    // coordinates of the frame's path box; the transforms of the multi-column item and the column
    // are not applied here.
    PMRect GetPathBoundingBox() const override
    {
        IDataBase* db = ::GetDataBase(this);
        const UID self = ::GetUID(this);
        if (IsA(db, self, kMultiColumnItemBoss))
            return FrameBounds(db, self);
        const UID multi = Parent(db, self);
        const PMRect frame = FrameBounds(db, multi);
        InterfacePtr<ITextColumnSizer> sizer(db, multi, IID_ITEXTCOLUMNSIZER);
        const auto columns = Children(db, multi);
        // A column's place among its siblings decides which slice it gets, so reordering the
        // children moves the columns.
        const auto it = std::find(columns.begin(), columns.end(), self);
        // Without a sizer, or when the column is not among its parent's children, the whole frame
        // is the answer.
        if (!sizer || it == columns.end())
            return frame;
        // The number of slices is the number of children actually present, not the count stored in
        // the sizer; only the gutter is taken from there.
        const int32_t count = std::max<int32_t>(1, static_cast<int32_t>(columns.size()));
        const PMReal gutter = sizer->GetGutter();
        // The gutters between columns are taken off first and the rest is shared equally. For a
        // frame 324 wide with 3 columns and a gutter of 12: (324 - 24) / 3 = 100. The lower bound
        // of 0 keeps the width from going negative when the gutters alone are wider than the
        // frame.
        const PMReal width = std::max<PMReal>(0, (frame.Width() - gutter * (count - 1)) / count);
        // Each step to the right is one column plus one gutter. With width 100 and gutter 12 in a
        // frame starting at 0, the columns start at 0, 112 and 224, and the last ends at 324, the
        // frame's right edge.
        const PMReal left = frame.Left() + static_cast<PMReal>(it - columns.begin()) * (width + gutter);
        return PMRect(left, frame.Top(), left + width, frame.Bottom());
    }
    // Text containers have no stroke of their own, so the stroke box equals the path box.
    PMRect GetStrokeBoundingBox() const override { return GetPathBoundingBox(); }
    PMRect GetStrokeBoundingBox(const PMMatrix& matrix) const override
    {
        return matrix.Transform(GetPathBoundingBox());
    }
    // Ignored on purpose: the size belongs to the frame around the text, and resizing means
    // setting the bounds there.
    void SetPathBoundingBox(const PMRect&) override {}

private:
    // The frame is the hierarchy parent of the multi-column item. If it has no geometry, the
    // bounds come back as a default PMRect.
    static PMRect FrameBounds(IDataBase* db, UID multi)
    {
        InterfacePtr<IGeometry> frame(db, Parent(db, multi), IID_IGEOMETRY);
        return frame ? frame->GetPathBoundingBox() : PMRect();
    }
};

// Places an object in its parent's coordinates. As GeometryImpl keeps its bounds in inner
// coordinates, an object can be moved or rotated by changing this matrix alone.
class TransformImpl final : public CPMUnknown<ITransform> {
public:
    using CPMUnknown::CPMUnknown;
    PMMatrix GetInnerToParentMatrix() const override { return fMatrix; }
    void SetInnerToParentMatrix(const PMMatrix& matrix) override
    {
        PreDirty();
        fMatrix = matrix;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { fMatrix.ReadWrite(stream); }

private:
    PMMatrix fMatrix;
};

class MarginsImpl final : public CPMUnknown<IMargins> {
public:
    using CPMUnknown::CPMUnknown;
    // Any of the pointers may be null, so a caller can ask for just the margins it needs.
    void GetMargins(PMReal* left, PMReal* top, PMReal* right, PMReal* bottom) const override
    {
        if (left != nullptr)
            *left = fLeft;
        if (top != nullptr)
            *top = fTop;
        if (right != nullptr)
            *right = fRight;
        if (bottom != nullptr)
            *bottom = fBottom;
    }
    void SetMargins(PMReal left, PMReal top, PMReal right, PMReal bottom) override
    {
        PreDirty();
        fLeft = left;
        fTop = top;
        fRight = right;
        fBottom = bottom;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // Going over addresses lets the same loop read into the fields and write from them. The
        // order left, top, right, bottom is the stored format.
        for (PMReal* value : {&fLeft, &fTop, &fRight, &fBottom})
            stream->XferReal(*value);
    }

private:
    // New pages start with 36 points, half an inch, on each side.
    PMReal fLeft = 36, fTop = 36, fRight = 36, fBottom = 36;
};

class PageSetupPrefsImpl final : public CPMUnknown<IPageSetupPrefs> {
public:
    using CPMUnknown::CPMUnknown;
    PMReal GetWidth() const override { return fWidth; }
    PMReal GetHeight() const override { return fHeight; }
    // Changes the stored preference alone; the bounds of existing pages live in their own geometry
    // and are not touched here.
    void SetPageSize(PMReal width, PMReal height) override
    {
        PreDirty();
        fWidth = width;
        fHeight = height;
    }
    bool GetFacingPages() const override { return fFacing; }
    void SetFacingPages(bool facing) override
    {
        PreDirty();
        fFacing = facing;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferReal(fWidth);
        stream->XferReal(fHeight);
        stream->XferBool(fFacing);
    }

private:
    // The default size is US Letter in points: 8.5 x 72 = 612 wide and 11 x 72 = 792 high.
    PMReal fWidth = 612;
    PMReal fHeight = 792;
    bool fFacing = true;
};

class SectionListImpl final : public CPMUnknown<ISectionList>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetSectionCount() const override { return static_cast<int32_t>(fSections.size()) + 1; }
    // Index 0 stands for the first section, which needs no stored entry. With one stored section
    // that has a start page, index 0 gives a default Section and index 1 gives fSections[0].
    Section GetNthSection(int32_t index) const override
    {
        // Index 0 and any index out of range end up here. An entry whose start page is kInvalidUID
        // holds settings for the first section; if there is none, a default Section is returned,
        // so the caller gets a usable value either way.
        if (index <= 0 || static_cast<size_t>(index) > fSections.size()) {
            auto first = std::find_if(fSections.begin(), fSections.end(),
                                      [](const Section& s) { return s.startPage == kInvalidUID; });
            return first != fSections.end() ? *first : Section();
        }
        return fSections[static_cast<size_t>(index - 1)];
    }
    // The start page is the key: setting a section for a page that already has one replaces it.
    // The new entry goes to the end, so the list is in order of setting and not in page order, and
    // a replaced section can change its index.
    void SetSection(const Section& section) override
    {
        PreDirty();
        std::erase_if(fSections, [&section](const Section& s) { return s.startPage == section.startPage; });
        fSections.push_back(section);
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t count = static_cast<int32_t>(fSections.size());
        stream->XferInt32(count);
        // Reading and writing part here because reading has to build the entries, while writing
        // goes over the existing ones.
        if (stream->IsReading()) {
            fSections.clear();
            // The stream state is checked before each entry, so a count larger than the data that
            // follows ends the loop once the stream fails instead of running to the full count. A
            // negative count reads nothing.
            for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i)
                fSections.push_back(Read(stream));
            return;
        }
        for (auto& section : fSections)
            Xfer(stream, section);
    }
    void RemapUIDs(const UIDMap& map) override
    {
        // kInvalidUID is kept out of the map, since here it is a marker for the first section and
        // not the id of an object.
        for (auto& section : fSections)
            section.startPage = section.startPage == kInvalidUID ? kInvalidUID : map(section.startPage);
    }

private:
    // Handles one section in both directions. The order of the calls is the stored format, and
    // Read and the writing loop share it, so they cannot drift apart.
    static void Xfer(IPMStream* stream, Section& section)
    {
        XferUID(stream, section.startPage);
        stream->XferInt32(section.startNumber);
        int32_t style = section.style;
        stream->XferInt32(style);
        // The style travels as an int32 and is forced into 0..4 before it becomes the enum again:
        // a stored 9 turns into 4 and a -1 into 0. A new style beyond 4 needs this limit raised,
        // or it would be lost on reading.
        section.style = static_cast<NumberingStyle>(std::clamp<int32_t>(style, 0, 4));
        section.prefix.ReadWrite(stream);
        stream->XferBool(section.includePrefix);
    }
    static Section Read(IPMStream* stream)
    {
        Section section;
        Xfer(stream, section);
        return section;
    }
    // The sections after the first; the first starts at the first page.
    std::vector<Section> fSections;
};

// ---- Layers ----

class DocumentLayerImpl final : public CPMUnknown<IDocumentLayer> {
public:
    using CPMUnknown::CPMUnknown;
    PMString GetName() const override { return fName; }
    // This setter and the others below pass their assignment as a lambda to Change, which makes
    // sure PreDirty comes first.
    void SetName(const PMString& name) override { Change([&] { fName = name; }); }
    bool IsVisible() const override { return fVisible; }
    void SetVisible(bool visible) override { Change([&] { fVisible = visible; }); }
    bool IsLocked() const override { return fLocked; }
    void SetLocked(bool locked) override { Change([&] { fLocked = locked; }); }
    bool IsPrintable() const override { return fPrintable; }
    void SetPrintable(bool printable) override { Change([&] { fPrintable = printable; }); }
    bool IgnoresTextWrap() const override { return fIgnoreWrap; }
    void SetIgnoresTextWrap(bool ignore) override { Change([&] { fIgnoreWrap = ignore; }); }
    bool AreGuidesVisible() const override { return fGuidesVisible; }
    void SetGuidesVisible(bool visible) override { Change([&] { fGuidesVisible = visible; }); }
    int32_t GetColor() const override { return fColor; }
    void SetColor(int32_t rgb) override { Change([&] { fColor = rgb; }); }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        fName.ReadWrite(stream);
        // The flags are stored in exactly this order, between the name and the colour. All five
        // are plain bools in the stream, so a changed order would go unnoticed and simply swap
        // their meanings.
        for (bool* flag : {&fVisible, &fLocked, &fPrintable, &fIgnoreWrap, &fGuidesVisible})
            stream->XferBool(*flag);
        stream->XferInt32(fColor);
    }

private:
    // The assignment is handed in as a callable so that it runs after PreDirty; a setter that
    // assigned the field before calling this would break that order.
    template <class F>
    void Change(F&& change)
    {
        PreDirty();
        change();
    }
    PMString fName;
    bool fVisible = true, fLocked = false, fPrintable = true, fIgnoreWrap = false, fGuidesVisible = true;
    int32_t fColor = 0x4F99FF;
};

// The document's layers in order, with the active one kept as an id and not as an index, so it
// stays right when positions shift.
class LayerListImpl final : public CPMUnknown<ILayerList>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetCount() const override { return static_cast<int32_t>(fLayers.size()); }
    UID GetNthLayerUID(int32_t index) const override
    {
        return index >= 0 && static_cast<size_t>(index) < fLayers.size() ? fLayers[static_cast<size_t>(index)]
                                                                          : kInvalidUID;
    }
    // Null for an index outside the list; callers must test it.
    IDocumentLayer* QueryLayer(int32_t index) const override
    {
        const UID uid = GetNthLayerUID(index);
        return uid == kInvalidUID ? nullptr
                                  : static_cast<IDocumentLayer*>(::GetDataBase(this)->Instantiate(uid, IID_IDOCUMENTLAYER));
    }
    int32_t GetLayerIndex(UID layer) const override
    {
        auto it = std::find(fLayers.begin(), fLayers.end(), layer);
        return it == fLayers.end() ? -1 : static_cast<int32_t>(it - fLayers.begin());
    }
    // Compares the whole name and returns the first match, so of two layers with the same name the
    // later one cannot be found this way.
    UID FindByName(const PMString& name) const override
    {
        for (UID layer : fLayers) {
            InterfacePtr<IDocumentLayer> data(::GetDataBase(this), layer, IID_IDOCUMENTLAYER);
            if (data && data->GetName() == name)
                return layer;
        }
        return kInvalidUID;
    }
    UID GetActiveLayerUID() const override
    {
        // The stored id is trusted only while it is still in the list. Otherwise the last layer
        // stands in: with layers 5 and 9 and a stored 7, the answer is 9. An empty list gives
        // kInvalidUID.
        return GetLayerIndex(fActive) >= 0 ? fActive : (fLayers.empty() ? kInvalidUID : fLayers.back());
    }
    void SetActiveLayerUID(UID layer) override
    {
        // A layer that is not in the list is ignored without a sign to the caller, and nothing is
        // marked as changed. A new layer therefore has to be appended before it can be made
        // active.
        if (GetLayerIndex(layer) < 0)
            return;
        PreDirty();
        fActive = layer;
    }
    // Outside code gets here through AppendLayer. The stored active id is not touched, but while
    // that id names no listed layer, the one just added becomes the active one, because
    // GetActiveLayerUID falls back to the last.
    void Append(UID layer)
    {
        PreDirty();
        fLayers.push_back(layer);
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUIDVector(stream, fLayers);
        XferUID(stream, fActive);
    }
    // List and active id must go through the same map; if just the list did, the active id would
    // no longer be found in it and the choice would fall back to the last layer.
    void RemapUIDs(const UIDMap& map) override
    {
        RemapList(fLayers, map);
        fActive = map(fActive);
    }

private:
    std::vector<UID> fLayers;
    UID fActive;
};

// Ties one layer of a spread to a layer of the document and says what it holds: pages, guides or
// ordinary items. SpreadImpl finds its layers by these fields.
class SpreadLayerImpl final : public CPMUnknown<ISpreadLayer>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    UID GetDocLayerUID() const override { return fDocLayer; }
    IDocumentLayer* QueryDocLayer() const override
    {
        return fDocLayer == kInvalidUID
                   ? nullptr
                   : static_cast<IDocumentLayer*>(::GetDataBase(this)->Instantiate(fDocLayer, IID_IDOCUMENTLAYER));
    }
    bool IsGuideLayer() const override { return fGuide; }
    bool IsPagesLayer() const override { return fPages; }
    // Sets all three fields in one step, since they are only meaningful together. It is not on the
    // interface; SetSpreadLayer leads to it.
    void Set(UID docLayer, bool guide, bool pages)
    {
        PreDirty();
        fDocLayer = docLayer;
        fGuide = guide;
        fPages = pages;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUID(stream, fDocLayer);
        stream->XferBool(fGuide);
        stream->XferBool(fPages);
    }
    void RemapUIDs(const UIDMap& map) override { fDocLayer = map(fDocLayer); }

private:
    UID fDocLayer;
    bool fGuide = false;
    bool fPages = false;
};

// ---- Frames ----

class GraphicFrameDataImpl final : public CPMUnknown<IGraphicFrameData> {
public:
    using CPMUnknown::CPMUnknown;
    FrameKind GetFrameKind() const override { return fKind; }
    void SetFrameKind(FrameKind kind) override
    {
        PreDirty();
        fKind = kind;
    }
    // Answers from the stored kind and not from the children, so an empty frame can still be a
    // graphic frame.
    bool IsGraphicFrame() const override { return fKind == kGraphicFrame; }
    // Looks at the first child alone and wants its class to be exactly kMultiColumnItemBoss. An
    // empty frame, or one whose first child is something else, such as an image, gives
    // kInvalidUID.
    UID GetTextContentUID() const override
    {
        IDataBase* db = ::GetDataBase(this);
        const auto children = Children(db, ::GetUID(this));
        return !children.empty() && db->GetClass(children.front()) == kMultiColumnItemBoss ? children.front()
                                                                                           : kInvalidUID;
    }
    // True for a child of any kind, text or graphic.
    bool HasContent() const override { return !Children(::GetDataBase(this), ::GetUID(this)).empty(); }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t kind = fKind;
        stream->XferInt32(kind);
        // The kind passes through an int32, and a value outside 0..2 is moved to the nearest end
        // before the cast, so the enum does not take a value it has no name for.
        fKind = static_cast<FrameKind>(std::clamp<int32_t>(kind, 0, 2));
    }

private:
    FrameKind fKind = kUnassigned;
};

// The pointer is empty when the object has no frame list; AnchorColumnImpl tests for that.
InterfacePtr<IFrameList> FrameListOf(IDataBase* db, UID story)
{
    return InterfacePtr<IFrameList>(db, story, IID_IFRAMELIST);
}

// The text side of a frame: it stores the story's id and nothing else. Which part of the story it
// shows is worked out from its child columns and the story's frame list, which are looked up on
// each call.
class MultiColumnTextFrameImpl final : public CPMUnknown<IMultiColumnTextFrame>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    UID GetTextModelUID() const override { return fStory; }
    ITextModel* QueryTextModel() const override
    {
        return fStory == kInvalidUID ? nullptr
                                     : static_cast<ITextModel*>(::GetDataBase(this)->Instantiate(fStory, IID_ITEXTMODEL));
    }
    IFrameList* QueryFrameList() const override
    {
        return fStory == kInvalidUID ? nullptr
                                     : static_cast<IFrameList*>(::GetDataBase(this)->Instantiate(fStory, IID_IFRAMELIST));
    }
    int32_t GetFirstFrameIndex() const override { return Index(true); }
    int32_t GetLastFrameIndex() const override { return Index(false); }
    // Returns 0 both for a frame at the start of the story and for one with no story or no listed
    // column. Where the difference matters, ask GetFirstFrameIndex, which gives -1 in the second
    // case.
    int32_t TextStart() const override
    {
        InterfacePtr<IFrameList> frames(QueryFrameList());
        const int32_t first = GetFirstFrameIndex();
        return frames && first >= 0 ? frames->GetTextStart(first) : 0;
    }
    // Adds up the spans from the first to the last frame index. Columns at indexes 2 and 3 with
    // spans of 100 and 80 give 180. This relies on the item's columns standing next to each other
    // in the frame list, as a foreign column in between would be counted too.
    int32_t TextSpan() const override
    {
        InterfacePtr<IFrameList> frames(QueryFrameList());
        int32_t span = 0;
        // With no listed column the first index is -1, so the loop does not run and the span is 0.
        for (int32_t i = GetFirstFrameIndex(); frames && i >= 0 && i <= GetLastFrameIndex(); ++i)
            span += frames->GetTextSpan(i);
        return span;
    }
    // Changes the stored id and no more; the story's frame list is not updated here. The child
    // columns pick up the new story at once, because they ask this object for it.
    void SetStory(UID story)
    {
        PreDirty();
        fStory = story;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUID(stream, fStory); }
    void RemapUIDs(const UIDMap& map) override { fStory = map(fStory); }

private:
    // Gives the lowest or the highest frame index among the child columns, or -1 when there is no
    // story or no listed column. The order of the children does not matter: indexes 4 and 3 give 3
    // as first and 4 as last.
    int32_t Index(bool first) const
    {
        InterfacePtr<IFrameList> frames(QueryFrameList());
        if (!frames)
            return -1;
        int32_t found = -1;
        for (UID column : Children(::GetDataBase(this), ::GetUID(this))) {
            const int32_t index = frames->GetFrameIndex(column);
            // A column the frame list does not know has a negative index and must be left out, or
            // it would win as the lowest.
            if (index < 0)
                continue;
            if (found < 0 || (first ? index < found : index > found))
                found = index;
        }
        return found;
    }
    UID fStory;
};

// Stores the wished number of columns and the gutter. Setting the number does not create or delete
// column objects, and TextGeometryImpl divides the frame by the columns that exist.
class TextColumnSizerImpl final : public CPMUnknown<ITextColumnSizer> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetNumberOfColumns() const override { return fColumns; }
    PMReal GetGutter() const override { return fGutter; }
    void Set(int32_t columns, PMReal gutter)
    {
        PreDirty();
        // At least one column and no negative gutter, whatever the caller passes: 0 columns become
        // 1 and a gutter of -3 becomes 0.
        fColumns = std::max<int32_t>(1, columns);
        fGutter = std::max<PMReal>(0, gutter);
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferInt32(fColumns);
        stream->XferReal(fGutter);
        // Runs after the transfer, so that a count read from the stream lands in 1..40; a stored 0
        // becomes 1.
        fColumns = std::clamp<int32_t>(fColumns, 1, 40);
    }

private:
    int32_t fColumns = 1;
    PMReal fGutter = 12;
};

// What every frame column answers from its story's frame list.
class FrameColumnBase : public CPMUnknown<ITextFrameColumn> {
public:
    using CPMUnknown::CPMUnknown;
    // The derived class says which story it is through GetTextModelUID, and all the answers below
    // are built on that. Without a story this is null, and the index, start and span become -1, 0
    // and 0.
    ITextModel* QueryTextModel() const override
    {
        const UID story = GetTextModelUID();
        return story == kInvalidUID ? nullptr
                                    : static_cast<ITextModel*>(::GetDataBase(this)->Instantiate(story, IID_ITEXTMODEL));
    }
    IFrameList* QueryFrameList() const override
    {
        const UID story = GetTextModelUID();
        return story == kInvalidUID ? nullptr
                                    : static_cast<IFrameList*>(::GetDataBase(this)->Instantiate(story, IID_IFRAMELIST));
    }
    // The index is looked up by the column's own id on each call, so it stays right when columns
    // before it are added or removed.
    int32_t GetFrameIndex() const override
    {
        InterfacePtr<IFrameList> frames(QueryFrameList());
        return frames ? frames->GetFrameIndex(::GetUID(this)) : -1;
    }
    // A column that is not in the frame list reports 0, the same as the first column, so the index
    // has to be asked to tell them apart.
    int32_t TextStart() const override
    {
        InterfacePtr<IFrameList> frames(QueryFrameList());
        const int32_t index = GetFrameIndex();
        return frames && index >= 0 ? frames->GetTextStart(index) : 0;
    }
    int32_t TextSpan() const override
    {
        InterfacePtr<IFrameList> frames(QueryFrameList());
        const int32_t index = GetFrameIndex();
        return frames && index >= 0 ? frames->GetTextSpan(index) : 0;
    }

    // The characters of its story from its start that the column holds, as
    // the text setting sets them.
    int32_t GetCapacity() const override
    {
        // The fit begins at the column's TextStart, so the answer depends on the start the frame
        // list holds at that moment. A column not in the list is measured from the beginning of
        // the story, since its start reads as 0. The span of the primary story thread is passed
        // along as the text's length; without a story the capacity is 0.
        InterfacePtr<ITextModel> text(QueryTextModel());
        return text ? HostFitColumn(::GetDataBase(this), ::GetUID(this), *text, TextStart(),
                                    text->GetPrimaryStoryThreadSpan())
                    : 0;
    }
};

// A column of a text frame: its story is its multi-column item's.
class TextFrameColumnImpl final : public FrameColumnBase {
public:
    using FrameColumnBase::FrameColumnBase;
    // The column stores no story id of its own. Taking it from the parent means that SetStory on
    // the multi-column item reaches all its columns, and it is why this class has nothing to save.
    UID GetTextModelUID() const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<IMultiColumnTextFrame> multi(db, Parent(db, ::GetUID(this)), IID_IMULTICOLUMNTEXTFRAME);
        return multi ? multi->GetTextModelUID() : kInvalidUID;
    }
};

// ---- Text on a path ----

// A spline item's text on its path (0xB301): the text-on-path object.
class SecondTextContainerImpl final : public CPMUnknown<ISecondTextContainer>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    // The stored id is checked against the database on each call, so the id of an object that no
    // longer exists reads as no text on the path. The field itself is left as it was.
    UID GetContainerUID() const override
    {
        IDataBase* db = ::GetDataBase(this);
        return db != nullptr && fContainer != kInvalidUID && db->IsValidUID(fContainer) ? fContainer : kInvalidUID;
    }
    // The text-on-path object is container and column in one, so both questions have the same
    // answer.
    UID GetTextFrameColumnUID() const override { return GetContainerUID(); }
    // One half of a two-way link; the container also stores the path. SetTextOnPath writes both,
    // and calling this alone would leave the other side out of step.
    void Set(UID container)
    {
        PreDirty();
        fContainer = container;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUID(stream, fContainer); }
    void RemapUIDs(const UIDMap& map) override { fContainer = map(fContainer); }

private:
    UID fContainer;
};

// The text-on-path object as the one column of its story, on the spline
// item whose path it follows.
class TextOnPathColumnImpl final : public FrameColumnBase, public HostUIDHolder {
public:
    using FrameColumnBase::FrameColumnBase;
    // Here the story is stored directly, unlike in an ordinary column, because this object is not
    // a child of a multi-column item it could ask.
    UID GetTextModelUID() const override { return fStory; }
    // Not on the interface; TextOnPathOwner gets at it by a cast to this class.
    UID GetPath() const { return fPath; }
    void Set(UID story, UID path)
    {
        PreDirty();
        fStory = story;
        fPath = path;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUID(stream, fStory);
        XferUID(stream, fPath);
    }
    // Both ids refer to objects that can be renumbered together with this one, so both need the
    // map.
    void RemapUIDs(const UIDMap& map) override
    {
        fStory = map(fStory);
        fPath = map(fPath);
    }

private:
    UID fStory;
    UID fPath;
};

// The line of text on a path: the top of the path's bounds, one line high,
// in the path item's inner coordinates.
class TextOnPathGeometryImpl final : public CPMUnknown<IGeometry> {
public:
    using CPMUnknown::CPMUnknown;
    PMRect GetPathBoundingBox() const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<IGeometry> path(db, TextOnPathOwner(db, ::GetUID(this)), IID_IGEOMETRY);
        const PMRect bounds = path ? path->GetPathBoundingBox() : PMRect();
        // The height is fixed at 14.4 however tall the path is: a path with its top at 100 gives a
        // box from 100 to 114.4, as wide as the path. When there is no owner, a default PMRect is
        // the basis.
        return PMRect(bounds.Left(), bounds.Top(), bounds.Right(), bounds.Top() + 14.4);
    }
    PMRect GetStrokeBoundingBox() const override { return GetPathBoundingBox(); }
    PMRect GetStrokeBoundingBox(const PMMatrix& matrix) const override
    {
        return matrix.Transform(GetPathBoundingBox());
    }
    // Ignored, because the box follows the path's bounds.
    void SetPathBoundingBox(const PMRect&) override {}
};

// ---- Locks, visibility, fill and stroke ----

class LockPositionImpl final : public CPMUnknown<ILockPosition> {
public:
    using CPMUnknown::CPMUnknown;
    // The flag is just stored here; refusing to move a locked item is up to the code that asks.
    bool IsLocked() const override { return fLocked; }
    void SetLocked(bool locked) override
    {
        PreDirty();
        fLocked = locked;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { stream->XferBool(fLocked); }

private:
    bool fLocked = false;
};

// A set of marks on an item, each a pair of class id and order value. The same mark may be present
// several times with different orders.
class ItemAdornmentListImpl final : public CPMUnknown<IItemAdornmentList> {
public:
    using CPMUnknown::CPMUnknown;
    void Add(ClassID mark, uint32_t order) override
    {
        // The exact pair is already there, so the call ends before PreDirty and the object is not
        // marked as changed for nothing.
        if (std::find(fMarks.begin(), fMarks.end(), std::make_pair(mark.Get(), order)) != fMarks.end())
            return;
        PreDirty();
        fMarks.emplace_back(mark.Get(), order);
    }
    void Remove(ClassID mark, uint32_t order) override
    {
        const auto found = std::find(fMarks.begin(), fMarks.end(), std::make_pair(mark.Get(), order));
        // Removing a pair that is not there is no error and leaves the object unmarked.
        if (found == fMarks.end())
            return;
        PreDirty();
        fMarks.erase(found);
    }
    // Unlike Add and Remove, which want the exact order, this takes the order as bits and asks for
    // any in common. A mark added with order 4 is found with mask 6 (4 & 6 = 4) but not with mask
    // 2. One added with order 0 is found by no mask.
    bool Has(ClassID mark, uint32_t orderMask) const override
    {
        return std::any_of(fMarks.begin(), fMarks.end(), [&](const std::pair<uint32_t, uint32_t>& entry) {
            return entry.first == mark.Get() && (entry.second & orderMask) != 0;
        });
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t count = static_cast<int32_t>(fMarks.size());
        stream->XferInt32(count);
        // When reading, the list is first sized and then filled by the loop below. The count is
        // held to 0..1024, so a damaged one cannot ask for a huge amount of memory: -5 gives an
        // empty list and 5000 gives 1024 entries.
        if (stream->IsReading())
            fMarks.assign(static_cast<size_t>(std::max(0, std::min(count, 1024))), {});
        for (auto& [mark, order] : fMarks) {
            // The stream call used here takes int32, so the unsigned values are carried over in
            // signed copies and cast back. The bits survive the round trip; when writing, the same
            // values are simply put back.
            int32_t values[2] = {static_cast<int32_t>(mark), static_cast<int32_t>(order)};
            stream->XferInt32(values[0]);
            stream->XferInt32(values[1]);
            mark = static_cast<uint32_t>(values[0]);
            order = static_cast<uint32_t>(values[1]);
        }
    }

private:
    std::vector<std::pair<uint32_t, uint32_t>> fMarks;
};

class LockDataImpl final : public CPMUnknown<ILockData> {
public:
    using CPMUnknown::CPMUnknown;
    bool GetInsertLock() const override { return fInsert; }
    void SetInsertLock(bool locked) override
    {
        PreDirty();
        fInsert = locked;
    }
    bool GetAttributeLock() const override { return fAttribute; }
    void SetAttributeLock(bool locked) override
    {
        PreDirty();
        fAttribute = locked;
    }
    // Either lock is enough. The two are set separately, so clearing one does not unlock an item
    // that still has the other.
    bool IsLocked() const override { return fInsert || fAttribute; }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferBool(fInsert);
        stream->XferBool(fAttribute);
    }

private:
    bool fInsert = false;
    bool fAttribute = false;
};

class ItemVisibilityImpl final : public CPMUnknown<IItemVisibility> {
public:
    using CPMUnknown::CPMUnknown;
    // Items are visible until told otherwise. This is the item's own flag, separate from the
    // visibility of its layer.
    bool IsHidden() const override { return fHidden; }
    void SetHidden(bool hidden) override
    {
        PreDirty();
        fHidden = hidden;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { stream->XferBool(fHidden); }

private:
    bool fHidden = false;
};

class GraphicAttributesImpl final : public CPMUnknown<IGraphicAttributes>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    UID GetFillSwatch() const override { return fFill; }
    void SetFillSwatch(UID swatch) override
    {
        PreDirty();
        fFill = swatch;
    }
    PMReal GetFillTint() const override { return fTint; }
    // The percentage is stored as given, with no limit to 0..100.
    void SetFillTint(PMReal percent) override
    {
        PreDirty();
        fTint = percent;
    }
    // This id decides whether there is a stroke at all: GeometryImpl adds the stroke weight to the
    // bounds only when it is not kInvalidUID. To remove a stroke, clear the swatch; the weight can
    // stay.
    UID GetStrokeSwatch() const override { return fStroke; }
    void SetStrokeSwatch(UID swatch) override
    {
        PreDirty();
        fStroke = swatch;
    }
    PMReal GetStrokeWeight() const override { return fWeight; }
    void SetStrokeWeight(PMReal weight) override
    {
        PreDirty();
        fWeight = weight;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferUID(stream, fFill);
        stream->XferReal(fTint);
        XferUID(stream, fStroke);
        stream->XferReal(fWeight);
    }
    void RemapUIDs(const UIDMap& map) override
    {
        // Swatches are objects with ids too, so fill and stroke both go through the map.
        fFill = map(fFill);
        fStroke = map(fStroke);
    }

private:
    UID fFill;
    PMReal fTint = 100;
    UID fStroke;
    PMReal fWeight = 1;
};

// ---- Inline objects and owned items ----

class OwnedItemImpl final : public CPMUnknown<IOwnedItem>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    UID GetTextModelUID() const override { return fStory; }
    void SetTextModelUID(UID story) override
    {
        PreDirty();
        fStory = story;
    }
    // The position is not stored but asked from the story on each call, so editing the text before
    // the object needs no update here. Without a story the result is -1.
    int32_t GetTextIndex() const override
    {
        InterfacePtr<ITextModel> text(::GetDataBase(this), fStory, IID_ITEXTMODEL);
        return text ? text->GetOwnedItemIndex(::GetUID(this)) : -1;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUID(stream, fStory); }
    void RemapUIDs(const UIDMap& map) override { fStory = map(fStory); }

private:
    UID fStory;
};

class InlineDataImpl final : public CPMUnknown<IInlineData> {
public:
    using CPMUnknown::CPMUnknown;
    // The inline's item is its first child in the hierarchy; further children are not reported. An
    // inline without a child gives kInvalidUID.
    UID GetItemUID() const override
    {
        const auto children = Children(::GetDataBase(this), ::GetUID(this));
        return children.empty() ? kInvalidUID : children.front();
    }
};

class AnchoredObjectDataImpl final : public CPMUnknown<IAnchoredObjectData> {
public:
    using CPMUnknown::CPMUnknown;
    Position GetPosition() const override { return fPosition; }
    void SetPosition(Position position) override
    {
        PreDirty();
        fPosition = position;
    }
    PMPoint GetOffset() const override { return fOffset; }
    void SetOffset(const PMPoint& offset) override
    {
        PreDirty();
        fOffset = offset;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t position = fPosition;
        stream->XferInt32(position);
        // A position outside 0..2 in the stream is moved to the nearest valid one before the cast
        // to the enum.
        fPosition = static_cast<Position>(std::clamp<int32_t>(position, 0, 2));
        fOffset.ReadWrite(stream);
    }

private:
    Position fPosition = kInline;
    PMPoint fOffset;
};

class AnchorColumnImpl final : public CPMUnknown<IAnchorColumn> {
public:
    using CPMUnknown::CPMUnknown;
    // Finds the column that shows the character the object is anchored to: first the object's
    // index in its story, then the frame whose text range holds that index.
    UID GetAnchorColumnUID() const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
        if (!owned)
            return kInvalidUID;
        const int32_t index = owned->GetTextIndex();
        InterfacePtr<IFrameList> frames(FrameListOf(db, owned->GetTextModelUID()));
        // An index of -1 means the story does not list the object, so there is no column to look
        // for.
        if (!frames || index < 0)
            return kInvalidUID;
        for (int32_t i = 0; i < frames->GetFrameCount(); ++i) {
            const int32_t start = frames->GetTextStart(i);
            // The start belongs to the frame, the end to the next one. With ranges 0..100 and
            // 100..150, index 100 lies in the second frame, and index 150 in none. A frame with
            // span 0 holds no index and is passed over.
            if (index >= start && index < start + frames->GetTextSpan(i))
                return frames->GetNthFrameUID(i);
        }
        // Reached when no frame covers the anchor, for example when the text runs on past the last
        // frame.
        return kInvalidUID;
    }
};

class GuideDataImpl final : public CPMUnknown<IGuideData> {
public:
    using CPMUnknown::CPMUnknown;
    bool IsHorizontal() const override { return fHorizontal; }
    PMReal GetPosition() const override { return fPosition; }
    // Direction and position are set together, as a position alone does not say which axis it is
    // measured on.
    void Set(bool horizontal, PMReal position) override
    {
        PreDirty();
        fHorizontal = horizontal;
        fPosition = position;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferBool(fHorizontal);
        stream->XferReal(fPosition);
    }

private:
    bool fHorizontal = true;
    PMReal fPosition = 0;
};

class PlacedFileDataImpl final : public TextFieldImpl<IPlacedFileData> {
public:
    using TextFieldImpl::TextFieldImpl;
    // The path lives in the text field of the base class, which also supplies Change; this class
    // just gives it the interface's names.
    PMString GetPath() const override { return fText; }
    void SetPath(const PMString& path) override { Change(path); }
};

class LayoutControlDataImpl final : public CPMUnknown<ILayoutControlData> {
public:
    using CPMUnknown::CPMUnknown;
    // Checks the stored page against the page list on each call. If it is no longer there, for
    // instance after it was deleted, the document's first page is returned. The stored id is left
    // alone, so it counts again should the page come back.
    UID GetPage() const override
    {
        InterfacePtr<IPageList> pages(::GetDataBase(this), ::GetUID(this), IID_IPAGELIST);
        if (!pages)
            return kInvalidUID;
        if (pages->IndexOf(fPage) >= 0)
            return fPage;
        return pages->GetNth(0);
    }
    // The page is taken unchecked, as GetPage checks it later. There is no PreDirty because this
    // class is registered as plain data: the current page is view state and is not saved.
    void SetPage(UID page) override { fPage = page; }
    UIDRef GetDocumentRef() const override { return ::GetUIDRef(this); }
    // The spread is derived from the current page and not stored, so the two cannot disagree.
    // Without a page the null reference is returned.
    UIDRef GetSpreadRef() const override
    {
        const UID page = GetPage();
        return page != kInvalidUID ? UIDRef(::GetDataBase(this), SpreadOf(::GetDataBase(this), page)) : UIDRef::gNull;
    }
    int32_t GetInvalidationCount() const override { return fInvalidations; }
    // The windows redraw the layout view.
    void Invalidate() override
    {
        // The count goes up even when there is no presenter, so requests for a redraw can be
        // counted without a user interface.
        ++fInvalidations;
        // There may be no presenter, in which case nothing is redrawn.
        if (HostUIPresenter* presenter = HostUI::GetPresenter())
            presenter->InvalidateLayout();
    }

private:
    UID fPage;
    int32_t fInvalidations = 0;
};

// ---- Command data ----

class UIDDataImpl final : public CPMUnknown<IUIDData> {
public:
    using CPMUnknown::CPMUnknown;
    // Command data is not persistent, so Set does without PreDirty here and in SysFileDataImpl.
    void Set(const UIDRef& ref) override { fRef = ref; }
    // Returns a reference to the field itself; a later Set changes what the caller sees, so copy
    // it if the old value is needed.
    const UIDRef& GetRef() const override { return fRef; }

private:
    UIDRef fRef;
};

using IntDataImpl = ValueImpl<IIntData, int32_t>;
using BoolDataImpl = ValueImpl<IBoolData, bool>;

class SysFileDataImpl final : public CPMUnknown<ISysFileData> {
public:
    using CPMUnknown::CPMUnknown;
    void Set(const std::string& path) override { fPath = path; }
    // As with GetRef, the string belongs to this object and the reference is good only while the
    // object lives.
    const std::string& GetSysFile() const override { return fPath; }

private:
    std::string fPath;
};

using UIFlagDataImpl = ValueImpl<IUIFlagData, int32_t>;

// ---- Registration ----

enum : uint32_t {
    // The ids count up from this value: kMasterSpreadListImpl is 0x7F0231 and kTransformImpl
    // 0x7F0235. A new one belongs at the end, since putting it in the middle would shift all that
    // follow.
    kSpreadImpl = 0x7F0230,
    kMasterSpreadListImpl,
    kMasterPageImpl,
    kGeometryImpl,
    kChildrenGeometryImpl,
    kTransformImpl,
    kMarginsImpl,
    kPageSetupPrefsImpl,
    kSectionListImpl,
    kDocumentLayerImpl,
    kLayerListImpl,
    kSpreadLayerImpl,
    kGraphicFrameDataImpl,
    kMultiColumnTextFrameImpl,
    kTextColumnSizerImpl,
    kTextFrameColumnImpl,
    kLockPositionImpl,
    kLockDataImpl,
    kItemVisibilityImpl,
    kGraphicAttributesImpl,
    kOwnedItemImpl,
    kInlineDataImpl,
    kAnchoredObjectDataImpl,
    kAnchorColumnImpl,
    kGuideDataImpl,
    kPlacedFileDataImpl,
    kLayoutControlDataImpl,
    kTextGeometryImpl,
    kUIDDataImpl,
    kIntDataImpl,
    kBoolDataImpl,
    kSysFileDataImpl,
    kUIFlagDataImpl,
    kMasterSpreadNameImpl,
    kSecondTextContainerImpl,
    kTextOnPathColumnImpl,
    kTextOnPathGeometryImpl,
    kItemAdornmentListImpl,
};

// These six ids are also known under names shared outside this part. If a shift in the list above
// makes the two differ, the build stops here instead of binding the wrong implementation.
static_assert(kTransformImpl == kHostTransformImpl && kLockPositionImpl == kHostLockPositionImpl
              && kLockDataImpl == kHostLockDataImpl && kItemVisibilityImpl == kHostItemVisibilityImpl
              && kOwnedItemImpl == kHostOwnedItemImpl && kAnchorColumnImpl == kHostAnchorColumnImpl);

// The kind defaults to plain, so an implementation with data to save has to be marked as
// persistent explicitly in the table.
template <class Impl, ImplKind kind = ImplKind::kPlain>
constexpr ImplementationRecord Record(uint32_t id, const char* name)
{
    return MakeImplementationRecord<Impl, kind>(id, name);
}

// Marks the implementations that have a ReadWrite. Plain ones either derive their answers from
// other objects or hold values that need not be saved, like the command data.
constexpr auto P = ImplKind::kPersistent;

// Connects each id above with the class that implements it. A new implementation needs an id, a
// record here and, to appear on an object, an entry in Resources.
const ImplementationRecord kRecords[] = {
    Record<SpreadImpl, P>(kSpreadImpl, "SpreadImpl"),
    Record<MasterSpreadListImpl, P>(kMasterSpreadListImpl, "MasterSpreadListImpl"),
    Record<MasterPageImpl, P>(kMasterPageImpl, "MasterPageImpl"),
    Record<GeometryImpl, P>(kGeometryImpl, "GeometryImpl"),
    Record<ChildrenGeometryImpl>(kChildrenGeometryImpl, "ChildrenGeometryImpl"),
    Record<TransformImpl, P>(kTransformImpl, "TransformImpl"),
    Record<MarginsImpl, P>(kMarginsImpl, "MarginsImpl"),
    Record<PageSetupPrefsImpl, P>(kPageSetupPrefsImpl, "PageSetupPrefsImpl"),
    Record<SectionListImpl, P>(kSectionListImpl, "SectionListImpl"),
    Record<DocumentLayerImpl, P>(kDocumentLayerImpl, "DocumentLayerImpl"),
    Record<LayerListImpl, P>(kLayerListImpl, "LayerListImpl"),
    Record<SpreadLayerImpl, P>(kSpreadLayerImpl, "SpreadLayerImpl"),
    Record<GraphicFrameDataImpl, P>(kGraphicFrameDataImpl, "GraphicFrameDataImpl"),
    Record<MultiColumnTextFrameImpl, P>(kMultiColumnTextFrameImpl, "MultiColumnTextFrameImpl"),
    Record<TextColumnSizerImpl, P>(kTextColumnSizerImpl, "TextColumnSizerImpl"),
    Record<TextFrameColumnImpl>(kTextFrameColumnImpl, "TextFrameColumnImpl"),
    Record<LockPositionImpl, P>(kLockPositionImpl, "LockPositionImpl"),
    Record<LockDataImpl, P>(kLockDataImpl, "LockDataImpl"),
    Record<ItemVisibilityImpl, P>(kItemVisibilityImpl, "ItemVisibilityImpl"),
    Record<GraphicAttributesImpl, P>(kGraphicAttributesImpl, "GraphicAttributesImpl"),
    Record<OwnedItemImpl, P>(kOwnedItemImpl, "OwnedItemImpl"),
    Record<InlineDataImpl>(kInlineDataImpl, "InlineDataImpl"),
    Record<AnchoredObjectDataImpl, P>(kAnchoredObjectDataImpl, "AnchoredObjectDataImpl"),
    Record<AnchorColumnImpl>(kAnchorColumnImpl, "AnchorColumnImpl"),
    Record<GuideDataImpl, P>(kGuideDataImpl, "GuideDataImpl"),
    Record<PlacedFileDataImpl, P>(kPlacedFileDataImpl, "PlacedFileDataImpl"),
    Record<LayoutControlDataImpl>(kLayoutControlDataImpl, "LayoutControlDataImpl"),
    Record<TextGeometryImpl>(kTextGeometryImpl, "TextGeometryImpl"),
    Record<UIDDataImpl>(kUIDDataImpl, "UIDDataImpl"),
    Record<IntDataImpl>(kIntDataImpl, "IntDataImpl"),
    Record<BoolDataImpl>(kBoolDataImpl, "BoolDataImpl"),
    Record<SysFileDataImpl>(kSysFileDataImpl, "SysFileDataImpl"),
    Record<UIFlagDataImpl>(kUIFlagDataImpl, "UIFlagDataImpl"),
    Record<MasterSpreadNameImpl, P>(kMasterSpreadNameImpl, "MasterSpreadNameImpl"),
    Record<SecondTextContainerImpl, P>(kSecondTextContainerImpl, "SecondTextContainerImpl"),
    Record<TextOnPathColumnImpl, P>(kTextOnPathColumnImpl, "TextOnPathColumnImpl"),
    Record<TextOnPathGeometryImpl>(kTextOnPathGeometryImpl, "TextOnPathGeometryImpl"),
    Record<ItemAdornmentListImpl, P>(kItemAdornmentListImpl, "ItemAdornmentListImpl"),
};

// Shortens the lists below by turning an interface id and a number from the list above into a
// pair.
BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Describes which implementations each kind of object is made of. The first list defines classes,
// each with its parent class, interfaces and name; the second adds interfaces to the document,
// spread, page and spline item classes.
const PluginResources& Resources()
{
    // Every page item kind carries these (besides its hierarchy and black
    // box).
    const std::vector<BossInterface> pageItem = {
        I(IID_ITRANSFORM, kTransformImpl),         I(IID_ILOCKPOSITION, kLockPositionImpl),
        I(IID_ILOCKDATA, kLockDataImpl),           I(IID_IITEMVISIBILITY, kItemVisibilityImpl),
        I(IID_IITEMADORNMENTLIST, kItemAdornmentListImpl),
    };
    // The base list is taken by value, so each use extends its own copy and pageItem stays as it
    // is for the next class.
    auto with = [](std::vector<BossInterface> base, std::initializer_list<BossInterface> more) {
        base.insert(base.end(), more.begin(), more.end());
        return base;
    };
    // The hierarchy and black box implementations belong to another part of the host, so they are
    // named by their shared ids and not through the list above.
    const BossInterface hierarchy{IID_IHIERARCHY, ImplementationID(kHostHierarchyImpl)};
    const BossInterface blackBox{IID_IBLACKBOXDATA, ImplementationID(kHostBlackBoxDataImpl)};
    // Built on the first call and then kept for the life of the program, so the returned reference
    // stays valid. Later calls do not change it.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kMasterSpreadBoss, kSpreadBoss, {I(IID_IMASTERSPREADNAME, kMasterSpreadNameImpl)}, "kMasterSpreadBoss"},
            {kSpreadLayerBoss,
             kInvalidClass,
             {hierarchy, I(IID_ISPREADLAYER, kSpreadLayerImpl), I(IID_IGEOMETRY, kChildrenGeometryImpl)},
             "kSpreadLayerBoss"},
            {kDocumentLayerBoss, kInvalidClass, {I(IID_IDOCUMENTLAYER, kDocumentLayerImpl)}, "kDocumentLayerBoss"},
            {kGroupItemBoss,
             kInvalidClass,
             with(pageItem, {hierarchy, blackBox, I(IID_IGEOMETRY, kChildrenGeometryImpl)}),
             "kGroupItemBoss"},
            {kMultiColumnItemBoss,
             kInvalidClass,
             {hierarchy, I(IID_IGEOMETRY, kTextGeometryImpl), I(IID_ITRANSFORM, kTransformImpl),
              I(IID_IMULTICOLUMNTEXTFRAME, kMultiColumnTextFrameImpl),
              I(IID_ITEXTCOLUMNSIZER, kTextColumnSizerImpl)},
             "kMultiColumnItemBoss"},
            {kFrameItemBoss,
             kInvalidClass,
             {hierarchy, I(IID_IGEOMETRY, kTextGeometryImpl), I(IID_ITRANSFORM, kTransformImpl),
              I(IID_ITEXTFRAMECOLUMN, kTextFrameColumnImpl)},
             "kFrameItemBoss"},
            {kTextOnPathBoss,
             kInvalidClass,
             {I(IID_IGEOMETRY, kTextOnPathGeometryImpl), I(IID_ITEXTFRAMECOLUMN, kTextOnPathColumnImpl)},
             "kTextOnPathBoss"},
            {kGuideItemBoss,
             kInvalidClass,
             with(pageItem, {hierarchy, I(IID_IGEOMETRY, kGeometryImpl), I(IID_IGUIDEDATA, kGuideDataImpl)}),
             "kGuideItemBoss"},
            {kImageItemBoss,
             kInvalidClass,
             with(pageItem, {hierarchy, blackBox, I(IID_IGEOMETRY, kGeometryImpl),
                             I(IID_IPLACEDFILEDATA, kPlacedFileDataImpl)}),
             "kImageItemBoss"},
            {kInlineBoss,
             kInvalidClass,
             {hierarchy, I(IID_IGEOMETRY, kChildrenGeometryImpl), I(IID_ITRANSFORM, kTransformImpl),
              I(IID_IOWNEDITEM, kOwnedItemImpl), I(IID_IINLINEDATA, kInlineDataImpl),
              I(IID_IANCHOREDOBJECTDATA, kAnchoredObjectDataImpl), I(IID_IANCHORCOLUMN, kAnchorColumnImpl)},
             "kInlineBoss"},
        },
        {
            {kDocBoss,
             {I(IID_IMASTERSPREADLIST, kMasterSpreadListImpl), I(IID_IPAGESETUPPREFS, kPageSetupPrefsImpl),
              I(IID_ISECTIONLIST, kSectionListImpl), I(IID_ILAYERLIST, kLayerListImpl),
              I(IID_ILAYOUTCONTROLDATA, kLayoutControlDataImpl)}},
            {kSpreadBoss,
             {I(IID_ISPREAD, kSpreadImpl), I(IID_ITRANSFORM, kTransformImpl),
              I(IID_IGEOMETRY, kChildrenGeometryImpl)}},
            {kPageBoss,
             {I(IID_IGEOMETRY, kGeometryImpl), I(IID_ITRANSFORM, kTransformImpl), I(IID_IMARGINS, kMarginsImpl),
              I(IID_IMASTERPAGE, kMasterPageImpl)}},
            {kSplineItemBoss,
             with(pageItem, {I(IID_IGEOMETRY, kGeometryImpl), I(IID_IGRAPHICFRAMEDATA, kGraphicFrameDataImpl),
                             I(IID_IGRAPHICATTRIBUTES, kGraphicAttributesImpl),
                             I(IID_ISECONDTEXTCONTAINER, kSecondTextContainerImpl)})},
        }};
    return resources;
}

}  // namespace

namespace HostInternal {
// The implementation ids of the small data interfaces, for the command
// classes of the other parts.
ImplementationID DataImplementation(PMIID iid)
{
    // The ids are local to this part, and this lookup is how command classes elsewhere get them. A
    // new kind of command data has to be added here as well, otherwise it falls through to
    // kInvalidImpl, which the caller must expect.
    if (iid == IID_IUIDDATA)
        return ImplementationID(kUIDDataImpl);
    if (iid == IID_IINTDATA)
        return ImplementationID(kIntDataImpl);
    if (iid == IID_IBOOLDATA)
        return ImplementationID(kBoolDataImpl);
    if (iid == IID_ISYSFILEDATA)
        return ImplementationID(kSysFileDataImpl);
    if (iid == IID_IUIFLAGDATA)
        return ImplementationID(kUIFlagDataImpl);
    return kInvalidImpl;
}

void SetSpreadLayer(ISpreadLayer* layer, UID docLayer, bool guide, bool pages)
{
    // The setter is on the implementing class and not on the interface, hence the cast. A null
    // pointer or another implementation makes this a silent no-op; the helpers below work the same
    // way.
    if (auto* impl = dynamic_cast<SpreadLayerImpl*>(layer))
        impl->Set(docLayer, guide, pages);
}

void AppendLayer(ILayerList* list, UID layer)
{
    // The layer is added at the end of the list and is not made active explicitly.
    if (auto* impl = dynamic_cast<LayerListImpl*>(list))
        impl->Append(layer);
}

void AppendMasterSpread(IMasterSpreadList* list, UID spread)
{
    if (auto* impl = dynamic_cast<MasterSpreadListImpl*>(list))
        impl->Append(spread);
}

void SetMultiColumnStory(IMultiColumnTextFrame* multi, UID story)
{
    // Sets the story on the multi-column item alone; adding its columns to the story's frame list
    // is a separate step.
    if (auto* impl = dynamic_cast<MultiColumnTextFrameImpl*>(multi))
        impl->SetStory(story);
}

// Links a spline item, its text-on-path object and the story. The spline item gets the container's
// id, and the container gets the story and the way back to the spline item.
void SetTextOnPath(IDataBase* db, UID path, UID container, UID story)
{
    InterfacePtr<ISecondTextContainer> second(db, path, IID_ISECONDTEXTCONTAINER);
    InterfacePtr<ITextFrameColumn> column(db, container, IID_ITEXTFRAMECOLUMN);
    auto* secondImpl = dynamic_cast<SecondTextContainerImpl*>(second.get());
    auto* columnImpl = dynamic_cast<TextOnPathColumnImpl*>(column.get());
    // Both ends are checked before either is written, so a wrong object on one side leaves no
    // half-made link.
    if (secondImpl != nullptr && columnImpl != nullptr) {
        secondImpl->Set(container);
        columnImpl->Set(story, path);
    }
}

// The way back from a text-on-path object to its spline item, which TextOnPathGeometryImpl uses
// for its bounds. An ordinary frame column fails the cast and gives kInvalidUID.
UID TextOnPathOwner(IDataBase* db, UID container)
{
    InterfacePtr<ITextFrameColumn> column(db, container, IID_ITEXTFRAMECOLUMN);
    auto* impl = dynamic_cast<TextOnPathColumnImpl*>(column.get());
    return impl != nullptr ? impl->GetPath() : kInvalidUID;
}

void SetColumnSizer(ITextColumnSizer* sizer, int32_t columns, PMReal gutter)
{
    // The limits are applied in Set, so callers may pass the values as they come.
    if (auto* impl = dynamic_cast<TextColumnSizerImpl*>(sizer))
        impl->Set(columns, gutter);
}
}  // namespace HostInternal

void RegisterHostLayoutObjects(HostObjectModel& model)
{
    // The class descriptions name implementations by id, so they are handed over in one call
    // together with the records that resolve those ids.
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
