// Zip archives read back: the input is an archive whose entries the archive
// reader reads, and that the zip writer opens as an existing archive to add
// an entry to; the archive it writes is read back.

#include "ArdoCompression.h"
#include "FuzzSupport.h"
#include "TwUTF8Conv.h"
#include "TwZip.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The data of the first entry of that name; false when none.
bool ReadEntry(const std::wstring& archivePath, const std::wstring& name, std::string& content)
{
    ArdoCompression archive(archivePath);
    if (!archive.OpenForReading() || !archive.FindEntry(name))
        return false;
    const void* block = nullptr;
    size_t length = 0;
    int64_t offset = 0;
    while (archive.ReadBlock(block, length, offset)) {
        if (length > 0 && offset >= 0 && static_cast<uint64_t>(offset) + length <= (1u << 20)) {
            if (content.size() < static_cast<size_t>(offset) + length)
                content.resize(static_cast<size_t>(offset) + length);
            std::memcpy(content.data() + offset, block, length);
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    const std::string folder = ardofuzz::FreshFolder("zip");
    const std::wstring original = TwUTF8Conv::Wide(folder + "/original.zip");
    const std::wstring changed = TwUTF8Conv::Wide(folder + "/changed.zip");
    ardofuzz::WriteFile(folder + "/original.zip", data, size);
    ardofuzz::WriteFile(folder + "/changed.zip", data, size);

    std::string ignored;
    (void)ReadEntry(original, L"content.xml", ignored);

    const std::vector<uint8_t> added{'<', 'a', '/', '>'};
    bool written = false;
    {
        TwZip zip(changed, false);
        written = zip.AddBuffer(L"added/entry.xml", added) && zip.Close();
    }
    std::string content;
    if (written)
        (void)ReadEntry(changed, L"added/entry.xml", content);
    return 0;
}
