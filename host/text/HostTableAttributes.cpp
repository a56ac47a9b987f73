// The attributes of tables, rows, columns and cells: overrides kept by the
// table model, the class's default where none is set, and the commands
// that add overrides.

#include "HostLayoutInternal.h"
#include "HostSharedAttributes.h"
#include "ITableModel.h"
#include "ImplementationRegistry.h"

#include <map>

using namespace HostInternal;

namespace {

void XferList(IPMStream* stream, AttributeBossList& list) { list.ReadWrite(stream); }

// Goes out as the entry count, then key and list for each entry; a map of two rows is written as
// 2, key, list, key, list. Reading follows the same order, so the key function has to work in both
// directions.
template <class Key>
void XferMap(IPMStream* stream, std::map<Key, AttributeBossList>& map, void (*xferKey)(IPMStream*, Key&))
{
    int32_t count = static_cast<int32_t>(map.size());
    stream->XferInt32(count);
    if (stream->IsWriting()) {
        for (auto& [key, list] : map) {
            // Map keys are const, and the key function takes a plain reference, so it gets a copy.
            Key copy = key;
            xferKey(stream, copy);
            XferList(stream, list);
        }
        return;
    }
    // What was there before the read is dropped first. A negative count leaves the map empty, as
    // the loop does not start.
    map.clear();
    for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
        Key key{};
        AttributeBossList list;
        xferKey(stream, key);
        XferList(stream, list);
        // An entry is stored only if the stream is still good after its list, so one cut off
        // midway is left out.
        if (stream->GetStreamState() == IPMStream::kStreamStateGood)
            map[key] = std::move(list);
    }
}

void XferIndex(IPMStream* stream, int32_t& index) { stream->XferInt32(index); }
void XferCell(IPMStream* stream, std::pair<int32_t, int32_t>& cell)
{
    // The row goes first, as the key of a cell is {row, column}; swapping the two would transpose
    // the cells of stored tables.
    stream->XferInt32(cell.first);
    stream->XferInt32(cell.second);
}

// Each level is looked up by itself: a row without an override of the class answers the class
// default, not the table's override. Putting the levels together is left to the caller.
class TableAttrAccessorImpl final : public CPMUnknown<ITableAttrAccessor> {
public:
    using CPMUnknown::CPMUnknown;
    IPMUnknown* QueryTableAttribute(ClassID c, PMIID iid) const override { return Query(&fTable, c, iid); }
    IPMUnknown* QueryRowAttribute(int32_t row, ClassID c, PMIID iid) const override
    {
        return Query(Find(fRows, row), c, iid);
    }
    IPMUnknown* QueryColAttribute(int32_t col, ClassID c, PMIID iid) const override
    {
        return Query(Find(fCols, col), c, iid);
    }
    IPMUnknown* QueryCellAttribute(const GridAddress& cell, ClassID c, PMIID iid) const override
    {
        if (fCells.empty())
            return Query(nullptr, c, iid);  // no cell has an override
        // Cell overrides are looked up under the anchor, so a cell covered by a merge is turned
        // into its anchor first and answers like it. Without a model the address is used as given.
        InterfacePtr<ITableModel> model(this, IID_ITABLEMODEL);
        const GridAddress anchor = model ? model->GetCellAnchor(cell) : cell;
        return Query(Find(fCells, std::make_pair(anchor.row, anchor.col)), c, iid);
    }
    void AddTableOverrides(const AttributeBossList& attributes) override
    {
        PreDirty();
        fTable.ApplyAttributes(attributes);
    }
    void AddRowOverrides(int32_t row, const AttributeBossList& attributes) override
    {
        PreDirty();
        // The map makes an empty list on the first override of a row; later overrides go onto the
        // list already there.
        fRows[row].ApplyAttributes(attributes);
    }
    void AddColOverrides(int32_t col, const AttributeBossList& attributes) override
    {
        PreDirty();
        fCols[col].ApplyAttributes(attributes);
    }
    void AddCellOverrides(const GridAddress& anchor, const AttributeBossList& attributes) override
    {
        PreDirty();
        fCells[{anchor.row, anchor.col}].ApplyAttributes(attributes);
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        // The order table, rows, columns, cells is the stored layout, for reading as for writing;
        // changing it would misread what was stored.
        XferList(stream, fTable);
        XferMap<int32_t>(stream, fRows, XferIndex);
        XferMap<int32_t>(stream, fCols, XferIndex);
        XferMap<std::pair<int32_t, int32_t>>(stream, fCells, XferCell);
    }

private:
    template <class Key>
    static const AttributeBossList* Find(const std::map<Key, AttributeBossList>& map, const Key& key)
    {
        auto it = map.find(key);
        // The pointer leads into the map, so it is good only while the entry stays. A null answer
        // makes Query fall back to the class default.
        return it == map.end() ? nullptr : &it->second;
    }
    IPMUnknown* Query(const AttributeBossList* overrides, ClassID c, PMIID iid) const
    {
        if (overrides != nullptr && overrides->ContainsClass(c))
            return fShared.Query(*overrides, c, iid);
        return HostSharedAttributes::QueryClassDefault(c, iid);
    }

