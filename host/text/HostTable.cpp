// Tables: the table frame anchored in a story, the table model with its
// rows, columns and merged cells, and the cells' text in the table's story.

#include "HostLayoutInternal.h"
#include "HostUtils.h"
#include "ILayout.h"
#include "ITableModel.h"
#include "ITextModel.h"

#include <algorithm>

using namespace HostInternal;

namespace HostInternal {
// Declared this early because TableUtilsImpl::InsertTable calls it from the unnamed namespace,
// while the definition comes after the implementation classes it has to cast to.
UID NewTableObjects(IDataBase* db, UID story, int32_t index, int32_t rows, int32_t columns, PMReal rowHeight,
                    PMReal columnWidth);
}

namespace {

// Ends each cell's text in the table's story.
constexpr wchar_t kCellEnd = 0x1F;

// One cell of the grid, addressed by its anchor, which is its top left position. A merged cell is
// a single Cell with larger spans; the positions it covers have no Cell of their own. Spans count
// from the anchor, so 1 by 1 is a plain cell.
struct Cell {
    int32_t row = 0;
    int32_t col = 0;
    int32_t rows = 1;
    int32_t cols = 1;
    bool graphic = false;
    // Read as the cell's content only while graphic is true.
    UID item;

    GridArea Area() const { return {row, col, row + rows, col + cols}; }
    // The upper bounds are exclusive: a cell at row 1, col 2 with 2 rows and 3 cols covers rows 1
    // to 2 and columns 2 to 4. Area() uses the same half-open convention.
    bool Covers(int32_t r, int32_t c) const { return r >= row && r < row + rows && c >= col && c < col + cols; }
};

Cell SingleCell(int32_t row, int32_t col)
{
    Cell cell;
    cell.row = row;
    cell.col = col;
    return cell;
}

// Orders by row first, then column, so (1, 5) comes before (2, 0). The cells' texts stand in the
// story in this order too, so changing it would pair cells with the wrong text.
bool RowMajor(const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; }

// Keeps the grid and its text in step. The cells tile the grid without overlap, fCells is sorted
// row-major by anchor, and the cell at position i owns the i-th piece of the story ended by
// kCellEnd. Graphic cells count as well: they keep their terminator. An edit that adds or removes
// a cell must therefore add or remove one terminator at the matching place, or the cells after it
// would read their neighbours' text.
class TableModelImpl final : public CPMUnknown<ITableModel>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;

    int32_t GetTotalRows() const override { return static_cast<int32_t>(fRowHeights.size()); }
    int32_t GetTotalCols() const override { return static_cast<int32_t>(fColWidths.size()); }
    int32_t GetHeaderRowCount() const override { return fHeader; }
    int32_t GetFooterRowCount() const override { return fFooter; }
    PMReal GetRowHeight(int32_t row) const override { return At(fRowHeights, row); }
    PMReal GetColWidth(int32_t col) const override { return At(fColWidths, col); }

