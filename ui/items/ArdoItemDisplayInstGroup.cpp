/*
 * Lists instance groups through a column table whose two date cells go through a local helper
 * instead of the shared date cell.
 */
#include "ArdoItemDisplayInstGroup.h"
#include "ArdoIcons.h"

namespace {

using InstGroupItem = ArdoItemInstanceGroup;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// A wanted date read as year, month and day, written day first, ordered by
// its value read with the year first.
Cell GroupDate(const std::string& text)
{
    // Text and key are parsed separately because the order uses the key alone: as text, 31/12/2024
    // would come after 01/02/2025, by time value it comes before.
    return {TwFormatTmDate(TwParseDateToTm(text)), static_cast<int64_t>(TwParseDate(text, true))};
}

// Stage shows and orders by the numeric id, with no name lookup.
const ArdoDisplayColumn<InstGroupItem> kInstGroupColumns[] = {
    {L"Name", 0, Order::Text, &ArdoNameCell<InstGroupItem>},
    {L"Date Init", 0, Order::Date, [](const InstGroupItem& item) { return GroupDate(item.GetValues().wantedInitialDate); }},
    {L"Date End", 0, Order::Date, [](const InstGroupItem& item) { return GroupDate(item.GetValues().wantedFinalDate); }},
    {L"Stage", 0, Order::Integer, [](const InstGroupItem& item) { return Cell::Integer(item.GetValues().stageId); }},
    {L"Template", 0, Order::Flag, [](const InstGroupItem& item) { return Cell::Flag(item.GetValues().isTemplate, L"True", L"false"); }},
    {L"ID", 0, Order::Integer, &ArdoIdCell<InstGroupItem>},
};

}  // namespace

ArdoItemDisplayInstGroup::ArdoItemDisplayInstGroup() : ArdoItemDisplayColumns(kInstGroupColumns) {}

juce::Image ArdoItemDisplayInstGroup::GetTypeIcon(ArdoItem*) const { return ArdoGetItemTypeIcon(2); }
