/*
 * Lists tasks from a column table and adds two things to the base class template: a special font
 * for some rows, and three sort keys, 11 to 13, that have no column of their own. Other columns
 * are compared by the base.
 */
#include "ArdoItemDisplayTask.h"

#include "ArdoIcons.h"

#include <climits>

namespace {

using TaskItem = ArdoItemTask;
using Order = ArdoColumnOrder;
using Cell = ArdoDisplayCell;

// The acceptance state's word; other states show nothing.
Cell Acceptance(const TaskItem& item)
{
    // The state is also the key, so Pending (-1) comes before Rejected (0) and Accepted (1), in
    // any language. An unnamed state still orders by its number.
    const int state = item.GetValues().state;
    const wchar_t* word = state == -1 ? L"Pending" : state == 0 ? L"Rejected" : state == 1 ? L"Accepted" : nullptr;
    return {word != nullptr ? TwTranslate(word) : std::wstring(), state};
}

// These ten rows are columns 0 to 9, so the sort keys from 11 up do not clash with them.
const ArdoDisplayColumn<TaskItem> kTaskColumns[] = {
    {L"Name", 0, Order::Text, &ArdoNameCell<TaskItem>},
    {L"Identity code", 0, Order::Text, [](const TaskItem& item) { return Cell::Text(item.GetValues().identityCode); }},
    {L"Realization (%)", 0, Order::Integer, [](const TaskItem& item) { return Cell::Integer(item.GetValues().realizationPercent); }},
    {L"Accepted", 0, Order::Integer, &Acceptance},
    {L"Assigner", 0, Order::Text, [](const TaskItem& item) { return Cell::Text(item.GetAssignerName()); }},
    {L"Receptor", 0, Order::Text, [](const TaskItem& item) { return Cell::Text(item.GetReceptorName()); }},
    {L"Wanted initial date/time", 0, Order::Date,
     [](const TaskItem& item) { return Cell::Date(item.GetValues().wantedInitialDate, L"%d/%m/%Y %H:%M"); }},
    {L"End date/time", 0, Order::Date, [](const TaskItem& item) { return Cell::Date(item.GetValues().finalDate, L"%d/%m/%Y %H:%M"); }},
    {L"Is obsolete", 0, Order::Flag, [](const TaskItem& item) { return Cell::Flag(item.GetValues().isObsolete, L"True", L"False"); }},
    {L"ID", 0, Order::Integer, &ArdoIdCell<TaskItem>},
};

// Key 11's rank of the value of record field 28: values below 1 first in
// increasing order, then the others in decreasing order.
int64_t Rank(int value) { return value < 1 ? value : static_cast<int64_t>(INT_MAX) - value; }

}  // namespace

ArdoItemDisplayTask::ArdoItemDisplayTask() : ArdoItemDisplayColumns(kTaskColumns) {}

juce::Font ArdoItemDisplayTask::GetCellFont(ArdoItem* item, int column) const
{
    const TaskItem* task = Typed(item);
    // A task whose receptor user id is 0 is written in italics in all its columns; other rows keep
    // the base font.
    if (task == nullptr || task->GetValues().receptorUserId != 0)
        return ArdoItemDisplay::GetCellFont(item, column);
    return DefaultFont().withHeight(12.0f).italicised();
}

juce::Image ArdoItemDisplayTask::GetTypeIcon(ArdoItem*) const { return ArdoGetItemTypeIcon(12); }

int ArdoItemDisplayTask::Compare(ArdoItem* a, ArdoItem* b, int column) const
{
    const TaskItem* first = Typed(a);
    const TaskItem* second = Typed(b);
    // Keys 11 to 13 must be caught here, since the base answers 0, meaning equal, for a column
    // beyond the table.
    if (first == nullptr || second == nullptr || column < 11 || column > 13)
        return ArdoItemDisplayColumns::Compare(a, b, column);
    const auto& x = first->GetValues();
    const auto& y = second->GetValues();
    switch (column) {
    case 11: {
        // For example, -3 and 0 keep their values, while 5 becomes 2147483642 and 1 becomes
        // 2147483646, giving the order -3, 0, 5, 1.
        const int64_t rankX = Rank(x.intField28);
        const int64_t rankY = Rank(y.intField28);
        return rankX == rankY ? 0 : (rankX > rankY ? 1 : -1);
    }
    // Keys 12 and 13 wrap plain integers in cells to reuse the comparison of integer columns.
    case 12: return ArdoCompareCells(Order::Integer, Cell::Integer(x.intField14), Cell::Integer(y.intField14));
    default: return ArdoCompareCells(Order::Integer, Cell::Integer(x.intField15), Cell::Integer(y.intField15));
    }
}
