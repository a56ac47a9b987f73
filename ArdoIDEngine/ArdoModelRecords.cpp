/*
 * Reads and extends the integer list in field 1 of a page preset record.
 */
#include "ArdoModelRecords.h"

int SDPagePresetInfo::GetPresetId(int index) const
{
    const tws__array* list = GetArrayField(1);
    // The cast would turn -1 into a huge position, so negative indexes stop here.
    return list != nullptr && index >= 0 ? list->GetInt(static_cast<uint64_t>(index)) : 0;
}

void SDPagePresetInfo::AddPresetId(int id)
{
    if (tws__array* fields = GetArray())
        fields->AppendIntToList(1, id);
}
