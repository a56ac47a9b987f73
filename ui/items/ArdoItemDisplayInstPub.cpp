/*
 * Lists publication instances from a fixed column table and gives each row the same icon.
 */
#include "ArdoItemDisplayInstPub.h"
#include "ArdoIcons.h"

namespace {

using InstPubItem = ArdoItemPubInstance;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// Only the name has its own width; 0 leaves the others at the list's default. Stage is text here,
// so it orders by name.
const ArdoDisplayColumn<InstPubItem> kInstPubColumns[] = {
    {L"Name", 200, Order::Text, &ArdoNameCell<InstPubItem>},
    {L"ID", 0, Order::Integer, &ArdoIdCell<InstPubItem>},
    {L"Stage", 0, Order::Text, [](const InstPubItem& item) { return Cell::Text(item.GetStageName()); }},
    {L"Identity code", 0, Order::Text, [](const InstPubItem& item) { return Cell::Text(item.GetIdentityCode()); }},
};

}  // namespace

ArdoItemDisplayInstPub::ArdoItemDisplayInstPub() : ArdoItemDisplayColumns(kInstPubColumns) {}

juce::Image ArdoItemDisplayInstPub::GetTypeIcon(ArdoItem*) const { return ArdoGetItemTypeIcon(3); }
