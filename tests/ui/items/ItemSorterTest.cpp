// The sorter: one or more columns through the items' display, ascending and
// descending, and the orders of text, integer and date columns.

#include "ArdoItemDisplay.h"
#include "ArdoItemSorter.h"
#include "ArdoItemTypes.h"
#include "ItemRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <tuple>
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

namespace {

// One value put into every field of a record past the type and the id, so
// that each column of each type meets it (a field of another kind reads as
// empty or 0).
xsd__anyType* Extreme(int flavour)
{
    switch (flavour) {
    case 0: return Int(INT_MAX);
    case 1: return Int(INT_MIN);
    case 2: return Int(-1);
    case 3: return Int(0);
    case 4: return Int(1);
    case 5: return Int(1 << 30);
    case 6: return Int(-(1 << 30));
    case 7: return Text(L"");
    case 8: return Text(L" 9");
    case 9: return Text(L"a10");
    case 10: return Text(L"A010");
    case 11: return Text(L"a 10 b");
    case 12: return Text(L"\u00e9t\u00e9 2");
    case 13: return DateTime("9999-12-31 23:59:59");
    case 14: return DateTime("1970-01-01 00:00:00");
    case 15: return Text(L"2026-13-45 99:99:99");
    case 16: return Date("2026-02-30");
    default: return Bool(true);
    }
}
constexpr int kFlavours = 18;
constexpr int kIds[kFlavours] = {INT_MAX, INT_MIN, -1, 0, 1, 1 << 30, -(1 << 30), 2, 3, 800, 801, 802, 803, 804, 805, 806, 807, 808};
constexpr int kEveryType[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 16, 18};

Held ExtremeItem(int type, int flavour)
{
    auto* array = new tws__array;
    array->Resize(48);
    *array->GetItemSlot(0) = Int(type);
    *array->GetItemSlot(1) = Int(kIds[flavour]);
    for (int field = 2; field < 48; ++field)
        *array->GetItemSlot(field) = Extreme(flavour);
    std::unique_ptr<tws__array> fields(array);
    std::unique_ptr<SOBase> object(SOBase::Create(fields.get()));
    return Held(ArdoItem::FromServerItem(*object, false));
}

// Advertisements of both CEs of the fixture with fields of every kind, some
// missing, some of another kind than their definition, extreme values.
std::vector<Held> ExtremeAds()
{
    const auto field = [](int id, int kind, const wchar_t* value) {
        return List({Int(id), Text(L"f"), Text(value), Int(kind)});
    };
    const std::tuple<int, int, xsd__anyType*> ads[] = {
        {901, 1, List({field(70, 2, L"2147483647"), field(71, 1, L"a10")})},
        {902, 1, List({field(70, 2, L"-1"), field(71, 1, L"A010")})},
        {903, 1, List({field(70, 2, L"-2147483648"), field(72, 3, L"0.3")})},
        {904, 1, List({field(70, 3, L"0.9"), field(72, 3, L"1.5")})},
        {905, 1, List({field(70, 1, L"x"), field(72, 3, L"nan")})},
        {906, 1, List({field(72, 3, L"1.2")})},
        {907, 2, List({field(80, 1, L"b"), field(70, 2, L"5")})},
        {908, 2, List({field(80, 4, L"20260101")})},
        {909, 0, List({field(70, 2, L"0")})},
        {910, 1, List({field(70, 4, L"bad"), field(71, 7, L"list")})},
    };
    std::vector<Held> held;
    for (const auto& [id, ce, fields] : ads)
        held.push_back(Take(Record(9, id, {{15, Int(ce)}, {10, fields}})));
    return held;
}

// Checks that the sorter is a strict weak ordering over the items: never
// before itself, never both ways, transitive, and "neither before the
// other" transitive too. Answers the first breach found, empty when none.
std::string FirstBreach(const std::vector<ArdoItem*>& items, const ArdoItemSorter& sorter)
{
    const size_t n = items.size();
    std::vector<std::vector<char>> before(n, std::vector<char>(n));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            before[i][j] = sorter.Compare(items[i], items[j]);
    const auto name = [&](size_t i) {
        return std::to_string(items[i]->GetType()) + ":" + std::to_string(items[i]->GetId());
    };
    const auto equivalent = [&](size_t i, size_t j) { return !before[i][j] && !before[j][i]; };
    for (size_t i = 0; i < n; ++i) {
        if (before[i][i])
            return name(i) + " before itself";
        for (size_t j = 0; j < n; ++j) {
            if (before[i][j] && before[j][i])
                return name(i) + " and " + name(j) + " both ways";
            for (size_t k = 0; k < n; ++k) {
                if (before[i][j] && before[j][k] && !before[i][k])
                    return name(i) + " < " + name(j) + " < " + name(k) + " but not " + name(i) + " < " + name(k);
                if (equivalent(i, j) && equivalent(j, k) && !equivalent(i, k))
                    return name(i) + " ~ " + name(j) + " ~ " + name(k) + " but not " + name(i) + " ~ " + name(k);
            }
        }
    }
    return {};
}

std::vector<ArdoItem*> Pointers(const std::vector<Held>& held)
{
    std::vector<ArdoItem*> items;
    for (const Held& item : held)
        items.push_back(item.get());
    return items;
}

}  // namespace

// Every column of every type (and the columns beyond, and -1) orders items
// with extreme values strictly and weakly, both ways: integers at the ends
// of their range do not wrap, decimals less than 1 apart are told apart,
// advertisements of other CEs, without a field or with a field of another
// kind stay in one order. A list of every type at once keeps the types
// apart, and sorts without reading outside its items.
TEST(ItemSorter, ExtremeValuesOfEveryTypeOrderStrictlyAndWeakly)
{
    std::vector<Held> all;
    std::vector<ArdoItem*> mixed;  // a few of each type
    for (int type : kEveryType) {
        std::vector<Held> ofType;
        for (int flavour = 0; flavour < kFlavours; ++flavour)
            ofType.push_back(ExtremeItem(type, flavour));
        if (type == 9)
            for (Held& ad : ExtremeAds())
                ofType.push_back(std::move(ad));
        const ArdoItemDisplay* display = ArdoItemDisplay::GetDisplay(type);
        const int columns = display != nullptr ? display->GetColumnCount(1) : 0;
        for (int column = -1; column <= columns + 1; ++column)
            for (bool forwards : {true, false}) {
                ArdoItemSorter sorter;
                sorter.SetSortColumn(column, forwards);
                EXPECT_EQ(FirstBreach(Pointers(ofType), sorter), "")
                    << "type " << type << " column " << column << (forwards ? " up" : " down");
            }
        for (size_t i = 0; i < ofType.size(); i += 6)
            mixed.push_back(ofType[i].get());
        for (Held& item : ofType)
            all.push_back(std::move(item));
    }
    for (int column = -1; column <= 14; ++column) {
        const bool forwards = column % 2 == 0;
        ArdoItemSorter sorter;
        sorter.SetSortColumns({{column, forwards}, {1, true}});
        EXPECT_EQ(FirstBreach(mixed, sorter), "") << "mixed, column " << column;
        std::vector<ArdoItem*> items = Pointers(all);
        std::sort(items.begin(), items.end(), sorter);
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), sorter)) << column;
        // The types in turn, in the direction of the first column.
        for (size_t i = 1; i < items.size(); ++i) {
            const int previous = items[i - 1]->GetType();
            const int next = items[i]->GetType();
            EXPECT_TRUE(previous == next || (forwards ? previous < next : previous > next))
                << previous << " before " << next << ", column " << column;
        }
    }
}
