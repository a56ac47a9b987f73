/*
 * Moves one black-box entry between a document's store and byte streams. The reading stream copies
 * the entry when it is made, and reading, seeking and truncating then work on that copy alone. The
 * writer goes the other way: it collects the whole stream in memory first and touches the store at
 * the very end.
 */
#include "TwDocBlackBoxXferBytes.h"

#include "IBlackBoxData.h"
#include "IDataBase.h"
#include "InterfacePtr.h"

#include <algorithm>
#include <cstring>

TwDocBlackBoxXferBytes::TwDocBlackBoxXferBytes(const UIDRef& document, BlackBoxKey key)
{
    InterfacePtr<IBlackBoxData> blackBox(document, IID_IBLACKBOXDATA);
    if (!blackBox)
        return;
    // Makes room for the reported length, then cuts down to what was delivered: 20 reported and 12
    // read leave 12 bytes. A negative result counts as 0.
    fData.resize(static_cast<size_t>(std::max(blackBox->GetDataLength(key), 0)));
    fData.resize(static_cast<size_t>(std::max(blackBox->Read(key, fData.data(), static_cast<int32_t>(fData.size())), 0)));
}

uint32_t TwDocBlackBoxXferBytes::Read(void* buffer, uint32_t count)
{
    // A Seek may have put the position past the end, where the unsigned subtraction would wrap;
    // nothing is left then.
    const uint64_t left = fPosition < fData.size() ? fData.size() - fPosition : 0;
    if (count >= left)
        fState = kStreamStateEOF;
    const auto delivered = static_cast<uint32_t>(std::min<uint64_t>(count, left));
    if (delivered > 0)
        std::memcpy(buffer, fData.data() + fPosition, delivered);
    fPosition += delivered;
    return delivered;
}

uint32_t TwDocBlackBoxXferBytes::Write(const void*, uint32_t) { return 0; }

uint64_t TwDocBlackBoxXferBytes::Seek(int64_t offset, SeekFromWhere fromWhere)
{
    fState = kStreamStateGood;
    int64_t base = 0;
    switch (fromWhere) {
    case kSeekFromStart:
        base = 0;
        break;
    case kSeekFromCurrent:
        base = static_cast<int64_t>(fPosition);
        break;
    case kSeekFromEnd:
        base = static_cast<int64_t>(fData.size());
        break;
    default:
        return fPosition;
    }
    const int64_t position = base + offset;
    // A position past the end is kept as it is: Read then delivers 0 bytes and SetEndOfStream
    // changes nothing.
    fPosition = position < 0 ? 0 : static_cast<uint64_t>(position);
    return fPosition;
}

void TwDocBlackBoxXferBytes::SetEndOfStream()
{
    if (fPosition < fData.size())
        fData.resize(static_cast<size_t>(fPosition));
}

void TwWriteDocBlackBoxFromStream(const UIDRef& document, BlackBoxKey key, IXferBytes* stream)
{
    if (stream == nullptr)
        return;
    const uint64_t size = stream->Seek(0, IXferBytes::kSeekFromEnd);
    stream->Seek(0, IXferBytes::kSeekFromStart);
    InterfacePtr<IBlackBoxData> blackBox(document, IID_IBLACKBOXDATA);
    if (!blackBox || size > static_cast<uint64_t>(INT32_MAX))
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
    uint32_t done = 0;
    while (done < bytes.size()) {
        const uint32_t got = stream->Read(bytes.data() + done, static_cast<uint32_t>(bytes.size()) - done);
        // A stream that delivers nothing more ends the loop, which would otherwise run on forever.
        if (got == 0)
            break;
        done += got;
    }
    IDataBase* dataBase = document.GetDataBase();
    // The early returns all lie above, so a transaction begun here also reaches its end.
    dataBase->BeginTransaction();
    blackBox->Erase(key);
    blackBox->Write(key, bytes.data(), static_cast<int32_t>(bytes.size()));
    dataBase->EndTransaction();
}
