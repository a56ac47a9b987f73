/*
 * Turns the bytes the serialiser has collected into wide text, or into a separate copy that no
 * longer depends on this target's life.
 */
#include "CvMemBufFormatTarget.h"

#include "TwUCSConv.h"

#include <xercesc/util/TransService.hpp>

#include <cstring>

XERCES_CPP_NAMESPACE_USE

CvMemBufFormatTarget::CvMemBufFormatTarget(XMLSize_t initialCapacity, MemoryManager* manager)
    : ArdoXercesMemBufFormatTarget(initialCapacity, manager), fManager(manager)
{
}

std::wstring CvMemBufFormatTarget::GetText() const
{
    // The serialiser hands over UTF-8, whatever the process's code page.
    TranscodeFromStr text(getRawBuffer(), getLen(), "UTF-8", fManager);
    return TwUCSConv::ToWString(text.str());
}

XMLByte* CvMemBufFormatTarget::CopyRawBuffer(XMLSize_t* length) const
{
    const XMLSize_t size = getLen();
    if (length != nullptr)
        *length = size;
    // The length is stored before this test, so an empty buffer reports 0; five bytes report 5,
    // though six are allocated.
    if (size == 0)
        return nullptr;
    auto* copy = static_cast<XMLByte*>(fManager->allocate(size + 1));
    std::memcpy(copy, getRawBuffer(), size + 1);
    return copy;
}
