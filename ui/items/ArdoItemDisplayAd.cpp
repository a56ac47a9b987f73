/*
 * Shows advertisements in a list whose right-hand columns depend on the CE. Columns below
 * kFixedColumns are answered by the base class from the table; a higher one is turned by
 * Definition into an auxiliary-data definition, whose id then finds the advertisement's field.
 * Headers and widths take the CE from the list, while cell texts and comparisons take it from the
 * advertisement itself.
 */
#include "ArdoItemDisplayAd.h"

#include "ArdoCEManager.h"

namespace {

using AdItem = ArdoItemPublicity;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// The position in the table is the column index, so inserting a row shifts the columns after it.
const ArdoDisplayColumn<AdItem> kAdColumns[] = {
    {L"ID", 60, Order::Integer, &ArdoIdCell<AdItem>},
    {L"Code", 80, Order::Text, [](const AdItem& item) { return Cell::Text(item.GetValues().code); }},
    {L"Horizontal Unit", 60, Order::Integer, [](const AdItem& item) { return Cell::Integer(item.GetValues().horizontalUnit); }},
    {L"Width", 60, Order::Integer, [](const AdItem& item) { return Cell::Integer(item.GetValues().width); }},
    {L"Vertical Unit", 60, Order::Integer, [](const AdItem& item) { return Cell::Integer(item.GetValues().verticalUnit); }},
    {L"Height", 60, Order::Integer, [](const AdItem& item) { return Cell::Integer(item.GetValues().height); }},
    {L"File", 160, Order::Text, [](const AdItem& item) { return Cell::Text(item.GetValues().file); }},
    {L"Observations", 300, Order::Text, [](const AdItem& item) { return Cell::Text(item.GetText()); }},
    {L"Folio", 60, Order::Integer, [](const AdItem& item) { return Cell::Integer(item.GetValues().folio); }},
    {L"Color", 60, Order::Integer, [](const AdItem& item) { return Cell::Integer(item.GetValues().colour); }},
    {L"Odd Even", 60, Order::Integer, [](const AdItem& item) { return Cell::Integer(item.GetValues().oddEven); }},
};
// The auxiliary columns start right after the table. Were the two numbers to differ, a column
// would be skipped or asked of the wrong source.
static_assert(std::size(kAdColumns) == ArdoItemDisplayAd::kFixedColumns);

// The definition behind an auxiliary column in a CE, null when there is none.
const ArdoDefAuxData* Definition(int column, int ceId)
{
    const auto& definitions = ArdoCEManager::GetInstance().GetDefAuxDataPublicity(ceId);
    // Column 13 gives index 2, the third definition. A column below 11 would wrap to a huge
    // unsigned value and fail the bound check, so it also ends in null.
    const size_t index = static_cast<size_t>(column - ArdoItemDisplayAd::kFixedColumns);
    return index < definitions.size() ? &definitions[index] : nullptr;
}

}  // namespace

ArdoItemDisplayAd::ArdoItemDisplayAd() : ArdoItemDisplayColumns(kAdColumns) {}

int ArdoItemDisplayAd::GetColumnCount(int ceId) const
{
    // With three definitions there are 14 columns, and the last has index 13.
    return kFixedColumns + static_cast<int>(ArdoCEManager::GetInstance().GetDefAuxDataPublicity(ceId).size());
}

std::wstring ArdoItemDisplayAd::GetColumnHeader(int column, int ceId) const
{
    if (column < kFixedColumns)
        return ArdoItemDisplayColumns::GetColumnHeader(column, ceId);
    const ArdoDefAuxData* definition = Definition(column, ceId);
    return definition != nullptr ? definition->GetName() : std::wstring();
}

int ArdoItemDisplayAd::GetColumnWidth(int column, int ceId) const
{
    if (column < kFixedColumns)
        return ArdoItemDisplayColumns::GetColumnWidth(column, ceId);
    // 0 leaves a column without a definition at the list's default width.
    return Definition(column, ceId) != nullptr ? kAuxColumnWidth : 0;
}

std::wstring ArdoItemDisplayAd::GetCellText(ArdoItem* item, int column) const
{
    const AdItem* ad = Typed(item);
    // Items of another type go to the base class too, even under an auxiliary column.
    if (ad == nullptr || column < kFixedColumns)
        return ArdoItemDisplayColumns::GetCellText(item, column);
    const ArdoDefAuxData* definition = Definition(column, ad->GetCEId());
    AdItem::PubField field;
    // An advertisement without a field for the definition shows an empty cell. The field is read
    // only after FindField has answered true.
    return definition != nullptr && ad->FindField(definition->GetId(), field) ? field.value : std::wstring();
}

// Under an auxiliary column, advertisements of different CEs go by CE (the
// column names another definition in each), and within a CE one without a
// field for the column's definition goes before one with it. Answering 0
// for either pair would make "equal" a relation that is not transitive,
// which a sort cannot take.
int ArdoItemDisplayAd::Compare(ArdoItem* a, ArdoItem* b, int column) const
{
    const AdItem* first = Typed(a);
    const AdItem* second = Typed(b);
    if (first == nullptr || second == nullptr || column < kFixedColumns)
        return ArdoItemDisplayColumns::Compare(a, b, column);
    if (first->GetCEId() != second->GetCEId())
        return first->GetCEId() < second->GetCEId() ? -1 : 1;
    // Both advertisements have the same CE here, so one definition serves for both.
    const ArdoDefAuxData* definition = Definition(column, first->GetCEId());
    if (definition == nullptr)
        return 0;
    AdItem::PubField x;
    AdItem::PubField y;
    const bool hasX = first->FindField(definition->GetId(), x);
    const bool hasY = second->FindField(definition->GetId(), y);
    // With the field missing in the first only, this is 0 - 1 = -1 and the first goes before;
    // missing in both gives 0.
    if (!hasX || !hasY)
        return static_cast<int>(hasX) - static_cast<int>(hasY);
    return AdItem::CompareFieldValues(x, y);
}
