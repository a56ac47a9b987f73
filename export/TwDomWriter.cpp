#include "TwDomWriter.h"

#include "CvMemBufFormatTarget.h"
#include "TwDomBuild.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMLSException.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/impl/DOMAttrImpl.hpp>
#include <xercesc/dom/impl/DOMNodeVector.hpp>
#include <xercesc/dom/impl/DOMStringPool.hpp>
#include <xercesc/dom/impl/DOMTextImpl.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <typeinfo>

using namespace xercesc;

namespace {

// What an ASCII character becomes: itself, a reference, or nothing (the
// library refuses the document).
enum CharClass : uint8_t { kPlain, kRefused, kAmp, kLt, kGt, kQuot, kTab, kLf, kCr };

// The references, padded so that a fixed-size copy of each is safe.
constexpr size_t kRefBytes = 8;
struct Reference {
    char text[kRefBytes];
    uint8_t length;
};
constexpr Reference kReferences[] = {
    {"", 0},       {"", 0},       {"&amp;", 5},  {"&lt;", 4}, {"&gt;", 4},
    {"&quot;", 6}, {"&#x9;", 5},  {"&#xA;", 5},  {"&#xD;", 5},
};
// The most bytes one character (or surrogate pair) takes.
constexpr ptrdiff_t kMostPerChar = kRefBytes;

// Markup (names, comments, instructions, CDATA) goes out as it is; text
// escapes &, < and >; attribute values &, < and ". Tab, line feed and
// carriage return always end up as references (the library escapes some of
// them, the output target the rest). Other control characters are not XML.
constexpr std::array<uint8_t, 128> Classes(bool text, bool attribute)
{
    std::array<uint8_t, 128> classes{};
    for (int c = 0; c < 0x20; ++c)
        classes[c] = kRefused;
    classes['\t'] = kTab;
    classes['\n'] = kLf;
    classes['\r'] = kCr;
    if (text || attribute) {
        classes['&'] = kAmp;
        classes['<'] = kLt;
    }
    if (text)
        classes['>'] = kGt;
    if (attribute)
        classes['"'] = kQuot;
    return classes;
}
constexpr std::array<uint8_t, 128> kClasses[] = {Classes(false, false), Classes(true, false), Classes(false, true)};

constexpr XMLCh kCDataEnd[] = {u']', u']', u'>', 0};

// Visits the pieces of a CDATA section's text between "]]>"s (the library
// writes each as a section of its own and leaves the "]]>" out); false as
// soon as a visit is.
template <class Visit>
bool ForEachCDataPiece(const XMLCh* value, Visit visit)
{
    const XMLCh* piece = value != nullptr ? value : kCDataEnd + 3;
    for (;;) {
        const int at = XMLString::patternMatch(piece, kCDataEnd);
        const XMLCh* end = at >= 0 ? piece + at : piece + XMLString::stringLen(piece);
        if (!visit(piece, end))
            return false;
        if (at < 0)
            return true;
        piece = end + 3;
    }
}

// The library never returns from a CDATA section with a piece that ends in a
// leading surrogate: it waits for the trailing one forever. Such a document
// is refused without it.
bool StallsLibrary(const DOMDocument* document)
{
    const auto whole = [](const XMLCh* begin, const XMLCh* end) {
        return end == begin || end[-1] < 0xD800 || end[-1] > 0xDBFF;
    };
    const DOMNode* node = document->getFirstChild();
    while (node != nullptr) {
        const DOMNode::NodeType type = node->getNodeType();
        if (type == DOMNode::CDATA_SECTION_NODE && !ForEachCDataPiece(node->getNodeValue(), whole))
            return true;
        // Depth first through elements only: the library writes an entity
        // reference as its name and never looks inside.
        const DOMNode* first = type == DOMNode::ELEMENT_NODE ? node->getFirstChild() : nullptr;
        if (first != nullptr) {
            node = first;
            continue;
        }
        while (node != nullptr && node->getNextSibling() == nullptr) {
            node = node->getParentNode();
            if (node == document)
                node = nullptr;
        }
        if (node != nullptr)
            node = node->getNextSibling();
    }
    return false;
}

}  // namespace

TwDomWriter::TwDomWriter(std::vector<uint8_t>& out) : fOut(out)
{
    fOut.clear();
    fOut.resize(std::max<size_t>(fOut.capacity(), 64 * 1024));
    fPosition = fOut.data();
    fEnd = fOut.data() + fOut.size();
}

void TwDomWriter::Grow(size_t needed)
{
    const size_t used = static_cast<size_t>(fPosition - fOut.data());
    fOut.resize(std::max(fOut.size() * 2, used + needed + 4096));
    fPosition = fOut.data() + used;
    fEnd = fOut.data() + fOut.size();
}

