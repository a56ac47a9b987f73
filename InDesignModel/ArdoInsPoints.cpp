#include "ArdoInsPoints.h"

#include "ArdoInsPointIterator.h"
#include "OxDocument.h"
#include "OxPageItem.h"

#include <locale>
#include <set>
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
    result.isMarker = 1;
    // The digits run up to the marker's last character, which is not read.
    const std::wstring digits =
        text.size() > kMarkerPrefix.size() + 1 ? text.substr(kMarkerPrefix.size(), text.size() - kMarkerPrefix.size() - 1)
                                                : std::wstring();
    std::wistringstream in(digits);
    in.imbue(std::locale::classic());
    int32_t id = 0;
    if (!(in >> id))
        id = 0;
    result.id = id;
}

void ArdoRenumberStoryInsPoints(const UIDRef& frame, const std::map<int32_t, int32_t>& ids)
{
    const UIDRef story = TwGetStoryRef(frame);
    if (story == UIDRef::gNull || ids.empty())
        return;
    ArdoInsPointIterator points(story);
    while (points.Next()) {
        const auto mapped = ids.find(points.GetCurrentId());
        if (mapped != ids.end())
            points.SetCurrentId(mapped->second);
    }
}

void ArdoRenumberDocumentInsPoints(const UIDRef& document, const std::map<int32_t, int32_t>& ids)
{
    UIDList items(document.GetDataBase());
    OxDocument(document).CollectPageItems(items, true, false, true, false);
    // The frames of a threaded story share it: each story is renumbered once,
    // so that a map whose new ids are also old ids is not applied twice.
    std::set<UID> done;
    for (int32_t i = 0; i < items.Length(); ++i) {
        const UIDRef item = items.GetRef(i);
        if (OxPageItem(item).IsTextFrame() && done.insert(TwGetStoryRef(item).GetUID()).second)
            ArdoRenumberStoryInsPoints(item, ids);
    }
}