    // Takes any grid position, including one hidden under a merged cell, and answers with the
    // anchor of the cell covering it. The methods below match the anchor exactly, so callers
    // holding an arbitrary position resolve it here first. Outside the grid the answer is {-1,
    // -1}.
    GridAddress GetCellAnchor(const GridAddress& cell) const override
    {
        const Cell* found = Covering(cell.row, cell.col);
        return found != nullptr ? GridAddress{found->row, found->col} : GridAddress{-1, -1};
    }
    // A span of {0, 0} means that no cell is anchored here, which is also the answer for a
    // position covered by a merged cell anchored elsewhere.
    GridSpan GetCellSpan(const GridAddress& anchor) const override
    {
        const Cell* found = Find(anchor);
        return found != nullptr ? GridSpan{found->rows, found->cols} : GridSpan{0, 0};
    }
    GridArea GetCellArea(const GridAddress& anchor) const override
    {
        const Cell* found = Find(anchor);
        return found != nullptr ? found->Area() : GridArea{};
    }
    std::vector<GridAddress> GetCellAnchors() const override
    {
        std::vector<GridAddress> anchors;
        for (const Cell& cell : fCells)
            anchors.push_back({cell.row, cell.col});
        return anchors;
    }
    ClassID GetCellContentKind(const GridAddress& anchor) const override
    {
        const Cell* found = Find(anchor);
        if (found == nullptr)
            return kInvalidClass;
        return found->graphic ? kGraphicCellContentBoss : kTextCellContentBoss;
    }
    UID GetCellGraphic(const GridAddress& anchor) const override
    {
        const Cell* found = Find(anchor);
        return found != nullptr && found->graphic ? found->item : kInvalidUID;
    }
    // Bounds are relative to the table's own top left corner; TableFrameImpl::GetMatrix supplies
    // the offset to the column.
    PMRect GetCellBounds(const GridAddress& anchor) const override
    {
        const Cell* found = Find(anchor);
        if (found == nullptr)
            return PMRect();
        PMReal left = 0, top = 0, width = 0, height = 0;
        // One pass sums the columns before the cell into left and its own columns into width. With
        // widths 10, 20 and 30, a cell at column 1 spanning 2 gets left 10 and width 50. The row
        // loop does the same for top and height.
        for (int32_t c = 0; c < found->col + found->cols; ++c)
            (c < found->col ? left : width) += GetColWidth(c);
        for (int32_t r = 0; r < found->row + found->rows; ++r)
            (r < found->row ? top : height) += GetRowHeight(r);
        return PMRect(left, top, left + width, top + height);
    }
    UID GetTableStyleUID() const override { return fStyle; }
    UID GetTableTextModelUID() const override { return fStory; }
    UID GetTableFrameUID() const override { return fFrame; }

