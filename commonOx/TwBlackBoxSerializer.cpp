/*
 * Keeps serialised data as blobs on documents, page items and pages. The base class owns the
 * buffer, the read and write position and the header; the derived classes choose where the blob
 * lives. A reading serializer loads its blob in the constructor, and ReadBytes then walks through
 * it. A writing one collects bytes in memory, and Commit fills in the header and passes the whole
 * blob to the virtual Store, at the latest on destruction.
 */
#include "TwBlackBoxSerializer.h"

#include "IBlackBoxData.h"
#include "ITwDataPersist.h"
#include "ITwPageData.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

#include <algorithm>
#include <cstring>

namespace {

// The version stands at offset 0 and the payload's length, which excludes the header, at offset 4.
constexpr size_t kHeaderSize = 8;

// Runs `change` between the begin and the end of a transaction of the
// object's database.
template <class Change>
void InTransaction(const UIDRef& object, Change change)
{
    // The database is used without a test: callers come here only after they have obtained an
    // interface from the object.
    IDataBase* dataBase = object.GetDataBase();
    dataBase->BeginTransaction();
    change();
    dataBase->EndTransaction();
}

InterfacePtr<IBlackBoxData> QueryBlackBox(const UIDRef& object)
{
    return InterfacePtr<IBlackBoxData>(object, IID_IBLACKBOXDATA);
}

}  // namespace

TwBlackBoxSerializer::TwBlackBoxSerializer(const UIDRef& object, bool writing, NoLoad)
    : TwSerializer(writing), fObject(object)
{
    // Space for the header is reserved at once and filled in by Commit, when the length is known.
    // A reading serializer starts empty and counts as loaded only after Load.
    if (writing) {
        fBuffer.assign(kHeaderSize, 0);
        fPosition = kHeaderSize;
        fLoaded = true;
    }
}

TwBlackBoxSerializer::TwBlackBoxSerializer(const UIDRef& object, bool writing, PMIID interfaceId)
    : TwBlackBoxSerializer(object, writing, NoLoad())
{
    fInterfaceId = interfaceId;
    if (writing)
        return;
    InterfacePtr<ITwDataPersist> persist(object, interfaceId);
    if (persist)
        Load([&persist](void* buffer, int32_t capacity) { return persist->GetData(buffer, capacity); });
}

// In a base destructor a virtual call no longer reaches the derived class. Each derived class
// therefore calls Commit in its own destructor, while its Store is still in force, and fCommitted
// makes this later call do nothing.
TwBlackBoxSerializer::~TwBlackBoxSerializer() { Commit(); }

// Returns false only when the store delivers nothing for the header, which is what sends
// LoadWithFallBack to the older key. An entry with an empty payload returns true but leaves
// fLoaded false.
bool TwBlackBoxSerializer::Load(const EntryReader& read)
{
    uint8_t header[kHeaderSize] = {};
    if (read(header, static_cast<int32_t>(kHeaderSize)) <= 0)
        return false;
    int32_t length = 0;
    std::memcpy(&length, header + 4, sizeof length);
    // 0 means no data; a negative length is no blob this system wrote.
    if (length <= 0)
        return true;
    // The length is the document's word: take only what the store delivers,
    // growing the buffer as the data is really there.
    const size_t announced = std::min<size_t>(static_cast<size_t>(length) + kHeaderSize, INT32_MAX);
    // Starts at 64 KiB and doubles up to the announced size. A length of 200000 announces 200008
    // bytes and is read with capacities of 65536, 131072 and 200008, as long as each read fills
    // the buffer.
    size_t capacity = std::min<size_t>(announced, 1 << 16);
    for (;;) {
        fBuffer.resize(capacity);
        // Each round reads again from the start of the entry, so nothing has to be appended.
        const int32_t got = read(fBuffer.data(), static_cast<int32_t>(capacity));
        // A read that does not fill the buffer has reached the end of the entry, whatever length
        // the header claims. A negative result leaves the buffer empty.
        if (got < static_cast<int32_t>(capacity) || capacity == announced) {
            fBuffer.resize(static_cast<size_t>(std::max(got, 0)));
            break;
        }
        capacity = std::min(capacity * 2, announced);
    }
    // Reading starts behind the header. The buffer may be shorter than that, and ReadBytes checks
    // for it.
    fPosition = kHeaderSize;
    fLoaded = true;
    return true;
}

