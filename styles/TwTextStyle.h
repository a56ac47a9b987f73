#pragma once

// The formatting of text, tables and cells as one object: a paragraph,
// character, custom PI, table and cell style with the fonts met. Writing,
// it appends to an element the processing instructions of what changed
// since the last write; reading, it takes instructions by key and applies
// them to a range of text, a table or a cell.

#include "TwCPICharStyle.h"
#include "TwCharStyle.h"
#include "TwParaStyle.h"
#include "TwTableCellStyle.h"
#include "TwTableStyle.h"

class TwTextStyle {
public:
    // The document may be null (the active context's is used then).
    explicit TwTextStyle(IDocument* document);
    virtual ~TwTextStyle();
    TwTextStyle(const TwTextStyle&) = delete;
    TwTextStyle& operator=(const TwTextStyle&) = delete;

    virtual void SetSource(IDocument* document);
    // Every attribute forgets its last and taken values.
    virtual void Reset();
    // A change of paragraph style makes the next WriteCharacter write every
    // character value again. True.
    virtual bool WriteParagraph(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                                XERCES_CPP_NAMESPACE::DOMElement* element);
    virtual bool WriteCharacter(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                                XERCES_CPP_NAMESPACE::DOMElement* element);
    virtual bool WriteCPI(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                          XERCES_CPP_NAMESPACE::DOMElement* element);
    // Then always "TATTR" "off:table".
    virtual bool WriteTable(ITableModel* table, XERCES_CPP_NAMESPACE::DOMDocument* document,
                            XERCES_CPP_NAMESPACE::DOMElement* element);
    // Then always "TATTR" "off:cell".
    virtual bool WriteCell(ITableModel* table, const GridAddress& cell, XERCES_CPP_NAMESPACE::DOMDocument* document,
                           XERCES_CPP_NAMESPACE::DOMElement* element);
    virtual void SetHostObject(ITextModel* story);
    // Offered to the paragraph, character, CPI, table and cell styles in
    // that order; false when no attribute owns the key.
    virtual bool SetValueForKey(const std::wstring& key, const std::wstring& value);
    virtual void ApplyParagraphStyle(int32_t start, int32_t length);
    virtual void ApplyCharacterStyle(int32_t start, int32_t length);
    virtual void ApplyCPIStyle(int32_t start, int32_t length);
    virtual bool ApplyCharacterAttributes(TwAttrList list);
    virtual bool ApplyParagraphAttributes(TwAttrList list);
    // Throws std::bad_cast for a malformed number.
    virtual bool ApplyTableAttributes(ITableModel* table);
    virtual bool ApplyCellAttributes(ITableModel* table, int32_t row, int32_t column);
    virtual void AddFontUsed(const std::wstring& family, const std::wstring& style, const std::wstring& fontName);

    const TwFontsUsed& GetFontsUsed() const { return fFontsUsed; }
    TwParaStyle& GetParaStyle() { return fParaStyle; }
    TwCharStyle& GetCharStyle() { return fCharStyle; }
    TwCPICharStyle& GetCPIStyle() { return fCPIStyle; }
    TwTableStyle& GetTableStyle() { return fTableStyle; }
    TwTableCellStyle& GetCellStyle() { return fCellStyle; }

private:
    TwFontsUsed fFontsUsed;
    TwParaStyle fParaStyle;
    TwCharStyle fCharStyle;
    TwCPICharStyle fCPIStyle;
    TwTableStyle fTableStyle;
    TwTableCellStyle fCellStyle;
};
