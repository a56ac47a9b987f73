/*
 * Hands copies of one spread's autotag regions to another spread, in the one CopyTo call that
 * follows SetSource.
 */
#include "ArdoAutotagCopyMaster.h"

#include "ArdoAutotagLayer.h"
#include "IArdoSpreadAutotagData.h"
#include "InterfacePtr.h"

#include <vector>

void ArdoAutotagCopyMaster::CopyTo(const UIDRef& targetSpread)
{
    InterfacePtr<IArdoSpreadAutotagData> source(fSource, IID_IARDOSPREADAUTOTAGDATA);
    InterfacePtr<IArdoSpreadAutotagData> target(targetSpread, IID_IARDOSPREADAUTOTAGDATA);
    // Copying a spread onto itself would double its regions, so equal interfaces are skipped.
    if (source && target && source.get() != target.get()) {
        std::vector<ArdoAutotagShape*> regions;
        source->GetLayer()->CollectShapes(regions);
        for (const ArdoAutotagShape* region : regions) {
            std::unique_ptr<ArdoAutotagShape> clone = region->Clone();
            clone->SetOwnerSpread(static_cast<int32_t>(targetSpread.GetUID().Get()));
            target->GetLayer()->AddShape(std::move(clone));
        }
        target->GetLayer()->Save();
    }
    // Cleared even when nothing was copied, so each copy needs a new SetSource.
    fSource = UIDRef::gNull;
}