    // New rows go in front of row `at`; passing the row count appends them. Refused arguments
    // return before PreDirty, so the model is left untouched.
    bool InsertRows(int32_t at, int32_t count, PMReal height) override
    {
        if (at < 0 || at > GetTotalRows() || count < 1 || height <= 0)
            return false;
        PreDirty();
        fRowHeights.insert(fRowHeights.begin() + at, static_cast<size_t>(count), height);
        std::vector<Cell> added;
        // Cells at or below the insertion point move down, and cells that straddle it grow.
        // Inserting 2 rows at row 1 moves a cell from row 1 to row 3 and stretches one at row 0
        // from 3 rows to 5, while a single-row cell at row 0 stays as it is.
        for (Cell& cell : fCells) {
            if (cell.row >= at)
                cell.row += count;
            else if (cell.row + cell.rows > at)
                cell.rows += count;  // a merged cell across the new rows takes them in
        }
        // This has to run after the shift above, when Covering sees the final positions. Places
        // taken in by a stretched merged cell are skipped, since a second cell there would break
        // the tiling.
        for (int32_t r = at; r < at + count; ++r) {
            for (int32_t c = 0; c < GetTotalCols(); ++c) {
                if (Covering(r, c) == nullptr)
                    added.push_back(SingleCell(r, c));
            }
        }
        // The new cells are collected first and added together, because AddCells grows and sorts
        // fCells, which must not happen while a loop is walking it.
        AddCells(added);
        return true;
    }
    // The column counterpart of InsertRows. The new cells are scattered through the row-major
    // order, one group in each row, so their terminators land at several places in the story
    // rather than in one run.
    bool InsertColumns(int32_t at, int32_t count, PMReal width) override
    {
        if (at < 0 || at > GetTotalCols() || count < 1 || width <= 0)
            return false;
        PreDirty();
        fColWidths.insert(fColWidths.begin() + at, static_cast<size_t>(count), width);
        std::vector<Cell> added;
        for (Cell& cell : fCells) {
            if (cell.col >= at)
                cell.col += count;
            else if (cell.col + cell.cols > at)
                cell.cols += count;
        }
        // Every row is visited, but only the inserted columns can hold uncovered positions.
        for (int32_t r = 0; r < GetTotalRows(); ++r) {
            for (int32_t c = at; c < at + count; ++c) {
                if (Covering(r, c) == nullptr)
                    added.push_back(SingleCell(r, c));
            }
        }
        AddCells(added);
        return true;
    }
    // Merges the cells of a half-open area into its top left cell, keeping the text of all of
    // them. Fails without changing anything if the area leaves the grid, is empty, or cuts through
    // an existing merged cell.
    bool MergeCells(const GridArea& area) override
    {
        if (area.top < 0 || area.left < 0 || area.bottom > GetTotalRows() || area.right > GetTotalCols()
            || area.bottom <= area.top || area.right <= area.left)
            return false;
        std::vector<size_t> inside;
        for (size_t i = 0; i < fCells.size(); ++i) {
            const GridArea a = fCells[i].Area();
            // A cell that overlaps the area without lying wholly within it would be split by the
            // merge, so the request is refused. The comparisons are strict because cells that only
            // share an edge do not overlap.
            const bool meets = a.left < area.right && a.right > area.left && a.top < area.bottom && a.bottom > area.top;
            const bool within = a.left >= area.left && a.right <= area.right && a.top >= area.top && a.bottom <= area.bottom;
            if (meets && !within)
                return false;
            if (within)
                inside.push_back(i);
        }
        // A single cell filling the area is already merged, which counts as success with nothing
        // to do.
        if (inside.size() < 2)
            return inside.size() == 1;
        InterfacePtr<ITextModel> text(::GetDataBase(this), fStory, IID_ITEXTMODEL);
        if (!text)
            return false;
        PreDirty();
        // The other cells' texts join the anchor's, last first.
        std::wstring joined;
        // Going backwards keeps the remaining work valid: removing a later cell's text and
        // terminator does not move the ranges of earlier cells, and Range can still find those by
        // their unchanged indexes. Index 0 of inside, the anchor, is left out.
        for (size_t k = inside.size(); k-- > 1;) {
            int32_t start = 0, end = 0;
            Range(inside[k], start, end);
            // The range includes the terminator, hence the minus 1. Empty cells add nothing to
            // joined, so they leave no blank paragraphs.
            const std::wstring cellText = text->CopyRange(start, end - start - 1);
            if (!cellText.empty())
                joined = std::wstring(1, kTextChar_CR) + cellText + joined;
            // Removes the terminator along with the text, matching the removal of the Cell further
            // down.
            text->Delete(start, end - start);
        }
        int32_t start = 0, end = 0;
        Range(inside.front(), start, end);
        if (!joined.empty()) {
            // A length of 1 is the terminator alone. Merging "A", "B" and "C" gives joined as
            // return, B, return, C, which goes after A as it is; with an empty anchor the first
            // return is dropped and the text starts at B.
            if (end - start == 1)
                joined.erase(0, 1);  // an empty anchor cell takes the text without a leading return
            // Inserts in front of the anchor's terminator, so that the new text falls inside the
            // anchor's range.
            text->Insert(end - 1, joined);
        }
        Cell& anchor = fCells[inside.front()];
        anchor.rows = area.bottom - area.top;
        anchor.cols = area.right - area.left;
        // Erasing from the highest index down keeps the smaller indexes in inside correct. The
        // graphics of the absorbed cells are deleted with them, while the anchor keeps its own
        // content. The erase leaves the order intact, so no sort is needed.
        for (size_t k = inside.size(); k-- > 1;) {
            if (fCells[inside[k]].graphic)
                DeleteTree(::GetDataBase(this), fCells[inside[k]].item);
            fCells.erase(fCells.begin() + static_cast<std::ptrdiff_t>(inside[k]));
        }
        return true;
    }
    // The anchor keeps the whole text and each freed position becomes an empty 1 by 1 cell; text
    // joined by a merge is not handed back. A cell that is not merged returns true with no change,
    // and an unknown anchor returns false.
    bool UnmergeCell(const GridAddress& anchor) override
    {
        const Cell* found = Find(anchor);
        if (found == nullptr || (found->rows == 1 && found->cols == 1))
            return found != nullptr;
        PreDirty();
        // A copy is needed because found points at the very cell whose spans are reset on the next
        // lines, and the loops still need the old spans.
        const Cell merged = *found;
        Find(anchor)->rows = 1;
        Find(anchor)->cols = 1;
        std::vector<Cell> added;
        for (int32_t r = merged.row; r < merged.row + merged.rows; ++r) {
            for (int32_t c = merged.col; c < merged.col + merged.cols; ++c) {
                if (r != merged.row || c != merged.col)
                    added.push_back(SingleCell(r, c));
            }
        }
        AddCells(added);
        return true;
    }
    // Passing kInvalidUID turns the cell back into a text cell. The story is not touched either
    // way, so the cell's terminator stays and the indexes of the other cells still match.
    bool SetCellGraphic(const GridAddress& anchor, UID item) override
    {
        Cell* found = Find(anchor);
        if (found == nullptr)
            return false;
        PreDirty();
        found->graphic = item != kInvalidUID;
        found->item = item;
        return true;
    }
    void SetHeaderFooterRows(int32_t header, int32_t footer) override
    {
        PreDirty();
        // The header is settled first and the footer gets at most the rows left over, so the two
        // never overlap. In a table of 5 rows, a request for 4 and 3 becomes 4 and 1.
        fHeader = std::clamp(header, 0, GetTotalRows());
        fFooter = std::clamp(footer, 0, GetTotalRows() - fHeader);
    }
    void SetTableStyleUID(UID style) override
    {
        PreDirty();
        fStyle = style;
    }

