/*
 * Loads a page's numbers on construction and saves them on destruction, with the dirty and removed
 * flags deciding whether to write.
 */
#include "TwOxPageData.h"

#include "TwBlackBoxSerializer.h"

TwOxPageData::TwOxPageData(const UIDRef& page) : fPage(page)
{
    TwPageBlackBoxSerializer serializer(fPage, false);
    if (serializer.HasData())
        Read(serializer);
}

TwOxPageData::~TwOxPageData()
{
    // Removal wins over pending changes, so cleared data is not written again.
    if (fRemoved || !fDirty)
        return;
    TwPageBlackBoxSerializer serializer(fPage, true);
    Write(serializer);
    fDirty = false;
}

void TwOxPageData::Remove()
{
    TwPageBlackBoxSerializer(fPage, false).Clear();
    fRemoved = true;
}

bool TwOxPageData::Read(TwSerializer& s)
{
    int32_t version = 0;
    if (!(s.ReadInt32(version) && s.ReadInt32(fPageId) && s.ReadInt32(fIndex) && s.ReadInt32(fOrder)
          && s.ReadInt32(fEiId)))
        return false;
    // Version 1 records end after the EI id, so the last two values get their defaults here, and
    // the next write stores them as version 2.
    if (version < 2) {
        fReserved1 = 0;
        fReserved2 = 1;
        return true;
    }
    return s.ReadInt32(fReserved1) && s.ReadInt32(fReserved2);
}

bool TwOxPageData::Write(TwSerializer& s)
{
    return s.WriteInt32(kVersion) && s.WriteInt32(fPageId) && s.WriteInt32(fIndex) && s.WriteInt32(fOrder)
           && s.WriteInt32(fEiId) && s.WriteInt32(fReserved1) && s.WriteInt32(fReserved2);
}
