#pragma once

// The stand-in's composed text as its renderer sets it, and the text
// adornments drawn with it (ITextAdornment.h).
//
// A column's text is a grid: lines broken at paragraph returns and where the
// column is full, 14.4 points apart from the column's top, each character a
// 6-point cell from the column's left (a return ends its line in a cell of
// its own that shows nothing), the baseline 12 points below the line's top.
// A line is shown while its baseline lies inside the column. Wax runs are
// the stretches of a line inside one character attribute run, an inline
// object's anchor a run of its own.

#include "HostGeometry.h"
#include "UIDRef.h"

#include <cstdint>
#include <string>
#include <vector>

class HostGraphicsPort;
class IDataBase;

inline constexpr double kHostGridCellWidth = 6;
inline constexpr double kHostGridLineHeight = 14.4;
inline constexpr double kHostGridBaseline = 12;

// A shown line: its first index, its characters (a return included) and its
// top.
struct HostGridLine {
    int32_t start = 0;
    int32_t count = 0;
    PMReal top = 0;
};

// The lines of `shown` (the text from the story index `start`) in the
// column's bounds (spread coordinates).
std::vector<HostGridLine> HostGridLines(const std::wstring& shown, int32_t start, const PMRect& bounds);

// The text adornments of the column's runs at the drawing flags, recorded
// in spread coordinates: those that draw behind the text into `behind`, the
// others into `front`.
void HostDrawColumnAdornments(IDataBase* db, UID column, HostGraphicsPort& behind, HostGraphicsPort& front,
                              int32_t flags);

// The adornments of every text column the spread shows (its visible items,
// deep), recorded in the order they draw.
void HostDrawSpreadAdornments(const UIDRef& spread, HostGraphicsPort& port, int32_t flags);
