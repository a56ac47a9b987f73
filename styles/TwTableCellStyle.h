#pragma once

// The table-cell style: the cell attributes, written from and applied to
// one cell of a host table.

#include "TwStyle.h"

#include "ITableModel.h"

class TwTableCellStyle : public TwStyle {
public:
    explicit TwTableCellStyle(IDocument* source);
    // Every attribute writes its value read from the cell; true.
    virtual bool WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,
                           XERCES_CPP_NAMESPACE::DOMElement* element);
    // Every attribute applies its taken value to the cell; true. Throws
    // std::bad_cast for a malformed number.
    virtual bool ApplyCell(ITableModel* table, int32_t row, int32_t column);
};
