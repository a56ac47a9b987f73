// Archives read back (any format and compression the archive library
// reads): the input's first piece is the name of the entry looked for
// (empty: "content.xml"), the rest the archive. Every entry of that name is
// read block by block, and read again through the XML library's stream
// adapter.

#include "ArdoCompression.h"
#include "FuzzSupport.h"
#include "TwUTF8Conv.h"
#include "XercesArchiveInputStream.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    std::string name = input.Piece(32);
    if (name.empty())
        name = "content.xml";
    const std::wstring entry = TwUTF8Conv::Wide(name);
    const std::string path = ardofuzz::FreshFolder("tar") + "/archive.tgz";
    ardofuzz::WriteFile(path, input.Here(), input.Left());
    const std::wstring widePath = TwUTF8Conv::Wide(path);

    uint64_t direct = 0;
    {
        ArdoCompression archive(widePath);
        if (archive.OpenForReading()) {
            for (int found = 0; found < 64 && archive.FindEntry(entry); ++found) {
                const void* block = nullptr;
                size_t length = 0;
                int64_t offset = 0;
                while (archive.ReadBlock(block, length, offset)) {
                    if (found == 0)
                        direct += length;
                }
            }
        }
        archive.Close();
    }

    XercesArchiveInputStream stream(widePath, entry);
    XMLByte buffer[1000];
    uint64_t adapted = 0;
    for (XMLSize_t n; (n = stream.readBytes(buffer, sizeof buffer)) > 0;)
        adapted += n;
    if (stream.Found() && adapted != direct) {
        std::fprintf(stderr, "the stream adapter read %llu bytes of the entry, the archive %llu\n",
                     static_cast<unsigned long long>(adapted), static_cast<unsigned long long>(direct));
        std::abort();
    }
    return 0;
}
