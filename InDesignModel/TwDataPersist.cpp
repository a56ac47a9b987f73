/*
 * Holds one block of bytes per object and moves it to and from the document stream. SetData on
 * either holder announces the change and then replaces the block whole, GetData copies out no more
 * than the caller's capacity, and ReadWrite lets the stream decide the direction. TwDataPersist
 * also takes a new revision when constructed, set or loaded, so a changed revision tells a reader
 * to fetch the bytes again.
 */
#include "TwDataPersist.h"

#include "IPMStream.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Revisions are never handed out twice in a process, so that a holder made
// anew (undo puts the object's state back that way) never shows the
// revision of the one before.
uint64_t NextRevision()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

void TwPersistedBlob::Set(const void* bytes, int32_t size, bool keepEmpty)
{
    // The old blob is freed before the input is checked, so rejected input leaves none; bytes must
    // therefore not point into the held blob.
    fBlob.reset();
    fSize = 0;
    if (size < 0 || (size == 0 && !keepEmpty) || (size > 0 && bytes == nullptr))
        return;
    fBlob = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    if (size > 0)
        std::memcpy(fBlob.get(), bytes, static_cast<size_t>(size));
    fSize = size;
}

int32_t TwPersistedBlob::Get(void* destination, int32_t capacity) const
{
    if (!fBlob || destination == nullptr || capacity <= 0)
        return 0;
    const int32_t count = std::min(fSize, capacity);
    std::memcpy(destination, fBlob.get(), static_cast<size_t>(count));
    return count;
}

void TwPersistedBlob::ReadWrite(IPMStream* stream)
{
    if (stream->IsWriting()) {
        if (fBlob && fSize > 0)
            stream->XferByte(fBlob.get(), fSize);
        return;
    }
    uint8_t header[8];
    if (stream->XferByte(header, sizeof header) < static_cast<int32_t>(sizeof header))
        return;
    fBlob.reset();
    fSize = 0;
    int32_t length = 0;
    // The length counts the payload only, in native byte order: a length of 100 gives a blob of
    // 108 bytes.
    std::memcpy(&length, header + 4, sizeof length);
    // The length comes from the document: only what the stream really holds
    // is taken, a piece at a time.
    if (length <= 0 || length > INT32_MAX - 8)
        return;
    std::vector<uint8_t> blob(header, header + sizeof header);
    constexpr int32_t kPiece = 1 << 16;
    // A length of 150000 arrives in pieces of 65536, 65536 and 18928 bytes.
    for (int32_t done = 0; done < length;) {
        const int32_t piece = std::min(kPiece, length - done);
        blob.resize(blob.size() + static_cast<size_t>(piece));
        if (stream->XferByte(blob.data() + 8 + done, piece) != piece)
            return;
        done += piece;
    }
    Set(blob.data(), static_cast<int32_t>(blob.size()), false);
}

TwDataPersist::TwDataPersist(IPMUnknown* boss) : CPMUnknown<ITwDataPersist>(boss), fRevision(NextRevision()) {}

void TwDataPersist::SetData(const void* bytes, int32_t size)
{
    // PreDirty must come before the change, while the object still has its old state.
    PreDirty();
    fBlob.Set(bytes, size, false);
    fRevision = NextRevision();
}

int32_t TwDataPersist::GetData(void* destination, int32_t capacity) const { return fBlob.Get(destination, capacity); }

void TwDataPersist::ReadWrite(IPMStream* stream, ImplementationID)
{
    fBlob.ReadWrite(stream);
    // A load takes a new revision even when a short header kept the old blob; saving changes
    // nothing.
    if (!stream->IsWriting())
        fRevision = NextRevision();
}

void TwPageDataPersist::SetData(const void* bytes, int32_t size)
{
    PreDirty();
    fBlob.Set(bytes, size, true);
}

int32_t TwPageDataPersist::GetData(void* destination, int32_t capacity) const
{
    return fBlob.Get(destination, capacity);
}

void TwPageDataPersist::ReadWrite(IPMStream* stream, ImplementationID) { fBlob.ReadWrite(stream); }

CREATE_PERSIST_PMINTERFACE(TwPageDataPersist, kTwPageDataPersistImpl.Get());
CREATE_PERSIST_PMINTERFACE(ArdoTextModelDataPersist, kArdoTextModelDataPersistImpl.Get());
CREATE_PERSIST_PMINTERFACE(ArdoAutotagDataPersist, kArdoAutotagDataPersistImpl.Get());
CREATE_PERSIST_PMINTERFACE(ArdoAutotagDocDataPersist, kArdoAutotagDocDataPersistImpl.Get());
CREATE_PERSIST_PMINTERFACE(ArdoAutotagPageDataPersist, kArdoAutotagPageDataPersistImpl.Get());
