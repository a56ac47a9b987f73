/*
 * Pins down the byte format of the memory and file serializers and the way their reads fail.
 * Values follow each other without tags, so a reader has to ask for them in the order they were
 * written; strings and blocks start with a 32-bit length in bytes. The same write functions run
 * against both serializers through their common base and must give the same bytes. A sample record
 * is then read back whole and cut at each length, followed by false lengths, edge cases,
 * repositioning and files that can't be opened.
 */
#include "TestSupport.h"
#include "TwFileSerializer.h"
#include "TwMemSerializer.h"
#include "TwSerializable.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Copies by size and not up to a NUL, because serialized numbers and wide strings are full of zero
// bytes.
std::string Bytes(const TwMemSerializer& s)
{
    return std::string(static_cast<const char*>(s.GetData()), s.GetSize());
}

// One write with the exact bytes it must produce. The function takes the base class, so one entry
// serves both serializers.
struct Golden {
    const char* name;
    std::function<bool(TwSerializer&)> write;
    std::string bytes;
};

const std::vector<Golden>& GoldenCases()
{
    // Numbers are little-endian: 0x12345678 becomes 78 56 34 12. Lengths count bytes and not
    // characters, so wide "abc" in UTF-16 has length 3 x 2 = 6. U+1F600 doesn't fit in 16 bits and
    // becomes the pair D83D DE00, which with the two bytes of U+00E9 gives 2 + 4 = 6. A narrow
    // string is written beyond an inner NUL, a wide one only up to it. The s suffix keeps the zero
    // bytes in the expected strings.
    static const std::vector<Golden> cases = {
        {"int32 1", [](TwSerializer& s) { return s.WriteInt32(1); }, "\x01\0\0\0"s},
        {"int32 -2", [](TwSerializer& s) { return s.WriteInt32(-2); }, "\xfe\xff\xff\xff"s},
        {"uint32", [](TwSerializer& s) { return s.WriteUInt32(0x12345678); }, "\x78\x56\x34\x12"s},
        {"int64", [](TwSerializer& s) { return s.WriteInt64(-2); }, "\xfe\xff\xff\xff\xff\xff\xff\xff"s},
        {"double 1.5", [](TwSerializer& s) { return s.WriteDouble(1.5); }, "\0\0\0\0\0\0\xf8\x3f"s},
        {"true", [](TwSerializer& s) { return s.WriteBool(true); }, "\x01"s},
        {"false", [](TwSerializer& s) { return s.WriteBool(false); }, "\0"s},
        {"narrow abc", [](TwSerializer& s) { return s.WriteString("abc"); }, "\x03\0\0\0abc"s},
        {"wide abc", [](TwSerializer& s) { return s.WriteWString(L"abc"); }, "\x06\0\0\0a\0b\0c\0"s},
        {"empty narrow", [](TwSerializer& s) { return s.WriteString(""); }, "\0\0\0\0"s},
        {"empty wide", [](TwSerializer& s) { return s.WriteWString(L""); }, "\0\0\0\0"s},
        {"narrow with NUL", [](TwSerializer& s) { return s.WriteString("a\0b"s); }, "\x03\0\0\0a\0b"s},
        {"wide up to NUL", [](TwSerializer& s) { return s.WriteWString(L"a\0b"s); }, "\x02\0\0\0a\0"s},
        {"wide beyond BMP", [](TwSerializer& s) { return s.WriteWString(L"\u00e9\U0001F600"); },
         "\x06\0\0\0\xe9\0\x3d\xd8\x00\xde"s},
        {"block", [](TwSerializer& s) { return s.WriteBlock("\x01\x02", 2); }, "\x02\0\0\0\x01\x02"s},
    };
    return cases;
}

// A record of every kind of value, as the subsystems write them.
struct Record : TwSerializable {
    int32_t version = 3;
    // The defaults from here on differ from the values in SampleRecord, so a field that Read left
    // alone shows up in the round trip.
    int64_t id = 0;
    double scale = 0;
    bool flag = false;
    std::string name;
    std::wstring title;

    bool Write(TwSerializer& s) override
    {
        // The chain fixes the field order, which Read must repeat exactly, and stops at the first
        // write that fails.
        return s.WriteInt32(version) && s.WriteInt64(id) && s.WriteDouble(scale) && s.WriteBool(flag)
               && s.WriteString(name) && s.WriteWString(title);
    }
    bool Read(TwSerializer& s) override
    {
        // When a read fails, the fields before it are already filled, so the record is usable only
        // if this returns true.
        return s.ReadInt32(version) && s.ReadInt64(id) && s.ReadDouble(scale) && s.ReadBool(flag)
               && s.ReadString(name) && s.ReadWString(title);
    }
};