void TwDomWriter::Finish()
{
    fOut.resize(static_cast<size_t>(fPosition - fOut.data()));
}

void TwDomWriter::WriteAscii(const char* text, size_t length)
{
    if (static_cast<size_t>(fEnd - fPosition) < length)
        Grow(length);
    std::memcpy(fPosition, text, length);
    fPosition += length;
}

bool TwDomWriter::WriteChars(const XMLCh* text, Context context)
{
    return text == nullptr || WriteChars(text, nullptr, context);
}

bool TwDomWriter::WriteChars(const XMLCh* s, const XMLCh* end, Context context)
{
    const uint8_t* classes = kClasses[context].data();
    uint8_t* out = fPosition;
    // (The bytes written could be the writer's own members as far as the
    // compiler knows: the end of the room is kept here.)
    const uint8_t* roomEnd = fEnd;
    for (; end != nullptr ? s < end : *s != 0; ++s) {
        if (roomEnd - out < kMostPerChar) {
            fPosition = out;
            Grow(kMostPerChar);
            out = fPosition;
            roomEnd = fEnd;
        }
        const uint32_t c = *s;
        if (c < 0x80) {
            const uint8_t kind = classes[c];
            if (kind == kPlain) {
                *out++ = static_cast<uint8_t>(c);
            } else if (kind == kRefused) {
                fPosition = out;
                return false;
            } else {
                std::memcpy(out, kReferences[kind].text, kRefBytes);
                out += kReferences[kind].length;
            }
        } else if (c < 0x800) {
            out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
            out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            out += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Only a leading surrogate followed by a trailing one (the text
            // is zero-terminated, so the next unit can always be read).
            const uint32_t next = s[1];
            if (c > 0xDBFF || next < 0xDC00 || next > 0xDFFF || (end != nullptr && s + 1 >= end)) {
                fPosition = out;
                return false;
            }
            const uint32_t code = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            out[0] = static_cast<uint8_t>(0xF0 | (code >> 18));
            out[1] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
            out[2] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            out[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
            out += 4;
            ++s;
        } else if (c >= 0xFFFE) {
            fPosition = out;
            return false;
        } else {
            out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
            out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
            out += 3;
        }
    }
    fPosition = out;
    return true;
}

bool TwDomWriter::WriteStartTag(const DOMElement* element, bool empty)
{
    const XMLCh* uri = element->getNamespaceURI();
    if (uri != nullptr && *uri != 0)
        return false;
    WriteAscii("<");
    if (!WriteChars(element->getNodeName(), kMarkup))
        return false;
    // The library's own elements and attributes are read off their members;
    // others through the interface.
    bool known = false;
    if (DOMNodeVector* kept = TwDomBuild::KeptAttributes(element, known)) {
        for (XMLSize_t i = 0; i < kept->size(); ++i) {
            if (!WriteAttribute(static_cast<const DOMAttr*>(kept->elementAt(i))))
                return false;
        }
    } else if (!known) {
        const DOMNamedNodeMap* attributes = element->getAttributes();
        const XMLSize_t count = attributes != nullptr ? attributes->getLength() : 0;
        for (XMLSize_t i = 0; i < count; ++i) {
            if (!WriteAttribute(static_cast<const DOMAttr*>(attributes->item(i))))
                return false;
        }
    }
    if (empty)
        WriteAscii("/>");
    else
        WriteAscii(">");
    return true;
}

bool TwDomWriter::WriteAttribute(const DOMAttr* attribute)
{
    if (typeid(*attribute) == typeid(DOMAttrImpl)) {
        // A plain attribute (no namespace) whose value is its one text child,
        // as the parser and the quick building leave it.
        const auto* impl = static_cast<const DOMAttrImpl*>(attribute);
        if (!impl->fNode.isSpecified())
            return true;
        const DOMNode* child = impl->fParent.fFirstChild;
        if (child == nullptr || typeid(*child) == typeid(DOMTextImpl)) {
            const auto* text = child != nullptr ? static_cast<const DOMTextImpl*>(static_cast<const DOMText*>(child))
                                                : nullptr;
            if (text == nullptr || text->fChild.nextSibling == nullptr) {
                WriteAscii(" ");
                if (!WriteChars(impl->fName, kMarkup))
                    return false;
                WriteAscii("=\"");
                const DOMBuffer* value = text != nullptr ? text->fCharacterData.fDataBuf : nullptr;
                if (value != nullptr && !WriteChars(value->getRawBuffer(), kAttribute))
                    return false;
                WriteAscii("\"");
                return true;
            }
        }
    }
    // Attributes the parser filled in from a document type are left out.
    if (!attribute->getSpecified())
        return true;
    if (attribute->getNamespaceURI() != nullptr)
        return false;
    WriteAscii(" ");
    if (!WriteChars(attribute->getNodeName(), kMarkup))
        return false;
    WriteAscii("=\"");
    for (const DOMNode* part = attribute->getFirstChild(); part != nullptr; part = part->getNextSibling()) {
        const DOMNode::NodeType type = part->getNodeType();
        if (type == DOMNode::ENTITY_REFERENCE_NODE)
            return false;
        if (type == DOMNode::TEXT_NODE && !WriteChars(part->getNodeValue(), kAttribute))
            return false;
    }
    WriteAscii("\"");
    return true;
}

bool TwDomWriter::WriteEndTag(const DOMNode* element)
{
    WriteAscii("</");
    if (!WriteChars(element->getNodeName(), kMarkup))
        return false;
    WriteAscii(">");
    return true;
}

bool TwDomWriter::WriteCData(const XMLCh* value)
{
    return ForEachCDataPiece(value, [this](const XMLCh* begin, const XMLCh* end) {
        WriteAscii("<![CDATA[");
        if (!WriteChars(begin, end, kMarkup))
            return false;
        WriteAscii("]]>");
        return true;
    });
}

bool TwDomWriter::WriteTree(const DOMDocument* document)
{
    const XMLCh* version = document->getXmlVersion();
    if (version != nullptr && *version != 0 && !XMLString::equals(version, u"1.0"))
        return false;
    WriteAscii("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"");
    if (document->getXmlStandalone())
        WriteAscii("yes");
    else
        WriteAscii("no");
    WriteAscii("\" ?>");

    const DOMNode* node = document->getFirstChild();
    while (node != nullptr) {
        switch (node->getNodeType()) {
        case DOMNode::ELEMENT_NODE: {
            const DOMNode* first = node->getFirstChild();
            if (!WriteStartTag(static_cast<const DOMElement*>(node), first == nullptr))
                return false;
            if (first != nullptr) {
                node = first;
                continue;
            }
            break;
        }
        case DOMNode::TEXT_NODE:
            if (!WriteChars(node->getNodeValue(), kText))
                return false;
            break;
        case DOMNode::CDATA_SECTION_NODE:
            if (!WriteCData(node->getNodeValue()))
                return false;
            break;
        case DOMNode::COMMENT_NODE:
            WriteAscii("<!--");
            if (!WriteChars(node->getNodeValue(), kMarkup))
                return false;
            WriteAscii("-->");
            break;
        case DOMNode::PROCESSING_INSTRUCTION_NODE: {
            WriteAscii("<?");
            if (!WriteChars(node->getNodeName(), kMarkup))
                return false;
            const XMLCh* data = node->getNodeValue();
            if (data != nullptr && *data != 0) {
                WriteAscii(" ");
                if (!WriteChars(data, kMarkup))
                    return false;
            }
            WriteAscii("?>");
            break;
        }
        default:
            // A document type, an entity reference: the library's.
            return false;
        }
        // On to the next sibling, closing every element left on the way up.
        for (;;) {
            const DOMNode* next = node->getNextSibling();
            if (next != nullptr) {
                node = next;
                break;
            }
            node = node->getParentNode();
            if (node == nullptr || node == document) {
                node = nullptr;
                break;
            }
            if (!WriteEndTag(node))
                return false;
        }
    }
    return true;
}

bool TwDomWriter::WriteOwn(const DOMDocument* document, std::vector<uint8_t>& out)
{
    if (document == nullptr) {
        out.clear();
        return false;
    }
    TwDomWriter writer(out);
    if (!writer.WriteTree(document)) {
        out.clear();
        return false;
    }
    writer.Finish();
    return true;
}

bool TwDomWriter::WriteWithLibrary(const DOMDocument* document, std::vector<uint8_t>& out)
{
    out.clear();
    if (document == nullptr || StallsLibrary(document))
        return false;
    DOMImplementation* implementation = document->getImplementation();
    std::unique_ptr<DOMLSSerializer, void (*)(DOMLSSerializer*)> serializer(
        implementation->createLSSerializer(), [](DOMLSSerializer* s) { s->release(); });
    std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput*)> output(implementation->createLSOutput(),
                                                                [](DOMLSOutput* o) { o->release(); });
    CvMemBufFormatTarget target(1023, XMLPlatformUtils::fgMemoryManager);
    output->setEncoding(u"UTF-8");
    output->setByteStream(&target);
    bool written = false;
    try {
        written = serializer->write(document, output.get());
    } catch (const DOMLSException&) {
        // A character that is not XML, for one.
    } catch (const DOMException&) {
    } catch (const XMLException&) {
    }
    if (written)
        out.assign(target.getRawBuffer(), target.getRawBuffer() + target.getLen());
    return written;
}

bool TwDomWriter::Write(const DOMDocument* document, std::vector<uint8_t>& out)
{
    return WriteOwn(document, out) || WriteWithLibrary(document, out);
}
