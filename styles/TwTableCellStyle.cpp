/*
 * Passes one table cell through the list of cell attributes, in list order, both to write it and
 * to apply values to it. The unchecked casts to TwTableCellAttr rely on the list holding only what
 * TwMakeCellAttributes supplies.
 */
#include "TwTableCellStyle.h"

#include "TwCellAttributes.h"

TwTableCellStyle::TwTableCellStyle(IDocument* source) : TwStyle(source) { AddAttributes(TwMakeCellAttributes(this)); }

bool TwTableCellStyle::WriteCell(ITableModel* table, const GridAddress& cell,
                                 XERCES_CPP_NAMESPACE::DOMDocument* document, XERCES_CPP_NAMESPACE::DOMElement* element)
{
    for (const auto& attribute : GetAttributes())
        static_cast<TwTableCellAttr&>(*attribute).WriteCell(table, cell, document, element);
    // The result of each attribute is dropped, so true means only that the loop finished.
    return true;
}

bool TwTableCellStyle::ApplyCell(ITableModel* table, int32_t row, int32_t column)
{
    for (const auto& attribute : GetAttributes())
        static_cast<TwTableCellAttr&>(*attribute).ApplyCell(table, row, column);
    return true;
}
