#pragma once

// The memory output of the XML serialiser for the document package (TAB, LF
// and CR stored as character references by the base), with the buffer as
// wide text and as a copy the caller owns.

#include "ArdoXercesMemBufFormatTarget.h"

#include <string>

class CvMemBufFormatTarget : public ArdoXercesMemBufFormatTarget {
public:
    CvMemBufFormatTarget(XMLSize_t initialCapacity, XERCES_CPP_NAMESPACE::MemoryManager* manager);
    ~CvMemBufFormatTarget() override = default;

    // The buffer (UTF-8) as wide text.
    std::wstring GetText() const;
    // A copy of the buffer with its terminating zero byte, allocated through
    // the memory manager (the caller frees it there); null when empty.
    XMLByte* CopyRawBuffer(XMLSize_t* length) const;

private:
    XERCES_CPP_NAMESPACE::MemoryManager* fManager;
};
