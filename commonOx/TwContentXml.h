#pragma once

// Reads content XML that comes from the server: untrusted text. No
// document type declaration is accepted (so no entities, external DTDs or
// schemas), nothing outside the text is ever loaded, and the size and the
// depth of elements are bounded.

#include <xercesc/dom/DOMDocument.hpp>

#include <cstddef>
#include <memory>
#include <string>

struct TwContentXmlLimits {
    size_t maxBytes = 64u * 1024u * 1024u;
    unsigned maxDepth = 256;
};

struct TwDOMDocumentRelease {
    void operator()(XERCES_CPP_NAMESPACE::DOMDocument* document) const
    {
        if (document != nullptr)
            document->release();
    }
};
using TwDOMDocumentPtr = std::unique_ptr<XERCES_CPP_NAMESPACE::DOMDocument, TwDOMDocumentRelease>;

// The document, or null with the reason in `error`. Xerces must be
// initialised.
TwDOMDocumentPtr TwParseContentXml(const std::string& bytes, std::string& error,
                                   const TwContentXmlLimits& limits = TwContentXmlLimits());
