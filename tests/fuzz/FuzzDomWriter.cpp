// The package members' XML writer against the XML library's serialiser: the
// first byte chooses the parser's options and what to add to the parsed
// document (a text, attribute value, CDATA section, comment or instruction
// made of the UTF-16 units of the next piece, which may hold what no parser
// gives: control characters, lone surrogates, "]]>"), the rest is XML.
// Whatever parses, the writer must write exactly the library's bytes, fail
// where the library fails, and leave to the library what it does not write
// by itself.

#include "FuzzContent.h"
#include "FuzzSupport.h"
#include "TwDomWriter.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>

#include <cstdint>
#include <string>
#include <vector>

using namespace xercesc;

namespace {

constexpr size_t kMostXml = 64 * 1024;

void Add(DOMDocument* document, int kind, const std::u16string& units)
{
    DOMElement* root = document->getDocumentElement();
    if (root == nullptr)
        return;
    try {
        switch (kind) {
        case 1: root->appendChild(document->createTextNode(units.c_str())); break;
        case 2: root->setAttribute(u"fuzz", units.c_str()); break;
        case 3: root->appendChild(document->createCDATASection(units.c_str())); break;
        case 4: root->appendChild(document->createComment(units.c_str())); break;
        case 5: root->appendChild(document->createProcessingInstruction(u"fuzz", units.c_str())); break;
        default: break;
        }
    } catch (const DOMException&) {
        // Not allowed there (an attribute on a read-only element, say).
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    ardofuzz::Input input(data, size);
    const uint8_t options = input.Byte();
    const int kind = (options >> 2) % 6;
    std::u16string units;
    if (kind != 0) {
        const std::string piece = input.Piece(64);
        for (size_t i = 0; i + 1 < piece.size(); i += 2)
            units += static_cast<char16_t>(static_cast<uint8_t>(piece[i]) | (static_cast<uint8_t>(piece[i + 1]) << 8));
        // A zero would only end the text early.
        for (char16_t& unit : units)
            unit = unit == 0 ? u'0' : unit;
    }
    const std::string xml = input.Rest();
    if (xml.size() > kMostXml)
        return 0;

    SecurityManager security;
    security.setEntityExpansionLimit(64);
    XercesDOMParser parser;
    parser.setDoNamespaces((options & 1) != 0);
    parser.setCreateEntityReferenceNodes((options & 2) != 0);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&security);
    DOMDocument* document = nullptr;
    try {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "fuzz", false);
        parser.parse(source);
        if (parser.getErrorCount() == 0)
            document = parser.adoptDocument();
    } catch (const XMLException&) {
    } catch (const DOMException&) {
    }
    if (document == nullptr)
        return 0;
    Add(document, kind, units);

    std::vector<uint8_t> own;
    std::vector<uint8_t> library;
    std::vector<uint8_t> written;
    const bool ownWrote = TwDomWriter::WriteOwn(document, own);
    const bool libraryWrote = TwDomWriter::WriteWithLibrary(document, library);
    const bool wrote = TwDomWriter::Write(document, written);
    document->release();

    if (ownWrote && !libraryWrote)
        ardofuzz::Fail("the writer wrote a document the library refuses");
    if (ownWrote && own != library)
        ardofuzz::Fail("the writer's bytes differ from the library's");
    if (!ownWrote && !own.empty())
        ardofuzz::Fail("the writer left bytes behind after giving up");
    if (wrote != libraryWrote || written != library)
        ardofuzz::Fail("writing differs from the library's result");
    return 0;
}
