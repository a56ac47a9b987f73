/*
 * Gives the base class template a fixed table for template documents; cell text, widths and
 * ordering all come from it.
 */
#include "ArdoItemDisplayDocument.h"

namespace {

using DocumentItem = ArdoItemDocument;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// The base keeps only a span over this table, so it must outlive each display.
const ArdoDisplayColumn<DocumentItem> kDocumentColumns[] = {
    {L"Name", 165, Order::Text, &ArdoNameCell<DocumentItem>},
    {L"ID", 60, Order::Integer, &ArdoIdCell<DocumentItem>},
    {L"Version", 60, Order::Integer, [](const DocumentItem& item) { return Cell::Integer(item.GetVersion()); }},
    {L"Checked Out", 185, Order::Flag, [](const DocumentItem& item) { return Cell::Flag(item.GetCheckedOut(), L"Yes", L"No"); }},
};

}  // namespace

ArdoItemDisplayDocument::ArdoItemDisplayDocument() : ArdoItemDisplayColumns(kDocumentColumns) {}
