#pragma once

// The host's streams over memory: one writing into a byte vector it owns,
// one reading a byte range it does not own. Reads never pass the end.
// Large blocks (HostPart) travel beside the bytes: the bytes hold a block's
// index among the stream's blocks (HostXferPart).

#include "IPMStream.h"

#include <cstdint>
#include <memory>
#include <vector>

using HostBytes = std::vector<uint8_t>;
class HostPart;
using HostPartPtr = std::shared_ptr<const HostPart>;
using HostParts = std::vector<HostPartPtr>;

class HostMemWriteStream final : public IPMStream {
public:
    bool IsReading() const override { return false; }
    bool IsWriting() const override { return true; }
    int32_t XferByte(uint8_t* buffer, int32_t count) override;
    void XferInt32(int32_t& value) override;
    void XferInt64(int64_t& value) override;
    void XferBool(bool& value) override;
    void XferReal(double& value) override;
    void XferUTF16(std::u16string& text) override;
    StreamState GetStreamState() const override { return kStreamStateGood; }

    const HostBytes& GetBytes() const { return fBytes; }
    HostBytes TakeBytes() { return std::move(fBytes); }
    HostParts TakeParts() { return std::move(fParts); }
    void PutPart(const HostPartPtr& part);

private:
    void Put(const void* data, size_t size);
    HostBytes fBytes;
    HostParts fParts;
};

class HostMemReadStream final : public IPMStream {
public:
    HostMemReadStream(const uint8_t* data, size_t size, const HostParts* parts = nullptr)
        : fData(data), fSize(size), fParts(parts)
    {
    }
    explicit HostMemReadStream(const HostBytes& bytes, const HostParts* parts = nullptr)
        : HostMemReadStream(bytes.data(), bytes.size(), parts)
    {
    }

    bool IsReading() const override { return true; }
    bool IsWriting() const override { return false; }
    int32_t XferByte(uint8_t* buffer, int32_t count) override;
    void XferInt32(int32_t& value) override;
    void XferInt64(int64_t& value) override;
    void XferBool(bool& value) override;
    void XferReal(double& value) override;
    void XferUTF16(std::u16string& text) override;
    StreamState GetStreamState() const override { return fState; }

    size_t Remaining() const { return fSize - fPosition; }
    // The block whose index comes next; null (and end of stream) for an
    // index the stream has no block for.
    HostPartPtr TakePart();

private:
    // Copies `size` bytes when they are all there; otherwise copies what is
    // left and sets end of stream. Answers the count copied.
    size_t Take(void* target, size_t size);

    const uint8_t* fData;
    size_t fSize;
    size_t fPosition = 0;
    StreamState fState = kStreamStateGood;
    const HostParts* fParts;
};

// Moves a block through a host memory stream; false for any other stream
// (which carries the bytes themselves instead).
bool HostXferPart(IPMStream* stream, HostPartPtr& part);
