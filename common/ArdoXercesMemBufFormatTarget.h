#pragma once

// An in-memory output target of the XML library that writes tab, line feed
// and carriage return as character references ("&#x9;", "&#xA;", "&#xD;"),
// so that they survive a later reading of the document unchanged. The
// written document is the base's buffer, as usual.

#include <xercesc/framework/MemBufFormatTarget.hpp>

class ArdoXercesMemBufFormatTarget : public xercesc::MemBufFormatTarget {
public:
    using xercesc::MemBufFormatTarget::MemBufFormatTarget;

    void writeChars(const XMLByte* const toWrite, const XMLSize_t count, xercesc::XMLFormatter* const formatter) override;
};
