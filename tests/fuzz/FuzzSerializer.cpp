// The binary serialiser's reads, over memory and over a file: the first
// bytes are a program of reads (one byte per operation), the rest the data
// they read. A read that fails must change neither its target nor, over
// memory, the position.

#include "FuzzSupport.h"
#include "TwFileSerializer.h"
#include "TwMemSerializer.h"
#include "TwUTF8Conv.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Ends the process when a condition fails, so that the input being run is reported as a finding.
void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "serialiser: %s\n", what);
        std::abort();
    }
}

// Plays the program on either serialiser, one byte per operation, the remainder by 12 picking
// which. Checked targets start from a known value, so a failed read that touched them shows.
// `memory` switches on the int32 check, which is made only for the memory reader.
void Run(TwSerializer& s, const std::string& program, bool memory)
{
    // Unsigned, because a negative byte would give a negative remainder and match no case.
    for (unsigned char op : program) {
        switch (op % 12) {
        case 0: {
            int32_t v = 7;
            if (!s.ReadInt32(v) && memory)
                Check(v == 7, "a failed int32 read changed its target");
            break;
        }
        case 1: {
            uint32_t v = 0;
            s.ReadUInt32(v);
            break;
        }
        case 2: {
            int64_t v = 7;
            if (!s.ReadInt64(v))
                Check(v == 7, "a failed int64 read changed its target");
            break;
        }
        case 3: {
            double v = 0;
            s.ReadDouble(v);
            break;
        }
        case 4: {
            // Starts true because a failed bool read has to leave false, where the other checked
            // reads must leave their target as it was.
            bool v = true;
            if (!s.ReadBool(v))
                Check(!v, "a failed bool read left true");
            break;
        }
        case 5: {
            std::string v = "x";
            if (!s.ReadString(v))
                Check(v == "x", "a failed string read changed its target");
            else
                Check(v.find('\0') == std::string::npos, "a string kept a NUL");
            break;
        }
        case 6: {
            std::wstring v = L"x";
            if (!s.ReadWString(v))
                Check(v == L"x", "a failed wide string read changed its target");
            else
                Check(v.find(L'\0') == std::wstring::npos, "a wide string kept a NUL");
            break;
        }
        case 7:
            s.SkipBlock();
            break;
        case 8: {
            uint32_t length = 0;
            // The length comes from the data, so a buffer is made only up to 4096 bytes; the data
            // of a larger block stays unread here.
            if (s.ReadBlockSize(length) && length <= 4096) {
                std::vector<unsigned char> block(length);
                s.ReadBlockData(block.data(), length);
            }
            break;
        }
        case 9:
            s.UnreadInt32();
            break;
        case 10:
            // The quotient is the argument, from 0 to 20: byte 34 gives 34 % 12 = 10, this case,
            // and 34 / 12 = 2.
            s.StepBack(op / 12);
            break;
        case 11:
            s.Rewind();
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    // The first byte modulo 65 is the program's length, so at most 64 operations run on each
    // reader.
    const std::string program = input.Piece(64);
    std::string bytes = input.Rest();

    TwMemSerializer memory(bytes.empty() ? nullptr : bytes.data(), bytes.size(), false);
    Run(memory, program, true);

    const std::string path = ardofuzz::FreshFolder("serializer") + "/record.bin";
    ardofuzz::WriteFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    {
        TwFileSerializer file(TwUTF8Conv::Wide(path), false);
        Run(file, program, false);
    }
    return 0;
}
