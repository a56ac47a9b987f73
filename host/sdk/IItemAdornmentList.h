#pragma once

// Marks drawn with a page item (interface 0x2C25 on every page item): each
// a class with an order (a bit); the plug-ins put one on the boxes checked
// out for editing. The stand-in keeps them with the item and draws nothing.

#include "HostIds.h"
#include "IPMUnknown.h"

#include <cstdint>

inline constexpr PMIID IID_IITEMADORNMENTLIST{0x2C25};

class IItemAdornmentList : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IITEMADORNMENTLIST;
    // Adds the mark under the order (nothing when it is there).
    virtual void Add(ClassID mark, uint32_t order) = 0;
    virtual void Remove(ClassID mark, uint32_t order) = 0;
    // The item carries the mark under an order the mask selects.
    virtual bool Has(ClassID mark, uint32_t orderMask) const = 0;
};
