#include "ArdoItemDisplayDocument.h"

namespace {

using Item = ArdoItemDocument;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

const ArdoDisplayColumn<Item> kColumns[] = {
    {L"Name", 165, Order::Text, &ArdoNameCell<Item>},
    {L"ID", 60, Order::Integer, &ArdoIdCell<Item>},
    {L"Version", 60, Order::Integer, [](const Item& item) { return Cell::Integer(item.GetVersion()); }},
    {L"Checked Out", 185, Order::Flag, [](const Item& item) { return Cell::Flag(item.GetCheckedOut(), L"Yes", L"No"); }},
};

}  // namespace

ArdoItemDisplayDocument::ArdoItemDisplayDocument() : ArdoItemDisplayColumns(kColumns) {}
