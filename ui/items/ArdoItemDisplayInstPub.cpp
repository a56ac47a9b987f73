#include "ArdoItemDisplayInstPub.h"
#include "ArdoIcons.h"

namespace {

using Item = ArdoItemPubInstance;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

const ArdoDisplayColumn<Item> kColumns[] = {
    {L"Name", 200, Order::Text, &ArdoNameCell<Item>},
    {L"ID", 0, Order::Integer, &ArdoIdCell<Item>},
    {L"Stage", 0, Order::Text, [](const Item& item) { return Cell::Text(item.GetStageName()); }},
    {L"Identity code", 0, Order::Text, [](const Item& item) { return Cell::Text(item.GetIdentityCode()); }},
};

}  // namespace

ArdoItemDisplayInstPub::ArdoItemDisplayInstPub() : ArdoItemDisplayColumns(kColumns) {}

juce::Image ArdoItemDisplayInstPub::GetTypeIcon(ArdoItem*) const { return ArdoGetItemTypeIcon(3); }
