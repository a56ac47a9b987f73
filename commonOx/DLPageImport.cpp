// The editorial page's part of an import response: advertisement boxes laid
// out on the page's grid, the template page's template items, and text
// replacements in the boxes flagged for them.

#include "DLPage.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "DLPageItem.h"
#include "DLQuietObserver.h"
#include "IDocumentStructure.h"
#include "IClipboard.h"
#include "ISubject.h"
#include "InterfacePtr.h"
#include "OxDocument.h"
#include "TwModelIDs.h"
#include "TwOxHostUtils.h"

#include <set>

namespace {

constexpr int32_t kAdvertisementType = 1;
// The record gives its gaps in micrometres. An inch is 25400 of them or 72 points, so a gap of
// 5000 comes to about 14.17 points.
constexpr double kPointsPerMicrometre = 72.0 / 25400.0;

// The page's template items; an item inside a group that is itself one goes
// with its group and is left out, so nothing is deleted or copied twice.
std::vector<DLPageItem> TemplateItems(const DLPage& page)
{
    std::vector<DLPageItem> items;
    page.GetPageItems(items, true);
    // The template UIDs are all gathered before any parent is looked at, since the list may name
    // an item ahead of its group.
    std::set<UID> templates;
    for (const DLPageItem& item : items)
        if (item.IsTemplate())
            templates.insert(item.GetUIDRef().GetUID());
    std::vector<DLPageItem> result;
    for (const DLPageItem& item : items) {
        if (templates.count(item.GetUIDRef().GetUID()) == 0)
            continue;
        bool inTemplate = false;
        InterfacePtr<IHierarchy> node(item.GetUIDRef(), IID_IHIERARCHY);
        // Climbs from parent to parent until a template turns up, the hierarchy ends or 256 levels
        // are passed. With template group A holding plain group B holding template C, C's parent B
        // is not in the set but A is, so C is left out.
        for (int depth = 0; node && depth < 256 && !inTemplate; ++depth) {
            const UID parent = node->GetParentUID();
            inTemplate = parent != kInvalidUID && templates.count(parent) != 0;
            node = InterfacePtr<IHierarchy>(UIDRef(item.GetUIDRef().GetDataBase(), parent), IID_IHIERARCHY);
        }
        if (!inTemplate)
            result.push_back(item);
    }
    return result;
}

}  // namespace

void DLPage::PlaceAdvertisements(const SDApplyDocPage& record)
{
    const int32_t columns = record.GetColumns();
    const int32_t rows = record.GetRows();
    // The pitches below divide by both counts. Returning here, before the existing boxes are even
    // collected, leaves the page's advertisements as they are.
    if (columns < 1 || rows < 1) {
        ARDO_LOG(warning) << L"Advertisements not placed: a grid of " << columns << L" columns and " << rows
                          << L" rows";
        return;
    }
    const double columnGap = record.GetColumnGap() * kPointsPerMicrometre;
    const double rowGap = record.GetRowGap() * kPointsPerMicrometre;
    double width = 0;
    double height = 0;
    GetSize(width, height);
    // A pitch is one cell plus the gap after it. On a page 500 points wide with 4 columns and gaps
    // of 20, a cell is (500 - 60) / 4 = 110 and the pitch 130. With columns counted from 0, a box
    // at column 2 over 2 columns starts at 260 and is 260 - 20 = 240 wide, so it ends at the page
    // edge.
    const double columnPitch = (width - (columns - 1) * columnGap) / columns + columnGap;
    const double rowPitch = (height - (rows - 1) * rowGap) / rows + rowGap;

    std::map<int32_t, DLPageItem> existing;
    GetAdvertisementItems(existing);
    for (int i = 0; i < record.GetDocPageAdCount(); ++i) {
        SDDocPageAd ad;
        if (!record.GetDocPageAd(i, ad))
            continue;
        const double x = ad.GetFirstColumn() * columnPitch;
        const double y = ad.GetFirstRow() * rowPitch;
        const double boxWidth = ad.GetColumns() * columnPitch - columnGap;
        const double boxHeight = ad.GetRows() * rowPitch - rowGap;
        const auto found = existing.find(ad.GetAdId());
        if (found == existing.end()) {
            const OxPageItem frame = CreateRectangleFrame(x, y, boxWidth, boxHeight);
            if (!frame.IsValid())
                continue;
            DLPageItem box(frame);
            box.SetType(kAdvertisementType);
            box.SetId(ad.GetAdId());
            box.SetTagRegistration(ad.GetTagRegistration());
            box.SetVirtualPathId(ad.GetItemValue());
            // PlaceVirtualPathFile reads the registration and the virtual-path id back from the
            // box, so both must be stored before it runs.
            box.PlaceVirtualPathFile(false);
            box.SetFillColor(ArdoLoginData::GetInstance().GetAdBoxColour());
        } else {
            DLPageItem box = found->second;
            // Taking the matched box out of the map marks it as kept; what remains after the loop
            // has no advertisement in the record and is deleted.
            existing.erase(found);
            PositionItem(x, y, boxWidth, boxHeight, box);
            box.SetTagRegistration(ad.GetTagRegistration());
            box.SetVirtualPathId(ad.GetItemValue());
            box.PlaceVirtualPathFile(false);
        }
    }
    std::vector<OxPageItem> gone;
    for (const auto& [id, box] : existing)
        gone.push_back(box);
    if (!gone.empty())
        OxDocument(GetDocumentRef()).DeletePageItems(gone);
}

