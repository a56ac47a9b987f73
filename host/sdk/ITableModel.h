#pragma once

// Tables. A table is anchored in a story at a table anchor character: the
// owned item there is the table frame (interface 0xB62E), which gives the
// table model. The model has rows and columns with their sizes and a grid of
// cells, some merged over several rows and columns (the anchor cell, its
// top-left grid cell, stands for the merged area). A text cell's text lies
// in the table's own story (the text container, 0x26C, gives each cell's
// range; each range ends with the cell's end character); a graphic cell
// holds a page item.

#include "AttributeBossList.h"
#include "HostGeometry.h"
#include "HostLayoutIDs.h"
#include "IPMUnknown.h"
#include "UIDRef.h"

#include <vector>

struct GridAddress {
    int32_t row = 0;
    int32_t col = 0;
    friend bool operator==(const GridAddress&, const GridAddress&) = default;
};

struct GridSpan {
    int32_t rows = 1;
    int32_t cols = 1;
    friend bool operator==(const GridSpan&, const GridSpan&) = default;
};

// Rows [top, bottom) and columns [left, right).
struct GridArea {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    friend bool operator==(const GridArea&, const GridArea&) = default;
};

class ITableModel : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLEMODEL;

    virtual int32_t GetTotalRows() const = 0;
    virtual int32_t GetTotalCols() const = 0;
    virtual int32_t GetHeaderRowCount() const = 0;
    virtual int32_t GetFooterRowCount() const = 0;
    virtual PMReal GetRowHeight(int32_t row) const = 0;
    virtual PMReal GetColWidth(int32_t col) const = 0;

    // The anchor of the cell covering the grid cell.
    virtual GridAddress GetCellAnchor(const GridAddress& cell) const = 0;
    virtual GridSpan GetCellSpan(const GridAddress& anchor) const = 0;
    virtual GridArea GetCellArea(const GridAddress& anchor) const = 0;
    // The anchors of every cell, row by row (each merged cell once).
    virtual std::vector<GridAddress> GetCellAnchors() const = 0;
    // kTextCellContentBoss or kGraphicCellContentBoss.
    virtual ClassID GetCellContentKind(const GridAddress& anchor) const = 0;
    // The page item of a graphic cell.
    virtual UID GetCellGraphic(const GridAddress& anchor) const = 0;
    // The cell's bounds in the table's coordinates.
    virtual PMRect GetCellBounds(const GridAddress& anchor) const = 0;
    virtual UID GetTableStyleUID() const = 0;
    virtual UID GetTableTextModelUID() const = 0;
    virtual UID GetTableFrameUID() const = 0;

    // Editing (inside a command or transaction).
    virtual bool InsertRows(int32_t at, int32_t count, PMReal height) = 0;
    virtual bool InsertColumns(int32_t at, int32_t count, PMReal width) = 0;
    // Merges the area into one cell: the texts of its cells follow the
    // anchor's, separated by returns. False for an area that cuts through a
    // merged cell or lies outside the table.
    virtual bool MergeCells(const GridArea& area) = 0;
    virtual bool UnmergeCell(const GridAddress& anchor) = 0;
    virtual bool SetCellGraphic(const GridAddress& anchor, UID item) = 0;
    virtual void SetHeaderFooterRows(int32_t header, int32_t footer) = 0;
    virtual void SetTableStyleUID(UID style) = 0;
};

// The text of a table's cells (interface 0x26C on the table model).
class ITableTextContainer : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLETEXTCONTAINER;
    // The cell's range in the table's story: [start, end), the cell's end
    // character included. False for a cell that is not a text cell.
    virtual bool GetCellTextRange(const GridAddress& anchor, int32_t& start, int32_t& end) const = 0;
    // The cell holding a story index.
    virtual GridAddress GetCellOfIndex(int32_t index) const = 0;
};

// The table's story (interface 0xB64F on the table model).
class ITableTextModelRef : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLETEXTMODELREF;
    virtual UID GetTextModelUID() const = 0;
};

// The table frame (interface 0xB62E on the owned item of a table anchor).
class ITableFrame : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLEFRAME;
    virtual UID GetModelUID() const = 0;
    // Referenced.
    virtual ITableModel* QueryModel() const = 0;
    // The table's bounds in its own coordinates (from 0, 0).
    virtual PMRect GetBoundingBox() const = 0;
    // Table to text frame: the frame's column origin of the anchor.
    virtual PMMatrix GetMatrix() const = 0;
    // The text frame that shows the anchor (null reference when overset).
    virtual UIDRef GetFrameRef() const = 0;
};