    // Host side.
    void Create(int32_t rows, int32_t cols, PMReal rowHeight, PMReal colWidth, UID story, UID frame)
    {
        PreDirty();
        fRowHeights.assign(static_cast<size_t>(rows), rowHeight);
        fColWidths.assign(static_cast<size_t>(cols), colWidth);
        fStory = story;
        fFrame = frame;
        fCells.clear();
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                fCells.push_back(SingleCell(r, c));
        // One terminator for each cell gives every cell an empty text from the start: a 2 by 3
        // table begins with six of them at the front of its story.
        InterfacePtr<ITextModel> text(::GetDataBase(this), fStory, IID_ITEXTMODEL);
        if (text)
            text->Insert(0, std::wstring(fCells.size(), kCellEnd));
    }
    // The story range of the cell at `index` (row-major order).
    bool Range(size_t index, int32_t& start, int32_t& end) const
    {
        InterfacePtr<ITextModel> text(::GetDataBase(this), fStory, IID_ITEXTMODEL);
        if (!text || index >= fCells.size())
            return false;
        const std::wstring all = text->CopyRange(0, text->TotalLength());
        size_t at = 0;
        // Skips one terminator for each earlier cell. For a story of "ab", end, end, "c", end, the
        // ranges are 0 to 3, 3 to 4 and 4 to 6. The end is exclusive and takes in the terminator,
        // so an empty cell has length 1.
        for (size_t i = 0; i < index; ++i) {
            at = all.find(kCellEnd, at);
            if (at == std::wstring::npos)
                return false;
            ++at;
        }
        const size_t stop = all.find(kCellEnd, at);
        if (stop == std::wstring::npos)
            return false;
        start = static_cast<int32_t>(at);
        end = static_cast<int32_t>(stop) + 1;
        return true;
    }
    // Gives the position in fCells, which is also the number that Range expects. Any change to the
    // set of cells can make a stored index stale.
    int32_t IndexOf(const GridAddress& anchor) const
    {
        for (size_t i = 0; i < fCells.size(); ++i) {
            if (fCells[i].row == anchor.row && fCells[i].col == anchor.col)
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    size_t CellCount() const { return fCells.size(); }
    GridAddress AnchorN(size_t index) const { return {fCells[index].row, fCells[index].col}; }

    // The same sequence of calls both reads and writes, so the order here is the stored layout.
    // Adding or moving a field changes how existing data is read.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        XferReals(stream, fRowHeights);
        XferReals(stream, fColWidths);
        stream->XferInt32(fHeader);
        stream->XferInt32(fFooter);
        XferUID(stream, fStyle);
        XferUID(stream, fStory);
        XferUID(stream, fFrame);
        int32_t count = static_cast<int32_t>(fCells.size());
        stream->XferInt32(count);
        if (stream->IsReading()) {
            fCells.clear();
            // The loop also ends as soon as the stream leaves its good state, so a count larger
            // than the data does not keep adding cells.
            for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
                Cell cell;
                XferCell(stream, cell);
                fCells.push_back(cell);
            }
            return;
        }
        for (Cell& cell : fCells)
            XferCell(stream, cell);
    }
    // The style may be unset, and an unset style stays unset instead of going through the map.
    // Items are mapped only for graphic cells, the only ones whose item is used.
    void RemapUIDs(const UIDMap& map) override
    {
        fStyle = fStyle == kInvalidUID ? kInvalidUID : map(fStyle);
        fStory = map(fStory);
        fFrame = map(fFrame);
        for (Cell& cell : fCells) {
            if (cell.graphic)
                cell.item = map(cell.item);
        }
    }
    std::vector<UID> GraphicItems() const
    {
        std::vector<UID> items;
        for (const Cell& cell : fCells) {
            if (cell.graphic && cell.item != kInvalidUID)
                items.push_back(cell.item);
        }
        return items;
    }

private:
    // An index outside the list gives 0, so GetRowHeight and GetColWidth can be called with any
    // number.
    static PMReal At(const std::vector<PMReal>& values, int32_t index)
    {
        return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : 0;
    }
    static void XferReals(IPMStream* stream, std::vector<PMReal>& values)
    {
        int32_t count = static_cast<int32_t>(values.size());
        stream->XferInt32(count);
        // On reading, the list is sized from the stored count before the values are filled in. The
        // clamp turns a negative count into an empty list and caps the allocation at 100000
        // entries.
        if (stream->IsReading())
            values.assign(static_cast<size_t>(std::clamp(count, 0, 100000)), 0.0);
        for (PMReal& value : values)
            stream->XferReal(value);
    }
    static void XferCell(IPMStream* stream, Cell& cell)
    {
        stream->XferInt32(cell.row);
        stream->XferInt32(cell.col);
        stream->XferInt32(cell.rows);
        stream->XferInt32(cell.cols);
        stream->XferBool(cell.graphic);
        XferUID(stream, cell.item);
    }
    const Cell* Find(const GridAddress& anchor) const
    {
        for (const Cell& cell : fCells) {
            if (cell.row == anchor.row && cell.col == anchor.col)
                return &cell;
        }
        return nullptr;
    }
    // Reuses the const search. Without as_const the call would pick this same overload and recurse
    // forever. The pointer is valid only until fCells next grows, shrinks or is sorted.
    Cell* Find(const GridAddress& anchor) { return const_cast<Cell*>(std::as_const(*this).Find(anchor)); }
    const Cell* Covering(int32_t row, int32_t col) const
    {
        for (const Cell& cell : fCells) {
            if (cell.Covers(row, col))
                return &cell;
        }
        return nullptr;
    }
    // Adds new empty cells in row-major order, each with its empty text.
    void AddCells(std::vector<Cell> added)
    {
        for (Cell& cell : added)
            fCells.push_back(cell);
        // Shifting and stretching keep the old cells in their relative order, so this sort only
        // slots the new ones in between them. That is why the existing texts never have to be
        // moved.
        std::stable_sort(fCells.begin(), fCells.end(), RowMajor);
        InterfacePtr<ITextModel> text(::GetDataBase(this), fStory, IID_ITEXTMODEL);
        if (!text)
            return;
        std::vector<size_t> indexes;
        // Indexes are looked up after the sort, since each new cell's place depends on all the
        // others.
        for (const Cell& cell : added)
            indexes.push_back(static_cast<size_t>(IndexOf({cell.row, cell.col})));
        // Ascending order matters: when a cell's turn comes, all cells before it have their
        // terminators, so skipping `index` of them lands on the right spot. For "a", end, "b", end
        // with a new cell at index 1, one is skipped and the insert goes to position 2.
        std::sort(indexes.begin(), indexes.end());
        // Cells before each new one already have their text in order.
        for (size_t index : indexes) {
            int32_t position = 0;
            const std::wstring all = text->CopyRange(0, text->TotalLength());
            size_t at = 0;
            for (size_t i = 0; i < index && at != std::wstring::npos; ++i) {
                at = all.find(kCellEnd, at);
                if (at != std::wstring::npos)
                    ++at;
            }
            // If the story holds fewer terminators than expected, the new one goes in front of the
            // story's last character.
            position = at == std::wstring::npos ? text->TotalLength() - 1 : static_cast<int32_t>(at);
            text->Insert(position, std::wstring(1, kCellEnd));
        }
    }

