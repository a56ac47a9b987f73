#pragma once

// ArdoModel's persistent blobs on pages, spreads, stories and documents. The
// host saves and loads them through ReadWrite; the bytes are the blob itself
// (header and payload), with no framing of their own.

#include "CPMUnknown.h"
#include "ITwDataPersist.h"
#include "ITwPageData.h"

#include <cstdint>
#include <memory>

class IPMStream;

// The blob and the stream transfer both holders share.
class TwPersistedBlob {
public:
    // `keepEmpty`: a size of 0 holds an empty blob instead of none.
    void Set(const void* bytes, int32_t size, bool keepEmpty);
    int32_t Get(void* destination, int32_t capacity) const;

    // Writing: the blob as it is, nothing when none is held. Reading: the
    // 8-byte header, then the payload it announces. A short header keeps the
    // blob held so far; a payload length of 0, a negative one, or one the
    // stream does not hold in full leaves no blob.
    void ReadWrite(IPMStream* stream);

private:
    std::unique_ptr<uint8_t[]> fBlob;
    int32_t fSize = 0;
};

class TwDataPersist : public CPMUnknown<ITwDataPersist> {
public:
    explicit TwDataPersist(IPMUnknown* boss);
    ~TwDataPersist() override = default;

    void SetData(const void* bytes, int32_t size) override;
    int32_t GetData(void* destination, int32_t capacity) const override;
    uint64_t GetRevision() const override { return fRevision; }
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    TwPersistedBlob fBlob;
    uint64_t fRevision;
};

class TwPageDataPersist : public CPMUnknown<ITwPageData> {
public:
    explicit TwPageDataPersist(IPMUnknown* boss) : CPMUnknown<ITwPageData>(boss) {}
    ~TwPageDataPersist() override = default;

    void SetData(const void* bytes, int32_t size) override;
    int32_t GetData(void* destination, int32_t capacity) const override;
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    TwPersistedBlob fBlob;
};

// The blobs of stories (0xC1A3D) and of the autotag data of spreads
// (0xC1A25), documents (0xC1A26) and pages (0xC1A27).
class ArdoTextModelDataPersist final : public TwDataPersist {
public:
    using TwDataPersist::TwDataPersist;
};

class ArdoAutotagDataPersist final : public TwDataPersist {
public:
    using TwDataPersist::TwDataPersist;
};

class ArdoAutotagDocDataPersist final : public TwDataPersist {
public:
    using TwDataPersist::TwDataPersist;
};

class ArdoAutotagPageDataPersist final : public TwDataPersist {
public:
    using TwDataPersist::TwDataPersist;
};
