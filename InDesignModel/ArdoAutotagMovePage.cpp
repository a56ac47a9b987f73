/*
 * Carries autotag regions along with their pages by comparing page bounds before and after a
 * change. RememberPages fills fPages with each page's bounds and covered regions; ShiftRegions
 * later moves those regions by the difference and needs a fresh RememberPages after it, or the
 * same offset would be applied again. MoveToSpread and EndMove bracket a move between spreads, and
 * fMoving holds off the two UnlessMoving steps in between so that the remembered state lasts until
 * EndMove.
 */
#include "ArdoAutotagMovePage.h"

#include "ArdoAutotagLayer.h"
#include "HostUtils.h"
#include "IArdoSpreadAutotagData.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "ILayoutUtils.h"
#include "InterfacePtr.h"
#include "OxPage.h"

#include <algorithm>
#include <set>

namespace {

PMRect PageBounds(const UIDRef& page)
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    OxPage(page).GetBounds(left, top, width, height);
    return PMRect(left, top, left + width, top + height);
}

// The layer is borrowed from the interface, so the caller's holder must outlive its use of the
// pointer. Null when the spread has no autotag data.
ArdoAutotagLayer* LayerOf(const UIDRef& spread, InterfacePtr<IArdoSpreadAutotagData>& holder)
{
    holder = InterfacePtr<IArdoSpreadAutotagData>(spread, IID_IARDOSPREADAUTOTAGDATA);
    return holder ? holder->GetLayer() : nullptr;
}

std::vector<ArdoAutotagShape*> Covered(const ArdoAutotagLayer& layer, const PMRect& bounds)
{
    std::vector<ArdoAutotagShape*> regions;
    layer.CollectShapesInRect(bounds.Left(), bounds.Top(), bounds.Width(), bounds.Height(), regions);
    return regions;
}

}  // namespace

template <class Visit>
void ArdoAutotagMovePage::ForEachPage(Visit visit, bool saveLayers)
{
    if (fDataBase == nullptr)
        return;
    InterfacePtr<ISpreadList> spreads(fDataBase, fDataBase->GetRootUID(), IID_ISPREADLIST);
    for (int32_t i = 0; spreads && i < spreads->Count(); ++i) {
        const UIDRef spreadRef(fDataBase, spreads->GetNth(i));
        InterfacePtr<ISpread> spread(spreadRef, IID_ISPREAD);
        InterfacePtr<IArdoSpreadAutotagData> holder;
        ArdoAutotagLayer* layer = LayerOf(spreadRef, holder);
        if (!spread || layer == nullptr)
            continue;
        for (int32_t p = 0; p < spread->GetNumPages(); ++p)
            visit(UIDRef(fDataBase, spread->GetNthPageUID(p)), *layer);
        if (saveLayers)
            layer->Save();
    }
}

void ArdoAutotagMovePage::RememberPages()
{
    // Without a database the map just ends up empty, and a later ShiftRegions moves nothing.
    fPages.clear();
    ForEachPage(
        [this](const UIDRef& page, ArdoAutotagLayer& layer) {
            const PMRect bounds = PageBounds(page);
            fPages[page.GetUID()] = Remembered{bounds, Covered(layer, bounds)};
        },
        false);
}

void ArdoAutotagMovePage::ShiftRegions()
{
    ForEachPage(
        [this](const UIDRef& page, ArdoAutotagLayer& layer) {
            const auto it = fPages.find(page.GetUID());
            // A page added since RememberPages has no earlier bounds to compare with.
            if (it == fPages.end())
                return;
            const PMRect now = PageBounds(page);
            // A page whose left edge went from 0 to 612 while its top stayed gives dx 612 and dy
            // 0, so a region at x 100 goes to 712.
            const double dx = now.Left() - it->second.bounds.Left();
            const double dy = now.Top() - it->second.bounds.Top();
            if (dx == 0 && dy == 0)
                return;
            // The remembered pointers may be stale, so they are first only compared with the
            // layer's present shapes and dereferenced after a match.
            std::vector<ArdoAutotagShape*> held;
            layer.CollectShapes(held);
            const std::set<ArdoAutotagShape*> live(held.begin(), held.end());
            for (ArdoAutotagShape* region : it->second.regions) {
                if (live.count(region) != 0)
                    region->MoveTo(region->GetX() + dx, region->GetY() + dy);
            }
        },
        true);
}

void ArdoAutotagMovePage::MoveToSpread(const UIDRef& page, const UIDRef& currentSpread, const UIDRef& targetSpread)
{
    fMoving = true;
    // Taken before regions change layers, so that EndMove still has the page's old bounds to
    // measure the shift from.
    RememberPages();
    // Within one spread the regions keep their layer, but fMoving is already set, so EndMove must
    // follow here too.
    if (targetSpread == currentSpread)
        return;
    InterfacePtr<IArdoSpreadAutotagData> fromHolder;
    InterfacePtr<IArdoSpreadAutotagData> toHolder;
    ArdoAutotagLayer* from = LayerOf(currentSpread, fromHolder);
    ArdoAutotagLayer* to = LayerOf(targetSpread, toHolder);
    if (from == nullptr || to == nullptr)
        return;
    for (ArdoAutotagShape* region : Covered(*from, PageBounds(page))) {
        std::unique_ptr<ArdoAutotagShape> moved = from->RemoveShape(region);
        if (!moved)
            continue;
        moved->SetOwnerSpread(static_cast<int32_t>(targetSpread.GetUID().Get()));
        to->AddShape(std::move(moved));
    }
    from->Save();
    to->Save();
}

void ArdoAutotagMovePage::DeleteRegionsOfPages(const UIDList& pages)
{
    Utils<IPageUtils> layout;
    for (int32_t i = 0; layout && i < pages.Length(); ++i) {
        const UIDRef page = pages.GetRef(i);
        InterfacePtr<IArdoSpreadAutotagData> holder;
        ArdoAutotagLayer* layer = LayerOf(UIDRef(page.GetDataBase(), layout->GetSpreadUID(page)), holder);
        if (layer == nullptr)
            continue;
        const std::vector<ArdoAutotagShape*> regions = Covered(*layer, PageBounds(page));
        // Runs before DeleteRegions so that fPages keeps no pointers to regions about to be
        // destroyed.
        Forget(regions);
        layer->DeleteRegions(regions);
        layer->Save();
    }
}

void ArdoAutotagMovePage::Forget(const std::vector<ArdoAutotagShape*>& regions)
{
    for (auto& [uid, remembered] : fPages) {
        std::erase_if(remembered.regions, [&regions](ArdoAutotagShape* region) {
            return std::find(regions.begin(), regions.end(), region) != regions.end();
        });
    }
}

void ArdoAutotagMovePage::RememberUnlessMoving()
{
    if (!fMoving)
        RememberPages();
}

void ArdoAutotagMovePage::ShiftAndRememberUnlessMoving()
{
    if (fMoving)
        return;
    ShiftRegions();
    RememberPages();
}

void ArdoAutotagMovePage::EndMove()
{
    fMoving = false;
    ShiftAndRemember();
}

void ArdoAutotagMovePage::ShiftAndRemember()
{
    ShiftRegions();
    RememberPages();
}
