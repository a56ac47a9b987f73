#pragma once

// A read-only host byte stream over a copy of a page's plug-in data (its
// 8-byte header, then the payload), and the writing of a page's data from a
// host stream. The page's script property hands these to scripts.

#include "IXferBytes.h"
#include "TwMemXferBytes.h"
#include "UIDRef.h"


class TwPageBlackBoxXferBytes final : public IXferBytes {
public:
    // Empty when the page has no data or its header gives payload length 0.
    explicit TwPageBlackBoxXferBytes(const UIDRef& page);

    uint32_t Read(void* buffer, uint32_t count) override { return fBytes.Read(buffer, count); }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    // From the start (1), the position (2) or the end (4); another mode
    // leaves the position. The position stays within the data.
    uint64_t Seek(int64_t offset, SeekFromWhere fromWhere) override { return fBytes.Seek(offset, fromWhere); }
    void Flush() override {}
    StreamState GetStreamState() override { return fBytes.GetStreamState(); }
    void SetEndOfStream() override { fBytes.SetEndOfStream(); }

    uint32_t GetSize() const { return static_cast<uint32_t>(fBytes.GetSize()); }

private:
    TwMemXferBytes fBytes;
};

// Replaces the page's whole plug-in data with the bytes of the stream, from
// its start to its end; nothing happens when the page has no plug-in data.
void TwWritePageDataFromStream(const UIDRef& page, IXferBytes& stream);
