/*
 * Saves the annotation layer as an 8-byte header and a payload, and on loading either fills the
 * layer from the payload or empties it and keeps the raw bytes for the next save.
 */
#include "TwAnnotDataPersist.h"

#include "IPMStream.h"
#include "ImplementationRegistry.h"
#include "TwDataPersist.h"
#include "TwMemSerializer.h"
#include "TwModelIDs.h"

#include <cstring>
#include <vector>

void TwAnnotDataPersist::ReadWrite(IPMStream* stream, ImplementationID)
{
    if (stream->IsWriting()) {
        // The kept bytes begin with their own header, so they go out whole and the layer is not
        // serialised.
        if (!fKept.empty()) {
            stream->XferByte(fKept.data(), static_cast<int32_t>(fKept.size()));
            return;
        }
        TwMemSerializer out(nullptr, 0, true);
        fLayer.Write(out);
        int32_t header[2] = {1, static_cast<int32_t>(out.GetSize())};
        stream->XferByte(reinterpret_cast<uint8_t*>(header), sizeof header);
        if (out.GetSize() > 0)
            stream->XferByte(static_cast<uint8_t*>(const_cast<void*>(out.GetData())), header[1]);
        return;
    }
    // The blob reader takes only what the stream really holds.
    TwPersistedBlob blob;
    blob.ReadWrite(stream);
    std::vector<uint8_t> bytes(64);
    int32_t size = blob.Get(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (size <= 8)
        return;
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + 4, sizeof length);
    bytes.resize(static_cast<size_t>(length) + 8);
    blob.Get(bytes.data(), static_cast<int32_t>(bytes.size()));
    // While this is set FlagChanged returns at once, so emptying and filling the layer neither
    // dirties the document nor clears fKept.
    fLoading = true;
    fLayer.DeleteAll();
    fKept.clear();
    TwMemSerializer in(bytes.data() + 8, static_cast<size_t>(length), false);
    const bool read = fLayer.Read(in);
    fLayer.SetDropped(!read);
    if (!read) {
        // All or nothing: a layer read in part would be saved in part.
        fLayer.DeleteAll();
        // Kept with the header in front, as the writing branch above expects.
        fKept = std::move(bytes);
    }
    fLoading = false;
}

CREATE_PERSIST_PMINTERFACE(TwAnnotDataPersist, kTwAnnotDataPersistImpl.Get());