    AttributeBossList fTable;
    std::map<int32_t, AttributeBossList> fRows;
    std::map<int32_t, AttributeBossList> fCols;
    std::map<std::pair<int32_t, int32_t>, AttributeBossList> fCells;
    // The objects the overrides are read through.
    mutable HostSharedAttributes fShared;
};

class TableCommandsImpl final : public CPMUnknown<ITableCommands> {
public:
    using CPMUnknown::CPMUnknown;
    ErrorCode ApplyTableOverrides(const AttributeBossList& attributes) override
    {
        return Edit("Table Attributes", [&](ITableAttrAccessor& a, ITableModel&) {
            a.AddTableOverrides(attributes);
            return true;
        });
    }
    ErrorCode ApplyRowOverrides(int32_t first, int32_t count, const AttributeBossList& attributes) override
    {
        return Edit("Row Attributes", [&](ITableAttrAccessor& a, ITableModel& model) {
            // Checked before the first change, so a refused range leaves no row touched. With 5
            // rows, first 3 and count 2 pass (3 + 2 = 5), while count 3 is refused (6 > 5).
            if (first < 0 || count < 1 || first + count > model.GetTotalRows())
                return false;
            for (int32_t row = first; row < first + count; ++row)
                a.AddRowOverrides(row, attributes);
            return true;
        });
    }
    ErrorCode ApplyColumnOverrides(int32_t first, int32_t count, const AttributeBossList& attributes) override
    {
        return Edit("Column Attributes", [&](ITableAttrAccessor& a, ITableModel& model) {
            if (first < 0 || count < 1 || first + count > model.GetTotalCols())
                return false;
            for (int32_t col = first; col < first + count; ++col)
                a.AddColOverrides(col, attributes);
            return true;
        });
    }
    ErrorCode ApplyCellOverrides(const GridArea& area, const AttributeBossList& attributes) override
    {
        return Edit("Cell Attributes", [&](ITableAttrAccessor& a, ITableModel& model) {
            if (area.top < 0 || area.left < 0 || area.bottom > model.GetTotalRows() ||
                area.right > model.GetTotalCols() || area.top >= area.bottom || area.left >= area.right)
                return false;
            for (int32_t row = area.top; row < area.bottom; ++row) {
                for (int32_t col = area.left; col < area.right; ++col) {
                    const GridAddress anchor = model.GetCellAnchor({row, col});
                    // Only anchors take overrides, as QueryCellAttribute looks nowhere else. With
                    // (0,0) and (0,1) merged, an area over both adds one list, at (0,0); an area
                    // over (0,1) alone adds none and still succeeds.
                    if (anchor == GridAddress{row, col})
                        a.AddCellOverrides(anchor, attributes);
                }
            }
            return true;
        });
    }

    ErrorCode MergeCells(const GridArea& area) override
    {
        return Edit("Merge Cells", [&](ITableAttrAccessor&, ITableModel& model) { return model.MergeCells(area); });
    }
    ErrorCode SetCellGraphic(const GridAddress& anchor, UID item) override
    {
        return Edit("Place in Cell", [&](ITableAttrAccessor&, ITableModel& model) {
            return model.GetCellAnchor(anchor) == anchor && model.SetCellGraphic(anchor, item);
        });
    }

private:
    template <class F>
    ErrorCode Edit(const char* name, F change)
    {
        InterfacePtr<ITableAttrAccessor> accessor(this, IID_ITABLEATTRACCESSOR);
        InterfacePtr<ITableModel> model(this, IID_ITABLEMODEL);
        IDataBase* db = ::GetDataBase(this);
        if (!accessor || !model || db == nullptr)
            return kFailure;
        ITableAttrAccessor* a = accessor.get();
        ITableModel* m = model.get();
        // The inner lambda holds the change by reference, and plain pointers that the two
        // InterfacePtrs keep alive, so it must not be run after Edit returns.
        return RunEdit(db, PMString(name, PMString::kDontTranslateDuringCall),
                       [a, m, &change] { return change(*a, *m); });
    }
};

enum : uint32_t {
    // The second id follows from the first (0x7F0AA1), so a new entry belongs at the end; one put
    // between would renumber it.
    kTableAttrAccessorImpl = 0x7F0AA0,
    kTableCommandsImpl,
};

const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<TableAttrAccessorImpl, ImplKind::kPersistent>(kTableAttrAccessorImpl,
                                                                           "TableAttrAccessorImpl"),
    MakeImplementationRecord<TableCommandsImpl, ImplKind::kPlain>(kTableCommandsImpl, "TableCommandsImpl"),
};

const PluginResources& Resources()
{
    // Both interfaces are added to the boss of the table model, which is why the two classes can
    // reach ITableModel, and the commands the accessor, through their own object.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {},
        {BossAddIn{kTableModelBoss,
                   {BossInterface{IID_ITABLEATTRACCESSOR, ImplementationID(kTableAttrAccessorImpl)},
                    BossInterface{IID_ITABLECOMMANDS, ImplementationID(kTableCommandsImpl)}}}}};
    return resources;
}

}  // namespace

void RegisterHostTableAttributes(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
