/*
 * Gives the same Xfer calls two meanings: the write stream appends each value's bytes to its
 * vector, and the read stream copies the next bytes back into the value. One routine can thus save
 * and load a state, provided both runs make the same calls in the same order, since only text
 * carries a length and nothing carries a type. Writes go through Put and reads through Take, which
 * keeps the position and the end-of-stream state. Blocks go into a separate list that the reader
 * must be given to turn an index back into a block.
 */
#include "HostMemStream.h"

#include <algorithm>
#include <cstring>

int32_t HostMemWriteStream::XferByte(uint8_t* buffer, int32_t count)
{
    if (buffer == nullptr || count <= 0)
        return 0;
    Put(buffer, static_cast<size_t>(count));
    return count;
}

void HostMemWriteStream::XferInt32(int32_t& value) { Put(&value, sizeof value); }
void HostMemWriteStream::XferInt64(int64_t& value) { Put(&value, sizeof value); }
void HostMemWriteStream::XferReal(double& value) { Put(&value, sizeof value); }

void HostMemWriteStream::XferBool(bool& value)
{
    const uint8_t byte = value ? 1 : 0;
    Put(&byte, 1);
}

void HostMemWriteStream::XferUTF16(std::u16string& text)
{
    int32_t count = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX / 2));
    XferInt32(count);
    Put(text.data(), static_cast<size_t>(count) * 2);
}

void HostMemWriteStream::Put(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    fBytes.insert(fBytes.end(), bytes, bytes + size);
}

// With 3 bytes left, a read of 4 copies 3, leaves the target's last byte as it was and sets end of
// stream. Nothing sets the state back to good.
size_t HostMemReadStream::Take(void* target, size_t size)
{
    const size_t count = std::min(size, Remaining());
    if (count > 0)
        std::memcpy(target, fData + fPosition, count);
    fPosition += count;
    if (count < size)
        fState = kStreamStateEOF;
    return count;
}

int32_t HostMemReadStream::XferByte(uint8_t* buffer, int32_t count)
{
    if (buffer == nullptr || count <= 0)
        return 0;
    return static_cast<int32_t>(Take(buffer, static_cast<size_t>(count)));
}

void HostMemReadStream::XferInt32(int32_t& value) { Take(&value, sizeof value); }
void HostMemReadStream::XferInt64(int64_t& value) { Take(&value, sizeof value); }
void HostMemReadStream::XferReal(double& value) { Take(&value, sizeof value); }

void HostMemReadStream::XferBool(bool& value)
{
    // Starts from the caller's value, so that it survives when no byte is left.
    uint8_t byte = value ? 1 : 0;
    Take(&byte, 1);
    value = byte != 0;
}

void HostMemReadStream::XferUTF16(std::u16string& text)
{
    int32_t count = 0;
    if (Take(&count, sizeof count) < sizeof count)
        return;
    // An untrusted count: negative or beyond the data reads as no text.
    if (count < 0 || static_cast<size_t>(count) * 2 > Remaining()) {
        text.clear();
        fPosition = fSize;
        fState = kStreamStateEOF;
        return;
    }
    text.assign(static_cast<size_t>(count), u'\0');
    Take(text.data(), static_cast<size_t>(count) * 2);
}

void HostMemWriteStream::PutPart(const HostPartPtr& part)
{
    int32_t index = static_cast<int32_t>(fParts.size());
    fParts.push_back(part);
    XferInt32(index);
}

HostPartPtr HostMemReadStream::TakePart()
{
    int32_t index = -1;
    Take(&index, sizeof index);
    // The state is tested as well as the index, because a cut-short read can leave a partly
    // overwritten index.
    if (fState == kStreamStateGood && fParts != nullptr && index >= 0 && static_cast<size_t>(index) < fParts->size()
        && (*fParts)[static_cast<size_t>(index)] != nullptr)
        return (*fParts)[static_cast<size_t>(index)];
    fPosition = fSize;
    fState = kStreamStateEOF;
    return nullptr;
}

bool HostXferPart(IPMStream* stream, HostPartPtr& part)
{
    if (auto* writing = dynamic_cast<HostMemWriteStream*>(stream)) {
        writing->PutPart(part);
        return true;
    }
    if (auto* reading = dynamic_cast<HostMemReadStream*>(stream)) {
        part = reading->TakePart();
        return true;
    }
    return false;
}
