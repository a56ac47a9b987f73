#pragma once

// An attribute whose value is one host text attribute, written and read by
// one of a few grammars. The families list their simple keys as rows of a
// table (key, host class, grammar, words).

#include "TwAttributes.h"

enum class TwGrammar {
    kReal,       // the real as it is
    kRealOrAuto, // "auto" for -9999, else the real
    kNegated,    // written negated, applied as it reads
    kPercent,    // "auto" for -9999, else written ×100 and applied ÷100
    kSwitch,     // a host flag: "on" / "off"; only "on" applies true
    kText,       // a host string
    kInt,        // a 32-bit integer
    kInt16,      // an integer given to the host as 16 bits
    kWords,      // an integer written as one of the row's words
    kBalance,    // written "on" for any value but 0; applied 0 for "off", else 2
    kWriteOnly,  // a switch that is written but never applied
};

struct TwSimpleAttrRow {
    const wchar_t* key;
    uint32_t hostClass;
    TwGrammar grammar;
    // kWords: the words of the values 0, 1, ...; the word written for any
    // other value and the value applied for any other word.
    std::initializer_list<const wchar_t*> words = {};
    const wchar_t* otherWord = nullptr;
    int32_t otherValue = 0;
};

class TwSimpleAttr : public TwAttributes {
public:
    TwSimpleAttr(TwStyle* style, const TwSimpleAttrRow& row);
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    bool SetValueForKey(const std::wstring& key, const std::wstring& value) override;
    bool Apply(TwAttrList list) override;

    // The text of a host attribute's value by the row's grammar; empty when
    // the attribute lacks the grammar's value interface.
    static std::wstring ValueText(const TwSimpleAttrRow& row, IPMUnknown* attribute);
    // A new host attribute holding the value read by the row's grammar;
    // null when the host cannot make one. Throws std::bad_cast.
    static IPMUnknown* NewHostAttribute(const TwSimpleAttrRow& row, const std::wstring& value);

private:
    const TwSimpleAttrRow& fRow;
};

// A keyed class of a simple row.
#define TW_SIMPLE_ATTR_CLASS(Class, row)                                       \
    class Class final : public TwSimpleAttr {                                  \
    public:                                                                    \
        explicit Class(TwStyle* style) : TwSimpleAttr(style, row) {}           \
    };
