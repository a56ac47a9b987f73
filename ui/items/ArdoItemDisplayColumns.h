#pragma once

// The fixed columns of an item display as one table: per column its header
// (English, translated once on first use), its initial width, how two items
// are ordered under it, and the cell of an item. Cells and orders answer
// the base display's defaults for items of another type and for columns
// beyond the table.

#include "ArdoItemDisplay.h"
#include "ArdoItem.h"
#include "TwDateUtils.h"
#include "TwTranslate.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

// How a column orders two items: integer (by value), flag (0 before 1),
// date (by the time values) or text (natural and without regard to case).
enum class ArdoColumnOrder { Integer, Flag, Date, Text };

// A cell: the text shown and the number that integer, flag and date
// columns order by.
struct ArdoDisplayCell {
    std::wstring text;
    int64_t key = 0;

    static ArdoDisplayCell Integer(int value) { return {std::to_wstring(value), value}; }
    static ArdoDisplayCell Text(std::wstring text) { return {std::move(text), 0}; }
    // A flag written as the translated word for set or for clear.
    static ArdoDisplayCell Flag(bool set, const wchar_t* setWord, const wchar_t* clearWord)
    {
        return {TwTranslate(set ? setWord : clearWord), set ? 1 : 0};
    }
    // A server date-time text written with a format, ordered by its time
    // value (0 when unreadable).
    static ArdoDisplayCell Date(const std::string& serverText, const wchar_t* format)
    {
        return {TwFormatServerDateTime(serverText, format), static_cast<int64_t>(TwParseDateTime(serverText))};
    }
};

// Orders two cells of a column; also serves displays with columns beyond
// their table.
int ArdoCompareCells(ArdoColumnOrder order, const ArdoDisplayCell& a, const ArdoDisplayCell& b);

// The name and id cells that most displays share.
template <class Item>
ArdoDisplayCell ArdoNameCell(const Item& item)
{
    return ArdoDisplayCell::Text(item.GetName());
}
template <class Item>
ArdoDisplayCell ArdoIdCell(const Item& item)
{
    return ArdoDisplayCell::Integer(item.GetId());
}

template <class Item>
struct ArdoDisplayColumn {
    const wchar_t* header;
    int width;  // 0: the list's default
    ArdoColumnOrder order;
    ArdoDisplayCell (*cell)(const Item& item);
};

// The columns of displays that show a name and an id only.
template <class Item>
inline const ArdoDisplayColumn<Item> kArdoNameIdColumns[] = {
    {L"Name", 0, ArdoColumnOrder::Text, &ArdoNameCell<Item>},
    {L"ID", 0, ArdoColumnOrder::Integer, &ArdoIdCell<Item>},
};

// A column whose cell is painted in a colour the item carries (0xRRGGBB).
template <class Item>
struct ArdoStageColourColumn {
    int column = -1;
    int (*colour)(const Item& item) = nullptr;
};

template <class Item>
class ArdoItemDisplayColumns : public ArdoItemDisplay {
public:
    explicit ArdoItemDisplayColumns(std::span<const ArdoDisplayColumn<Item>> columns,
                                    ArdoStageColourColumn<Item> stage = {})
        : fColumns(columns), fStage(stage)
    {
    }

    juce::Colour GetCellColour(ArdoItem* item, int column) const override
    {
        const Item* typed = Typed(item);
        if (typed == nullptr || column != fStage.column)
            return ArdoItemDisplay::GetCellColour(item, column);
        return StageCellColour(fStage.colour(*typed));
    }

    juce::Colour GetTextColour(ArdoItem* item, int column) const override
    {
        const Item* typed = Typed(item);
        if (typed == nullptr || column != fStage.column)
            return ArdoItemDisplay::GetTextColour(item, column);
        return StageTextColour(fStage.colour(*typed));
    }

    int GetColumnCount(int) const override { return static_cast<int>(fColumns.size()); }

    std::wstring GetColumnHeader(int column, int) const override
    {
        std::call_once(fHeadersOnce, [this] {
            for (const auto& each : fColumns)
                fHeaders.push_back(TwTranslate(each.header));
        });
        return Known(column) ? fHeaders[column] : std::wstring();
    }

    int GetColumnWidth(int column, int) const override { return Known(column) ? fColumns[column].width : 0; }

    std::wstring GetCellText(ArdoItem* item, int column) const override
    {
        const Item* typed = Typed(item);
        return typed != nullptr && Known(column) ? fColumns[column].cell(*typed).text : std::wstring();
    }

    int Compare(ArdoItem* a, ArdoItem* b, int column) const override
    {
        const Item* first = Typed(a);
        const Item* second = Typed(b);
        if (first == nullptr || second == nullptr || !Known(column))
            return 0;
        const auto& each = fColumns[column];
        return ArdoCompareCells(each.order, each.cell(*first), each.cell(*second));
    }

protected:
    // The action that ArdoUI installed for the type.
    std::unique_ptr<ArdoMenuAction> MakeMenuAction() const override { return ArdoMenuAction::Make(Item::kTypeCode); }

    // The item as the display's type, null for another type.
    static const Item* Typed(ArdoItem* item)
    {
        return item != nullptr && item->GetType() == Item::kTypeCode ? static_cast<const Item*>(item) : nullptr;
    }
    bool Known(int column) const { return column >= 0 && static_cast<size_t>(column) < fColumns.size(); }

private:
    std::span<const ArdoDisplayColumn<Item>> fColumns;
    ArdoStageColourColumn<Item> fStage;
    mutable std::once_flag fHeadersOnce;
    mutable std::vector<std::wstring> fHeaders;
};
