#pragma once

// The character style: the character attributes, with the character
// style's name ("CSTYLENAME") written first and applied by name, and the
// fonts met (kept by the text style) for the font names.

#include "TwCharAttributes.h"
#include "TwNamedStyle.h"

using TwFontsUsed = std::vector<std::unique_ptr<TwFontUsed>>;

class TwCharStyle : public TwNamedStyle {
public:
    // The list is read only; its owner keeps it alive.
    TwCharStyle(const TwFontsUsed* fonts, IDocument* source);
    // Write answers true whether or not anything was written.
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    virtual void ApplyStyleByName(int32_t start, int32_t length);
    std::wstring FindFontName(const std::wstring& family, const std::wstring& style) const override;

private:
    const TwFontsUsed* fFonts;
};
