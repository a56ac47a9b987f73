#pragma once

// A read-only host byte stream over a copy of one entry of a document's
// black-box store (header and payload), and the writer that stores a whole
// blob read from a host stream. ArdoModel's document script property uses
// both.

#include "IXferBytes.h"
#include "UIDRef.h"

#include <cstdint>
#include <vector>

class TwDocBlackBoxXferBytes final : public IXferBytes {
public:
    // Copies the key's entry; an absent entry gives an empty stream.
    TwDocBlackBoxXferBytes(const UIDRef& document, BlackBoxKey key);

    // min(count, bytes left); end of stream once the count reaches or passes
    // what was left.
    uint32_t Read(void* buffer, uint32_t count) override;
    // Writes nothing.
    uint32_t Write(const void* buffer, uint32_t count) override;
    // Clears end of stream. From the start (1), the position (2) or the end
    // (4); any other mode leaves the position. A position before the start
    // becomes 0.
    uint64_t Seek(int64_t offset, SeekFromWhere fromWhere) override;
    void Flush() override {}
    StreamState GetStreamState() override { return fState; }
    // The stream ends at the position (it never grows past its data).
    void SetEndOfStream() override;

private:
    std::vector<uint8_t> fData;
    uint64_t fPosition = 0;
    StreamState fState = kStreamStateGood;
};

// Stores the whole stream as the key's entry of the document, replacing the
// old one, in one transaction. The stream must hold a complete blob. Nothing
// happens when the document has no black-box store or the stream is larger
// than an entry can be.
void TwWriteDocBlackBoxFromStream(const UIDRef& document, BlackBoxKey key, IXferBytes* stream);
