/*
 * Encodes values on top of WriteBytes, ReadBytes and StepBack, which a derived class supplies.
 * Numbers are copied as they lie in memory; blocks and strings are a length followed by their
 * data. The block and string readers take the length first and then go through ReadBlockBytes,
 * while SkipBlock reads into a scratch buffer and discards it. Strings are decoded from a local
 * buffer, so the caller's text changes only after the whole block has arrived.
 */
#include "TwSerializer.h"

#include "TwIConv.h"

#include <algorithm>
#include <bit>
#include <vector>

// The values go to and from the store as their bytes in memory.
static_assert(std::endian::native == std::endian::little, "the encoding is little-endian");

namespace {

// A block is read a piece at a time: the first piece is small and each
// next one as large as what was read so far (at most kLargestPiece), so a
// length the data does not hold costs little more memory than the data.
constexpr size_t kFirstPiece = 1 << 12;
constexpr size_t kLargestPiece = 1 << 20;

// The size of the next read, never zero while bytes are left. A block of 10000 bytes is read as
// 4096, 4096 and 1808: the second piece equals what is done so far, the third is what remains.
size_t NextPiece(size_t done, size_t left)
{
    return std::min({std::max(kFirstPiece, done), kLargestPiece, left});
}

}  // namespace

bool TwSerializer::WriteUInt32(uint32_t value) { return WriteBytes(&value, sizeof value); }
bool TwSerializer::WriteInt32(int32_t value) { return WriteBytes(&value, sizeof value); }
bool TwSerializer::ReadUInt32(uint32_t& value) { return ReadBytes(&value, sizeof value); }
bool TwSerializer::ReadInt32(int32_t& value) { return ReadBytes(&value, sizeof value); }
void TwSerializer::UnreadInt32() { StepBack(sizeof(int32_t)); }

bool TwSerializer::WriteBlock(const void* data, uint32_t length)
{
    if (!WriteUInt32(length))
        return false;
    return WriteBytes(data, length);
}

bool TwSerializer::ReadBlockSize(uint32_t& length) { return ReadUInt32(length); }
bool TwSerializer::ReadBlockData(void* data, uint32_t length) { return ReadBytes(data, length); }

bool TwSerializer::WriteString(const std::string& text)
{
    // The length field has 32 bits, so a longer string is refused before anything is written.
    if (text.size() > UINT32_MAX)
        return false;
    return WriteBlock(text.data(), static_cast<uint32_t>(text.size()));
}

bool TwSerializer::WriteWString(const std::wstring& text)
{
    const TwIConv conv(text.c_str());
    const size_t units = conv.GetLength();
    // Each unit takes two bytes, and the doubled count must still fit the 32-bit length.
    if (units > UINT32_MAX / 2)
        return false;
    std::vector<unsigned char> bytes(units * 2);
    for (size_t i = 0; i < units; ++i) {
        // Low byte first: the unit 0x20AC is stored as AC 20.
        bytes[2 * i] = static_cast<unsigned char>(conv.GetUTF16()[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(conv.GetUTF16()[i] >> 8);
    }
    return WriteBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool TwSerializer::ReadBlockBytes(uint32_t length, std::string& out)
{
    out.clear();
    size_t done = 0;
    while (done < length) {
        const size_t piece = NextPiece(done, length - done);
        out.resize(done + piece);
        if (!ReadBytes(out.data() + done, piece)) {
            // Undoes the whole pieces already read, which puts the position just after the length;
            // the length itself stays consumed.
            StepBack(done);
            out.clear();
            return false;
        }
        done += piece;
    }
    return true;
}

bool TwSerializer::ReadBlock(std::string& bytes)
{
    bytes.clear();
    uint32_t length = 0;
    if (!ReadBlockSize(length))
        return false;
    return ReadBlockBytes(length, bytes);
}

bool TwSerializer::ReadString(std::string& text)
{
    uint32_t length = 0;
    std::string data;
    if (!ReadBlockSize(length) || !ReadBlockBytes(length, data))
        return false;
    text.assign(data.c_str());
    return true;
}

bool TwSerializer::ReadWString(std::wstring& text)
{
    uint32_t length = 0;
    std::string data;
    if (!ReadBlockSize(length) || !ReadBlockBytes(length, data))
        return false;
    // The division drops an odd last byte: a length of 5 gives 2 units.
    std::u16string units(length / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        // Without the unsigned casts, a byte of 0x80 or more could be sign-extended and overwrite
        // the other half of the unit.
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(data[2 * i])
                                         | static_cast<unsigned char>(data[2 * i + 1]) << 8);
    }
    const TwIConv conv(units.c_str());
    text.assign(conv.GetWide());
    return true;
}

bool TwSerializer::SkipBlock()
{
    uint32_t length = 0;
    if (!ReadBlockSize(length))
        return false;
    // One buffer of at most 4096 bytes serves every piece, since the data is discarded. It is
    // empty for an empty block, and the loop then does not run.
    std::vector<char> scratch(std::min<size_t>(kFirstPiece, length));
    size_t done = 0;
    while (done < length) {
        const size_t piece = std::min(scratch.size(), length - done);
        if (!ReadBytes(scratch.data(), piece)) {
            // As in ReadBlockBytes, a failure returns to the start of the data, not to the length.
            StepBack(done);
            return false;
        }
        done += piece;
    }
    return true;
}

bool TwSerializer::WriteBool(bool value)
{
    const unsigned char byte = value ? 1 : 0;
    return WriteBytes(&byte, 1);
}

bool TwSerializer::ReadBool(bool& value)
{
    unsigned char byte = 0;
    const bool ok = ReadBytes(&byte, 1);
    value = byte != 0;
    return ok;
}

bool TwSerializer::WriteDouble(double value) { return WriteBytes(&value, sizeof value); }
bool TwSerializer::ReadDouble(double& value) { return ReadBytes(&value, sizeof value); }
bool TwSerializer::WriteInt64(int64_t value) { return WriteBytes(&value, sizeof value); }

bool TwSerializer::ReadInt64(int64_t& value)
{
    // Read into a local first, so that a short read cannot leave part of a number in the target.
    int64_t read = 0;
    if (!ReadBytes(&read, sizeof read))
        return false;
    value = read;
    return true;
}
