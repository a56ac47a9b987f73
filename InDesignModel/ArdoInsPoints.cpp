/*
 * Decodes the older hidden-text markers into ids and hands renumbering, for one story or a whole
 * document, to the DLItemHelpers functions.
 */
#include "ArdoInsPoints.h"

#include "DLItemHelpers.h"

#include <locale>
#include <sstream>

namespace {
const std::wstring kMarkerPrefix = L"<@TwLEI@>";
}

void ArdoParseInsPointMarker(const std::wstring& text, ArdoInsPointMarker& result)
{
    result.isMarker = 0;
    result.text.clear();
    if (text.size() < kMarkerPrefix.size() || text.compare(0, kMarkerPrefix.size(), kMarkerPrefix) != 0)
        return;
    // Set before the digits are read: a marker with unreadable digits still counts as a marker,
    // with id 0.
    result.isMarker = 1;
    // The digits run up to the marker's last character, which is not read.
    const std::wstring digits =
        text.size() > kMarkerPrefix.size() + 1 ? text.substr(kMarkerPrefix.size(), text.size() - kMarkerPrefix.size() - 1)
                                                : std::wstring();
    // For "<@TwLEI@>12x" the prefix takes 9 of the 12 characters, leaving "12" and id 12.
    std::wistringstream in(digits);
    in.imbue(std::locale::classic());
    int32_t id = 0;
    if (!(in >> id))
        id = 0;
    result.id = id;
}

void ArdoRenumberStoryInsPoints(const UIDRef& frame, const std::map<int32_t, int32_t>& ids)
{
    DLRemapFrameInsPointIds(frame, ids);
}

void ArdoRenumberDocumentInsPoints(const UIDRef& document, const std::map<int32_t, int32_t>& ids)
{
    DLRemapInsPointIds(document, ids);
}
