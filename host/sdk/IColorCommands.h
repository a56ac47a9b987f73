#pragma once

// Making swatches, converting colours and filling page items.
//
// The new-colour-swatch command (class 0x1F03) takes the swatch list
// (0x1004), the name (0x14C), the colour (0x1F01) and a further datum
// (0x1F04, 0 for a process colour); it makes the swatch object without
// listing it and answers it as its item list. The add-swatch command
// (class 0x1F1A) adds the swatches of its item list to the swatch list
// (0x1004); it fails for a name the list holds already. The fill command
// (class 0x6E4D) gives the items of its list the rendering object (0x6E30:
// a swatch) as fill.

#include "HostGeometry.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

#include <vector>

inline constexpr ClassID kNewColorSwatchCmdBoss{0x1F03};
inline constexpr ClassID kAddSwatchCmdBoss{0x1F1A};
inline constexpr ClassID kApplyFillCmdBoss{0x6E4D};

inline constexpr PMIID IID_ISWATCHKINDDATA{0x1F04};   // an integer datum
inline constexpr PMIID IID_IRENDERINGOBJECTDATA{0x6E30};  // a reference datum
inline constexpr PMIID IID_ICOLORCONVERSIONUTILS{0x16107};
inline constexpr PMIID IID_ISWATCHUTILS{0x7F0091};

// Colour conversion (interface 0x16107 on the utilities): the components
// of a colour in another space, for a document; false for an unknown
// space.
class IColorConversionUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ICOLORCONVERSIONUTILS;
    virtual bool Convert(int32_t fromSpace, const std::vector<PMReal>& components, int32_t toSpace,
                         std::vector<PMReal>& result, const UIDRef& document) const = 0;
};

// Swatches (on the utilities, next to the page-item utility 0x16D9): the
// rendering object of a swatch, the null reference when the UID is no
// swatch of the document.
class ISwatchUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISWATCHUTILS;
    virtual UIDRef GetRenderingObject(IDataBase* document, UID swatch) const = 0;
};
