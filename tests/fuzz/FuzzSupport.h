#pragma once

// What the fuzz targets share: a folder of the process's own for the files a
// target needs (HOME points at it, so configuration and logs land there too;
// it is removed when the process ends, or after a finding by the next
// process), and a reader that takes choices and
// pieces off the front of an input.
//
// Every target is an LLVMFuzzerTestOneInput function. Built with libFuzzer
// (scripts/fuzz.sh) it runs under the fuzzer; built otherwise it is linked
// with FuzzReplay.cpp, a program that runs it over files and folders of
// inputs (the test command runs each over its seeds and past crashes).

#include <cstddef>
#include <cstdint>
#include <string>

namespace ardofuzz {

// Prepares the process once (the folder, HOME, logging switched off: a record
// per input would only fill the folder). Every target calls it first.
void Init();

// The process's folder (made by Init), and a sub-folder of it that is empty
// at each call: a target puts the files of one input there.
const std::string& ProcessFolder();
std::string FreshFolder(const std::string& name);

// Removes everything inside the folder (the folder stays).
void ClearFolder(const std::string& folder);

void WriteFile(const std::string& path, const uint8_t* data, size_t size);

// The number of descriptors the process has open: a target that runs code
// owning descriptors checks that one input leaves as many as it found.
size_t OpenDescriptors();

// Takes choices and pieces off the front of an input; past the end it gives
// zeros and empty pieces.
class Input {
public:
    Input(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

    uint8_t Byte()
    {
        return fPosition < fSize ? fData[fPosition++] : 0;
    }
    uint32_t U32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    // A piece of at most `most` bytes, its length given by the next byte.
    std::string Piece(size_t most = 255)
    {
        const size_t wanted = Byte() % (most + 1);
        const size_t count = wanted < Left() ? wanted : Left();
        std::string piece(reinterpret_cast<const char*>(fData + fPosition), count);
        fPosition += count;
        return piece;
    }
    std::string Rest()
    {
        std::string rest(reinterpret_cast<const char*>(fData + fPosition), Left());
        fPosition = fSize;
        return rest;
    }
    const uint8_t* Here() const { return fData + fPosition; }
    size_t Left() const { return fSize - fPosition; }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPosition = 0;
};

// Reports a finding on the standard error stream and aborts.
[[noreturn]] void Fail(const char* what);

}  // namespace ardofuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
