/*
 * Formatted text becomes processing instructions through a style, and instruction values become
 * formatting again, so tests can compare both directions. SetUp builds a fresh document, story and
 * XML document, and MakeStyle binds a family of attributes to that text. Formatting enters through
 * Format, inside a transaction; it leaves through Write, which lets the style add nodes to
 * fElement and then empties the element. A style remembers what it last wrote, so Written resets
 * it first, while Write leaves that memory alone.
 */
#pragma once

// A document with a story of three paragraphs, formatting put on its runs,
// a style holding one family's attributes, and an XML element that
// collects the processing instructions written.

#include "HostLayoutFixture.h"
#include "IStyles.h"
#include "TwStyle.h"
#include "TwUCSConv.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <functional>
#include <utility>
#include <vector>

using TwAttrFactory = std::vector<std::unique_ptr<TwAttributes>> (*)(TwStyle*);

// The factory receives the style itself as the owner of the attributes, so it runs in the
// constructor body, when the TwStyle base is complete.
class TestStyle : public TwStyle {
public:
    TestStyle(IDocument* source, TwAttrFactory family) : TwStyle(source) { AddAttributes(family(this)); }
};

using Instruction = std::pair<std::wstring, std::wstring>;

class StylesTest : public HostLayoutTest {
protected:
    // "first" 0..5, "second" 6..12, "third" 13..18.
    static constexpr int32_t kFirst = 0, kSecond = 6, kThird = 13;

    // Xerces must be initialised before SetUp asks for a DOMImplementation. It counts repeated
    // calls, so several suites in one program can each make this one.
    static void SetUpTestSuite() { XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize(); }

    void SetUp() override
    {
        HostLayoutTest::SetUp();
        fDb = NewDocument();
        fDb->BeginTransaction();
        fStory = HostLayout::NewStory(fDb);
        fDb->EndTransaction();
        fText.reset(static_cast<ITextModel*>(fDb->Instantiate(fStory, IID_ITEXTMODEL)));
        fDb->BeginTransaction();
        // Each \r takes one index: "first" is 0..4 with its return at 5, so "second" starts at 6,
        // and its return at 12 puts "third" at 13. Changing this text means changing the constants
        // above.
        fText->Insert(0, L"first\rsecond\rthird");
        fDb->EndTransaction();
        fDocument.reset(static_cast<IDocument*>(fDb->Instantiate(fDb->GetRootUID(), IID_IDOCUMENT)));
        // The text is black, as a new document's text is.
        InterfacePtr<ISwatchList> swatches(Root(fDb), IID_ISWATCHLIST);
        Format(0, fText->TotalLength(),
               {HostNewUIDAttribute(ClassID(6913), swatches->GetBlackSwatchUID()),
                HostNewRealAttribute(ClassID(6978), 100)},
               kParaAttrStrandBoss);
        fXml = XERCES_CPP_NAMESPACE::DOMImplementation::getImplementation()->createDocument(
            nullptr, TwUCSConv("TEXT").GetText(), nullptr);
        fElement = fXml->getDocumentElement();
    }
    void TearDown() override
    {
        // Releasing the document frees its nodes as well, so fElement needs no release of its own
        // and must not be used afterwards.
        fXml->release();
        fText.reset();
        fDocument.reset();
        HostLayoutTest::TearDown();
    }

    // Puts the attributes (released here) on the range as overrides.
    void Format(int32_t start, int32_t length, std::initializer_list<IPMUnknown*> attributes,
                ClassID strand = kCharAttrStrandBoss)
    {
        AttributeBossList list;
        for (IPMUnknown* attribute : attributes) {
            InterfacePtr<IPMUnknown> held(attribute);
            EXPECT_TRUE(held) << "an attribute the host cannot make";
            if (held)
                list.ApplyAttribute(held.get());
        }
        Format(start, length, list, strand);
    }
    // Opens and closes its own transaction, which is why RoundTrip ends the one around
    // ClearOverrides before calling it.
    void Format(int32_t start, int32_t length, const AttributeBossList& list, ClassID strand = kCharAttrStrandBoss)
    {
        fDb->BeginTransaction();
        fText->ApplyAttributes(start, length, list, strand);
        fDb->EndTransaction();
    }
    void Paragraph(int32_t start, std::initializer_list<IPMUnknown*> attributes)
    {
        Format(start, 1, attributes, kParaAttrStrandBoss);
    }

    std::unique_ptr<TestStyle> MakeStyle(TwAttrFactory family)
    {
        auto style = std::make_unique<TestStyle>(fDocument.get(), family);
        style->SetHostObject(fText.get());
        return style;
    }

