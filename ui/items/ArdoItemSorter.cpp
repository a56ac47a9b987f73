#include "ArdoItemSorter.h"

#include "ArdoItem.h"
#include "ArdoItemDisplay.h"

void ArdoItemSorter::SetSortColumn(int column, bool forwards) { fColumns.assign(1, SortColumn(column, forwards)); }

void ArdoItemSorter::SetSortColumns(const std::vector<SortColumn>& columns)
{
    if (&columns != &fColumns)
        fColumns = columns;
}

void ArdoItemSorter::AddSortColumn(int column, bool forwards) { fColumns.emplace_back(column, forwards); }

bool ArdoItemSorter::Compare(ArdoItem* a, ArdoItem* b) const
{
    // Items of two types have no column in common: the types in turn, in
    // the direction of the first column, keep the order a strict weak one
    // over a list that holds several types.
    const int typeA = a->GetType();
    const int typeB = b->GetType();
    if (typeA != typeB) {
        const bool forwards = fColumns.empty() || fColumns.front().second;
        return forwards ? typeA < typeB : typeA > typeB;
    }
    const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(typeA);
    if (display == nullptr)
        return false;
    for (const auto& [column, forwards] : fColumns) {
        const int order = display->Compare(a, b, column);
        if (order != 0)
            return forwards ? order < 0 : order > 0;
    }
    return false;
}
