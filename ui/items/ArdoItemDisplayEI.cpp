/*
 * Describes information entities as a column table plus a colour function for the stage cell, both
 * handed to the base class template, which finds headers, text, order and colours by column index.
 * The row icon is chosen apart from the table, straight from the item's values.
 */
#include "ArdoItemDisplayEI.h"

#include "ArdoCEManager.h"
#include "ArdoIcons.h"

namespace {

using EIItem = ArdoItemEi;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// The position of a row is its column number: Stage must stay at index 2 to match kStageColumn, or
// another cell would take the stage colour.
const ArdoDisplayColumn<EIItem> kEIColumns[] = {
    {L"Name", 0, Order::Text, &ArdoNameCell<EIItem>},
    {L"Type", 0, Order::Text, [](const EIItem& item) { return Cell::Text(item.GetEiTypeName()); }},
    {L"Stage", 0, Order::Text,
     [](const EIItem& item) {
         // The base builds cells for comparing as well as for showing, so this lookup also runs
         // twice per comparison when sorting by stage.
         return Cell::Text(ArdoCEManager::GetInstance().GetEiStageName(item.GetCEId(), item.GetValues().stageId));
     }},
    {L"Publication Instance", 0, Order::Text, [](const EIItem& item) { return Cell::Text(item.GetValues().pubInstanceName); }},
    {L"Checked out layout by", 0, Order::Text, [](const EIItem& item) { return Cell::Text(item.GetValues().checkedOutBy); }},
    {L"Checked out content by", 0, Order::Text, [](const EIItem& item) { return Cell::Text(item.GetValues().stringField35); }},
    {L"Last check in date", 0, Order::Date, [](const EIItem& item) { return Cell::Date(item.GetValues().lastCheckInDate, L"%d/%m/%Y"); }},
    {L"Created by", 0, Order::Text, [](const EIItem& item) { return Cell::Text(item.GetValues().createdBy); }},
    {L"Creation date", 0, Order::Date, [](const EIItem& item) { return Cell::Date(item.GetValues().creationDate, L"%d/%m/%Y"); }},
    {L"ID", 0, Order::Integer, &ArdoIdCell<EIItem>},
    {L"Contents sequence", 0, Order::Integer, [](const EIItem& item) { return Cell::Integer(item.GetValues().contentsSequence); }},
    {L"Page Indesign", 0, Order::Integer, [](const EIItem& item) { return Cell::Integer(item.GetValues().intField37); }},
};

}  // namespace

// The stage cell takes the entity's RGB value of record field 5; an entity
// whose stage has no colour (0) shows it as the list shows any cell, white.
ArdoItemDisplayEI::ArdoItemDisplayEI()
    : ArdoItemDisplayColumns(kEIColumns, {kStageColumn, [](const EIItem& item) {
                                            // Runs only for items that passed the base's type
                                            // check and only for the stage column.
                                            const int colour = item.GetValues().intField5;
                                            // Passed on as it is, 0 would mean 0x000000, which is
                                            // black in RGB.
                                            return colour == 0 ? 0xFFFFFF : colour;
                                        }})
{
}

// Record fields 12 and 34 are the users who have the layout and the content
// checked out.
juce::Image ArdoItemDisplayEI::GetTypeIcon(ArdoItem* item) const
{
    const EIItem* ei = Typed(item);
    // One of the two checkouts is enough; a null item or one of another type gets the plain icon.
    const bool checkedOut = ei != nullptr && (ei->GetValues().intField12 != 0 || ei->GetValues().intField34 != 0);
    return checkedOut ? ArdoGetEiCheckedOutIcon() : ArdoGetEiIcon();
}
