/*
 * Reads an XML document once just to refuse it early: the byte count is tested first, then a
 * throwaway SAX reader runs over the bytes while a handler counts open elements and stops at a
 * document type declaration. Refusals and syntax errors leave as exceptions, so a normal return
 * means that the bytes passed. The reader's switches and handlers must be in place before the
 * parse starts.
 */
#include "TwXmlLimits.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <memory>

using namespace xercesc;

namespace {

// Counts the nesting while the reader goes; refuses a document type
// declaration at its start, before anything it declares is used.
class LimitHandler : public DefaultHandler {
public:
    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const, const Attributes&) override
    {
        // The root counts too: the 256th open element still passes and the 257th throws.
        if (++fDepth > kTwMaxXmlDepth)
            throw SAXException("XML elements nested too deeply");
    }
    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override { --fDepth; }
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        throw SAXException("XML with a document type declaration");
    }
    void fatalError(const SAXParseException& error) override { throw error; }

private:
    int fDepth = 0;
};

}  // namespace

void TwRestrictXmlReader(SAX2XMLReader& reader)
{
    reader.setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader.setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader.setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
}

void TwCheckXmlLimits(const unsigned char* bytes, size_t length)
{
    if (length > kTwMaxXmlBytes)
        throw SAXException("XML document too large");
    std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    TwRestrictXmlReader(*reader);
    LimitHandler handler;
    reader->setContentHandler(&handler);
    // startDTD arrives through the lexical handler, not the content handler; without this line a
    // document type declaration would go unnoticed.
    reader->setLexicalHandler(&handler);
    reader->setErrorHandler(&handler);
    // The false leaves the buffer with the caller: the source does not free it, and it must last
    // until parse returns.
    MemBufInputSource source(bytes, length, "LIMITS_BUFFER_ID", false);
    reader->parse(source);
}
