#pragma once

// An image frame whose pixels the document keeps, as the page documents of
// the check-out's tests and benchmarks and the big demo page have them: a
// square of `side` pixels (RGB), its samples a pattern of the seed.

#include "HostImages.h"
#include "HostLayout.h"
#include "IDataBase.h"
#include "IDocumentStructure.h"
#include "InterfacePtr.h"

#include <cstdint>

inline bool AddPageImage(IDataBase* db, UID layer, const PMRect& bounds, uint32_t side, int seed)
{
    const UID frame = HostLayout::NewGraphicFrame(db, layer, bounds);
    db->BeginTransaction();
    const UID graphic = db->NewUID(kImageItemBoss);
    db->EndTransaction();
    HostPixels pixels;
    pixels.width = side;
    pixels.height = side;
    pixels.samples.resize(static_cast<size_t>(side) * side * 3);
    for (size_t i = 0; i < pixels.samples.size(); ++i)
        pixels.samples[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed) * 31) & 0xFF);
    if (frame == kInvalidUID || !HostSetPlacedPixels(db, graphic, pixels))
        return false;
    db->BeginTransaction();
    InterfacePtr<IHierarchy>(db, frame, IID_IHIERARCHY)->AddChild(graphic);
    db->EndTransaction();
    return true;
}