    std::vector<PMReal> fRowHeights;
    std::vector<PMReal> fColWidths;
    int32_t fHeader = 0;
    int32_t fFooter = 0;
    UID fStyle;
    UID fStory;
    UID fFrame;
    // Parallel to the terminated texts in the story fStory.
    std::vector<Cell> fCells;  // row-major by anchor
};

// Reaches the host-side methods that ITableModel does not offer. The result is null for a null
// model or another implementation.
TableModelImpl* ModelImpl(ITableModel* model) { return dynamic_cast<TableModelImpl*>(model); }

// Translates between cells and positions in the table's story. It holds no state: the model is an
// interface on the same boss, and each call computes ranges from the story's current text.
class TableTextContainerImpl final : public CPMUnknown<ITableTextContainer> {
public:
    using CPMUnknown::CPMUnknown;
    bool GetCellTextRange(const GridAddress& anchor, int32_t& start, int32_t& end) const override
    {
        InterfacePtr<ITableModel> model(this, IID_ITABLEMODEL);
        TableModelImpl* impl = ModelImpl(model);
        // Graphic cells are turned away here although they still own a terminator in the story.
        if (impl == nullptr || model->GetCellContentKind(anchor) != kTextCellContentBoss)
            return false;
        const int32_t index = impl->IndexOf(anchor);
        return index >= 0 && impl->Range(static_cast<size_t>(index), start, end);
    }
    GridAddress GetCellOfIndex(int32_t position) const override
    {
        InterfacePtr<ITableModel> model(this, IID_ITABLEMODEL);
        TableModelImpl* impl = ModelImpl(model);
        // A cell's terminator belongs to the cell it ends, so the caret position just before it
        // still finds that cell. Graphic cells are found too, unlike in GetCellTextRange. A
        // position after the last terminator gives {-1, -1}.
        for (size_t i = 0; impl != nullptr && i < impl->CellCount(); ++i) {
            int32_t start = 0, end = 0;
            if (impl->Range(i, start, end) && position >= start && position < end)
                return impl->AnchorN(i);
        }
        return {-1, -1};
    }
};

