#pragma once

// Bounds on XML that comes from outside (the server's content XML and
// schemas, a saved context): documents above kTwMaxXmlBytes, elements nested
// deeper than kTwMaxXmlDepth and documents with a document type declaration
// (which could pull in external DTDs or expand entities) are refused before
// any real parse. Readers of such XML also call TwRestrictXmlReader, so that
// they never open an external entity, DTD or schema of their own accord.

#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <cstddef>

inline constexpr size_t kTwMaxXmlBytes = size_t(64) << 20;
inline constexpr int kTwMaxXmlDepth = 256;

// Checks the bytes against the bounds with a plain reading (no validation,
// nothing loaded from outside). A document that is not well-formed raises
// the parser's xercesc::SAXParseException; one beyond a bound raises
// xercesc::SAXException naming the bound.
void TwCheckXmlLimits(const unsigned char* bytes, size_t length);

// No external DTD, no entity or schema resolved outside the reader's own
// input.
void TwRestrictXmlReader(xercesc::SAX2XMLReader& reader);
