#pragma once

// Text as the stand-in host sets it, shared by the composed lines, the
// renderer of views and snapshots, the text adornments and the PDF export,
// so that all of them show the same lines.
//
// A column sets its part of the story in its text area (the column's bounds
// less its frame's inset) from the area's top: lines broken at paragraph
// returns and forced line breaks, else after the last space, hard hyphen,
// discretionary hyphen or zero-width space that lets the line fit, measured
// with the advance widths of each run's font (the font manager's, the
// default font where a run names none or one not installed) at its point
// size. A word wider than the line is cut where it no longer fits. Nothing
// is hyphenated or justified. A line's height is 120 % of its largest point
// size, its baseline the largest ascent below its top. A table's anchor
// character makes a line of its own as high as the table. A line shows while
// its baseline (a table: its bottom) lies inside the area.

#include "HostGeometry.h"
#include "IDataBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HostFont;
class ITextModel;

struct HostSetLine {
    int32_t start = 0;  // story index of the first character
    int32_t count = 0;  // its characters, a line-ending return included
    PMReal top = 0;     // spread coordinates
    PMReal height = 0;
    PMReal baseline = 0;
    bool hyphenated = false;  // ends at a discretionary hyphen, shown as a hyphen
    bool shown = false;       // inside the text area
    std::vector<PMReal> x;     // each character's left edge
    std::vector<PMReal> width;  // each character's advance (0 for what shows nothing)
    UID table;                  // the table frame of a table's line
};

// Sets the text of one story; keeps what it measured (fonts, advances) for
// the next lines of the same story.
class HostTextSetter {
public:
    explicit HostTextSetter(const ITextModel& text);
    ~HostTextSetter();
    HostTextSetter(const HostTextSetter&) = delete;
    HostTextSetter& operator=(const HostTextSetter&) = delete;

    // The lines of [from, to) set in the area (spread coordinates) from its
    // top, every line of the range (those past the area's bottom not
    // shown); with `fitting`, only the lines that show.
    std::vector<HostSetLine> Set(int32_t from, int32_t to, const PMRect& area, bool fitting = false);

    // The font a character is drawn with (null: none is installed) and its
    // point size.
    const HostFont* FontAt(int32_t index);
    double SizeAt(int32_t index);

    // Whether the character shows a glyph.
    static bool Draws(wchar_t c);

private:
    struct Run;
    const Run& RunAt(int32_t index);
    double Advance(int32_t index, wchar_t c);

    const ITextModel& fText;
    std::unique_ptr<Run> fRun;
    std::map<std::pair<std::wstring, std::wstring>, HostFont*> fFonts;
    std::map<std::pair<const HostFont*, std::pair<double, wchar_t>>, double> fAdvances;
};

// A table as the text setting sets it at the top left of its anchor's line:
// each cell's box (spread coordinates) and the lines of its text that
// show, set 4 points inside it, in the cells' story.
struct HostSetTable {
    struct Cell {
        PMRect box;
        std::vector<HostSetLine> lines;
    };
    HostSetTable(IDataBase* db, UID tableFrame, const PMPoint& topLeft);
    ~HostSetTable();
    HostSetTable(const HostSetTable&) = delete;
    HostSetTable& operator=(const HostSetTable&) = delete;

    std::vector<Cell> cells;
    ITextModel* text = nullptr;               // the cells' story, referenced
    std::wstring characters;                  // its text
    std::unique_ptr<HostTextSetter> setter;   // its fonts and sizes
};

// The text area of a frame column or text-on-path object (spread
// coordinates): its bounds less its text frame's inset.
PMRect HostColumnTextArea(IDataBase* db, UID column);

// The lines of the part of its story a column shows, set in its text area.
std::vector<HostSetLine> HostSetColumn(IDataBase* db, UID column);

// How many characters of [from, to) of the story the lines that show in
// the column's text area hold.
int32_t HostFitColumn(IDataBase* db, UID column, const ITextModel& text, int32_t from, int32_t to);
