#pragma once

// The table style: the sixteen table attributes, written from and applied
// to a host table.

#include "TwStyle.h"

class ITableModel;

class TwTableStyle : public TwStyle {
public:
    explicit TwTableStyle(IDocument* source);
    // Every attribute writes its value read from the table; true.
    virtual bool WriteTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                            XERCES_CPP_NAMESPACE::DOMElement* element);
    // Every attribute applies its taken values; true. Throws std::bad_cast
    // for a malformed number (the later attributes are not applied).
    virtual bool ApplyTable(ITableModel* table);
};