class TableTextModelRefImpl final : public CPMUnknown<ITableTextModelRef> {
public:
    using CPMUnknown::CPMUnknown;
    UID GetTextModelUID() const override
    {
        InterfacePtr<ITableModel> model(this, IID_ITABLEMODEL);
        return model ? model->GetTableTextModelUID() : kInvalidUID;
    }
};

class TableGraphicCellsImpl final : public CPMUnknown<ITableGraphicCells> {
public:
    using CPMUnknown::CPMUnknown;
    UIDRef GetCellGraphicRef(const GridAddress& anchor) const override
    {
        InterfacePtr<ITableModel> model(this, IID_ITABLEMODEL);
        const UID item = model ? model->GetCellGraphic(anchor) : kInvalidUID;
        return item == kInvalidUID ? UIDRef::gNull : UIDRef(::GetDataBase(this), item);
    }
};

// The object that stands in the outer story for the table. It stores only the link to the model;
// size comes from the model's rows and columns, and position from the column it is anchored in.
class TableFrameImpl final : public CPMUnknown<ITableFrame>, public HostUIDHolder {
public:
    using CPMUnknown::CPMUnknown;
    UID GetModelUID() const override { return fModel; }
    // The caller takes over the returned reference, as the methods here do by wrapping it in an
    // InterfacePtr.
    ITableModel* QueryModel() const override
    {
        return fModel == kInvalidUID ? nullptr
                                     : static_cast<ITableModel*>(::GetDataBase(this)->Instantiate(fModel, IID_ITABLEMODEL));
    }
    PMRect GetBoundingBox() const override
    {
        InterfacePtr<ITableModel> model(QueryModel());
        PMReal width = 0, height = 0;
        for (int32_t c = 0; model && c < model->GetTotalCols(); ++c)
            width += model->GetColWidth(c);
        for (int32_t r = 0; model && r < model->GetTotalRows(); ++r)
            height += model->GetRowHeight(r);
        return PMRect(0, 0, width, height);
    }
    PMMatrix GetMatrix() const override
    {
        IDataBase* db = ::GetDataBase(this);
        InterfacePtr<IAnchorColumn> anchor(this, IID_IANCHORCOLUMN);
        InterfacePtr<IGeometry> column(db, anchor ? anchor->GetAnchorColumnUID() : kInvalidUID, IID_IGEOMETRY);
        if (!column)
            return PMMatrix();
        // A pure translation to the top left corner of the anchor column's bounds. With no column
        // to be found, the default matrix is returned instead.
        const PMRect bounds = column->GetPathBoundingBox();
        return PMMatrix(1, 0, 0, 1, bounds.Left(), bounds.Top());
    }
    UIDRef GetFrameRef() const override
    {
        InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
        Utils<ITextUtils> text;
        if (!owned || !text)
            return UIDRef::gNull;
        return text->GetFrameOfIndex(UIDRef(::GetDataBase(this), owned->GetTextModelUID()), owned->GetTextIndex());
    }
    void SetModel(UID model)
    {
        PreDirty();
        fModel = model;
    }
    void ReadWrite(IPMStream* stream, ImplementationID) { XferUID(stream, fModel); }
    void RemapUIDs(const UIDMap& map) override { fModel = map(fModel); }

private:
    UID fModel;
};

