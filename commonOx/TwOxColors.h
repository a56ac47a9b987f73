#pragma once

// Colours of a document as texts "#RRGGBB" (upper-case hexadecimal digits,
// each component × 255 truncated; "#000000" for a colour that cannot be
// read), and the swatches of the system: "Tarnwell #RRGGBB", or
// "Tarnwell #RRGGBB (n)" when that name belongs to a swatch of another
// colour.

#include "UIDRef.h"

#include <cstdint>
#include <string>

class IColorData;

std::wstring TwColorValuesToName(const IColorData* color, const UIDRef& document);
// "#000000" when the UID is 0 or no colour.
std::wstring TwColorToName(UID color, const UIDRef& document);
// The first plain colour swatch of the document with that colour text
// (exactly); 0 when none. Names play no part.
UID TwFindSwatchByColor(const UIDRef& document, const std::wstring& colorName);
// The swatch of that name when there is one (whatever its colour);
// otherwise a new RGB swatch (components 0..1) added to the document.
UID TwAddSwatch(const std::wstring& name, double red, double green, double blue, const UIDRef& document);
// The swatch to use for the colour: the system's swatch of it, any swatch
// of that colour, or a new one under the system's first free name. 0 when
// the document has no swatch list. A malformed digit pair throws the number
// reader's std::runtime_error.
UID TwFindOrCreateSwatch(const UIDRef& document, const std::wstring& colorName);
// The same for an RGB integer 0xRRGGBB.
UID TwSwatchForRGB(const UIDRef& document, int32_t rgb);