bool TwBlackBoxSerializer::WriteBytes(const void* data, size_t size)
{
    // The buffer grows by the count and the bytes go at the position (the
    // end, while writing).
    fBuffer.resize(fBuffer.size() + size);
    // An empty write may come with a null pointer, which memcpy must not be given. The first write
    // of 4 bytes grows the buffer from 8 to 12 and fills offsets 8 to 11.
    if (size > 0)
        std::memcpy(fBuffer.data() + fPosition, data, size);
    fPosition += size;
    return true;
}

bool TwBlackBoxSerializer::ReadBytes(void* data, size_t size)
{
    // The first test keeps the subtraction from wrapping. With 20 bytes and the position at 18, a
    // request for 4 exceeds the 2 that are left: it fails and the position stays.
    if (fPosition > fBuffer.size() || size > fBuffer.size() - fPosition)
        return false;
    if (size > 0)
        std::memcpy(data, fBuffer.data() + fPosition, size);
    fPosition += size;
    return true;
}

void TwBlackBoxSerializer::StepBack(size_t n)
{
    // A step larger than the position is ignored altogether, not shortened: at position 10, a step
    // of 12 leaves it at 10.
    if (fPosition >= n)
        fPosition -= n;
}

void TwBlackBoxSerializer::Commit()
{
    if (!IsWriting() || fCommitted)
        return;
    // Set before storing, so a blob is offered once at most and bytes written after Commit are not
    // stored.
    fCommitted = true;
    // Blobs of 2 GiB or more do not fit the header: nothing is stored.
    if (fBuffer.size() < kHeaderSize || fBuffer.size() - kHeaderSize > static_cast<size_t>(INT32_MAX - 8))
        return;
    // The limit above also leaves room for the 8 header bytes, so the total size passed to Store
    // still fits an int32_t.
    const int32_t length = static_cast<int32_t>(fBuffer.size() - kHeaderSize);
    std::memcpy(fBuffer.data(), &fHeaderVersion, sizeof fHeaderVersion);
    std::memcpy(fBuffer.data() + 4, &length, sizeof length);
    if (fObject.GetDataBase() != nullptr)
        Store(fBuffer.data(), static_cast<int32_t>(fBuffer.size()));
}

// The base version writes through the interface given to the constructor; the derived classes
// replace it with their own storage.
void TwBlackBoxSerializer::Store(const uint8_t* blob, int32_t size)
{
    InterfacePtr<ITwDataPersist> persist(fObject, fInterfaceId);
    if (persist)
        InTransaction(fObject, [&] { persist->SetData(blob, size); });
}

// ---- Document ----

TwDocBlackBoxSerializer::TwDocBlackBoxSerializer(const UIDRef& document, bool writing, int32_t headerVersion,
                                                 BlackBoxKey key)
    : TwBlackBoxSerializer(document, writing, NoLoad()), fKey(key)
{
    // Set before the early return, because it is the writing case that puts the version into the
    // header.
    SetHeaderVersion(headerVersion);
    if (writing)
        return;
    if (auto blackBox = QueryBlackBox(document))
        Load([&](void* buffer, int32_t capacity) { return blackBox->Read(key, buffer, capacity); });
}

TwDocBlackBoxSerializer::~TwDocBlackBoxSerializer() { Commit(); }

// Acts at once and does not wait for Commit.
void TwDocBlackBoxSerializer::Erase()
{
    if (auto blackBox = QueryBlackBox(GetObject()))
        InTransaction(GetObject(), [&] { blackBox->Erase(fKey); });
}

void TwDocBlackBoxSerializer::Store(const uint8_t* blob, int32_t size)
{
    if (auto blackBox = QueryBlackBox(GetObject())) {
        InTransaction(GetObject(), [&] {
            // The old entry is erased before the new one is written, both inside one transaction.
            blackBox->Erase(fKey);
            blackBox->Write(fKey, blob, size);
        });
    }
}

// ---- Page items ----

