#pragma once

// The autotag regions of one spread or master spread, loaded from the
// spread's autotag blob (0xC1A25) when made and written back by Save. It
// also keeps the EI created for the spread's regions (its id and the second
// value the server returned with it), and a second list of regions that
// only reading fills (kept and written back as read).
//
// Record: int32 version (1), int32 EI id, int32 EI value, int32 count and
// the regions, int32 count and the second regions.

#include "ArdoAutotagShape.h"
#include "TwSerializable.h"
#include "UIDRef.h"

#include <cstdint>
#include <memory>
#include <vector>

class TwDrawContext;

class ArdoAutotagLayer : public TwSerializable {
public:
    // Loads the spread's blob when it holds data; the null reference gives
    // an empty layer that saves nowhere.
    explicit ArdoAutotagLayer(const UIDRef& spread = UIDRef::gNull);
    ~ArdoAutotagLayer() override = default;
    ArdoAutotagLayer(const ArdoAutotagLayer&) = delete;
    ArdoAutotagLayer& operator=(const ArdoAutotagLayer&) = delete;

    bool Write(TwSerializer& serializer) override;
    // Appends what it reads; a failure part-way keeps the regions read so far.
    bool Read(TwSerializer& serializer) override;
    virtual void Draw(TwDrawContext& context);
    virtual void DrawSelection(TwDrawContext& context);
    virtual void DrawRegions(TwDrawContext& context, const std::vector<ArdoAutotagShape*>& regions);

    void AddRegion(std::unique_ptr<ArdoAutotagShape> region);
    // Deletes each listed region that the layer holds.
    void DeleteRegions(const std::vector<ArdoAutotagShape*>& regions);
    // Appends the regions whose overlap with the rectangle is more than
    // half of their own area.
    void CollectCovered(double x, double y, double width, double height,
                        std::vector<ArdoAutotagShape*>& regions) const;
    // The master regions that show on the pages of the layer's spread:
    // page by page, copies of the regions of the page's master page (more
    // than half of a region on it) that the page does not override, moved
    // by the page's offset from its master page.
    void CollectRegionShapes(std::vector<std::unique_ptr<ArdoAutotagShape>>& shapes) const;
    // Takes the region out of the layer (and its selection) without
    // deleting it; null when the layer does not hold it.
    std::unique_ptr<ArdoAutotagShape> DetachRegion(ArdoAutotagShape* region);
    void GetRegions(std::vector<ArdoAutotagShape*>& regions) const;
    void SelectRegion(ArdoAutotagShape* region);

    int32_t GetAutotagEiId() const { return fEiId; }
    int32_t GetAutotagEiValue() const { return fEiValue; }
    void SetAutotagEiId(int32_t id) { fEiId = id; }
    void SetAutotagEiValue(int32_t value) { fEiValue = value; }
    size_t GetSecondRegionCount() const { return fSecondRegions.size(); }
    const UIDRef& GetSpread() const { return fSpread; }

    // Writes the layer into the spread's blob.
    void Save();

private:
    std::vector<std::unique_ptr<ArdoAutotagShape>> fRegions;
    std::vector<ArdoAutotagShape*> fSelection;
    std::vector<std::unique_ptr<ArdoAutotagShape>> fSecondRegions;
    int32_t fEiId = 0;
    int32_t fEiValue = 0;
    UIDRef fSpread;
};

// The area the two rectangles share: 0 when they lie apart.
double ArdoAutotagOverlap(double x, double y, double width, double height, double left, double top,
                          double regionWidth, double regionHeight);
