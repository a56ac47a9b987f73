#pragma once

// Orders the items of a list by one or more columns, in priority order, each
// ascending or descending: the item display of the items' type compares two
// items under each column and the first column that tells them apart
// decides. Items of different types go by type, in the direction of the
// first column. Serves as the comparator of a standard sort.

#include <utility>
#include <vector>

class ArdoItem;

class ArdoItemSorter {
public:
    // A display column index and whether it sorts ascending.
    using SortColumn = std::pair<int, bool>;

    ArdoItemSorter() = default;
    ArdoItemSorter(const ArdoItemSorter&) = default;
    ArdoItemSorter& operator=(const ArdoItemSorter&) = default;
    virtual ~ArdoItemSorter() = default;

    void SetSortColumn(int column, bool forwards);
    void SetSortColumns(const std::vector<SortColumn>& columns);
    void AddSortColumn(int column, bool forwards);
    const std::vector<SortColumn>& GetSortColumns() const { return fColumns; }

    // True when `a` goes before `b`.
    bool Compare(ArdoItem* a, ArdoItem* b) const;
    bool operator()(ArdoItem* a, ArdoItem* b) const { return Compare(a, b); }

private:
    std::vector<SortColumn> fColumns{{0, false}};
};