namespace {

// Reads under the key, and only when that delivers nothing under the older
// key.
void LoadWithFallBack(const UIDRef& item, BlackBoxKey key, BlackBoxKey fallBack,
                      const std::function<bool(const std::function<int32_t(void*, int32_t)>&)>& load)
{
    auto blackBox = QueryBlackBox(item);
    if (!blackBox)
        return;
    // Builds one reader per key. The readers hold blackBox by reference, which is fine because
    // they are used only within this call.
    auto reader = [&blackBox](BlackBoxKey which) {
        return [&blackBox, which](void* buffer, int32_t capacity) { return blackBox->Read(which, buffer, capacity); };
    };
    // An entry with a header but no payload counts as found, so old data does not come back once
    // an empty blob has been stored under the newer key.
    if (!load(reader(key)))
        load(reader(fallBack));
}

}  // namespace

TwItemBlackBoxSerializer::TwItemBlackBoxSerializer(const UIDRef& item, bool writing)
    : TwBlackBoxSerializer(item, writing, NoLoad())
{
    // The older key for items is the one that is also passed as kTwDocDataKey.
    if (!writing)
        LoadWithFallBack(item, kTwItemDataKey, kTwDocDataKey, [this](const EntryReader& read) { return Load(read); });
}

TwItemBlackBoxSerializer::~TwItemBlackBoxSerializer() { Commit(); }

void TwItemBlackBoxSerializer::Erase()
{
    if (auto blackBox = QueryBlackBox(GetObject())) {
        InTransaction(GetObject(), [&] {
            // Both keys have to go: with only the newer entry erased, the next load would fall
            // back to the older one.
            blackBox->Erase(kTwItemDataKey);
            blackBox->Erase(kTwDocDataKey);
        });
    }
}

void TwItemBlackBoxSerializer::Store(const uint8_t* blob, int32_t size)
{
    if (auto blackBox = QueryBlackBox(GetObject())) {
        InTransaction(GetObject(), [&] {
            // Only the newer key is written. An older entry may remain, but loading tries this key
            // first and so no longer reaches it.
            blackBox->Erase(kTwItemDataKey);
            blackBox->Write(kTwItemDataKey, blob, size);
        });
    }
}

TwItemMathSerializer::TwItemMathSerializer(const UIDRef& item, bool writing)
    : TwBlackBoxSerializer(item, writing, NoLoad())
{
    // Math data follows the same scheme with its own pair of keys, so it is loaded and stored
    // independently of the other item data.
    if (!writing)
        LoadWithFallBack(item, kTwMathDataKey, kTwOldMathDataKey, [this](const EntryReader& read) { return Load(read); });
}

TwItemMathSerializer::~TwItemMathSerializer() { Commit(); }

void TwItemMathSerializer::Store(const uint8_t* blob, int32_t size)
{
    if (auto blackBox = QueryBlackBox(GetObject())) {
        InTransaction(GetObject(), [&] {
            // As with the item data, the older key is not touched here and is merely hidden by the
            // new entry.
            blackBox->Erase(kTwMathDataKey);
            blackBox->Write(kTwMathDataKey, blob, size);
        });
    }
}

// ---- Pages ----

TwPageBlackBoxSerializer::TwPageBlackBoxSerializer(const UIDRef& page, bool writing)
    : TwBlackBoxSerializer(page, writing, NoLoad())
{
    if (writing)
        return;
    InterfacePtr<ITwPageData> pageData(page, IID_ITWPAGEDATA);
    if (pageData)
        Load([&pageData](void* buffer, int32_t capacity) { return pageData->GetData(buffer, capacity); });
}

TwPageBlackBoxSerializer::~TwPageBlackBoxSerializer() { Commit(); }

void TwPageBlackBoxSerializer::Clear()
{
    // A bare header: version 1 and payload length 0. Load takes it as an entry without data.
    static const int32_t kEmptyBlob[2] = {1, 0};
    InterfacePtr<ITwPageData> pageData(GetObject(), IID_ITWPAGEDATA);
    if (pageData)
        InTransaction(GetObject(), [&] { pageData->SetData(kEmptyBlob, sizeof kEmptyBlob); });
}

void TwPageBlackBoxSerializer::Store(const uint8_t* blob, int32_t size)
{
    InterfacePtr<ITwPageData> pageData(GetObject(), IID_ITWPAGEDATA);
    // SetData gets the whole blob in one call, so there is no separate erase as with the keyed
    // entries.
    if (pageData)
        InTransaction(GetObject(), [&] { pageData->SetData(blob, size); });
}
