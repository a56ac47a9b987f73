/*
 * Lists function objects from a fixed column table read by the base class template, and picks one
 * of two row icons from the item's values.
 */
#include "ArdoItemDisplayObjFunc.h"
#include "ArdoIcons.h"

namespace {

using ObjFuncItem = ArdoItemObjFunc;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

const ArdoDisplayColumn<ObjFuncItem> kObjFuncColumns[] = {
    {L"Name", 200, Order::Text, &ArdoNameCell<ObjFuncItem>},
    {L"ID", 0, Order::Integer, &ArdoIdCell<ObjFuncItem>},
    {L"Publication instance", 200, Order::Text, [](const ObjFuncItem& item) { return Cell::Text(item.GetValues().stringField21); }},
    {L"ContentsSequence", 0, Order::Integer, [](const ObjFuncItem& item) { return Cell::Integer(item.GetValues().contentsSequence); }},
};

}  // namespace

ArdoItemDisplayObjFunc::ArdoItemDisplayObjFunc() : ArdoItemDisplayColumns(kObjFuncColumns) {}

// Function objects flagged in record field 33 show the alternative icon.
juce::Image ArdoItemDisplayObjFunc::GetTypeIcon(ArdoItem* item) const
{
    // Typed gives null for a null item or another type; the test before the field access lets such
    // items fall back to the ordinary icon.
    const ObjFuncItem* typed = Typed(item);
    return typed != nullptr && typed->GetValues().intField33 != 0 ? ArdoGetObjFuncAltIcon() : ArdoGetItemTypeIcon(4);
}
