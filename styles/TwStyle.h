#pragma once

// The common base of the style objects: an ordered list of attributes that
// every operation walks in order, and the document through which they look
// up swatches, fonts and styles.

#include "TwAttributes.h"

#include <memory>
#include <string>
#include <vector>

class TwStyle {
public:
    explicit TwStyle(IDocument* source);
    virtual ~TwStyle();
    TwStyle(const TwStyle&) = delete;
    TwStyle& operator=(const TwStyle&) = delete;

    virtual void Reset();
    // Every attribute writes; true.
    virtual bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                       XERCES_CPP_NAMESPACE::DOMElement* element);
    virtual void SetHostObject(ITextModel* hostObject);
    // The attributes of that key in order until one takes the value.
    virtual bool SetValueForKey(const std::wstring& key, const std::wstring& value);
    // Every attribute adds what it took; true.
    virtual bool Apply(TwAttrList list);
    // The first attribute of that key; null when none.
    virtual TwAttributes* FindAttribute(const wchar_t* key) const;
    virtual IDocument* GetSource() const { return fSource; }
    virtual void SetSource(IDocument* source) { fSource = source; }
    // The PostScript name recorded for a family and style; the empty text
    // here (the character style keeps the fonts met).
    virtual std::wstring FindFontName(const std::wstring& family, const std::wstring& style) const;

    const std::vector<std::unique_ptr<TwAttributes>>& GetAttributes() const { return fAttributes; }
    // Appends attributes built with this style as their owner.
    void AddAttributes(std::vector<std::unique_ptr<TwAttributes>> attributes);

private:
    std::vector<std::unique_ptr<TwAttributes>> fAttributes;
    IDocument* fSource;
    // The text last given to every attribute (each holds it): a run of an
    // import sets the same text again and again.
    const ITextModel* fHostObject = nullptr;
    bool fHostObjectSet = false;
};
