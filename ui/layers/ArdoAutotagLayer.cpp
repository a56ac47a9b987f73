/*
 * Keeps the autotag regions of a spread in memory and moves them to and from the spread's stored
 * blob. Load and Save record the blob's revision, and FollowStored compares against it to notice a
 * change made elsewhere and reload. Shapes are owned by fShapes, fDeleted or fRetired, while
 * fSelection holds bare pointers that must be dropped whenever a shape leaves fShapes. Master
 * regions are never held here for a page: CollectMasterShapes makes moved copies on request, and
 * OverrideMasterShape turns one into a region of the page's own.
 */
#include "ArdoAutotagLayer.h"

#include "ArdoAutotagPage.h"
#include "IArdoPageAutotagData.h"
#include "IArdoSpreadAutotagData.h"
#include "ILayout.h"
#include "ITwDataPersist.h"
#include "InterfacePtr.h"
#include "TwBlackBoxSerializer.h"
#include "TwLayerRecord.h"
#include "TwModelIDs.h"

#include <algorithm>

namespace {
constexpr int32_t kLayerVersion = 1;

// A page's bounds in its spread's coordinates.
PMRect PageBounds(IDataBase* db, UID page)
{
    // A page without geometry gives an empty rectangle at the origin, which no region can overlap
    // by area.
    InterfacePtr<IGeometry> geometry(db, page, IID_IGEOMETRY);
    return geometry ? geometry->GetStrokeBoundingBox(InnerToSpreadMatrix(geometry.get())) : PMRect();
}
}  // namespace

ArdoAutotagLayer::ArdoAutotagLayer(const UIDRef& spread) : fSpread(spread)
{
    if (spread != UIDRef::gNull)
        Load();
}

ArdoAutotagLayer::~ArdoAutotagLayer() = default;

uint64_t ArdoAutotagLayer::StoredRevision() const
{
    InterfacePtr<ITwDataPersist> stored(fSpread, IID_ITWSPREADAUTOTAGDATAPERSIST);
    return stored ? stored->GetRevision() : 0;
}

void ArdoAutotagLayer::Load()
{
    // Recorded even if the read fails, so FollowStored does not try the same unreadable blob again
    // until it changes.
    fRevision = StoredRevision();
    fDropped = false;
    TwBlackBoxSerializer in(fSpread, false, IID_ITWSPREADAUTOTAGDATAPERSIST);
    // A spread without data is the normal empty case and does not count as dropped.
    if (!in.HasData() || Read(in))
        return;
    // All or nothing: a layer read in part would be written back in part.
    for (auto* list : {&fShapes, &fDeleted})
        for (auto& shape : *list)
            fRetired.push_back(std::move(shape));
    fShapes.clear();
    fDeleted.clear();
    fEiId = 0;
    fEiSecondId = 0;
    fDropped = true;
}

bool ArdoAutotagLayer::FollowStored()
{
    // The layer's own Save updates fRevision, so only a blob put there by something else gets past
    // this test.
    if (fSpread == UIDRef::gNull || StoredRevision() == fRevision)
        return false;
    // The regions selected stay selected where the blob read holds them
    // (by their ids: an undo of an edit gives the region back as it was).
    std::vector<int32_t> selected;
    // Shapes with id 0 are left out, so their selection does not survive the reload.
    for (const ArdoAutotagShape* shape : fSelection)
        if (shape->GetShapeId() != 0)
            selected.push_back(shape->GetShapeId());
    for (auto* list : {&fShapes, &fDeleted}) {
        for (auto& shape : *list) {
            shape->SetSelected(false);
            // Moving the owner keeps the shape at its address, so pointers held outside stay
            // valid.
            fRetired.push_back(std::move(shape));
        }
        list->clear();
    }
    fSelection.clear();
    // Load does not touch the ids when the blob holds no data, and Read appends to the lists, so
    // both must be emptied beforehand.
    fEiId = 0;
    fEiSecondId = 0;
    Load();
    // With ids 3 and 8 selected before and a blob that holds 3 and 5, only 3 ends up selected.
    for (const auto& shape : fShapes)
        if (std::find(selected.begin(), selected.end(), shape->GetShapeId()) != selected.end())
            SelectShape(shape.get());
    ++fFollowCount;
    return true;
}

// The field order must match Read exactly, and the first failed write stops the rest.
bool ArdoAutotagLayer::Write(TwSerializer& s)
{
    return s.WriteInt32(kLayerVersion) && s.WriteInt32(fEiId) && s.WriteInt32(fEiSecondId)
        && TwWriteShapeList(s, fShapes) && TwWriteShapeList(s, fDeleted);
}