class TableUtilsImpl final : public CPMUnknown<ITableUtils> {
public:
    using CPMUnknown::CPMUnknown;
    UID InsertTable(const UIDRef& story, int32_t index, int32_t bodyRows, int32_t columns, int32_t headerRows,
                    int32_t footerRows, PMReal rowHeight, PMReal columnWidth, ClassID cellKind) const override
    {
        IDataBase* db = story.GetDataBase();
        // Summed in 64 bits so that large header and footer counts cannot overflow before the
        // limit is checked. 2 body rows with 1 header and 1 footer row make a grid of 4.
        const int64_t rows = int64_t(bodyRows) + headerRows + footerRows;
        if (db == nullptr || bodyRows < 1 || columns < 1 || headerRows < 0 || footerRows < 0 ||
            rows > kMaxTableRows || columns > kMaxTableColumns || rowHeight <= 0 || columnWidth <= 0 ||
            cellKind != kTextCellContentBoss)
            return kInvalidUID;
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        // The index must name an existing character, so a table cannot be placed after the end of
        // the story.
        if (!text || index < 0 || index >= text->TotalLength())
            return kInvalidUID;
        UID model;
        // Creation and header setup run inside one edit. Returning false from the body reports
        // failure, and the final check then gives kInvalidUID even if model was already set.
        const ErrorCode result = RunEdit(db, PMString("Insert Table", PMString::kDontTranslateDuringCall), [&] {
            InterfacePtr<ILockData> lock(story, IID_ILOCKDATA);
            if (lock && lock->IsLocked())
                return false;
            model = NewTableObjects(db, story.GetUID(), index, static_cast<int32_t>(rows), columns, rowHeight, columnWidth);
            if (model == kInvalidUID)
                return false;
            InterfacePtr<ITableModel>(db, model, IID_ITABLEMODEL)->SetHeaderFooterRows(headerRows, footerRows);
            return true;
        });
        return result == kSuccess ? model : kInvalidUID;
    }

private:
    // Bounds that keep a table from outside content within reason.
    static constexpr int32_t kMaxTableRows = 10000;
    static constexpr int32_t kMaxTableColumns = 1000;
};

// The values run on from the first, so putting a new entry in the middle would renumber those
// after it. Each one appears both in kRecords and in Resources().
enum : uint32_t {
    kTableModelImpl = 0x7F02C0,
    kTableTextContainerImpl,
    kTableTextModelRefImpl,
    kTableGraphicCellsImpl,
    kTableFrameImpl,
    kTableUtilsImpl,
};

// The two persistent entries are the classes with a ReadWrite method; the others hold no data and
// work through the interfaces of their boss.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<TableModelImpl, ImplKind::kPersistent>(kTableModelImpl, "TableModelImpl"),
    MakeImplementationRecord<TableTextContainerImpl, ImplKind::kPlain>(kTableTextContainerImpl, "TableTextContainerImpl"),
    MakeImplementationRecord<TableTextModelRefImpl, ImplKind::kPlain>(kTableTextModelRefImpl, "TableTextModelRefImpl"),
    MakeImplementationRecord<TableGraphicCellsImpl, ImplKind::kPlain>(kTableGraphicCellsImpl, "TableGraphicCellsImpl"),
    MakeImplementationRecord<TableFrameImpl, ImplKind::kPersistent>(kTableFrameImpl, "TableFrameImpl"),
    MakeImplementationRecord<TableUtilsImpl, ImplKind::kPlain>(kTableUtilsImpl, "TableUtilsImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

// Built once, on the first call. Grouping the four table interfaces on kTableModelBoss is what
// lets the text container and its siblings query IID_ITABLEMODEL from themselves. The table
// utilities are added to the existing kUtilsBoss.
const PluginResources& Resources()
{
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kTableModelBoss,
             kInvalidClass,
             {I(IID_ITABLEMODEL, kTableModelImpl), I(IID_ITABLETEXTCONTAINER, kTableTextContainerImpl),
              I(IID_ITABLETEXTMODELREF, kTableTextModelRefImpl), I(IID_ITABLEGRAPHICCELLS, kTableGraphicCellsImpl)},
             "kTableModelBoss"},
            {kTableFrameBoss,
             kInvalidClass,
             {I(IID_ITABLEFRAME, kTableFrameImpl), I(IID_IOWNEDITEM, kHostOwnedItemImpl), I(IID_IANCHORCOLUMN, kHostAnchorColumnImpl)},
             "kTableFrameBoss"},
        },
        {{kUtilsBoss, {I(IID_ITABLEUTILS, kTableUtilsImpl)}}}};
    return resources;
}

}  // namespace

