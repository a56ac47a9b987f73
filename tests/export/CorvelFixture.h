/*
 * Carries a test from a host document to the parsed XML of its export: the document in fDb goes
 * through the generator into a zip in a temporary directory, the zip is read back as name and
 * content pairs, and content.xml becomes a DOM whose root is fRoot. The free functions flatten
 * that DOM into plain strings, so tests compare it with ordinary equality. The DOM belongs to
 * fParser, so element pointers last until the next Parse() or TearDown(). Changes to the document
 * must come before Export(), and the layout accessors after it.
 */
#pragma once

// A document of the stand-in host exported as a Corvel package, with
// "content.xml" parsed back, and helpers to read the parsed elements.

#include "CTwDLXMLGenerator.h"
#include "CvMemBufFormatTarget.h"
#include "HostLayoutFixture.h"
#include "IClipboard.h"
#include "IStyles.h"
#include "TestSupport.h"
#include "TwTextStyle.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <archive.h>
#include <boost/filesystem/operations.hpp>
#include <archive_entry.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

XERCES_CPP_NAMESPACE_USE

namespace corveltest {

using Members = std::vector<std::pair<std::string, std::string>>;

// Keeps the members in archive order, repeated names included. A file that can't be opened gives
// an empty list, just as an archive without members does, so callers can't tell the two apart.
inline Members ReadArchive(const std::string& path)
{
    Members members;
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    if (archive_read_open_filename(reader, path.c_str(), 10240) != ARCHIVE_OK) {
        archive_read_free(reader);
        return members;
    }
    archive_entry* header = nullptr;
    while (archive_read_next_header(reader, &header) == ARCHIVE_OK) {
        std::string content;
        char buffer[4096];
        // A read gives 0 at the end of the member and a negative value on failure, and both stop
        // here. A member of 10000 bytes comes in as 4096, 4096 and 1808; the explicit length keeps
        // zero bytes in the content.
        for (la_ssize_t n; (n = archive_read_data(reader, buffer, sizeof buffer)) > 0;)
            content.append(buffer, static_cast<size_t>(n));
        members.emplace_back(archive_entry_pathname(header), content);
    }
    archive_read_free(reader);
    return members;
}

inline std::wstring W(const std::string& text) { return TwUTF8Conv::Wide(text); }
inline std::string Narrow(const XMLCh* text) { return TwUTF8Conv::Narrow(TwUCSConv::ToWString(text)); }

inline std::vector<std::string> ChildNames(const DOMElement* element)
{
    std::vector<std::string> names;
    for (auto* child = element->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling())
        names.push_back(Narrow(child->getTagName()));
    return names;
}

// The XML library keeps an element's attributes in name order, so the names
// are compared as sets.
inline std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<std::string> AttributeNames(const DOMElement* element)
{
    std::vector<std::string> names;
    const DOMNamedNodeMap* attributes = element->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        names.push_back(Narrow(attributes->item(i)->getNodeName()));
    return Sorted(names);
}

// A missing attribute reads as an empty string, like one that is present but empty; hasAttribute()
// tells them apart.
inline std::string Attr(const DOMElement* element, const char* name)
{
    return Narrow(element->getAttribute(TwUCSConv(name).GetText()));
}

// Looks at direct children only, in document order. Callers that take at(0) get std::out_of_range
// when there is none.
inline std::vector<const DOMElement*> Children(const DOMElement* element, const char* name)
{
    std::vector<const DOMElement*> found;
    for (auto* child = element->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling()) {
        if (Narrow(child->getTagName()) == name)
            found.push_back(child);
    }
    return found;
}

inline std::string Id(UID uid) { return std::to_string(uid.Get()); }

// An element's content in order: "text" for a text node, "?TARGET data" for
// a processing instruction, "<NAME>" for an element.
inline std::vector<std::string> Nodes(const DOMElement* element)
{
    std::vector<std::string> nodes;
    for (const DOMNode* node = element->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        switch (node->getNodeType()) {
        case DOMNode::TEXT_NODE: nodes.push_back(Narrow(node->getNodeValue())); break;
        case DOMNode::PROCESSING_INSTRUCTION_NODE: {
            auto* instruction = static_cast<const DOMProcessingInstruction*>(node);
            const std::string data = Narrow(instruction->getData());
            // The space is left out when there is no data, so a bare target A reads ?A and one
            // with data b reads ?A b.
            nodes.push_back("?" + Narrow(instruction->getTarget()) + (data.empty() ? "" : " " + data));
            break;
        }
        // Other node types land here too; a comment would show under the DOM's own name for it,
        // #comment.
        default: nodes.push_back("<" + Narrow(node->getNodeName()) + ">"); break;
        }
    }
    return nodes;
}

// An instruction of the text style (a paragraph, character, composite-font,
// table or cell value; not its "TATTR" closers).
inline bool IsFormatting(const std::string& node)
{
    // Built once, on the first call, from the styles' own attribute lists, so a key added to one
    // of these styles is recognised without a change here.
    static const std::set<std::string> keys = [] {
        // The style names and the font style's two flags are written besides the
        // attribute lists.
        std::set<std::string> found{"PSTYLENAME", "CSTYLENAME", "CPI", "CBOLD", "CITALIC"};
        TwTextStyle style(nullptr);
        TwStyle* const styles[] = {&style.GetParaStyle(), &style.GetCharStyle(), &style.GetCPIStyle(),
                                   &style.GetTableStyle(), &style.GetCellStyle()};
        for (TwStyle* s : styles) {
            for (const auto& attribute : s->GetAttributes())
                found.insert(TwUTF8Conv::Narrow(attribute->GetKey()));
        }
        return found;
    }();
    if (node.empty() || node[0] != '?')
        return false;
    // The key runs from after the question mark to the first space: in ?CPI 5 the space is at 4,
    // so 3 characters are taken. Without a space the whole rest is the key.
    return keys.count(node.substr(1, node.find(' ') == std::string::npos ? std::string::npos : node.find(' ') - 1)) > 0;
}

}  // namespace corveltest

