/*
 * Sets up a named style with its own name attribute, reports every write as done and ignores
 * requests to apply the style by name.
 */
#include "TwCPICharStyle.h"

#include "TwCharAttributes.h"

TwCPICharStyle::TwCPICharStyle(IDocument* source) : TwNamedStyle(source)
{
    SetStyleNameAttribute(std::make_unique<TwCCPIStyleNameAttr>(this));
}

bool TwCPICharStyle::Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                           XERCES_CPP_NAMESPACE::DOMElement* element)
{
    TwNamedStyle::Write(textIndex, document, element);
    return true;
}

void TwCPICharStyle::ApplyStyleByName(int32_t, int32_t) {}
