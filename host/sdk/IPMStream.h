#pragma once

// The stream the host hands to a persistent implementation's ReadWrite when
// it loads the object from its document or saves it, and when it takes or
// restores an undo snapshot. One stream goes one way: IsReading or
// IsWriting. Values are transferred in the platform's byte order; a read
// past the end delivers what is there, leaves the rest of the value as it
// was and sets the end-of-stream state.

#include <cstdint>
#include <string>

class IPMStream {
public:
    enum StreamState { kStreamStateGood = 0, kStreamStateEOF = 1, kStreamStateFailure = 2 };

    virtual bool IsReading() const = 0;
    virtual bool IsWriting() const = 0;

    // Transfers up to `count` bytes; answers how many were transferred.
    virtual int32_t XferByte(uint8_t* buffer, int32_t count) = 0;

    virtual void XferInt32(int32_t& value) = 0;
    virtual void XferInt64(int64_t& value) = 0;
    virtual void XferBool(bool& value) = 0;
    virtual void XferReal(double& value) = 0;
    // A text as an int32 count of UTF-16 code units, then the units. A read
    // whose count is negative or exceeds what is left reads as the empty text
    // and sets the end-of-stream state.
    virtual void XferUTF16(std::u16string& text) = 0;

    virtual StreamState GetStreamState() const = 0;

    virtual ~IPMStream() = default;
};
