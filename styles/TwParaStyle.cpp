/*
 * Builds a style from the name attribute and the paragraph attributes, and applies named styles
 * through the paragraph style table.
 */
#include "TwParaStyle.h"

#include "TwParaAttributes.h"

TwParaStyle::TwParaStyle(IDocument* source) : TwNamedStyle(source)
{
    SetStyleNameAttribute(std::make_unique<TwPStyleNameAttr>(this));
    AddAttributes(TwMakeParagraphAttributes(this));
}

void TwParaStyle::ApplyStyleByName(int32_t start, int32_t length)
{
    ApplyNamedStyle(start, length, IID_IPARASTYLENAMETABLE, kParaAttrStrandBoss);
}
