/*
 * Answers both questions from constants alone, keeping no state: index 0 yields the single format
 * pair, and a fixed list of ids separates converted data from everything else.
 */
#include "TwDataConversionProvider.h"

#include "TwModelIDs.h"

bool TwDataConversionProvider::GetConversion(int32_t index, Format& from, Format& to) const
{
    if (index != 0)
        return false;
    from = {5, 1, kArdoModelPluginID.Get()};
    to = {5, 2, kArdoModelPluginID.Get()};
    return true;
}

int32_t TwDataConversionProvider::ShouldConvertImplementation(uint32_t implementationId) const
{
    switch (implementationId) {
    case 0x186205:
    case 0x186206:
    case 0xC1A07:  // TwPageDataPersist
        return kConvert;
    default:
        return kBaseAnswer;
    }
}
