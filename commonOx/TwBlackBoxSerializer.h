#pragma once

// The serialisers over the blobs of plug-in data that the host keeps with
// documents, spreads, pages, page items and stories. A blob is
//
//   int32 header version (1), int32 payload length, payload
//
// and the payload is a record written through TwSerializer (beginning with
// its own record version). A payload length of 0 means no data.
//
// A serialiser lives for one load or one save. Made for reading it loads
// the whole blob (HasData tells whether one with data was found); made for
// writing it collects the payload and stores the blob when it is destroyed,
// inside a transaction of the object's database. Nothing here throws; a
// missing object, store or interface gives an empty reader and a writer that
// stores nothing.
//
// The family, by store:
//   TwBlackBoxSerializer       ArdoModel's persistent interface (ITwDataPersist) given by id
//   TwDocBlackBoxSerializer    the document's black-box store, under a key
//   TwItemBlackBoxSerializer   a page item's black-box store, key 0xC1A01 (read falls back to 0xC1A00)
//   TwItemMathSerializer       a page item's black-box store, key 0xC1A14 (read falls back to 0xC1A13)
//   TwPageBlackBoxSerializer   the page's data interface (ITwPageData, 0xC1A03)

#include "TwSerializer.h"
#include "UIDRef.h"

#include <cstdint>
#include <functional>
#include <vector>

class TwBlackBoxSerializer : public TwSerializer {
public:
    // `writing`: 1 writing, 0 reading.
    TwBlackBoxSerializer(const UIDRef& object, bool writing, PMIID interfaceId);
    ~TwBlackBoxSerializer() override;

    // Writing: always true. Reading: a blob with a non-zero payload length
    // was found and loaded.
    bool HasData() override { return fLoaded; }

    void Rewind() override { fPosition = 0; }
    bool WriteBytes(const void* data, size_t size) override;
    bool ReadBytes(void* data, size_t size) override;
    void StepBack(size_t n) override;

protected:
    struct NoLoad {};
    TwBlackBoxSerializer(const UIDRef& object, bool writing, NoLoad);

    // Reads an entry of the store: (buffer, capacity) → bytes delivered.
    using EntryReader = std::function<int32_t(void*, int32_t)>;
    // Loads the blob through `read`; answers whether the entry delivered at
    // least one byte (a payload length of 0 still counts as an answer).
    bool Load(const EntryReader& read);

    // Stores the finished blob when writing; each class of the family calls
    // it from its destructor.
    void Commit();
    virtual void Store(const uint8_t* blob, int32_t size);

    const UIDRef& GetObject() const { return fObject; }
    void SetHeaderVersion(int32_t version) { fHeaderVersion = version; }

private:
    UIDRef fObject;
    PMIID fInterfaceId;
    int32_t fHeaderVersion = 1;
    std::vector<uint8_t> fBuffer;  // the whole blob, header included
    size_t fPosition = 0;
    bool fLoaded = false;
    bool fCommitted = false;
};

class TwDocBlackBoxSerializer final : public TwBlackBoxSerializer {
public:
    TwDocBlackBoxSerializer(const UIDRef& document, bool writing, int32_t headerVersion, BlackBoxKey key);
    ~TwDocBlackBoxSerializer() override;

    // Erases the key's entry from the document's store.
    void Erase();

private:
    void Store(const uint8_t* blob, int32_t size) override;
    BlackBoxKey fKey;
};

class TwItemBlackBoxSerializer final : public TwBlackBoxSerializer {
public:
    TwItemBlackBoxSerializer(const UIDRef& item, bool writing);
    ~TwItemBlackBoxSerializer() override;

    // Erases the entries under 0xC1A01 and 0xC1A00, in one transaction.
    void Erase();

private:
    void Store(const uint8_t* blob, int32_t size) override;
};

class TwItemMathSerializer final : public TwBlackBoxSerializer {
public:
    TwItemMathSerializer(const UIDRef& item, bool writing);
    ~TwItemMathSerializer() override;

private:
    void Store(const uint8_t* blob, int32_t size) override;
};

class TwPageBlackBoxSerializer final : public TwBlackBoxSerializer {
public:
    TwPageBlackBoxSerializer(const UIDRef& page, bool writing);
    ~TwPageBlackBoxSerializer() override;

    // Stores the 8-byte blob {1, 0}, which reads as no data.
    void Clear();

private:
    void Store(const uint8_t* blob, int32_t size) override;
};
