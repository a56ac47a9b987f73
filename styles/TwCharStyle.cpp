/*
 * Builds a character style by registering its name attribute apart from the other attributes, and
 * leaves writing and applying by name to TwNamedStyle.
 */
#include "TwCharStyle.h"

TwCharStyle::TwCharStyle(const TwFontsUsed* fonts, IDocument* source)
    : TwNamedStyle(source), fFonts(fonts)
{
    SetStyleNameAttribute(std::make_unique<TwCStyleNameAttr>(this));
    AddAttributes(TwMakeCharacterAttributes(this));
}

bool TwCharStyle::Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                        XERCES_CPP_NAMESPACE::DOMElement* element)
{
    TwNamedStyle::Write(textIndex, document, element);
    return true;
}

void TwCharStyle::ApplyStyleByName(int32_t start, int32_t length)
{
    // Only the name table and the strand are specific to character styles.
    ApplyNamedStyle(start, length, IID_ICHARSTYLENAMETABLE, kCharAttrStrandBoss);
}

std::wstring TwCharStyle::FindFontName(const std::wstring& family, const std::wstring& style) const
{
    // Without a list the answer is empty, just as for no match.
    return fFonts != nullptr ? TwFindFontName(*fFonts, family, style) : std::wstring();
}