Record SampleRecord()
{
    Record r;
    // The id needs more than 32 bits, and 0.125 is exact in binary, so it can be compared for
    // equality after the round trip.
    r.id = -1234567890123LL;
    r.scale = 0.125;
    r.flag = true;
    r.name = "caf\xc3\xa9";
    r.title = L"T\u00edtulo \u20ac \U0001F600";
    return r;
}

}  // namespace

TEST(Serializer, WritesTheExactBytesToMemoryAndFile)
{
    ardotest::TempDir dir;
    for (const Golden& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        // Without a caller's buffer a writing serializer already reports data before the first
        // write.
        TwMemSerializer memory(nullptr, 0, true);
        ASSERT_TRUE(memory.HasData());
        EXPECT_TRUE(c.write(memory));
        EXPECT_EQ(Bytes(memory), c.bytes);

        const std::string path = dir / "golden.bin";
        {
            // The inner scope closes the file before its bytes are read. The path is the same for
            // all cases, so opening for writing must also drop the old content: the one byte of
            // "true" follows the eight of the double.
            TwFileSerializer file(TwUTF8Conv::Wide(path), true);
            ASSERT_TRUE(file.HasData());
            EXPECT_TRUE(c.write(file));
        }
        EXPECT_EQ(ardotest::ReadFile(path), c.bytes);
    }
}

TEST(Serializer, RecordsRoundTripThroughMemoryAndFile)
{
    Record written = SampleRecord();
    TwMemSerializer memory(nullptr, 0, true);
    ASSERT_TRUE(written.Write(memory));
    // The record has to be read from its first byte, not from where writing stopped.
    memory.Rewind();
    Record copy;
    ASSERT_TRUE(copy.Read(memory));
    EXPECT_EQ(copy.id, written.id);
    EXPECT_EQ(copy.scale, written.scale);
    EXPECT_TRUE(copy.flag);
    EXPECT_EQ(copy.name, written.name);
    EXPECT_EQ(copy.title, written.title);

    ardotest::TempDir dir;
    // The literal is split because the c of "cord" would otherwise be taken as another digit of
    // the hexadecimal escape.
    const std::wstring path = TwUTF8Conv::Wide(dir / "r\xc3\xa9"s "cord.xal");
    {
        TwFileSerializer file(path, true);
        ASSERT_TRUE(written.Write(file));
    }
    TwFileSerializer file(path, false);
    Record fromFile;
    ASSERT_TRUE(fromFile.Read(file));
    EXPECT_EQ(fromFile.title, written.title);
    int32_t more = 0;
    // Nothing is left after the record, so Read took exactly the bytes that Write produced.
    EXPECT_FALSE(file.ReadInt32(more));
}

TEST(Serializer, TruncatedRecordsFailAtEveryCut)
{
    Record written = SampleRecord();
    TwMemSerializer memory(nullptr, 0, true);
    ASSERT_TRUE(written.Write(memory));
    const std::string bytes = Bytes(memory);

    ardotest::TempDir dir;
    // Tries each proper prefix, from no bytes at all to one byte short of the whole record.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        TwMemSerializer reader(part.data(), part.size(), false);
        // HasData tells only that there is at least one byte, not that a whole record is there, so
        // callers still need the result of Read.
        EXPECT_EQ(reader.HasData(), cut > 0);
        Record r;
        EXPECT_FALSE(r.Read(reader));

        ardotest::WriteFile(dir / "cut.bin", std::string(part.begin(), part.end()));
        TwFileSerializer file(TwUTF8Conv::Wide(dir / "cut.bin"), false);
        Record f;
        EXPECT_FALSE(f.Read(file));
    }
}