void DLPage::GetAdvertisementItems(std::map<int32_t, DLPageItem>& items) const
{
    std::vector<DLPageItem> all;
    GetPageItems(all, true);
    for (const DLPageItem& item : all)
        if (item.GetType() == kAdvertisementType)
            items[item.GetId()] = item;
}

void DLPage::ApplyTemplateItems(const DLPage& templatePage)
{
    // CopyItemsToPage opens a second scope inside this one. It finds the observer already off and
    // puts it back to off, so the quiet lasts until the new box ids are given.
    QuietDocumentObserver quiet(GetDocumentRef());
    // The old items are listed and deleted before the paste, so the fresh copies cannot be among
    // them. A template page without template items still clears the old ones.
    const std::vector<DLPageItem> own = TemplateItems(*this);
    if (!own.empty())
        OxDocument(GetDocumentRef()).DeletePageItems(std::vector<OxPageItem>(own.begin(), own.end()));
    const std::vector<DLPageItem> templates = TemplateItems(templatePage);
    if (templates.empty())
        return;
    std::vector<DLPageItem> copies;
    CopyItemsToPage(templates, templatePage, &copies);
    for (DLPageItem& copy : copies)
        copy.AssignNewBoxId();
}

bool DLPage::CopyItemsToPage(const std::vector<DLPageItem>& items, const DLPage& source,
                             std::vector<DLPageItem>* copies)
{
    // This list belongs to the source's database, the pasted one to this page's, which may be
    // another document's.
    UIDList list(source.GetUIDRef().GetDataBase());
    for (const DLPageItem& item : items)
        list.Append(item.GetUIDRef().GetUID());
    PMPoint origin;
    std::vector<PMString> layerNames;
    std::vector<int32_t> layerIndexes;
    std::vector<int32_t> layerFlags;
    // Through a scrap of its own: the user's clipboard keeps what it holds.
    InterfacePtr<IDataExchangeHandler> scrap(TwNewScrap());
    if (!scrap || !source.CopyItems(scrap.get(), origin, list, layerNames, layerIndexes, layerFlags))
        return false;
    QuietDocumentObserver quiet(GetDocumentRef());
    UIDList pasted(fRef.GetDataBase());
    PasteItems(scrap.get(), origin, pasted, layerNames, layerIndexes, layerFlags);
    if (copies != nullptr)
        for (UID uid : pasted)
            copies->emplace_back(UIDRef(pasted.GetDataBase(), uid));
    return true;
}

void DLPage::ApplyReplaceTags(const SDApplyDocPage& record)
{
    std::map<std::wstring, std::wstring> replacements;
    // A tag that occurs twice keeps its last replacement. An empty map ends the work before the
    // page's items are gathered.
    for (int i = 0; i < record.GetReplaceTagCount(); ++i) {
        SDReplaceTag pair;
        if (record.GetReplaceTag(i, pair))
            replacements[pair.GetTag()] = pair.GetReplacement();
    }
    if (replacements.empty())
        return;
    std::vector<DLPageItem> items;
    GetPageItems(items, true);
    for (DLPageItem& item : items)
        if (item.IsReplaceTags() && item.IsTextFrame())
            item.ApplyReplaceTag(replacements);
}
