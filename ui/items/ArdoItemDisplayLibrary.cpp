#include "ArdoItemDisplayLibrary.h"

namespace {

using Item = ArdoItemLibrary;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

const ArdoDisplayColumn<Item> kColumns[] = {
    {L"Name", 165, Order::Text, &ArdoNameCell<Item>},
    {L"ID", 60, Order::Integer, &ArdoIdCell<Item>},
    {L"Version", 60, Order::Integer, [](const Item& item) { return Cell::Integer(item.GetValues().version); }},
    {L"Checked Out By", 185, Order::Text, [](const Item& item) { return Cell::Text(item.GetCheckedOutByName()); }},
};

}  // namespace

ArdoItemDisplayLibrary::ArdoItemDisplayLibrary() : ArdoItemDisplayColumns(kColumns) {}
