#pragma once

// The character attributes: font, size, leading, baseline shift, position,
// capitals, ligatures, no-break, colour, language, tracking, kerning,
// scaling, underline, strikethrough and OpenType features, and the names of
// the character style ("CSTYLENAME") and of the custom PI style ("CPI").

#include "TwSimpleAttr.h"

#include <memory>
#include <vector>

// One font known by its names: family, style and PostScript name.
struct TwFontUsed {
    TwFontUsed(std::wstring family, std::wstring style, std::wstring postScriptName)
        : fFamily(std::move(family)), fStyle(std::move(style)), fPostScriptName(std::move(postScriptName))
    {
    }
    std::wstring fFamily;
    std::wstring fStyle;
    std::wstring fPostScriptName;
};
// The PostScript name of the first record of that family and style (exact);
// the empty text when none matches.
std::wstring TwFindFontName(const std::vector<std::unique_ptr<TwFontUsed>>& fonts, const std::wstring& family,
                            const std::wstring& style);

namespace TwCharRows {
extern const TwSimpleAttrRow kFontSize, kLeading, kBaselineShift, kScript, kCap, kLigature, kNoBreak, kTracking,
    kHScale, kVScale;
}

TW_SIMPLE_ATTR_CLASS(TwCFontSizeAttr, TwCharRows::kFontSize)
TW_SIMPLE_ATTR_CLASS(TwCLeadingAttr, TwCharRows::kLeading)
TW_SIMPLE_ATTR_CLASS(TwCBLShiftAttr, TwCharRows::kBaselineShift)
TW_SIMPLE_ATTR_CLASS(TwCScriptAttr, TwCharRows::kScript)
TW_SIMPLE_ATTR_CLASS(TwCCapAttr, TwCharRows::kCap)
TW_SIMPLE_ATTR_CLASS(TwCLigatureAttr, TwCharRows::kLigature)
TW_SIMPLE_ATTR_CLASS(TwCNoBreakAttr, TwCharRows::kNoBreak)
TW_SIMPLE_ATTR_CLASS(TwCTrackingAttr, TwCharRows::kTracking)
TW_SIMPLE_ATTR_CLASS(TwCHScaleAttr, TwCharRows::kHScale)
TW_SIMPLE_ATTR_CLASS(TwCVScaleAttr, TwCharRows::kVScale)

// An attribute with its own Write and Apply; every one takes its value
// with the shared exact-key rule.
class TwKeyedAttr : public TwAttributes {
public:
    using TwAttributes::TwAttributes;
    bool SetValueForKey(const std::wstring& key, const std::wstring& value) override
    {
        return TakeValue(key, value);
    }
};

#define TW_KEYED_ATTR_CLASS(Class, Key, ApplyDecl)                                                        \
    class Class : public TwKeyedAttr {                                                                    \
    public:                                                                                               \
        explicit Class(TwStyle* style) : TwKeyedAttr(style, Key) {}                                       \
        bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,                       \
                   XERCES_CPP_NAMESPACE::DOMElement* element) override;                                  \
        ApplyDecl                                                                                         \
    };
#define TW_APPLIES bool Apply(TwAttrList list) override;

TW_KEYED_ATTR_CLASS(TwCFontFaceAttr, L"CFONTFACE", TW_APPLIES)
TW_KEYED_ATTR_CLASS(TwCColorAttr, L"CCOLOR", TW_APPLIES)
TW_KEYED_ATTR_CLASS(TwCLanguageAttr, L"CLANGUAGE", TW_APPLIES)
TW_KEYED_ATTR_CLASS(TwCKerningAttr, L"CKERNING", TW_APPLIES)
TW_KEYED_ATTR_CLASS(TwCOTFeaturesAttr, L"COTFEATURES", TW_APPLIES)
TW_KEYED_ATTR_CLASS(TwCStyleNameAttr, L"CSTYLENAME", )
TW_KEYED_ATTR_CLASS(TwCCPIStyleNameAttr, L"CPI", )

// The font style; before "CFONTSTYLE" it writes "CBOLD" and "CITALIC" when
// they changed.
class TwCFontStyleAttr final : public TwKeyedAttr {
public:
    explicit TwCFontStyleAttr(TwStyle* style) : TwKeyedAttr(style, L"CFONTSTYLE") {}
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    bool Apply(TwAttrList list) override;

private:
    std::wstring fLastBold;
    std::wstring fLastItalic;
};

// Underline and strikethrough: "off", or "on" with weight, offset, stroke
// type, colour, tint, overprint, gap colour, gap tint and gap overprint.
struct TwLineRow {
    uint32_t on, weight, offset, type, color, tint, overprint, gapTint, gapOverprint;
    bool onIsMode;  // the underline's "on" is mode 1, the strikethrough's a flag
};
class TwLineAttr : public TwKeyedAttr {
public:
    TwLineAttr(TwStyle* style, const wchar_t* key, const TwLineRow& row) : TwKeyedAttr(style, key), fRow(row) {}
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    bool Apply(TwAttrList list) override;

private:
    const TwLineRow& fRow;
};
class TwCUnderlineAttr final : public TwLineAttr {
public:
    explicit TwCUnderlineAttr(TwStyle* style);
};
class TwCStrikethroughAttr final : public TwLineAttr {
public:
    explicit TwCStrikethroughAttr(TwStyle* style);
};

// The language table: a locale code with the host's language identifier
// (sub-language × 256 + primary language).
struct TwLanguageCode {
    const wchar_t* code;
    int32_t primary;
    int32_t sub;
};
extern const TwLanguageCode kTwLanguageCodes[10];

// The character style's eighteen attributes in their order.
std::vector<std::unique_ptr<TwAttributes>> TwMakeCharacterAttributes(TwStyle* owner);
