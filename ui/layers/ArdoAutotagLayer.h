#pragma once

// The autotag regions of one spread or master spread, loaded from the
// spread's autotag blob (0xC1A25) when made and written back by Save. It
// also keeps the EI created for the spread's regions (its id and the second
// id the server returned with it), and the regions deleted from it (kept,
// so that what pointed at them stays valid, and written with the layer).
//
// Every Save is a change of the document that undo takes back: after an
// undo or a redo the blob is another than the one the layer last read or
// wrote, and the layer follows it (FollowStored), so that what shows is
// what the document holds. A blob that cannot be read, or whose regions
// break a bound (ArdoAutotagRegionShape::IsSound), leaves the layer empty
// and marked dropped; the blob itself is left as it is until the layer
// holds something to write.
//
// Record: int32 version (1), int32 EI id, int32 second id, int32 count and
// the regions, int32 count and the deleted regions.

#include "ArdoAutotagShape.h"
#include "TwSerializable.h"
#include "UIDRef.h"

#include <cstdint>
#include <memory>
#include <vector>

class ArdoAutotagPage;
class TwDrawContext;

class ArdoAutotagLayer : public TwSerializable {
public:
    // Loads the spread's blob when it holds data; the null reference gives
    // an empty layer that saves nowhere.
    explicit ArdoAutotagLayer(const UIDRef& spread = UIDRef::gNull);
    ~ArdoAutotagLayer() override;
    ArdoAutotagLayer(const ArdoAutotagLayer&) = delete;
    ArdoAutotagLayer& operator=(const ArdoAutotagLayer&) = delete;

    bool Write(TwSerializer& serializer) override;
    // Appends what it reads; a failure part-way keeps the regions read so far.
    bool Read(TwSerializer& serializer) override;
    virtual void Draw(TwDrawContext& context);
    virtual void DrawSelection(TwDrawContext& context);
    virtual void DrawRegions(TwDrawContext& context, const std::vector<ArdoAutotagShape*>& regions);

    // The layer owns the shape from now on.
    void AddShape(std::unique_ptr<ArdoAutotagShape> shape);
    void SelectShape(ArdoAutotagShape* shape);
    void DeselectAll();
    // The selected shapes move to the deleted ones; nothing stays selected.
    void DeleteSelected();
    // The last shape in the list that the point hits, and where; null when
    // none is hit.
    ArdoAutotagShape* HitTest(double x, double y, int32_t& handle) const;
    // Deletes each listed region that the layer holds.
    void DeleteRegions(const std::vector<ArdoAutotagShape*>& regions);
    // Appends the shapes whose overlap with the rectangle is strictly more
    // than half of their own area.
    void CollectShapesInRect(double x, double y, double width, double height,
                             std::vector<ArdoAutotagShape*>& shapes) const;
    // The master regions that show on the pages of the layer's spread:
    // page by page, copies of the regions of the page's master page (more
    // than half of a region on it) that the page does not override, moved
    // by the page's offset from its master page.
    void CollectMasterShapes(std::vector<std::unique_ptr<ArdoAutotagShape>>& shapes) const;
    // A master shape brought onto a page: a copy moved by (dx, dy) and
    // owned by `owner`, for the caller to add to the page's spread layer;
    // the page records the master shape's id and is saved.
    static std::unique_ptr<ArdoAutotagShape> OverrideMasterShape(ArdoAutotagPage& page,
                                                                 const ArdoAutotagShape& master, double dx,
                                                                 double dy, int32_t owner);
    // Takes the shape out of the layer (and its selection) without
    // deleting it; null when the layer does not hold it.
    std::unique_ptr<ArdoAutotagShape> RemoveShape(ArdoAutotagShape* shape);
    void CollectShapes(std::vector<ArdoAutotagShape*>& shapes) const;
    void GetSelection(std::vector<ArdoAutotagShape*>& shapes) const;
    size_t GetDeletedCount() const { return fDeleted.size(); }

    int32_t GetAutotagEiId() const { return fEiId; }
    int32_t GetAutotagEiSecondId() const { return fEiSecondId; }
    void SetAutotagEiId(int32_t id) { fEiId = id; }
    void SetAutotagEiSecondId(int32_t id) { fEiSecondId = id; }
    const UIDRef& GetSpread() const { return fSpread; }

    // Writes the layer into the spread's blob (a dropped layer that holds
    // nothing writes nothing).
    void Save();
    // Reads the spread's blob again when it is not the one the layer last
    // read or wrote (undo or redo put another back); answers whether it
    // did. The regions held before leave the layer but stay alive until
    // the layer goes, for whoever still points at them; those of them that
    // were selected are selected again in what was read (by shape id).
    bool FollowStored();
    // How many times the layer followed its blob: what shows the layer's
    // regions (the autotag panel) shows them again when it changed.
    uint32_t GetFollowCount() const { return fFollowCount; }
    // The stored record could not be read or broke a bound: the layer was
    // left empty.
    bool WasDropped() const { return fDropped; }

private:
    void Load();
    uint64_t StoredRevision() const;


    std::vector<std::unique_ptr<ArdoAutotagShape>> fShapes;
    std::vector<ArdoAutotagShape*> fSelection;
    std::vector<std::unique_ptr<ArdoAutotagShape>> fDeleted;
    int32_t fEiId = 0;
    int32_t fEiSecondId = 0;
    UIDRef fSpread;
    // What the layer held before it followed its blob.
    std::vector<std::unique_ptr<ArdoAutotagShape>> fRetired;
    uint64_t fRevision = 0;
    uint32_t fFollowCount = 0;
    bool fDropped = false;
};

// The area the rectangle (x, y, width, height) shares with the shape's
// rectangle (left, top, shapeWidth, shapeHeight): 0 when they lie apart.
double ArdoAutotagOverlap(double x, double y, double width, double height, double left, double top,
                          double shapeWidth, double shapeHeight);
