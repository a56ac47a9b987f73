// The styles XML of a document: which styles each selection writes, and
// the value forms (tints, automatic values, numbering formats, list style
// types by name).

#include "ArdoLoginData.h"
#include "AttributeBossList.h"
#include "DLExportStylesUtil.h"
#include "HostLayoutEdit.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <string>
#include <vector>

// Exports a document's styles as XML bytes, parses them with Xerces and checks the elements. Tests
// create styles through the Attributes builder and Style, then call Export, which returns the root
// element, and pick out values with StyleNamed, Text and Attr. The parsed tree belongs to the
// fixture's parser, so elements stay usable until the next Export. The login data is connected for
// the whole test because the list style types depend on server preferences kept there.
XERCES_CPP_NAMESPACE_USE

namespace {

// The kind passed to NewStyle. The paragraph value is also what the exported StyleType attribute
// holds, as the text "1".
constexpr int32_t kParagraphStyle = 1;
constexpr int32_t kCharacterStyle = 0;

std::string Narrow(const XMLCh* text) { return TwUTF8Conv::Narrow(TwUCSConv::ToWString(text)); }

// Builds attribute lists: reals and whole numbers by class.
class Attributes {
public:
    // Returns the builder itself, so several attributes can be chained in one expression. The
    // class has to offer the real number interface; a class with a whole number goes through Int.
    Attributes& Real(uint32_t c, double value)
    {
        InterfacePtr<ITextAttrRealNumber> a(static_cast<ITextAttrRealNumber*>(CreateObject(ClassID(c), IID_ITEXTATTRREAL)));
        // An ASSERT would not compile here, as it returns without a value. The check is therefore
        // an EXPECT, and the condition below keeps a null attribute from being used. The id is
        // printed in hex, the form the tests write it in.
        EXPECT_TRUE(a) << std::hex << c;
        if (a) {
            a->Set(value);
            fList.ApplyAttribute(a.get());
        }
        return *this;
    }
    Attributes& Int(uint32_t c, int32_t value)
    {
        // Asks for the whole number interface, so a class id that holds a real gives null and a
        // failed expectation.
        InterfacePtr<ITextAttrInt32> a(static_cast<ITextAttrInt32*>(CreateObject(ClassID(c), IID_ITEXTATTRINT)));
        EXPECT_TRUE(a) << std::hex << c;
        if (a) {
            a->Set(value);
            fList.ApplyAttribute(a.get());
        }
        return *this;
    }
    // A reference into the builder. For a temporary builder in a call of Style it stays valid
    // until that call's full expression ends, which covers the call of NewStyle.
    const AttributeBossList& List() const { return fList; }

private:
    AttributeBossList fList;
};

class StylesXmlTest : public testing::Test {
protected:
    void SetUp() override
    {
        fDb = fDoc.document.GetDataBase();
        ArdoLoginData::GetInstance().Connect();
    }
    void TearDown() override { ArdoLoginData::GetInstance().Disconnect(); }

    UID Style(int32_t kind, const char* name, const Attributes& attributes, UID basedOn = kInvalidUID)
    {
        // A style without a basedOn has kInvalidUID as its parent and is exported as based on
        // "[Root]".
        return HostLayout::NewStyle(fDb, kind, kInvalidUID, PMString(name), basedOn, attributes.List());
    }
    // Exports the selection and parses it.
    const DOMElement* Export(int selection)
    {
        std::vector<unsigned char> bytes;
        DLExportStylesUtil styles(fDoc.document);
        EXPECT_TRUE(styles.ExportStyles(selection, bytes));
        // The parser owns the document it parsed. Replacing it destroys the previous tree, so
        // elements from an earlier Export must not be used after this line.
        fParser = std::make_unique<XercesDOMParser>();
        // The last argument leaves the buffer with the vector. That is enough, because parsing
        // finishes before the vector goes out of scope.
        MemBufInputSource source(bytes.data(), bytes.size(), "styles", false);
        fParser->parse(source);
        return fParser->getDocument()->getDocumentElement();
    }
    static const DOMElement* StyleNamed(const DOMElement* root, const std::string& name)
    {
        // Looks at the direct children of the root and returns the first with that name, or null
        // if there is none.
        for (auto* style = root->getFirstElementChild(); style != nullptr; style = style->getNextElementSibling())
            if (Narrow(style->getAttribute(TwUCSConv("Name").GetText())) == name)
                return style;
        return nullptr;
    }
    // The text of the first element of that name below the element.
    static std::string Text(const DOMElement* element, const char* name)
    {
        DOMNodeList* found = element->getElementsByTagName(TwUCSConv(name).GetText());
        // "(none)" means that the element is missing and an empty string that it is there without
        // text; the tests rely on the difference.
        return found->getLength() > 0 ? Narrow(found->item(0)->getTextContent()) : std::string("(none)");
    }
    static std::string Attr(const DOMElement* element, const char* child, const char* name)
    {
        DOMNodeList* found = element->getElementsByTagName(TwUCSConv(child).GetText());
        // "(none)" stands for a missing child element. If the element is there but lacks the
        // attribute, getAttribute gives an empty string, so the two cases stay apart.
        return found->getLength() > 0
                   ? Narrow(static_cast<const DOMElement*>(found->item(0))->getAttribute(TwUCSConv(name).GetText()))
                   : std::string("(none)");
    }

