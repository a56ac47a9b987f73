/*
 * Lists libraries from a fixed column table that the base class template reads.
 */
#include "ArdoItemDisplayLibrary.h"

namespace {

using LibraryItem = ArdoItemLibrary;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// The last column holds a user's name, so it orders as text and not as a flag.
const ArdoDisplayColumn<LibraryItem> kLibraryColumns[] = {
    {L"Name", 165, Order::Text, &ArdoNameCell<LibraryItem>},
    {L"ID", 60, Order::Integer, &ArdoIdCell<LibraryItem>},
    {L"Version", 60, Order::Integer, [](const LibraryItem& item) { return Cell::Integer(item.GetValues().version); }},
    {L"Checked Out By", 185, Order::Text, [](const LibraryItem& item) { return Cell::Text(item.GetCheckedOutByName()); }},
};

}  // namespace

ArdoItemDisplayLibrary::ArdoItemDisplayLibrary() : ArdoItemDisplayColumns(kLibraryColumns) {}
