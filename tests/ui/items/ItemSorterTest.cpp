// The sorter: one or more columns through the items' display, ascending and
// descending, and the orders of text, integer and date columns.

#include "ArdoItemSorter.h"
#include "ArdoItemTypes.h"
#include "ItemRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace itemstest;

namespace {

// The ids of the items sorted with the sorter (a stable sort, so that
// equivalent items keep their order).
std::vector<int> Sorted(const std::vector<Held>& held, const ArdoItemSorter& sorter)
{
    std::vector<ArdoItem*> items;
    for (const Held& item : held)
        items.push_back(item.get());
    std::stable_sort(items.begin(), items.end(), sorter);
    std::vector<int> ids;
    for (ArdoItem* item : items)
        ids.push_back(item->GetId());
    return ids;
}

std::vector<Held> Users(std::initializer_list<std::pair<int, const wchar_t*>> users)
{
    std::vector<Held> held;
    for (const auto& [id, name] : users)
        held.push_back(Take(Record(13, id, {{4, Text(name)}})));
    return held;
}

}  // namespace

TEST(ItemSorter, NewSorterIsColumnZeroDescending)
{
    const ArdoItemSorter sorter;
    EXPECT_EQ(sorter.GetSortColumns(), (std::vector<ArdoItemSorter::SortColumn>{{0, false}}));
    ArdoItemSorter other;
    other.SetSortColumns(other.GetSortColumns());
    EXPECT_EQ(other.GetSortColumns().size(), 1u);
    other.AddSortColumn(3, true);
    other.SetSortColumn(2, true);
    EXPECT_EQ(other.GetSortColumns(), (std::vector<ArdoItemSorter::SortColumn>{{2, true}}));
}

// Names compare naturally and without regard to case; descending is the
// reverse except among equivalent items.
TEST(ItemSorter, NamesNaturallyBothWays)
{
    const std::vector<Held> users =
        Users({{701, L"name10"}, {702, L"NAME2"}, {703, L"Ana"}, {704, L"ana"}, {705, L"name1"}});
    ArdoItemSorter sorter;
    sorter.SetSortColumn(0, true);
    EXPECT_EQ(Sorted(users, sorter), (std::vector<int>{703, 704, 705, 702, 701}));
    sorter.SetSortColumn(0, false);
    EXPECT_EQ(Sorted(users, sorter), (std::vector<int>{701, 702, 705, 703, 704}));
    sorter.SetSortColumn(1, false);
    EXPECT_EQ(Sorted(users, sorter), (std::vector<int>{705, 704, 703, 702, 701}));
}

// Items equal in the first column are ordered by the second.
TEST(ItemSorter, SecondColumnBreaksTies)
{
    std::vector<Held> tasks;
    const std::tuple<int, int, const wchar_t*> rows[] = {
        {711, 1, L"b"}, {712, -1, L"z"}, {713, 1, L"a"}, {714, -1, L"c"}, {715, 2, L"a"}};
    for (const auto& [id, state, name] : rows)
        tasks.push_back(Take(Record(12, id, {{26, Int(state)}, {7, Text(name)}})));
    ArdoItemSorter sorter;
    sorter.SetSortColumns({{3, true}, {0, false}});
    EXPECT_EQ(Sorted(tasks, sorter), (std::vector<int>{712, 714, 711, 713, 715}));
    sorter.SetSortColumn(3, false);
    sorter.AddSortColumn(0, true);
    EXPECT_EQ(Sorted(tasks, sorter), (std::vector<int>{715, 713, 711, 714, 712}));
}

// Entities by creation date and by the stage names shown; instance groups
// by dates read with the year first.
TEST(ItemSorter, DatesAndStageNames)
{
    std::vector<Held> entities;
    entities.push_back(Take(Record(6, 721, {{19, DateTime("2026-02-01 09:00:00")}, {11, Int(1)}, {4, Int(21)}})));
    entities.push_back(Take(Record(6, 722, {{19, DateTime("2025-12-31 23:00:00")}, {11, Int(1)}, {4, Int(20)}})));
    entities.push_back(Take(Record(6, 723, {{19, DateTime("2026-02-01 08:59:00")}, {11, Int(1)}, {4, Int(99)}})));
    ArdoItemSorter sorter;
    sorter.SetSortColumn(8, true);
    EXPECT_EQ(Sorted(entities, sorter), (std::vector<int>{722, 723, 721}));
    // "", "Approved", "writing": an unknown stage first, then by name.
    sorter.SetSortColumn(2, true);
    EXPECT_EQ(Sorted(entities, sorter), (std::vector<int>{723, 721, 722}));

    std::vector<Held> groups;
    groups.push_back(Take(Record(2, 731, {{8, Date("2026-01-10")}})));
    groups.push_back(Take(Record(2, 732, {{8, Date("2025-11-02")}})));
    groups.push_back(Take(Record(2, 733, {{8, Date("2026-01-09")}})));
    sorter.SetSortColumn(1, true);
    EXPECT_EQ(Sorted(groups, sorter), (std::vector<int>{732, 733, 731}));
}

// A type without a display leaves every item equivalent; a column the
// display does not know (-1 when no header is sorted) orders nothing.
TEST(ItemSorter, NoDisplayOrUnknownColumnKeepsTheOrder)
{
    std::vector<Held> sketches;
    for (int id : {743, 741, 742})
        sketches.push_back(Take(Record(18, id, {{3, Text(std::to_wstring(id))}})));
    ArdoItemSorter sorter;
    sorter.SetSortColumn(0, true);
    EXPECT_EQ(Sorted(sketches, sorter), (std::vector<int>{743, 741, 742}));
    EXPECT_FALSE(sorter.Compare(sketches[1].get(), sketches[0].get()));
    const std::vector<Held> users = Users({{752, L"b"}, {751, L"a"}});
    sorter.SetSortColumn(-1, true);
    EXPECT_EQ(Sorted(users, sorter), (std::vector<int>{752, 751}));
}

// The tasks' keys beyond their columns: 10 never orders, 11 puts values
// below 1 first ascending and then the others descending, 12 and 13 order
// by record fields 14 and 15.
TEST(ItemSorter, TaskKeysBeyondTheColumns)
{
    std::vector<Held> tasks;
    const std::tuple<int, int, int> rows[] = {{761, 3, 5}, {762, -5, 1}, {763, 1, 9}, {764, 0, 2}};
    for (const auto& [id, field28, field14] : rows)
        tasks.push_back(Take(Record(12, id, {{28, Int(field28)}, {14, Int(field14)}, {15, Int(-field14)}})));
    ArdoItemSorter sorter;
    sorter.SetSortColumn(10, true);
    EXPECT_EQ(Sorted(tasks, sorter), (std::vector<int>{761, 762, 763, 764}));
    sorter.SetSortColumn(11, true);
    EXPECT_EQ(Sorted(tasks, sorter), (std::vector<int>{762, 764, 761, 763}));
    sorter.SetSortColumn(12, true);
    EXPECT_EQ(Sorted(tasks, sorter), (std::vector<int>{762, 764, 761, 763}));
    sorter.SetSortColumn(13, true);
    EXPECT_EQ(Sorted(tasks, sorter), (std::vector<int>{763, 761, 764, 762}));
}