    OxTestDocument fDoc;
    IDataBase* fDb = nullptr;
    std::unique_ptr<XercesDOMParser> fParser;
};

TEST_F(StylesXmlTest, EachSelectionWritesItsStylesParagraphStylesFirst)
{
    // The character style is created first, so paragraph styles coming first in the XML is the
    // work of the export and not the order of creation.
    Style(kCharacterStyle, "Strong", Attributes().Real(0x1B06, 120));
    Style(kParagraphStyle, "Title", Attributes().Real(0x1B16, 12));
    const struct {
        int selection;
        bool paragraphs;
        bool characters;
    } cases[] = {{DLExportStylesUtil::kCharacterStyles, false, true},
                 {DLExportStylesUtil::kParagraphStyles, true, false},
                 {DLExportStylesUtil::kAllStyles, true, true}};
    for (const auto& c : cases) {
        // The root is used up within one pass of the loop, since the next Export destroys it.
        const DOMElement* root = Export(c.selection);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Narrow(root->getTagName()), "DOCUMENTSTYLES");
        bool characterSeen = false;
        for (auto* style = root->getFirstElementChild(); style != nullptr; style = style->getNextElementSibling()) {
            const bool paragraph = Narrow(style->getAttribute(TwUCSConv("StyleType").GetText())) == "1";
            // Applies to each exported style, including styles the test did not create itself.
            EXPECT_TRUE(paragraph ? c.paragraphs : c.characters) << c.selection;
            EXPECT_FALSE(paragraph && characterSeen) << "a paragraph style after a character style";
            // Stays true once a character style has been met; any paragraph style after that
            // breaks the order.
            characterSeen = characterSeen || !paragraph;
        }
        EXPECT_EQ(StyleNamed(root, "Title") != nullptr, c.paragraphs);
        EXPECT_EQ(StyleNamed(root, "Strong") != nullptr, c.characters);
    }
}

