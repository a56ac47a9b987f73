#pragma once

// The paragraph attributes: alignment, indents, spaces, drop caps,
// baseline grid, balancing, hyphenation, justification, keep options,
// spanning columns, the border colour and the paragraph style's name; the
// bullets and numbering ("PBN"), the rules ("PRULE") and the tab stops
// ("PTABS").

#include "TwCharAttributes.h"

namespace TwParaRows {
extern const TwSimpleAttrRow kAlign, kLeftIndent, kRightIndent, kFirstLineIndent, kLastLineIndent, kSpaceAfter,
    kSpaceBefore, kDropCapChars, kDropCapLines, kAlignToGrid, kAlignFirstLine, kBalance;
}

TW_SIMPLE_ATTR_CLASS(TwPAlignAttr, TwParaRows::kAlign)
TW_SIMPLE_ATTR_CLASS(TwPLIndentAttr, TwParaRows::kLeftIndent)
TW_SIMPLE_ATTR_CLASS(TwPRIndentAttr, TwParaRows::kRightIndent)
TW_SIMPLE_ATTR_CLASS(TwPFLIndentAttr, TwParaRows::kFirstLineIndent)
TW_SIMPLE_ATTR_CLASS(TwPLLIndentAttr, TwParaRows::kLastLineIndent)
TW_SIMPLE_ATTR_CLASS(TwPSAfterAttr, TwParaRows::kSpaceAfter)
TW_SIMPLE_ATTR_CLASS(TwPSBeforeAttr, TwParaRows::kSpaceBefore)
TW_SIMPLE_ATTR_CLASS(TwPDCCharsAttr, TwParaRows::kDropCapChars)
TW_SIMPLE_ATTR_CLASS(TwPDCLinesAttr, TwParaRows::kDropCapLines)
TW_SIMPLE_ATTR_CLASS(TwPAlignBLineAttr, TwParaRows::kAlignToGrid)
TW_SIMPLE_ATTR_CLASS(TwPAlignOFLAttr, TwParaRows::kAlignFirstLine)
TW_SIMPLE_ATTR_CLASS(TwPBLineAttr, TwParaRows::kBalance)

// A value of several fields, each one host attribute of the run.
// kFlagNotSet is written 1 when the host flag is not set, 0 when it is,
// and applied as the number it reads (so a round trip inverts it).
enum class TwFieldKind { kReal, kPercent, kInt, kInt16, kFlag, kFlagNotSet };
struct TwCompositeField {
    uint32_t hostClass;
    TwFieldKind kind;
};
class TwCompositeAttr : public TwKeyedAttr {
public:
    TwCompositeAttr(TwStyle* style, const wchar_t* key, std::initializer_list<TwCompositeField> fields)
        : TwKeyedAttr(style, key), fFields(fields)
    {
    }
    // Every field's attribute must be there, else nothing is written.
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    // Fields in order; a missing field ends the value.
    bool Apply(TwAttrList list) override;

private:
    std::vector<TwCompositeField> fFields;
};
#define TW_COMPOSITE_ATTR_CLASS(Class)              \
    class Class final : public TwCompositeAttr {    \
    public:                                         \
        explicit Class(TwStyle* style);             \
    };
TW_COMPOSITE_ATTR_CLASS(TwPHyphenAttr)
TW_COMPOSITE_ATTR_CLASS(TwPJustifyAttr)
TW_COMPOSITE_ATTR_CLASS(TwPKOptionsAttr)
TW_COMPOSITE_ATTR_CLASS(TwPSpanColumnAttr)

TW_KEYED_ATTR_CLASS(TwPBoderColorAttr, L"PBorderColor", )
TW_KEYED_ATTR_CLASS(TwPStyleNameAttr, L"PSTYLENAME", )
TW_KEYED_ATTR_CLASS(TwPBNAttr, L"PBN", TW_APPLIES)
TW_KEYED_ATTR_CLASS(TwPTabsAttr, L"PTABS", TW_APPLIES)

// The rule above or below a paragraph; both take "PRULE", each only values
// whose first field names its side.
class TwPRuleAttr final : public TwAttributes {
public:
    TwPRuleAttr(TwStyle* style, bool above) : TwAttributes(style, L"PRULE"), fAbove(above) {}
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    bool SetValueForKey(const std::wstring& key, const std::wstring& value) override;
    bool Apply(TwAttrList list) override;

private:
    bool fAbove;
};

// The names of the list paragraph styles: the server's preferences that the
// login stored in the session's login data (numbered lists, bulleted
// lists), read at each call; empty without a session.
struct TwListStyleNames {
    std::wstring numbered;
    std::wstring bulleted;
};
TwListStyleNames TwGetListStyleNames();

// The field of a list number: the number text without the characters
// that the count covers and that are not among the invisible ones.
std::wstring TwListNumberField(const std::wstring& numberText, int32_t count, const std::wstring& storyText);

// The paragraph style's attributes in their order (the style name apart).
std::vector<std::unique_ptr<TwAttributes>> TwMakeParagraphAttributes(TwStyle* owner);
