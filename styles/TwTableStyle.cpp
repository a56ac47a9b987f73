/*
 * Passes a whole table through its attribute list, in list order, for writing and for applying.
 * The unchecked casts to TwTableAttr require that only attributes of that base are added to this
 * style.
 */
#include "TwTableStyle.h"

#include "TwTableAttributes.h"

TwTableStyle::TwTableStyle(IDocument* source) : TwStyle(source) { AddAttributes(TwMakeTableAttributes(this)); }

bool TwTableStyle::WriteTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                              XERCES_CPP_NAMESPACE::DOMElement* element)
{
    for (const auto& attribute : GetAttributes())
        static_cast<TwTableAttr&>(*attribute).WriteFromTable(table, document, element);
    return true;
}

bool TwTableStyle::ApplyTable(ITableModel* table)
{
    for (const auto& attribute : GetAttributes())
        static_cast<TwTableAttr&>(*attribute).ApplyToTable(table);
    // What each ApplyToTable returns is ignored; a failure reaches the caller only as an
    // exception.
    return true;
}