bool ArdoAutotagLayer::Read(TwSerializer& s)
{
    int32_t version = 0;
    if (!s.ReadInt32(version) || !s.ReadInt32(fEiId) || !s.ReadInt32(fEiSecondId))
        return false;
    // The regions come first and the deleted ones second; swapping the two calls would exchange
    // the lists without any error.
    return TwReadShapeList(s, ArdoAutotagCreateShape,
                           [this](std::unique_ptr<ArdoAutotagShape> r) { fShapes.push_back(std::move(r)); })
        && TwReadShapeList(s, ArdoAutotagCreateShape,
                           [this](std::unique_ptr<ArdoAutotagShape> r) { fDeleted.push_back(std::move(r)); });
}

void ArdoAutotagLayer::Draw(TwDrawContext& context)
{
    // Later shapes are drawn over earlier ones, which is why HitTest searches from the end.
    for (const auto& region : fShapes)
        region->Draw(context);
    DrawSelection(context);
}

void ArdoAutotagLayer::DrawSelection(TwDrawContext& context)
{
    for (ArdoAutotagShape* region : fSelection)
        region->DrawSelection(context);
}

// Draws whatever it is given without looking in fShapes, so shapes the layer does not own, such as
// master copies, can be passed.
void ArdoAutotagLayer::DrawRegions(TwDrawContext& context, const std::vector<ArdoAutotagShape*>& regions)
{
    for (ArdoAutotagShape* region : regions)
        region->Draw(context);
}

void ArdoAutotagLayer::AddShape(std::unique_ptr<ArdoAutotagShape> shape)
{
    // The shape must not be null: drawing, hit testing and deselecting call through the list
    // entries unchecked.
    fShapes.push_back(std::move(shape));
}

void ArdoAutotagLayer::DeselectAll()
{
    for (const auto& shape : fShapes)
        shape->SetSelected(false);
    fSelection.clear();
}

void ArdoAutotagLayer::DeleteSelected()
{
    for (auto it = fShapes.begin(); it != fShapes.end();) {
        // Goes by the shape's own flag, not by fSelection, so the two have to agree; SelectShape
        // sets both.
        if ((*it)->IsSelected()) {
            (*it)->SetSelected(false);
            fDeleted.push_back(std::move(*it));
            // The moved-from entry is empty by now, so erasing it destroys no shape; erase returns
            // the next position to continue from.
            it = fShapes.erase(it);
        } else {
            ++it;
        }
    }
    fSelection.clear();
}

ArdoAutotagShape* ArdoAutotagLayer::HitTest(double x, double y, int32_t& handle) const
{
    for (auto it = fShapes.rbegin(); it != fShapes.rend(); ++it) {
        if ((*it)->HitTest(x, y, handle))
            return it->get();
    }
    // Resets the handle on a miss, whatever the shapes' own tests may have left in it.
    handle = 0;
    return nullptr;
}

void ArdoAutotagLayer::DeleteRegions(const std::vector<ArdoAutotagShape*>& regions)
{
    // The returned owner is discarded, so the region is destroyed and does not move to fDeleted as
    // in DeleteSelected. Pointers to it are invalid afterwards.
    for (ArdoAutotagShape* region : regions)
        RemoveShape(region);  // the removed region goes here
}

double ArdoAutotagOverlap(double x, double y, double w, double h, double left, double top, double width,
                          double height)
{
    // Needed for correctness, not just speed: for rectangles apart in both directions, both
    // differences below are negative and their product would be a positive area.
    if (x > left + width || left > x + w || y > top + height || top > y + h)
        return 0;
    return (std::min(y + h, top + height) - std::max(top, y)) * (std::min(x + w, left + width) - std::max(left, x));
}

void ArdoAutotagLayer::CollectShapesInRect(double x, double y, double w, double h,
                                           std::vector<ArdoAutotagShape*>& regions) const
{
    for (const auto& region : fShapes) {
        const double left = region->GetX();
        const double top = region->GetY();
        const double width = region->GetWidth();
        const double height = region->GetHeight();
        // A square of side 10 at x 6 shares 4 by 10, or 40, with a square of side 10 at x 0; that
        // is not above 50, so it is left out. A region split exactly in half between two pages
        // belongs to neither, and one without area is never taken.
        if (ArdoAutotagOverlap(x, y, w, h, left, top, width, height) > height * width * 0.5)
            regions.push_back(region.get());
    }
}