namespace HostInternal {

UID NewTableObjects(IDataBase* db, UID story, int32_t index, int32_t rows, int32_t columns, PMReal rowHeight,
                    PMReal columnWidth)
{
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    // Checked before any UID is made, so a refused call leaves no stray objects in the database.
    if (!text || index < 0 || index >= text->TotalLength())
        return kInvalidUID;
    // A table is three objects: the frame points to the model, and the model points to both its
    // cell story and the frame. All three UIDs have to exist before they can be linked.
    const UID frame = db->NewUID(kTableFrameBoss);
    const UID model = db->NewUID(kTableModelBoss);
    const UID cellStory = db->NewUID(kTextStoryBoss);
    InterfacePtr<IOwnedItem> owned(db, frame, IID_IOWNEDITEM);
    owned->SetTextModelUID(story);
    InterfacePtr<ITableFrame> tableFrame(db, frame, IID_ITABLEFRAME);
    dynamic_cast<TableFrameImpl*>(tableFrame.get())->SetModel(model);
    InterfacePtr<ITableModel> tableModel(db, model, IID_ITABLEMODEL);
    ModelImpl(tableModel)->Create(rows, columns, rowHeight, columnWidth, cellStory, frame);
    // A new table has the document's default table style.
    tableModel->SetTableStyleUID(DefaultStyle(db, 2));
    // Comes last, so the table character enters the outer story only when the frame behind it is
    // fully linked.
    text->InsertOwnedItem(index, kTextChar_Table, frame);
    return model;
}

// Deletes what the table owns: cell graphics, cell story and model. The frame itself is not
// deleted here. Without a model there is nothing to do.
void DeleteTableObjects(IDataBase* db, UID tableFrame)
{
    InterfacePtr<ITableFrame> frame(db, tableFrame, IID_ITABLEFRAME);
    InterfacePtr<ITableModel> model(frame ? frame->QueryModel() : nullptr);
    if (!model)
        return;
    // This UID and the story's are read while the model is still held, because the reference is
    // released before either object is deleted.
    const UID modelUID = ::GetUID(model);
    for (UID item : ModelImpl(model)->GraphicItems())
        DeleteTree(db, item);
    const UID cellStory = model->GetTableTextModelUID();
    model.reset();
    DeleteStory(db, cellStory);
    db->DeleteUID(modelUID);
}

// Lists the model, then the cell story, then the graphics; the frame is the caller's input and is
// not included. These are the same objects that DeleteTableObjects removes, so a new kind of owned
// object belongs in both.
std::vector<UID> TableParts(IDataBase* db, UID tableFrame)
{
    std::vector<UID> parts;
    InterfacePtr<ITableFrame> frame(db, tableFrame, IID_ITABLEFRAME);
    InterfacePtr<ITableModel> model(frame ? frame->QueryModel() : nullptr);
    if (!model)
        return parts;
    parts.push_back(::GetUID(model));
    parts.push_back(model->GetTableTextModelUID());
    for (UID item : ModelImpl(model)->GraphicItems())
        parts.push_back(item);
    return parts;
}

}  // namespace HostInternal

void RegisterHostTables(HostObjectModel& model) { RegisterHostPart(model, Resources(), kRecords, std::size(kRecords)); }
