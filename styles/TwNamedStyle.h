#pragma once

// What the paragraph, character and CPI character styles share: a
// style-name attribute kept outside the list. It is written first, and when
// it writes (the named style in force changed) every listed attribute
// forgets its last value, so the new style is followed by all its values.
// Its taken value is applied to text as a named host style, not as an
// attribute.

#include "TwStyle.h"

class TwNamedStyle : public TwStyle {
public:
    ~TwNamedStyle() override;

    void Reset() override;
    // True when the style name was written.
    bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* element) override;
    void SetHostObject(ITextModel* hostObject) override;
    bool SetValueForKey(const std::wstring& key, const std::wstring& value) override;
    bool Apply(TwAttrList list) override;
    TwAttributes* FindAttribute(const wchar_t* key) const override;

    TwAttributes& GetStyleNameAttribute() const { return *fStyleName; }

protected:
    explicit TwNamedStyle(IDocument* source);
    // Set once, by the constructor of the subclass, before its list.
    void SetStyleNameAttribute(std::unique_ptr<TwAttributes> styleName) { fStyleName = std::move(styleName); }
    // Applies the taken style name to the range as the named style of the
    // active document's table; nothing when no name was taken, the name is
    // unknown or an interface is missing.
    void ApplyNamedStyle(int32_t start, int32_t length, PMIID styleTable, ClassID strand) const;

private:
    std::unique_ptr<TwAttributes> fStyleName;
};