// Graphic cells (interface 0xB677 on the table model).
class ITableGraphicCells : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLEGRAPHICCELLS;
    virtual UIDRef GetCellGraphicRef(const GridAddress& anchor) const = 0;
};

// Table attributes: each is an attribute object of a table attribute class
// with the value interface of its kind (those of text attributes: real,
// integer, flag, UID, a pair for stroke types) or a gradient.

// A gradient relative to the unit rectangle: centre, angle and length, and
// the highlight's angle and length.
class ITableAttrGradient : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLEATTRGRADIENT;
    virtual PMPoint GetCenter() const = 0;
    virtual PMReal GetAngle() const = 0;
    virtual PMReal GetLength() const = 0;
    virtual PMReal GetHiliteAngle() const = 0;
    virtual PMReal GetHiliteLength() const = 0;
    virtual void SetCenter(const PMPoint& center) = 0;
    virtual void SetAngle(PMReal angle) = 0;
    virtual void SetLength(PMReal length) = 0;
    virtual void SetHilite(PMReal length, PMReal angle) = 0;
};

// The attributes in force on the table, a row, a column or a cell
// (interface 0xB612 on the table model): the override set there, else the
// class's default (zero, off, no UID). Referenced; null for a class that
// is no table attribute or an interface its kind lacks. The readers of one
// value share its object: read it, and put a changed value in an object of
// one's own.
class ITableAttrAccessor : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLEATTRACCESSOR;
    virtual IPMUnknown* QueryTableAttribute(ClassID attributeClass, PMIID interfaceId) const = 0;
    virtual IPMUnknown* QueryRowAttribute(int32_t row, ClassID attributeClass, PMIID interfaceId) const = 0;
    virtual IPMUnknown* QueryColAttribute(int32_t col, ClassID attributeClass, PMIID interfaceId) const = 0;
    virtual IPMUnknown* QueryCellAttribute(const GridAddress& cell, ClassID attributeClass,
                                           PMIID interfaceId) const = 0;
    // Host side (inside a transaction): adds overrides.
    virtual void AddTableOverrides(const AttributeBossList& attributes) = 0;
    virtual void AddRowOverrides(int32_t row, const AttributeBossList& attributes) = 0;
    virtual void AddColOverrides(int32_t col, const AttributeBossList& attributes) = 0;
    virtual void AddCellOverrides(const GridAddress& anchor, const AttributeBossList& attributes) = 0;
};

// Applying attribute overrides (interface 0xB63B on the table model); each
// call is one undo step. Rows or columns outside the table fail.
class ITableCommands : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLECOMMANDS;
    virtual ErrorCode ApplyTableOverrides(const AttributeBossList& attributes) = 0;
    virtual ErrorCode ApplyRowOverrides(int32_t first, int32_t count, const AttributeBossList& attributes) = 0;
    virtual ErrorCode ApplyColumnOverrides(int32_t first, int32_t count, const AttributeBossList& attributes) = 0;
    virtual ErrorCode ApplyCellOverrides(const GridArea& area, const AttributeBossList& attributes) = 0;
    // Merges the area into one cell (see ITableModel::MergeCells).
    virtual ErrorCode MergeCells(const GridArea& area) = 0;
    // Makes the cell a graphic cell holding the page item (a frame outside
    // any hierarchy); the cell's text goes.
    virtual ErrorCode SetCellGraphic(const GridAddress& anchor, UID item) = 0;
};

// Inserting tables into text (utility 0xB624, reached with Utils<>).
class ITableUtils : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITABLEUTILS;
    // Inserts a table anchored at the story index, one undo step: header,
    // body and footer rows of the row height, columns of the column width,
    // text cells (the cell kind kTextCellContentBoss is the only one). The
    // new table's model, or kInvalidUID when the index is not in the story,
    // a count is out of range or the story is locked.
    virtual UID InsertTable(const UIDRef& story, int32_t index, int32_t bodyRows, int32_t columns,
                            int32_t headerRows, int32_t footerRows, PMReal rowHeight, PMReal columnWidth,
                            ClassID cellKind) const = 0;
};