TEST_F(StylesXmlTest, SectionsOfACharacterStyleAndOfAParagraphStyle)
{
    const UID base = Style(kParagraphStyle, "Base", Attributes().Real(0x1B16, 6));
    // Sets 0x1B17 and nothing else, which comes out as RIGHTINDENT 3. What Base sets must not be
    // copied into it, so LEFTINDENT is expected to be missing.
    Style(kParagraphStyle, "Body", Attributes().Real(0x1B17, 3), base);
    Style(kCharacterStyle, "Strong", Attributes().Real(0x1B06, 120));
    const DOMElement* root = Export(DLExportStylesUtil::kAllStyles);
    const DOMElement* strong = StyleNamed(root, "Strong");
    ASSERT_NE(strong, nullptr);
    std::vector<std::string> sections;
    for (auto* s = strong->getFirstElementChild(); s != nullptr; s = s->getNextElementSibling())
        sections.push_back(Narrow(s->getTagName()));
    // All six sections are written in this order although the style sets a single value.
    EXPECT_EQ(sections, (std::vector<std::string>{"BASICHARFORMATS", "ADVANCEDCHARFORMATS", "CHARACTERCOLOR",
                                                   "OPENTYPEFEATURES", "UNDERLINEOPTIONS", "STRIKETHROUGHOPTIONS"}));
    EXPECT_EQ(Text(strong, "HORIZONTALSCALE"), "120");
    const DOMElement* body = StyleNamed(root, "Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Narrow(body->getAttribute(TwUCSConv("BasedOn").GetText())), "Base");
    EXPECT_EQ(Narrow(StyleNamed(root, "Base")->getAttribute(TwUCSConv("BasedOn").GetText())), "[Root]");
    // Only what the style sets itself.
    EXPECT_EQ(Text(body, "RIGHTINDENT"), "3");
    EXPECT_EQ(Text(body, "LEFTINDENT"), "(none)");
    // The vector still holds the sections of the character style.
    sections.clear();
    for (auto* s = body->getFirstElementChild(); s != nullptr; s = s->getNextElementSibling())
        sections.push_back(Narrow(s->getTagName()));
    // A paragraph style has 16 sections, also when it sets one indent; the last is checked by
    // name.
    EXPECT_EQ(sections.size(), 16u);
    EXPECT_EQ(sections.back(), "SPANCOLUMN");
}

TEST_F(StylesXmlTest, TintsAndAutomaticValues)
{
    // A tint outside the range becomes 100, as -1 and 250 show, while 30.5 is kept. A weight of
    // -9999 is written as "auto", and the comparison has a tolerance: -9999.000000001 counts as
    // the same value. Other numbers are written without trailing zeros.
    const struct {
        const char* name;
        double tint;
        double weight;
        const char* tintText;
        const char* weightText;
    } cases[] = {
        {"Minus", -1, -9999, "100", "auto"},
        {"Above", 250, 2.5, "100", "2.5"},
        {"Half", 30.5, -9999.000000001, "30.5", "auto"},
    };
    // 0x1B94 and 0x1B9A get the same number, so one expected text serves for both WEIGHT and
    // OFFSET.
    for (const auto& c : cases)
        Style(kCharacterStyle, c.name, Attributes().Real(0x1B42, c.tint).Real(0x1B94, c.weight).Real(0x1B9A, c.weight));
    const DOMElement* root = Export(DLExportStylesUtil::kCharacterStyles);
    for (const auto& c : cases) {
        const DOMElement* style = StyleNamed(root, c.name);
        ASSERT_NE(style, nullptr) << c.name;
        EXPECT_EQ(Text(style, "TINT"), c.tintText) << c.name;
        EXPECT_EQ(Text(style, "WEIGHT"), c.weightText) << c.name;
        EXPECT_EQ(Text(style, "OFFSET"), c.weightText) << c.name;
    }
}

TEST_F(StylesXmlTest, NumberingFormatAndListStyleTypeByName)
{
    // The two preferences are compared with the style names without regard to case: "NUMBERED
    // list" begins with "num" and gets type N, "Bullets" begins with "bul" and gets B. "nu" is
    // shorter than "num" and matches neither.
    ArdoLoginData::GetInstance().SetServerPref60(L"num");
    ArdoLoginData::GetInstance().SetServerPref62(L"bul");
    // Created first because the other styles need its UID as their parent.
    const UID root = Style(kParagraphStyle, "Root", Attributes().Int(0x1A401, 0));
    // 0x1A401 is the list type, where 2 turns numbering on and 0 means no list. 0x1A40B is the
    // numbering format.
    Style(kParagraphStyle, "NUMBERED list", Attributes().Int(0x1A401, 2).Int(0x1A40B, 0x1A478), root);
    Style(kParagraphStyle, "Bullets", Attributes().Int(0x1A401, 2).Int(0x1A40B, 0x1A999), root);
    Style(kParagraphStyle, "nu", Attributes().Int(0x1A401, 2), root);
    Style(kParagraphStyle, "Plain", Attributes().Int(0x1A401, 0), root);
    const DOMElement* xml = Export(DLExportStylesUtil::kParagraphStyles);
    const DOMElement* numbered = StyleNamed(xml, "NUMBERED list");
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(Attr(numbered, "NUMBERING", "enable"), "1");
    EXPECT_EQ(Text(numbered, "BNNUMBERINGSTYLE"), "RU");
    // The format's id is written in decimal: 0x1A478 is 107640.
    EXPECT_EQ(Attr(numbered, "BNNUMBERINGSTYLE", "uid"), "107640");
    EXPECT_EQ(Attr(numbered, "BNSTYLEINFOLISTTYPE", "uid"), "N");
    const DOMElement* bullets = StyleNamed(xml, "Bullets");
    // 0x1A999 has no format name, so the element is written with empty text and not left out.
    EXPECT_EQ(Text(bullets, "BNNUMBERINGSTYLE"), "");
    EXPECT_EQ(Attr(bullets, "BNSTYLEINFOLISTTYPE", "uid"), "B");
    // Without a matching name the element itself is missing, hence "(none)" and not an empty
    // string.
    EXPECT_EQ(Attr(StyleNamed(xml, "nu"), "BNSTYLEINFOLISTTYPE", "uid"), "(none)");
    // List type 0: the root style writes both with enable 0, a based-on
    // style neither.
    const DOMElement* rootStyle = StyleNamed(xml, "Root");
    EXPECT_EQ(Attr(rootStyle, "BULLETS", "enable"), "0");
    EXPECT_EQ(Attr(rootStyle, "NUMBERING", "enable"), "0");
    // Empty, not "(none)": the NUMBERING element is there, but without the enable attribute.
    EXPECT_EQ(Attr(StyleNamed(xml, "Plain"), "NUMBERING", "enable"), "");
}

// A name with a character XML cannot hold: that selection's XML cannot be
// written and leaves nothing; the other selection is still written.
TEST_F(StylesXmlTest, AStyleXmlThatCannotBeWrittenLeavesNoBytes)
{
    // The character U+0001 is not allowed in XML 1.0. The hex escape ends before "Name" because N
    // is not a hex digit; a letter from A to F there would become part of the escape.
    Style(kCharacterStyle, "Bad\x01Name", Attributes().Real(0x1B06, 120));
    Style(kParagraphStyle, "Title", Attributes().Real(0x1B16, 12));
    // Filled beforehand, so that an empty vector afterwards proves the failed export cleared it
    // and did not merely leave it alone.
    std::vector<unsigned char> bytes = {'o', 'l', 'd'};
    DLExportStylesUtil characters(fDoc.document);
    EXPECT_FALSE(characters.ExportStyles(DLExportStylesUtil::kCharacterStyles, bytes));
    EXPECT_TRUE(bytes.empty());
    // Export checks for success itself, so this also shows that the bad character style does not
    // affect the paragraph styles.
    EXPECT_NE(StyleNamed(Export(DLExportStylesUtil::kParagraphStyles), "Title"), nullptr);
}

}  // namespace