// Appends fresh copies on each call, owned by the caller; changing them does not change the
// master.
void ArdoAutotagLayer::CollectMasterShapes(std::vector<std::unique_ptr<ArdoAutotagShape>>& shapes) const
{
    IDataBase* db = fSpread.GetDataBase();
    InterfacePtr<ISpread> spread(fSpread, IID_ISPREAD);
    if (!spread)
        return;
    for (int32_t i = 0; i < spread->GetNumPages(); ++i) {
        const UID page = spread->GetNthPageUID(i);
        InterfacePtr<IMasterPage> master(db, page, IID_IMASTERPAGE);
        const UID masterUID = master ? master->GetMasterSpreadUID() : kInvalidUID;
        InterfacePtr<ISpread> masterSpread(db, masterUID, IID_ISPREAD);
        InterfacePtr<IArdoSpreadAutotagData> masterData(db, masterUID, IID_IARDOSPREADAUTOTAGDATA);
        const ArdoAutotagLayer* masterLayer = masterData ? masterData->GetLayer() : nullptr;
        // The invalid id must be tested first: it also covers a page with no master interface, and
        // only then may master be used. The index is checked against the spread because it picks
        // the page below.
        if (masterUID == kInvalidUID || !masterSpread || masterLayer == nullptr || master->GetMasterIndex() < 0
            || master->GetMasterIndex() >= masterSpread->GetNumPages())
            continue;
        const PMRect masterBounds = PageBounds(db, masterSpread->GetNthPageUID(master->GetMasterIndex()));
        const PMRect pageBounds = PageBounds(db, page);
        InterfacePtr<IArdoPageAutotagData> pageData(db, page, IID_IARDOPAGEAUTOTAGDATA);
        const ArdoAutotagPage* overrides = pageData ? pageData->GetPage() : nullptr;
        std::vector<ArdoAutotagShape*> onMaster;
        masterLayer->CollectShapesInRect(masterBounds.Left(), masterBounds.Top(), masterBounds.Width(),
                                         masterBounds.Height(), onMaster);
        for (const ArdoAutotagShape* region : onMaster) {
            if (overrides != nullptr && overrides->IsOverridden(region->GetShapeId()))
                continue;
            std::unique_ptr<ArdoAutotagShape> copy = region->Clone();
            // With the master page's left edge at 0 and the page's at 600, a region at x 100 on
            // the master lands at x 700.
            copy->SetX(copy->GetX() + pageBounds.Left() - masterBounds.Left());
            copy->SetY(copy->GetY() + pageBounds.Top() - masterBounds.Top());
            shapes.push_back(std::move(copy));
        }
    }
}

std::unique_ptr<ArdoAutotagShape> ArdoAutotagLayer::OverrideMasterShape(ArdoAutotagPage& page,
                                                                       const ArdoAutotagShape& master, double dx,
                                                                       double dy, int32_t owner)
{
    std::unique_ptr<ArdoAutotagShape> copy = master.Clone();
    copy->MoveTo(master.GetX() + dx, master.GetY() + dy);
    copy->SetOwnerSpread(owner);
    // From now on CollectMasterShapes skips this region for the page, so the returned copy has to
    // be added to a layer or the region no longer shows there.
    page.AddId(master.GetShapeId());
    page.Save();
    return copy;
}

std::unique_ptr<ArdoAutotagShape> ArdoAutotagLayer::RemoveShape(ArdoAutotagShape* region)
{
    // The pointer is only compared until the shape is found, so one that the layer does not hold
    // does no harm.
    std::erase(fSelection, region);
    const auto it = std::find_if(fShapes.begin(), fShapes.end(),
                                 [region](const std::unique_ptr<ArdoAutotagShape>& r) { return r.get() == region; });
    if (it == fShapes.end())
        return nullptr;
    // Ownership is taken before the erase, which would otherwise destroy the shape.
    std::unique_ptr<ArdoAutotagShape> detached = std::move(*it);
    fShapes.erase(it);
    detached->SetSelected(false);
    return detached;
}

void ArdoAutotagLayer::CollectShapes(std::vector<ArdoAutotagShape*>& regions) const
{
    for (const auto& region : fShapes)
        regions.push_back(region.get());
}

void ArdoAutotagLayer::GetSelection(std::vector<ArdoAutotagShape*>& shapes) const
{
    shapes.insert(shapes.end(), fSelection.begin(), fSelection.end());
}

void ArdoAutotagLayer::SelectShape(ArdoAutotagShape* region)
{
    region->SetSelected(true);
    // Keeps a shape from being listed twice when it is selected again. The shape should be one
    // from fShapes, as DeselectAll clears the flag only there.
    if (std::find(fSelection.begin(), fSelection.end(), region) == fSelection.end())
        fSelection.push_back(region);
}

void ArdoAutotagLayer::Save()
{
    if (fSpread == UIDRef::gNull)
        return;
    // What could not be read stays in the document until there is
    // something to write in its place.
    if (fDropped && fShapes.empty() && fDeleted.empty() && fEiId == 0 && fEiSecondId == 0)
        return;
    {
        // The inner block ends the serializer's life before the revision is read below.
        TwBlackBoxSerializer out(fSpread, true, IID_ITWSPREADAUTOTAGDATAPERSIST);
        Write(out);
    }
    // Without this, FollowStored would take the layer's own write for an outside change and
    // reload.
    fRevision = StoredRevision();
    fDropped = false;
}
