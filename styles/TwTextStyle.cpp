/*
 * Puts five styles behind one object and forwards each call to the style that handles it. Source
 * document, host story and reset go to all five, whereas a key goes to the first style that
 * accepts it. Values are first collected through SetValueForKey and take effect when one of the
 * Apply methods is called. The styles are not independent when writing: a paragraph change resets
 * the character style, so the paragraph at a position must be written before its characters.
 */
#include "TwTextStyle.h"

// The character style is given the address of fFontsUsed. That member is declared before the
// styles, so it is constructed before them and destroyed after them; keep that order in the class.
TwTextStyle::TwTextStyle(IDocument* document)
    : fParaStyle(document),
      fCharStyle(&fFontsUsed, document),
      fCPIStyle(document),
      fTableStyle(document),
      fCellStyle(document)
{
}

// Empties the font list while the character style that points to it still exists; the members
// themselves are destroyed after this body.
TwTextStyle::~TwTextStyle() { fFontsUsed.clear(); }

void TwTextStyle::SetSource(IDocument* document)
{
    fCharStyle.SetSource(document);
    fCPIStyle.SetSource(document);
    fParaStyle.SetSource(document);
    fTableStyle.SetSource(document);
    fCellStyle.SetSource(document);
}

// The font list is not touched, so fonts added earlier stay known after a reset.
void TwTextStyle::Reset()
{
    fParaStyle.Reset();
    fCharStyle.Reset();
    fTableStyle.Reset();
    fCellStyle.Reset();
    fCPIStyle.Reset();
}

bool TwTextStyle::WriteParagraph(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                                 XERCES_CPP_NAMESPACE::DOMElement* element)
{
    // Write's result is used here only to decide on the reset; the caller gets true in both cases.
    if (fParaStyle.Write(textIndex, document, element))
        fCharStyle.Reset();
    return true;
}

bool TwTextStyle::WriteCharacter(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                                 XERCES_CPP_NAMESPACE::DOMElement* element)
{
    return fCharStyle.Write(textIndex, document, element);
}

bool TwTextStyle::WriteCPI(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                           XERCES_CPP_NAMESPACE::DOMElement* element)
{
    return fCPIStyle.Write(textIndex, document, element);
}

bool TwTextStyle::WriteTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                             XERCES_CPP_NAMESPACE::DOMElement* element)
{
    const bool written = fTableStyle.WriteTable(table, document, element);
    // Appended after the attributes' own instructions and whatever they returned, so it closes the
    // table's group in the element.
    TwAttributes::AppendInstruction(document, element, L"TATTR", L"off:table");
    return written;
}

bool TwTextStyle::WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,
                            XERCES_CPP_NAMESPACE::DOMElement* element)
{
    const bool written = fCellStyle.WriteCell(table, cell, document, element);
    TwAttributes::AppendInstruction(document, element, L"TATTR", L"off:cell");
    return written;
}

void TwTextStyle::SetHostObject(ITextModel* story)
{
    fCharStyle.SetHostObject(story);
    fParaStyle.SetHostObject(story);
    fCPIStyle.SetHostObject(story);
    fTableStyle.SetHostObject(story);
    fCellStyle.SetHostObject(story);
}

bool TwTextStyle::SetValueForKey(const std::wstring& key, const std::wstring& value)
{
    // The array order decides who gets a key that more than one style would accept: the search
    // stops at the first that takes it, and later styles never see it.
    TwStyle* const styles[] = {&fParaStyle, &fCharStyle, &fCPIStyle, &fTableStyle, &fCellStyle};
    for (TwStyle* style : styles) {
        if (style->SetValueForKey(key, value))
            return true;
    }
    return false;
}

void TwTextStyle::ApplyParagraphStyle(int32_t start, int32_t length) { fParaStyle.ApplyStyleByName(start, length); }

void TwTextStyle::ApplyCharacterStyle(int32_t start, int32_t length) { fCharStyle.ApplyStyleByName(start, length); }

void TwTextStyle::ApplyCPIStyle(int32_t start, int32_t length) { fCPIStyle.ApplyStyleByName(start, length); }

// The list is taken by value and moved on, so a caller that moves its own list in avoids a copy.
bool TwTextStyle::ApplyCharacterAttributes(TwAttrList list) { return fCharStyle.Apply(std::move(list)); }

bool TwTextStyle::ApplyParagraphAttributes(TwAttrList list) { return fParaStyle.Apply(std::move(list)); }

bool TwTextStyle::ApplyTableAttributes(ITableModel* table) { return fTableStyle.ApplyTable(table); }

bool TwTextStyle::ApplyCellAttributes(ITableModel* table, int32_t row, int32_t column)
{
    return fCellStyle.ApplyCell(table, row, column);
}

void TwTextStyle::AddFontUsed(const std::wstring& family, const std::wstring& style, const std::wstring& fontName)
{
    // Entries are appended without looking for an equal one, so adding the same font twice gives
    // two entries. The list owns them.
    fFontsUsed.push_back(std::make_unique<TwFontUsed>(family, style, fontName));
}
