#pragma once

// The table-cell attributes: properties, priorities, insets, vertical
// justification, first baseline, the four edge strokes, the diagonal
// lines, the fill colour and the fill and stroke gradients of one cell.

#include "TwTableValues.h"

class TwTableCellAttr : public TwAttributes {
public:
    using TwAttributes::TwAttributes;
    bool SetValueForKey(const std::wstring& key, const std::wstring& value) override
    {
        return TakeValue(key, value);
    }
    // The base writes the current value as it is.
    virtual bool WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,
                           XERCES_CPP_NAMESPACE::DOMElement* element);
    // False without a taken value; true otherwise, also when the table has
    // no commands (then nothing is applied). Throws std::bad_cast for a
    // malformed number.
    virtual bool ApplyCell(ITableModel* table, int32_t row, int32_t column);

protected:
    // Applies the taken value to the cell (the table has commands).
    virtual void ApplyTaken(ITableModel* table, int32_t row, int32_t column) {}
    // The cell's text of the fields (each "UID:colour text" for a colour);
    // empty when one is missing. (Good until the next call.)
    const std::wstring& CellFields(ITableModel* table, const GridAddress& cell,
                                   const std::vector<TwTableFieldRow>& fields) const;
    // Applies the list to the area the cell covers.
    static void ApplyToCell(ITableModel* table, int32_t row, int32_t column, const AttributeBossList& list);

private:
    // The last fields' text and the values it was made from. The host hands
    // every reader of one stored value the same object, and a value never
    // changes while it is held here, so cells that read the same objects
    // (most cells of a table read its defaults) share one text. A style
    // writes during one export, while the document's colours stay as they
    // are.
    struct FieldsMemo {
        // The table last read and its accessor (held, so that the table
        // stays the one at that address).
        const ITableModel* table = nullptr;
        InterfacePtr<ITableAttrAccessor> accessor;
        std::vector<TwTableFieldRow> fields;
        std::vector<InterfacePtr<IPMUnknown>> values;
        std::wstring text;
        // The values being read (kept for its room).
        std::vector<InterfacePtr<IPMUnknown>> reading;
    };
    mutable FieldsMemo fMemo;
};

// A cell value of fields read by the field readers ("TEPROPERTY",
// "TEPRIORITY"), or of numbers read whole ("TEINSET", "TEVJUSTIFICATION",
// "TEFBASELINE").
class TwTECellFieldsAttr : public TwTableCellAttr {
public:
    TwTECellFieldsAttr(TwStyle* style, const wchar_t* key, std::initializer_list<TwTableFieldRow> fields,
                       bool fieldReaders)
        : TwTableCellAttr(style, key), fFields(fields), fFieldReaders(fieldReaders)
    {
    }
    bool WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,
                   XERCES_CPP_NAMESPACE::DOMElement* element) override;
    void ApplyTaken(ITableModel* table, int32_t row, int32_t column) override;

private:
    std::vector<TwTableFieldRow> fFields;
    bool fFieldReaders;
};

// The edge strokes.
class TwTEStrokeAttr : public TwTableCellAttr {
public:
    TwTEStrokeAttr(TwStyle* style, const wchar_t* key, const TwStrokeClasses& classes)
        : TwTableCellAttr(style, key), fClasses(classes), fRows(TwStrokeFieldRows(classes))
    {
    }
    bool WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,
                   XERCES_CPP_NAMESPACE::DOMElement* element) override;
    void ApplyTaken(ITableModel* table, int32_t row, int32_t column) override;
    // Throws std::bad_cast; nothing applied for a short value.
    static void ApplyEdgeStroke(ITableModel* table, const std::wstring& value, int32_t row, int32_t column,
                                const TwStrokeClasses& classes, const TwTableFieldRow* extraFlag = nullptr);

protected:
    const TwStrokeClasses& fClasses;

private:
    const std::vector<TwTableFieldRow> fRows;  // the fields of the classes
};

#define TW_CELL_ATTR_CLASS(Class, Base, ...)                 \
    class Class final : public Base {                        \
    public:                                                  \
        explicit Class(TwStyle* style);                      \
        __VA_ARGS__                                          \
    };
TW_CELL_ATTR_CLASS(TwTEPropertyAttr, TwTECellFieldsAttr)
TW_CELL_ATTR_CLASS(TwTEPrioriyAttr, TwTECellFieldsAttr)
TW_CELL_ATTR_CLASS(TwTEInsetAttr, TwTECellFieldsAttr)
TW_CELL_ATTR_CLASS(TwTEVJustificationAttr, TwTECellFieldsAttr)
TW_CELL_ATTR_CLASS(TwTEFBaselineAttr, TwTECellFieldsAttr)
TW_CELL_ATTR_CLASS(TwTETStrokeAttr, TwTEStrokeAttr)
TW_CELL_ATTR_CLASS(TwTELStrokeAttr, TwTEStrokeAttr)
TW_CELL_ATTR_CLASS(TwTEBStrokeAttr, TwTEStrokeAttr)
TW_CELL_ATTR_CLASS(TwTERStrokeAttr, TwTEStrokeAttr)
#define TW_CELL_OWN_OPS                                                                                          \
    bool WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,    \
                   XERCES_CPP_NAMESPACE::DOMElement* element) override;                                         \
    void ApplyTaken(ITableModel* table, int32_t row, int32_t column) override;
TW_CELL_ATTR_CLASS(TwTEDiagnalsLineAttr, TwTableCellAttr, TW_CELL_OWN_OPS)
TW_CELL_ATTR_CLASS(TwTEFillColorAttr, TwTableCellAttr, TW_CELL_OWN_OPS)

// A gradient of the fill ("TEGFILL") or of the stroke ("TEGSTROKE").
class TwTEGradientAttr : public TwTableCellAttr {
public:
    TwTEGradientAttr(TwStyle* style, const wchar_t* key, uint32_t hostClass)
        : TwTableCellAttr(style, key), fClass(hostClass)
    {
    }
    bool WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,
                   XERCES_CPP_NAMESPACE::DOMElement* element) override;
    void ApplyTaken(ITableModel* table, int32_t row, int32_t column) override;

private:
    uint32_t fClass;
};
TW_CELL_ATTR_CLASS(TwTEGradientFillAttr, TwTEGradientAttr)
TW_CELL_ATTR_CLASS(TwTEGradientStokeAttr, TwTEGradientAttr)

// The cell style's thirteen attributes in their order.
std::vector<std::unique_ptr<TwAttributes>> TwMakeCellAttributes(TwStyle* owner);
