#pragma once

// An output target of the XML library that serialises a document into one
// growing byte buffer, writing line feeds and carriage returns as "&#xA;"
// and "&#xD;". The buffer belongs to the caller: with a SOAP context it is
// allocated in that context (and lives as long as it), else on the heap
// (the caller frees the final buffer with delete[]). The buffer is not
// terminated; the caller's length says how many bytes were written.

#include <xercesc/framework/XMLFormatter.hpp>

#include <cstdint>

struct soap;

class XMLSoapFormatTarget : public xercesc::XMLFormatTarget {
public:
    // `buffer` and `length` are the caller's (length set to 0 before use);
    // the first buffer is allocated here.
    XMLSoapFormatTarget(unsigned char** buffer, uint32_t* length, struct soap* context);
    ~XMLSoapFormatTarget() override = default;
    XMLSoapFormatTarget(const XMLSoapFormatTarget&) = delete;
    XMLSoapFormatTarget& operator=(const XMLSoapFormatTarget&) = delete;

    void writeChars(const XMLByte* const toWrite, const XMLSize_t count, xercesc::XMLFormatter* const formatter) override;
    void flush() override {}

    // Frees a buffer the way a target over `context` allocated it.
    static void FreeBuffer(unsigned char* buffer, struct soap* context);

private:
    unsigned char* Allocate(uint32_t size) const;
    // Makes room for `more` bytes: a buffer of `capacity` bytes replaces the
    // old one when used + more >= capacity.
    void Reserve(uint32_t more, uint32_t capacity);
    void Append(const unsigned char* bytes, uint32_t count);

    unsigned char** fBuffer;
    uint32_t* fLength;
    struct soap* fContext;
    uint32_t fCapacity = 1023;
};
