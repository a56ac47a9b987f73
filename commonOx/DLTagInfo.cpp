/*
 * Turns a selection's tag record into labelled text lines, one per field, ending with a blank
 * line.
 */
#include "DLTagInfo.h"

#include "DLDump.h"

std::wstring DLTagInfo::Dump() const
{
    return DLDumpLines({
        {L"TagInfo\nName: %s\n", fName},
        {L"Has Tag: %d\n", fHasTag},
        {L"Has Multipe Tag: %d\n", fHasMultipleTags},
        {L"Index: %d\n", fIndex},
        {L"Object Type: %d\n", fObjectType},
        {L"Object ID: %d\n\n", fObjectId},
    });
}
