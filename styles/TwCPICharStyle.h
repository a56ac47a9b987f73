#pragma once

// The custom PI character style: no listed attributes, only its name
// ("CPI"), which is written but never applied to text by name.

#include "TwNamedStyle.h"

class TwCPICharStyle : public TwNamedStyle {
public:
    explicit TwCPICharStyle(IDocument* source);
    // Answers true whether or not anything was written.
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    // Does nothing: a custom PI has no host style to apply.
    virtual void ApplyStyleByName(int32_t start, int32_t length);
};
