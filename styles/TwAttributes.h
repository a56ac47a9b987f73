#pragma once

// One formatting attribute of text, tables or table cells, known by a short
// key ("CFONTSIZE", "PALIGN"). Writing, it reads the formatting in force at
// a story position and appends a processing instruction (target the key,
// data the value) to the element being written, only when the value
// differs from the one it wrote last. Reading, it takes the value of an
// instruction with its key and, on Apply, adds host attributes made from it
// to the attribute list of the text range being imported.

#include "AttributeBossList.h"
#include "IPMUnknown.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "UIDRef.h"

#include <xercesc/util/XercesDefs.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

class IDocument;
class TwStyle;

using TwAttrList = std::shared_ptr<AttributeBossList>;

// A new host attribute of the class through its value interface;
// referenced, null when the class lacks it.
template <class T>
T* TwNewValue(ClassID attributeClass)
{
    return static_cast<T*>(CreateObject(attributeClass, T::kDefaultIID));
}

class TwAttributes {
public:
    TwAttributes(TwStyle* style, const wchar_t* key);
    virtual ~TwAttributes();
    TwAttributes(const TwAttributes&) = delete;
    TwAttributes& operator=(const TwAttributes&) = delete;

    // Forgets the last value and the taken flag.
    virtual void Reset();
    // Appends the instruction when the current value is not empty and
    // differs from the last value; true when it did. Keyed classes rebuild
    // the current value from the host at the index first.
    virtual bool Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                       XERCES_CPP_NAMESPACE::DOMElement* element);
    // Keeps its own reference to the story.
    virtual void SetHostObject(ITextModel* hostObject);
    // The base takes nothing.
    virtual bool SetValueForKey(const std::wstring& key, const std::wstring& value);
    // The base adds nothing and answers false.
    virtual bool Apply(TwAttrList list);

    const std::wstring& GetValue() const { return fLastValue; }
    const std::wstring& GetCurrentValue() const { return fCurrentValue; }
    TwStyle* GetStyle() const { return fStyle; }
    const wchar_t* GetKey() const { return fKey; }
    ITextModel* GetHostObject() const { return fHostObject.get(); }
    bool IsSet() const { return fSet; }
    // True when the value is not empty and not the last value.
    bool Differs(const std::wstring& value) const;

    // The document of the owning style; may be null.
    IDocument* GetStyleDocument() const;
    // The style's document, else the active context's; not referenced.
    IDocument* GetDocument() const;
    // The reference of GetDocument (its database and root), null when none.
    UIDRef GetDocumentRef() const;

    // The story's compose scanner, referenced; null without a story.
    IComposeScanner* QueryComposeScanner() const;
    // The attribute of the class in force over the run at the index,
    // through its value interface; referenced, null when missing.
    IPMUnknown* QueryRunAttribute(int32_t textIndex, ClassID attributeClass, PMIID interfaceId) const;
    template <class T>
    T* QueryRunValue(int32_t textIndex, ClassID attributeClass) const
    {
        return static_cast<T*>(QueryRunAttribute(textIndex, attributeClass, T::kDefaultIID));
    }
    // The length of the run at the index (0 without a story).
    int32_t GetRunLength(int32_t textIndex) const;

    UID FindSwatchByColorName(const std::wstring& colorName) const;
    static UID FindSwatchInDocument(const UIDRef& document, const std::wstring& colorName);
    // The UID when it still names a colour of that text, else the first
    // swatch of that colour; throws std::bad_cast for a UID text that is no
    // number.
    UID ResolveSwatch(const std::wstring& uidText, const std::wstring& colorName) const;
    // The colour text of a UID in the document's database.
    std::wstring ColorName(UID color) const;

    // Appends one processing instruction to the element.
    static void AppendInstruction(XERCES_CPP_NAMESPACE::DOMDocument* document,
                                  XERCES_CPP_NAMESPACE::DOMElement* element, const wchar_t* target,
                                  const std::wstring& data);
    static void AppendInstruction(XERCES_CPP_NAMESPACE::DOMDocument* document,
                                  XERCES_CPP_NAMESPACE::DOMElement* element, const XMLCh* target,
                                  const std::wstring& data);

protected:
    // Sets the last value and the taken flag (the shared way of taking).
    bool TakeValue(const std::wstring& key, const std::wstring& value);
    // Adds the attribute to the list and releases it; nothing for null.
    static void AddAttribute(AttributeBossList& list, IPMUnknown* attribute);
    // Adds the attribute `make` answers for a value, made once: a run that
    // takes a value met before adds the stored attribute made then. `make`
    // must answer the same attribute whenever the value is the same.
    void AddAttributeFor(AttributeBossList& list, const std::wstring& value, const std::function<IPMUnknown*()>& make);

    std::wstring fCurrentValue;
    std::wstring fLastValue;

private:
    // Whether the UID is a colour of the document with that colour text.
    static bool NamesColour(const UIDRef& document, UID uid, const std::wstring& colorName);

    // The story's scanner, not referenced; null without a story.
    IComposeScanner* Scanner() const;

    TwStyle* fStyle;
    const wchar_t* fKey;
    // The key as the XML library's text, made on the first write.
    std::u16string fKeyText;
    InterfacePtr<ITextModel> fHostObject;
    // The story's scanner, asked for once: every run's value is read
    // through it.
    mutable InterfacePtr<IComposeScanner> fScanner;
    bool fSet = false;
    // The swatch last found for each colour text, with its database and the
    // colour it had then: while it has that colour, it has that text.
    struct FoundSwatch {
        IDataBase* database;
        UID swatch;
        int32_t space;
        std::vector<PMReal> components;
    };
    static bool ReadColour(IDataBase* db, UID uid, int32_t& space, std::vector<PMReal>& components);
    mutable std::map<std::wstring, FoundSwatch> fSwatchesFound;
    // The attributes made for the values met, a few at most.
    std::map<std::wstring, AttributeBossList> fMade;
};
