#pragma once

// Tables and insertion points of content XML, as both content updaters
// build them. A "TABLE" instruction inserts a new table at the insertion
// index; "TABLECELL" instructions move the insertion index into a cell's
// text (which lies in the table's own story) and back; the closing "TABLE"
// moves it behind the table's anchor. Tables nest: a table opened inside a
// cell is the current one until it closes. What is left open stays open for
// the next walk.

#include "ITextModel.h"
#include "TwException.h"
#include "InterfacePtr.h"
#include "UIDRef.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

class ITableModel;

// A field read as a number in the "C" locale; none when it is not one.
template <class T>
std::optional<T> TwReadNumber(const std::wstring& field);

// Reads numbers from the fields starting at `first` until one is missing or
// unreadable; the values not read stay as they were.
template <class T>
void TwReadFields(const std::vector<std::wstring>& fields, size_t first, std::initializer_list<T*> values)
{
    size_t at = first;
    for (T* value : values) {
        if (at >= fields.size())
            return;
        const std::optional<T> read = TwReadNumber<T>(fields[at++]);
        if (!read)
            return;
        *value = *read;
    }
}

// A "TABLE" instruction asking for more cells than a table of content may
// have (TwContentTables::kMaxCells): the update of the text stops there.
struct TwTableTooLarge : TwException {
    explicit TwTableTooLarge(const std::wstring& text) : TwException(text) {}
};

class TwContentTables {
public:
    // The most cells (all rows, header and footer rows too, times the
    // columns) one table of content may have.
    static constexpr int64_t kMaxCells = 100000;

    // A table cell being filled.
    struct OpenCell {
        int32_t row = 0;
        int32_t column = 0;
        int32_t textStart = 0;
        UID table;
    };

    // A "TABLE" value. "on:<uid>:<body rows>:<columns>:<header rows>:<footer
    // rows>" inserts a table at the index of the current text and answers
    // true (the index stays in front of the table's anchor); any other value
    // closes the current table, moves the index behind its anchor and
    // answers false. Throws TwTableTooLarge for a table beyond kMaxCells.
    bool Table(ITextModel* story, const std::wstring& data, int32_t& index);
    // A "TABLECELL" value for the current table ("on:<row>:<column>:<row
    // span>:<column span>" merges the area when it is larger than one cell
    // and moves the index to the cell's text; "off" moves it back). Nothing
    // without a current table.
    void Cell(ITextModel* story, const std::wstring& data, int32_t& index);

    // The text insertion goes into: the open cell's table story, else the
    // story. Valid until the next call.
    ITextModel* CurrentText(ITextModel* story);
    // The current table (null without one).
    InterfacePtr<ITableModel> QueryCurrentTable(IDataBase* db) const;
    // True while insertion goes into a cell.
    bool InCell() const { return !fOpenCells.empty(); }
    // Drops the reference on the cell text.
    void ReleaseText() { fCellText.reset(); }

    // Table anchor characters from the index on.
    static int32_t CountTableAnchors(ITextModel* text, int32_t index);

    const std::vector<UID>& GetOpenTables() const { return fOpenTables; }
    const std::vector<OpenCell>& GetOpenCells() const { return fOpenCells; }
    const std::vector<int32_t>& GetResumePositions() const { return fResumePositions; }

private:
    void CreateTable(ITextModel* text, const std::wstring& data, int32_t index);

    std::vector<UID> fOpenTables;
    std::vector<OpenCell> fOpenCells;
    std::vector<int32_t> fResumePositions;
    InterfacePtr<ITextModel> fCellText;
};

// Inserts an insertion point with the id at the index (a U+FEFF carrying the
// insertion-point attribute, made by the model's tag utilities): the
// characters inserted, 0 for the id 0 or without the tag utilities.
int32_t TwInsertInsPoint(ITextModel* text, int32_t index, int32_t id);
// Text inserted right behind an insertion point takes the point's attribute
// along, as typed text does; this takes it off the inserted range again, so
// that the point stays one character.
void TwKeepInsPointAlone(ITextModel* text, int32_t start, int32_t length);
