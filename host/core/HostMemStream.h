#pragma once

// The host's streams over memory: one writing into a byte vector it owns,
// one reading a byte range it does not own. Reads never pass the end.

#include "IPMStream.h"

#include <cstdint>
#include <vector>

using HostBytes = std::vector<uint8_t>;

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

private:
    void Put(const void* data, size_t size);
    HostBytes fBytes;
};

class HostMemReadStream final : public IPMStream {
public:
    HostMemReadStream(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    explicit HostMemReadStream(const HostBytes& bytes) : HostMemReadStream(bytes.data(), bytes.size()) {}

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

private:
    // Copies `size` bytes when they are all there; otherwise copies what is
    // left and sets end of stream. Answers the count copied.
    size_t Take(void* target, size_t size);

    const uint8_t* fData;
    size_t fSize;
    size_t fPosition = 0;
    StreamState fState = kStreamStateGood;
};
