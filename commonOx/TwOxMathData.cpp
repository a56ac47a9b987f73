/*
 * Loads an item's formula flag and source on construction, and writes both back on destruction if
 * a setter marked them dirty.
 */
#include "TwOxMathData.h"

#include "TwBlackBoxSerializer.h"
#include "TwOxChange.h"

TwOxMathData::TwOxMathData(const UIDRef& pageItem) : fItem(pageItem)
{
    TwItemMathSerializer serializer(fItem, false);
    if (serializer.HasData())
        Read(serializer);
}

TwOxMathData::~TwOxMathData()
{
    if (!fDirty)
        return;
    TwItemMathSerializer serializer(fItem, true);
    Write(serializer);
    fDirty = false;
}

bool TwOxMathData::Read(TwSerializer& s)
{
    int32_t version = 0;  // one layout so far
    // The version has to be read to reach the values behind it, but its number is not used to
    // choose a layout.
    return s.ReadInt32(version) && s.ReadBool(fIsMath) && s.ReadString(fEquation);
}

bool TwOxMathData::Write(TwSerializer& s)
{
    return s.WriteInt32(kVersion) && s.WriteBool(fIsMath) && s.WriteString(fEquation);
}

void TwOxMathData::SetIsMath(bool value) { TwOxChange(fIsMath, value, fDirty); }

void TwOxMathData::SetEquation(const std::string& value) { TwOxChange(fEquation, value, fDirty); }
