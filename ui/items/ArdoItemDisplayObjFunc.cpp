#include "ArdoItemDisplayObjFunc.h"
#include "ArdoIcons.h"

namespace {

using Item = ArdoItemObjFunc;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

const ArdoDisplayColumn<Item> kColumns[] = {
    {L"Name", 200, Order::Text, &ArdoNameCell<Item>},
    {L"ID", 0, Order::Integer, &ArdoIdCell<Item>},
    {L"Publication instance", 200, Order::Text, [](const Item& item) { return Cell::Text(item.GetValues().stringField21); }},
    {L"ContentsSequence", 0, Order::Integer, [](const Item& item) { return Cell::Integer(item.GetValues().contentsSequence); }},
};

}  // namespace

ArdoItemDisplayObjFunc::ArdoItemDisplayObjFunc() : ArdoItemDisplayColumns(kColumns) {}

// Function objects flagged in record field 33 show the alternative icon.
juce::Image ArdoItemDisplayObjFunc::GetTypeIcon(ArdoItem* item) const
{
    const Item* typed = Typed(item);
    return typed != nullptr && typed->GetValues().intField33 != 0 ? ArdoGetObjFuncAltIcon() : ArdoGetItemTypeIcon(4);
}
