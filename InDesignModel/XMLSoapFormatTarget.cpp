/*
 * Collects the formatter's output in the caller's buffer, splitting it at line breaks. writeChars
 * copies each run between breaks in one piece and writes an escape for the break; Reserve comes
 * before each Append, which checks nothing itself. The caller's pointer and length are updated in
 * place, so they must outlive the target.
 */
#include "XMLSoapFormatTarget.h"

#include "stdsoap2.h"

#include <cstring>
#include <new>

XMLSoapFormatTarget::XMLSoapFormatTarget(unsigned char** buffer, uint32_t* length, struct soap* context)
    : fBuffer(buffer), fLength(length), fContext(context)
{
    *fBuffer = Allocate(fCapacity);
}

unsigned char* XMLSoapFormatTarget::Allocate(uint32_t size) const
{
    // Both branches report a lack of memory as std::bad_alloc.
    if (fContext != nullptr) {
        auto* block = static_cast<unsigned char*>(soap_malloc(fContext, size));
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
    return new unsigned char[size];
}

void XMLSoapFormatTarget::FreeBuffer(unsigned char* buffer, struct soap* context)
{
    if (buffer == nullptr)
        return;
    if (context != nullptr)
        soap_dealloc(context, buffer);
    else
        delete[] buffer;
}

void XMLSoapFormatTarget::Reserve(uint32_t more, uint32_t capacity)
{
    // At least one byte stays spare: with 1000 used and capacity 1023, 22 more fit, but 23 more
    // make the buffer grow.
    if (uint64_t(*fLength) + more < fCapacity)
        return;
    if (uint64_t(capacity) <= uint64_t(*fLength) + more)
        throw std::bad_alloc();  // beyond 4 GiB
    // Allocated before the old buffer is freed, so a throw leaves the caller's buffer and length
    // intact.
    unsigned char* grown = Allocate(capacity);
    std::memcpy(grown, *fBuffer, *fLength);
    FreeBuffer(*fBuffer, fContext);
    *fBuffer = grown;
    fCapacity = capacity;
}

void XMLSoapFormatTarget::Append(const unsigned char* bytes, uint32_t count)
{
    std::memcpy(*fBuffer + *fLength, bytes, count);
    *fLength += count;
}

void XMLSoapFormatTarget::writeChars(const XMLByte* const toWrite, const XMLSize_t count, xercesc::XMLFormatter* const)
{
    if (count == 0)
        return;
    if (count > UINT32_MAX)
        throw std::bad_alloc();
    auto twice = [](uint64_t value) {
        return value * 2 > UINT32_MAX ? uint32_t(UINT32_MAX) : static_cast<uint32_t>(value * 2);
    };
    size_t runStart = 0;
    // The extra pass at `count` writes the last run. For "a\nb" the loop appends "a", the
    // five-byte escape, then "b".
    for (size_t i = 0; i <= count; ++i) {
        const bool end = i == count;
        if (!end && toWrite[i] != '\n' && toWrite[i] != '\r')
            continue;
        const auto run = static_cast<uint32_t>(i - runStart);
        if (run > 0) {
            // The final run grows to twice what it needs, the others to
            // twice the used bytes plus twice the run.
            Reserve(run, end ? twice(uint64_t(*fLength) + run) : twice(*fLength) + twice(run));
            Append(toWrite + runStart, run);
        }
        if (!end) {
            const char* escape = toWrite[i] == '\n' ? "&#xA;" : "&#xD;";
            Reserve(5, twice(*fLength) + 10);
            Append(reinterpret_cast<const unsigned char*>(escape), 5);
        }
        runStart = i + 1;
    }
}
