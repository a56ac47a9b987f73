/*
 * Splits each block of output into runs free of the three bytes, and hands runs and references to
 * the base target in their order.
 */
#include "ArdoXercesMemBufFormatTarget.h"

namespace {

// Null means that the byte is written as it is.
const XMLByte* Reference(XMLByte byte)
{
    switch (byte) {
    case 0x09: return reinterpret_cast<const XMLByte*>("&#x9;");
    case 0x0A: return reinterpret_cast<const XMLByte*>("&#xA;");
    case 0x0D: return reinterpret_cast<const XMLByte*>("&#xD;");
    default: return nullptr;
    }
}

}  // namespace

void ArdoXercesMemBufFormatTarget::writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                                              xercesc::XMLFormatter* const formatter)
{
    // Start of the bytes not yet written: "a", tab, "b" goes out as "a", "&#x9;", "b".
    XMLSize_t runStart = 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLByte* reference = Reference(toWrite[i]);
        if (reference == nullptr)
            continue;
        if (i > runStart)
            MemBufFormatTarget::writeChars(toWrite + runStart, i - runStart, formatter);
        // The count 5 holds for all three references.
        MemBufFormatTarget::writeChars(reference, 5, formatter);
        runStart = i + 1;
    }
    if (count > runStart)
        MemBufFormatTarget::writeChars(toWrite + runStart, count - runStart, formatter);
}