TEST(Serializer, HostileLengthsFailWithoutTouchingTheTarget)
{
    // Lengths far beyond the data, including ones that read as negative.
    for (uint32_t length : {4u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        // The length is copied as it lies in memory, which matches the serialized form on a
        // little-endian machine.
        std::string data(reinterpret_cast<const char*>(&length), 4);
        // Three bytes follow the length, so 4 is the smallest length that has to fail.
        data += "abc";
        std::string narrow = "kept";
        std::wstring wide = L"kept";
        TwMemSerializer reader(data.data(), data.size(), false);
        EXPECT_FALSE(reader.ReadString(narrow));
        EXPECT_EQ(narrow, "kept");
        // The failed read has used up the four length bytes. Without the rewind the next read
        // would find only "abc", too short even for a length, and would fail for the wrong reason.
        reader.Rewind();
        EXPECT_FALSE(reader.ReadWString(wide));
        EXPECT_EQ(wide, L"kept");
        reader.Rewind();
        EXPECT_FALSE(reader.SkipBlock());
        // Only the length was taken: the data is still there to read.
        char rest[3];
        EXPECT_TRUE(reader.ReadBytes(rest, 3));

        ardotest::TempDir dir;
        ardotest::WriteFile(dir / "hostile.bin", data);
        TwFileSerializer file(TwUTF8Conv::Wide(dir / "hostile.bin"), false);
        EXPECT_FALSE(file.ReadWString(wide));
        EXPECT_EQ(wide, L"kept");
    }
}

TEST(Serializer, ReadingEdgeCases)
{
    // A narrow string ends at its first NUL; an odd wide block drops its last
    // byte; any non-zero byte is true.
    const std::string data = "\x03\0\0\0a\0b"s "\x05\0\0\0a\0b\0c"s "\x02"s;
    TwMemSerializer reader(const_cast<char*>(data.data()), data.size(), false);
    std::string narrow;
    std::wstring wide;
    bool flag = false;
    EXPECT_TRUE(reader.ReadString(narrow));
    EXPECT_EQ(narrow, "a");
    EXPECT_TRUE(reader.ReadWString(wide));
    // Five bytes make two UTF-16 units, a and b, and a single c left over. The c is dropped but
    // still consumed, so the next read starts at the byte for the bool.
    EXPECT_EQ(wide, L"ab");
    EXPECT_TRUE(reader.ReadBool(flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(reader.ReadBool(flag));
    // A bool that can't be read is set to false, while the integers below keep their old value.
    EXPECT_FALSE(flag);
    int64_t big = 42;
    EXPECT_FALSE(reader.ReadInt64(big));
    EXPECT_EQ(big, 42);

    TwMemSerializer empty(nullptr, 0, false);
    EXPECT_FALSE(empty.HasData());
    int32_t value = 5;
    EXPECT_FALSE(empty.ReadInt32(value));
    EXPECT_EQ(value, 5);
}

TEST(Serializer, RewindAndUnread)
{
    TwMemSerializer memory(nullptr, 0, true);
    ASSERT_TRUE(memory.WriteInt32(7));
    memory.Rewind();
    int32_t value = 0;
    EXPECT_TRUE(memory.ReadInt32(value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(memory.ReadInt32(value));
    // Goes back over the four bytes of the 7. In memory the failed read just before doesn't get in
    // the way of reading again.
    memory.UnreadInt32();
    // Cleared so that a read which stores nothing can't pass with the old 7.
    value = 0;
    EXPECT_TRUE(memory.ReadInt32(value));
    EXPECT_EQ(value, 7);

    // Fewer than four bytes before the position: it stays.
    char two[] = {1, 0, 0, 0, 0, 0};
    TwMemSerializer reader(two, sizeof two, false);
    char skip[2];
    ASSERT_TRUE(reader.ReadBytes(skip, 2));
    reader.UnreadInt32();
    EXPECT_TRUE(reader.ReadInt32(value));
    // Bytes 2 to 5 are all zero. Had the position moved back to the start, the value would be 1.
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(reader.WriteInt32(9));  // the caller's buffer is never written
    EXPECT_EQ(two[2], 0);

    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "seven.bin", "\x07\0\0\0"s);
    TwFileSerializer file(TwUTF8Conv::Wide(dir / "seven.bin"), false);
    EXPECT_TRUE(file.ReadInt32(value));
    file.UnreadInt32();
    value = 0;
    EXPECT_TRUE(file.ReadInt32(value));
    EXPECT_EQ(value, 7);
    // A failed read leaves the file stream failed, even after a rewind.
    EXPECT_FALSE(file.ReadInt32(value));
    file.Rewind();
    EXPECT_FALSE(file.ReadInt32(value));
}

TEST(Serializer, MissingFileHasNoData)
{
    ardotest::TempDir dir;
    TwFileSerializer reader(TwUTF8Conv::Wide(dir / "missing.bin"), false);
    EXPECT_FALSE(reader.HasData());
    int32_t value = 0;
    EXPECT_FALSE(reader.ReadInt32(value));
    // The missing parent folder isn't made for the writer, so opening fails. The constructor
    // doesn't throw; HasData and the failing writes are what report it.
    TwFileSerializer writer(TwUTF8Conv::Wide(dir / "no/folder.bin"), true);
    EXPECT_FALSE(writer.HasData());
    EXPECT_FALSE(writer.WriteInt32(1));
}
