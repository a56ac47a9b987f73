#pragma once

// The table attributes: header and footer, properties, the four borders,
// spacings, row and column dimensions, row keeps, row and column strokes
// and the alternating fill and stroke patterns. Reading, each keeps every
// value taken for its key and applies them to a table in order.

#include "TwTableValues.h"

#include <vector>

class TwTableAttr : public TwAttributes {
public:
    using TwAttributes::TwAttributes;
    void Reset() override;
    // Keeps the value among the pending ones.
    bool SetValueForKey(const std::wstring& key, const std::wstring& value) override;
    // The base writes the current value as it is.
    virtual bool WriteFromTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                                XERCES_CPP_NAMESPACE::DOMElement* element);
    // Applies one value; throws std::bad_cast for a malformed number.
    virtual void ApplyValue(ITableModel* table, const std::wstring& value);
    // Every pending value in the order taken; the set flag.
    virtual bool ApplyToTable(ITableModel* table);

    const std::vector<std::wstring>& GetPendingValues() const { return fPending; }

private:
    std::vector<std::wstring> fPending;
};

// A table-scope value: fields in order, each read from the table's
// attribute of its class.
class TwTableFieldsAttr : public TwTableAttr {
public:
    TwTableFieldsAttr(TwStyle* style, const wchar_t* key, std::vector<TwTableFieldRow> fields,
                      bool allRequired = false)
        : TwTableAttr(style, key), fFields(std::move(fields)), fAllRequired(allRequired)
    {
    }
    bool WriteFromTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                        XERCES_CPP_NAMESPACE::DOMElement* element) override;
    void ApplyValue(ITableModel* table, const std::wstring& value) override;

protected:
    // The fields' text, fields whose attribute is missing left out; empty
    // when a required one is missing.
    std::wstring FieldsText(ITableModel* table) const;
    std::vector<TwTableFieldRow> fFields;
    bool fAllRequired;
};

// "TPROPERTY": the fields, then the name of the table's style ("_" for ":").
class TwTPropertyAttr final : public TwTableFieldsAttr {
public:
    explicit TwTPropertyAttr(TwStyle* style);
    bool WriteFromTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                        XERCES_CPP_NAMESPACE::DOMElement* element) override;
};

// The borders: a stroke value of eight host attributes.
class TwTBordersAttr : public TwTableAttr {
public:
    TwTBordersAttr(TwStyle* style, const wchar_t* key, const TwStrokeClasses& classes)
        : TwTableAttr(style, key), fClasses(classes)
    {
    }
    bool WriteFromTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                        XERCES_CPP_NAMESPACE::DOMElement* element) override;
    void ApplyValue(ITableModel* table, const std::wstring& value) override;
    virtual bool WriteBorder(ITableModel* table, const TwStrokeClasses& classes,
                             XERCES_CPP_NAMESPACE::DOMDocument* document, XERCES_CPP_NAMESPACE::DOMElement* element);

private:
    const TwStrokeClasses& fClasses;
};

// One value per row ("TRDIMENSIONS", "TRKEEPS") or per column
// ("TCDIMENSIONS"): the index, then the fields.
class TwTLineAttr : public TwTableAttr {
public:
    TwTLineAttr(TwStyle* style, const wchar_t* key, bool rows, std::vector<TwTableFieldRow> fields)
        : TwTableAttr(style, key), fRows(rows), fFields(std::move(fields))
    {
    }
    bool WriteFromTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                        XERCES_CPP_NAMESPACE::DOMElement* element) override;
    void ApplyValue(ITableModel* table, const std::wstring& value) override;
    // Writes the value of one row (column).
    bool WriteLine(ITableModel* table, int32_t index, XERCES_CPP_NAMESPACE::DOMDocument* document,
                   XERCES_CPP_NAMESPACE::DOMElement* element);

private:
    bool fRows;
    std::vector<TwTableFieldRow> fFields;
};

#define TW_TABLE_ATTR_CLASS(Class, Base) \
    class Class final : public Base {    \
    public:                              \
        explicit Class(TwStyle* style);  \
    };
TW_TABLE_ATTR_CLASS(TwTHeaderFooterAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTSpacingsAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTColStrokeAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTRowStokeAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTColFillPatternAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTRowFillPatternAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTColStokePatternAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTRowStrokePatternAttr, TwTableFieldsAttr)
TW_TABLE_ATTR_CLASS(TwTLBordersAttr, TwTBordersAttr)
TW_TABLE_ATTR_CLASS(TwTRBordersAttr, TwTBordersAttr)
TW_TABLE_ATTR_CLASS(TwTTBordersAttr, TwTBordersAttr)
TW_TABLE_ATTR_CLASS(TwTBBordersAttr, TwTBordersAttr)
TW_TABLE_ATTR_CLASS(TwTRDimenionsAttr, TwTLineAttr)
TW_TABLE_ATTR_CLASS(TwTRKeepsAttr, TwTLineAttr)
TW_TABLE_ATTR_CLASS(TwTCDimenionsAttr, TwTLineAttr)

// The table style's sixteen attributes in their order.
std::vector<std::unique_ptr<TwAttributes>> TwMakeTableAttributes(TwStyle* owner);
