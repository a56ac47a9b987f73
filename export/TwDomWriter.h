#pragma once

// Writes a whole XML document as UTF-8 bytes, the same bytes the XML
// library's serialiser writes with its default settings, output encoding
// "UTF-8" and the package's output target, CvMemBufFormatTarget (tab, line
// feed and carriage return stored as character references): the bytes of the
// document package's members, which other programs read.
//
// It walks the tree once and appends to one buffer. A document holding
// something it does not write itself (a document type, an entity reference,
// namespaces, XML 1.1, a character the library refuses) is handed to the
// library's serialiser whole, so the bytes, and a failure, stay the
// library's. The one exception is a document on which the library would
// never return (a CDATA section cut after a leading surrogate): that one
// fails at once.

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

class TwDomWriter {
public:
    // Replaces `out` with the document's bytes. False (and `out` empty) when
    // the library's serialiser fails on the document or refuses it.
    static bool Write(const xercesc::DOMDocument* document, std::vector<uint8_t>& out);

    // The writer's own way only: false (and `out` empty) when the document
    // holds something only the library's serialiser writes.
    static bool WriteOwn(const xercesc::DOMDocument* document, std::vector<uint8_t>& out);

    // The library's serialiser only, into CvMemBufFormatTarget (except for a
    // document it would never finish, which fails).
    static bool WriteWithLibrary(const xercesc::DOMDocument* document, std::vector<uint8_t>& out);

private:
    // How the characters of a piece of text are written.
    enum Context { kMarkup, kText, kAttribute };

    explicit TwDomWriter(std::vector<uint8_t>& out);

    bool WriteTree(const xercesc::DOMDocument* document);
    bool WriteStartTag(const xercesc::DOMElement* element, bool empty);
    // One attribute, with the space before it (nothing when the document
    // type filled it in); false when the library has to write it.
    bool WriteAttribute(const xercesc::DOMAttr* attribute);
    bool WriteEndTag(const xercesc::DOMNode* element);
    bool WriteCData(const XMLCh* value);
    bool WriteChars(const XMLCh* text, Context context);
    bool WriteChars(const XMLCh* text, const XMLCh* end, Context context);
    void WriteAscii(const char* text, size_t length);
    template <size_t N>
    void WriteAscii(const char (&text)[N])
    {
        WriteAscii(text, N - 1);
    }
    void Grow(size_t needed);
    void Finish();

    std::vector<uint8_t>& fOut;
    uint8_t* fPosition;
    uint8_t* fEnd;
};