    // The instructions the style writes at the index (taken off the element).
    std::vector<Instruction> Write(TwStyle& style, int32_t index)
    {
        style.Write(index, fXml, fElement);
        return TakeInstructions();
    }
    std::vector<Instruction> TakeInstructions()
    {
        std::vector<Instruction> written;
        // Taking the first child until none is left keeps the order of writing and leaves the
        // element empty for the next write. The cast is unchecked, so nothing but processing
        // instructions may be put on fElement.
        while (auto* node = fElement->getFirstChild()) {
            auto* pi = static_cast<XERCES_CPP_NAMESPACE::DOMProcessingInstruction*>(node);
            written.emplace_back(TwUCSConv::ToWString(pi->getTarget()), TwUCSConv::ToWString(pi->getData()));
            fElement->removeChild(node)->release();
        }
        return written;
    }
    // The value written for the key at the index after a reset, empty when
    // none.
    std::wstring Written(TwStyle& style, int32_t index, const std::wstring& key)
    {
        // Without the reset, a value equal to the last one written would be left out and look like
        // a missing key.
        style.Reset();
        for (const auto& [target, data] : Write(style, index)) {
            if (target == key)
                return data;
        }
        return {};
    }
    // The attributes a fresh style of the family adds for one value.
    AttributeBossList Applied(TwAttrFactory family, const std::wstring& key, const std::wstring& value)
    {
        auto style = MakeStyle(family);
        EXPECT_TRUE(style->SetValueForKey(key, value)) << key;
        auto list = std::make_shared<AttributeBossList>();
        style->Apply(list);
        return *list;
    }
    // Writes the formatting at `from`, applies the value to `to` and
    // writes it again there.
    std::pair<std::wstring, std::wstring> RoundTrip(TwAttrFactory family, const std::wstring& key, int32_t from,
                                                    int32_t to, int32_t length, ClassID strand)
    {
        auto style = MakeStyle(family);
        const std::wstring written = Written(*style, from, key);
        fDb->BeginTransaction();
        // The old overrides at the destination go first, so what is read back there comes from the
        // applied value. The source was read before this, so the two ranges may overlap.
        fText->ClearOverrides(to, length, strand);
        fDb->EndTransaction();
        Format(to, length, Applied(family, key, written), strand);
        return {written, Written(*style, to, key)};
    }

    // The caller takes over the returned reference, as RealIn and IntIn do with an InterfacePtr,
    // and must expect null for a class the list does not hold.
    template <class T>
    T* ValueIn(const AttributeBossList& list, uint32_t attributeClass)
    {
        return static_cast<T*>(list.QueryByClassID(ClassID(attributeClass), T::kDefaultIID));
    }
    double RealIn(const AttributeBossList& list, uint32_t attributeClass)
    {
        InterfacePtr<ITextAttrRealNumber> value(ValueIn<ITextAttrRealNumber>(list, attributeClass));
        EXPECT_TRUE(value) << attributeClass;
        return value ? value->Get() : -1;
    }
    int32_t IntIn(const AttributeBossList& list, uint32_t attributeClass)
    {
        InterfacePtr<ITextAttrInt32> value(ValueIn<ITextAttrInt32>(list, attributeClass));
        EXPECT_TRUE(value) << attributeClass;
        return value ? value->Get() : -1;
    }
    UID Swatch(const char* name, double r, double g, double b)
    {
        return HostLayout::NewColorSwatch(fDb, PMString(name), r, g, b);
    }

    // Not owned here. A test that closes the file and opens it again has to set this anew,
    // together with the interface pointers; fStory stays usable, being an ID and not a pointer.
    IDataBase* fDb = nullptr;
    UID fStory;
    InterfacePtr<ITextModel> fText;
    InterfacePtr<IDocument> fDocument;
    XERCES_CPP_NAMESPACE::DOMDocument* fXml = nullptr;
    XERCES_CPP_NAMESPACE::DOMElement* fElement = nullptr;
};

// These helpers hand over a reference that the receiver must release; Format does so for the
// attributes in its list.
inline IPMUnknown* Real(uint32_t c, double v) { return HostNewRealAttribute(ClassID(c), v); }
inline IPMUnknown* Int(uint32_t c, int32_t v) { return HostNewIntAttribute(ClassID(c), v); }
inline IPMUnknown* Int16(uint32_t c, int16_t v) { return HostNewInt16Attribute(ClassID(c), v); }
inline IPMUnknown* Bool(uint32_t c, bool v) { return HostNewBoolAttribute(ClassID(c), v); }
inline IPMUnknown* Uid(uint32_t c, UID v) { return HostNewUIDAttribute(ClassID(c), v); }
inline IPMUnknown* Uid(ClassID c, UID v) { return HostNewUIDAttribute(c, v); }
inline IPMUnknown* TextAttr(uint32_t c, const wchar_t* v) { return HostNewStringAttribute(ClassID(c), PMString(v)); }
inline IPMUnknown* Pair(uint32_t c, int32_t first, int32_t second)
{
    // A null is passed on, so that Format reports it as a failed expectation.
    auto* pair = TwNewValue<ITextAttrPair>(ClassID(c));
    if (pair != nullptr)
        pair->Set(first, second);
    return pair;
}