using namespace corveltest;

class CorvelTest : public HostLayoutTest {
protected:
    static void SetUpTestSuite() { XMLPlatformUtils::Initialize(); }
    static void TearDownTestSuite() { XMLPlatformUtils::Terminate(); }

    void SetUp() override
    {
        HostLayoutTest::SetUp();
        fDb = NewDocument("Package");
    }
    void TearDown() override
    {
        fParser.reset();
        HostLayoutTest::TearDown();
    }

    // Exports the document the way the package export does (no PDF unless
    // one is given) and parses "content.xml" back.
    Members Export(CTwDLXMLGenerator& generator, const std::string& pdf = std::string())
    {
        generator.WriteStories();
        generator.WriteLayout(L"Package.pdf");
        std::string error;
        // An EXPECT lets the run go on after a failed write; if no content.xml can then be read,
        // Parse() isn't called and fRoot stays as it was.
        EXPECT_TRUE(generator.WritePackage(W(fDir / "Package.zip"), pdf.empty() ? L"" : W(pdf), &error)) << error;
        Members members = ReadArchive(fDir / "Package.zip");
        for (const auto& [name, content] : members) {
            if (name == "content.xml")
                Parse(content);
        }
        return members;
    }
    Members Export()
    {
        CTwDLXMLGenerator generator(nullptr, Root(fDb));
        Members members = Export(generator);
        // Taken before the local generator goes away. The overload with a caller's generator
        // leaves fHidden untouched.
        fHidden = generator.GetPdfHiddenItems();
        return members;
    }
    void Parse(const std::string& xml)
    {
        fParser = std::make_unique<XercesDOMParser>();
        // The source refers to the caller's bytes without copying them, which is enough because
        // parsing ends before this method returns.
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "content.xml");
        fParser->parse(source);
        ASSERT_NE(fParser->getDocument(), nullptr);
        fRoot = fParser->getDocument()->getDocumentElement();
        ASSERT_NE(fRoot, nullptr) << xml;
    }
    const DOMElement* Layout() const { return Children(fRoot, "LAYOUT").at(0); }
    const DOMElement* FirstSpread() const { return Children(Layout(), "SPREAD").at(0); }

    void SetLayerVisible(const char* name, bool visible)
    {
        InterfacePtr<ILayerList> layers(Root(fDb), IID_ILAYERLIST);
        InterfacePtr<IDocumentLayer> layer(fDb, layers->FindByName(PMString(name)), IID_IDOCUMENTLAYER);
        fDb->BeginTransaction();
        layer->SetVisible(visible);
        fDb->EndTransaction();
    }

    ardotest::TempDir fDir{"corvel"};
    IDataBase* fDb = nullptr;
    std::unique_ptr<XercesDOMParser> fParser;
    const DOMElement* fRoot = nullptr;
    UIDList fHidden;
};

