/*
 * Turns content XML held in memory into a DOM document. The size is checked before the parse,
 * document type and depth during it, and the count of recoverable errors after it. The parser
 * subclass, the entity resolver and the error handler stop the parse by throwing the same local
 * type, which TwParseContentXml turns into a null result with a reason.
 */
#include "TwContentXml.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLString.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

// Thrown out of parser callbacks and caught in TwParseContentXml, so callers get a text and not an
// exception.
struct Refused {
    std::string reason;
};

// Refuses document type declarations and too deep elements while parsing.
class BoundedParser : public XercesDOMParser {
public:
    explicit BoundedParser(unsigned maxDepth) : fMaxDepth(maxDepth) {}

    void doctypeDecl(const DTDElementDecl&, const XMLCh* const, const XMLCh* const, const bool,
                     const bool) override
    {
        throw Refused{"a document type declaration is not accepted"};
    }
    void startElement(const XMLElementDecl& decl, const unsigned int uriId, const XMLCh* const prefix,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count, const bool isEmpty,
                      const bool isRoot) override
    {
        // The root counts as 1, so with a limit of 256 the 257th nested element is refused, before
        // the base class builds a node for it.
        if (++fDepth > fMaxDepth)
            throw Refused{"the elements are nested more than " + std::to_string(fMaxDepth) + " deep"};
        // Kept in a local because the base may call endElement for an empty element and lower
        // fDepth itself. An empty child at depth 4 leaves 3 either way.
        const unsigned depth = fDepth;
        XercesDOMParser::startElement(decl, uriId, prefix, attributes, count, isEmpty, isRoot);
        // An empty element ends here, whether or not the base reports its end.
        fDepth = isEmpty ? depth - 1 : depth;
    }
    void endElement(const XMLElementDecl& decl, const unsigned int uriId, const bool isRoot,
                    const XMLCh* const prefix) override
    {
        --fDepth;
        XercesDOMParser::endElement(decl, uriId, isRoot, prefix);
    }

private:
    unsigned fMaxDepth;
    unsigned fDepth = 0;
};

// Nothing outside the text is read.
class NoEntities : public EntityResolver {
public:
    InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override
    {
        // Throws instead of returning null, since null tells a SAX parser to resolve the entity in
        // its default way.
        throw Refused{"an external entity is not loaded"};
    }
};

// A recoverable error is noted and the parse goes on, while a fatal one ends it. Keeping the first
// message stops follow-on errors from hiding the cause.
class FirstError : public HandlerBase {
public:
    void error(const SAXParseException& e) override { Keep(e); }
    void fatalError(const SAXParseException& e) override
    {
        Keep(e);
        throw Refused{fMessage};
    }
    void warning(const SAXParseException&) override {}
    std::string fMessage;

private:
    void Keep(const SAXParseException& e)
    {
        if (!fMessage.empty())
            return;
        // transcode hands over a buffer that the caller must give back through XMLString::release.
        char* text = XMLString::transcode(e.getMessage());
        fMessage = "line " + std::to_string(e.getLineNumber()) + ": " + (text != nullptr ? text : "");
        XMLString::release(&text);
    }
};

}  // namespace

TwDOMDocumentPtr TwParseContentXml(const std::string& bytes, std::string& error, const TwContentXmlLimits& limits)
{
    error.clear();
    if (bytes.size() > limits.maxBytes) {
        error = "the content XML is larger than " + std::to_string(limits.maxBytes) + " bytes";
        return nullptr;
    }
    BoundedParser parser(limits.maxDepth);
    NoEntities entities;
    FirstError errors;
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    // Without namespace handling the nodes have no local name or namespace URI, so readers of the
    // document must go by the full node name.
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    parser.setLoadSchema(false);
    parser.setLoadExternalDTD(false);
    parser.setSkipDTDValidation(true);
    parser.setDisableDefaultEntityResolution(true);
    parser.setCreateEntityReferenceNodes(false);
    // The parser only borrows the resolver and the handler, and the source below borrows the
    // bytes; all must live until parse returns.
    parser.setEntityResolver(&entities);
    parser.setErrorHandler(&errors);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "content");
    try {
        parser.parse(source);
    } catch (const Refused& refused) {
        error = refused.reason;
        return nullptr;
    } catch (const XMLException& e) {
        char* text = XMLString::transcode(e.getMessage());
        error = text != nullptr ? text : "unreadable XML";
        XMLString::release(&text);
        return nullptr;
    } catch (const DOMException&) {
        error = "unreadable XML";
        return nullptr;
    }
    // A recoverable error does not throw, so a document can exist here although its text was
    // faulty; the count refuses it.
    if (parser.getErrorCount() != 0 || parser.getDocument() == nullptr) {
        error = errors.fMessage.empty() ? "unreadable XML" : errors.fMessage;
        return nullptr;
    }
    // adoptDocument passes ownership to the caller; otherwise the document would go away with the
    // local parser.
    return TwDOMDocumentPtr(parser.adoptDocument());
}
