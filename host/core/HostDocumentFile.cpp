/*
 * Saves a database to one file and builds a database back from such a file. The layout is a fixed
 * header, a table of objects with their slots, and then data blocks laid end to end, which the
 * slots name by index. Write fills the table first, as the header needs its length and checksum,
 * and puts the result in place with a rename. Read and Parse check the header and then share
 * ParseTable; they differ in the callback that turns a block into a part, by reference to the open
 * file or by a copy from memory. Failures come back as false or null with a message in `error`.
 */
#include "HostDocumentFile.h"

#include "HostPart.h"
#include "HostSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

namespace HostDocumentFile {

namespace {

constexpr char kMagic[8] = {'A', 'R', 'D', 'O', 'H', 'D', 'O', 'C'};
constexpr uint32_t kFormatVersion = 2;
// Still read but not written: its slots carry no block indices and its table runs to the end of
// the file.
constexpr uint32_t kFormatWithoutBlocks = 1;
// Magic at 0, version at 8, a zero word at 12, table length at 16, table checksum at 24, and at 28
// the checksum of the 28 bytes before it.
constexpr size_t kHeaderSize = 32;

uint32_t Crc32(const uint8_t* data, size_t size) { return HostPart::Checksum(data, size); }

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void PutU32(HostBytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU64(HostBytes& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* data)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16
           | static_cast<uint32_t>(data[3]) << 24;
}

uint64_t GetU64(const uint8_t* data) { return GetU32(data) | static_cast<uint64_t>(GetU32(data + 4)) << 32; }

// Reads the table; every read is checked against what is left.
class TableReader {
public:
    TableReader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

    bool U32(uint32_t& value)
    {
        // The position never passes the size, so the subtraction cannot wrap. A failed read leaves
        // the position and the value as they were.
        if (fSize - fPosition < 4)
            return false;
        value = GetU32(fData + fPosition);
        fPosition += 4;
        return true;
    }
    bool U64(uint64_t& value)
    {
        if (fSize - fPosition < 8)
            return false;
        value = GetU64(fData + fPosition);
        fPosition += 8;
        return true;
    }
    bool Bytes(HostBytes& out, uint32_t count)
    {
        // Checked before the assign, so a damaged count cannot ask for more memory than the table
        // has bytes.
        if (fSize - fPosition < count)
            return false;
        out.assign(fData + fPosition, fData + fPosition + count);
        fPosition += count;
        return true;
    }
    size_t Left() const { return fSize - fPosition; }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPosition = 0;
};

struct Header {
    uint32_t version = 0;
    uint64_t tableLength = 0;
    uint32_t tableCrc = 0;
};

// Checks the header, given the first `available` bytes of a file of
// `fileSize` bytes.
bool ReadHeader(const uint8_t* data, size_t available, uint64_t fileSize, Header& header, std::string& error)
{
    // Also guards the fixed offsets read below. A 20-byte file that starts with the magic is
    // reported as truncated, a 5-byte one as foreign.
    if (available < kHeaderSize) {
        error = available >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0
                    ? "the file is truncated (no complete header)"
                    : "the file is not a document of this host";
        return false;
    }
    if (std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        error = "the file is not a document of this host";
        return false;
    }
    // Comes before the version and the lengths are used, so a damaged header is reported as damage
    // and not as an unknown version.
    if (Crc32(data, 28) != GetU32(data + 28)) {
        error = "the file is damaged (its header does not match its checksum)";
        return false;
    }
    header.version = GetU32(data + 8);
    if (header.version != kFormatVersion && header.version != kFormatWithoutBlocks) {
        error = "the file has format version " + std::to_string(header.version) + ", which this host does not read";
        return false;
    }
    header.tableLength = GetU64(data + 16);
    header.tableCrc = GetU32(data + 24);
    // Cannot wrap, as at least a full header is there. A 100-byte file leaves 68, so a table
    // length of 80 is refused as truncated.
    const uint64_t left = fileSize - kHeaderSize;
    if (header.tableLength > left) {
        error = "the file is truncated (" + std::to_string(left) + " of " + std::to_string(header.tableLength)
                + " bytes of data)";
        return false;
    }
    // In the newer format blocks may follow the table, so there ParseTable checks the end of the
    // file once it has added up their lengths.
    if (header.version == kFormatWithoutBlocks && header.tableLength < left) {
        error = "the file is damaged (unexpected bytes after its data)";
        return false;
    }
    return true;
}

// A block of the file: at an offset, of a length, with its checksum.
using MakeBlock = std::function<HostPartPtr(uint64_t offset, uint64_t length, uint32_t crc, std::string& error)>;

// Builds the database of a checked header and its table; the blocks come
// from `makeBlock`. Everything is parsed first: the database is built only
// from a whole table.
std::unique_ptr<HostDataBase> ParseTable(const Header& header, const uint8_t* table, uint64_t fileSize,
                                         const MakeBlock& makeBlock, std::string& error)
{
    if (Crc32(table, header.tableLength) != header.tableCrc) {
        error = "the file is damaged (its data does not match its checksum)";
        return nullptr;
    }
    const bool blocks = header.version != kFormatWithoutBlocks;
    TableReader reader(table, header.tableLength);
    uint32_t root = 0, next = 0, count = 0;
    const std::string damaged = "the file is damaged (its object table is inconsistent)";
    // An object takes at least three 4-byte fields, so 120 bytes left allow at most 10 objects.
    // This bounds the reserve below.
    if (!reader.U32(root) || !reader.U32(next) || !reader.U32(count) || count > reader.Left() / 12) {
        error = damaged;
        return nullptr;
    }
    // The block indices of each slot, until the blocks are known.
    std::vector<std::pair<HostSlotState*, std::vector<uint32_t>>> uses;
    std::vector<std::pair<UID, ObjectState>> objects;
    // With room for all objects the vector does not move its elements, and `uses` keeps pointers
    // to slots inside them.
    objects.reserve(count);
    std::set<uint32_t> seen;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t uid = 0, classId = 0, slots = 0;
        // UID 0 and a repeated UID are refused. The 12 bytes are the least a slot takes in either
        // format: two IDs and a size.
        if (!reader.U32(uid) || !reader.U32(classId) || !reader.U32(slots) || uid == 0 || !seen.insert(uid).second
            || slots > reader.Left() / 12) {
            error = damaged;
            return nullptr;
        }
        ObjectState& state = objects.emplace_back(UID(uid), ObjectState()).second;
        state.classId = ClassID(classId);
        for (uint32_t s = 0; s < slots; ++s) {
            uint32_t interfaceId = 0, implementationId = 0, size = 0, blockCount = 0;
            HostSlotState slot;
            // In the older format the last part is skipped, so blockCount stays 0 and the slot
            // gets no parts.
            if (!reader.U32(interfaceId) || !reader.U32(implementationId) || !reader.U32(size)
                || !reader.Bytes(slot.bytes, size) || (blocks && (!reader.U32(blockCount) || blockCount > reader.Left() / 4))) {
                error = damaged;
                return nullptr;
            }
            slot.implementationId = ImplementationID(implementationId);
            HostSlotState& stored = state.slots[PMIID(interfaceId)] = std::move(slot);
            if (blockCount > 0) {
                // These reads cannot run short, because blockCount was checked against the bytes
                // left; hence their results are not tested.
                std::vector<uint32_t> indices(blockCount);
                for (uint32_t& index : indices)
                    reader.U32(index);
                uses.emplace_back(&stored, std::move(indices));
            }
        }
        highest = std::max(highest, uid);
    }
    std::vector<HostPartPtr> parts;
    // File offset at which the next block starts. Blocks store no offset of their own, so their
    // order in the table gives their place.
    uint64_t end = kHeaderSize + header.tableLength;
    if (blocks) {
        uint32_t blockCount = 0;
        // Each entry is an 8-byte length and a 4-byte checksum, so the two reads in the loop
        // cannot fail after this check.
        if (!reader.U32(blockCount) || blockCount > reader.Left() / 12) {
            error = damaged;
            return nullptr;
        }
        for (uint32_t b = 0; b < blockCount; ++b) {
            uint64_t length = 0;
            uint32_t crc = 0;
            reader.U64(length);
            reader.U32(crc);
            // `end` never passes fileSize, so this cannot wrap. In a 1000-byte file with a
            // 168-byte table the first block starts at 200; a length of 300 moves `end` to 500,
            // and a next length of 501 is refused.
            if (length > fileSize - end) {
                error = "the file is truncated (its data blocks end before their length)";
                return nullptr;
            }
            HostPartPtr part = makeBlock(end, length, crc, error);
            if (part == nullptr)
                return nullptr;
            parts.push_back(std::move(part));
            end += length;
        }
    }
    // The table must be used up to its last byte and the root must be one of its objects. A
    // highest UID of UINT32_MAX would make highest + 1 below wrap to 0.
    if (reader.Left() != 0 || seen.count(root) == 0 || highest == UINT32_MAX) {
        error = damaged;
        return nullptr;
    }
    if (end != fileSize) {
        error = "the file is damaged (unexpected bytes after its data)";
        return nullptr;
    }
    for (auto& [slot, indices] : uses) {
        // Indices can be checked only now that the number of blocks is known. Slots that name the
        // same index share one part.
        for (uint32_t index : indices) {
            if (index >= parts.size()) {
                error = damaged;
                return nullptr;
            }
            slot->parts.push_back(parts[index]);
        }
    }
    // Done for all objects before anything is built: RestoreObject refuses an unknown class, and
    // its result is not looked at below.
    for (const auto& [uid, state] : objects) {
        if (!HostSession::GetObjectModel().IsClassDefined(state.classId)) {
            error = "the document holds objects of class " + HostHex(state.classId.Get())
                    + ", which no loaded plug-in defines";
            return nullptr;
        }
    }

    auto dataBase = std::make_unique<HostDataBase>(true);
    for (const auto& [uid, state] : objects)
        dataBase->RestoreObject(uid, state);
    dataBase->SetRootUID(UID(root));
    // The stored counter wins when it is higher, so UIDs of deleted objects are not given out
    // again: 12 with a highest UID of 9 stays 12, while 5 becomes 10.
    dataBase->SetNextUID(std::max(next, highest + 1));
    dataBase->SetModified(false);
    return dataBase;
}

bool WriteAll(int descriptor, const HostBytes& bytes) { return HostWriteAll(descriptor, bytes.data(), bytes.size()); }

}  // namespace

bool Write(const HostDataBase& dataBase, const std::string& path, std::string& error, bool adopt)
{
    HostBytes table;
    std::vector<HostPartPtr> blocks;
    // Keyed by address, which is sound because `blocks` holds a reference to each part until the
    // end, even after the saved state it came from is gone.
    std::map<const HostPart*, uint32_t> indexOf;
    const auto uids = dataBase.GetUIDs();
    PutU32(table, dataBase.GetRootUID().Get());
    PutU32(table, dataBase.GetNextUID());
    PutU32(table, static_cast<uint32_t>(uids.size()));
    for (UID uid : uids) {
        const ObjectState state = dataBase.FindBoss(uid)->SaveState();
        PutU32(table, uid.Get());
        PutU32(table, state.classId.Get());
        PutU32(table, static_cast<uint32_t>(state.slots.size()));
        for (const auto& [interfaceId, slot] : state.slots) {
            // The size field has 32 bits; a larger size would be cut off by the cast.
            if (slot.bytes.size() > UINT32_MAX) {
                error = "the data of object " + std::to_string(uid.Get()) + " is too large";
                return false;
            }
            PutU32(table, interfaceId.Get());
            PutU32(table, slot.implementationId.Get());
            PutU32(table, static_cast<uint32_t>(slot.bytes.size()));
            table.insert(table.end(), slot.bytes.begin(), slot.bytes.end());
            PutU32(table, static_cast<uint32_t>(slot.parts.size()));
            for (const HostPartPtr& part : slot.parts) {
                // A part seen before keeps its first index and is stored once: slots with parts A,
                // B and B, C write 0, 1 and 1, 2, with three blocks.
                const auto [it, added] = indexOf.emplace(part.get(), static_cast<uint32_t>(blocks.size()));
                if (added)
                    blocks.push_back(part);
                PutU32(table, it->second);
            }
        }
    }
    PutU32(table, static_cast<uint32_t>(blocks.size()));
    // Same order as the blocks are written below, since the reader finds each one by adding up the
    // lengths before it.
    for (const HostPartPtr& block : blocks) {
        PutU64(table, block->Size());
        PutU32(table, block->Crc());
    }

    HostBytes header(kMagic, kMagic + sizeof kMagic);
    PutU32(header, kFormatVersion);
    // Fills the word at 12, which ReadHeader does not look at, so that the length lands at 16.
    PutU32(header, 0);
    PutU64(header, table.size());
    PutU32(header, Crc32(table.data(), table.size()));
    // The checksum is worked out before its own bytes are appended, so it covers the 28 bytes that
    // ReadHeader checks.
    PutU32(header, Crc32(header.data(), header.size()));

    // Lies next to the target, so the rename stays in one directory and replaces the old file in
    // one step. The process ID keeps the names of two saving processes apart.
    const std::string temporary = path + ".saving-" + std::to_string(getpid());
    // Opened for reading too, because with `adopt` the blocks are later read through this same
    // descriptor.
    const int descriptor = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = std::string("cannot write the file (") + std::strerror(errno) + ")";
        return false;
    }
    bool written = WriteAll(descriptor, header) && WriteAll(descriptor, table);
    if (!written)
        error = "cannot write the file (disk full?)";
    for (size_t b = 0; written && b < blocks.size(); ++b)
        written = blocks[b]->WriteTo(descriptor, error);
    // Only the temporary file is removed; a file already at `path` has not been touched yet.
    if (!written) {
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is made before close and remove, which may change errno.
        error = std::string("cannot replace the file (") + std::strerror(errno) + ")";
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    if (!adopt || blocks.empty()) {
        close(descriptor);
        return true;
    }
    // The blocks are read from the saved file from now on.
    const auto file = std::make_shared<HostPartFile>(descriptor);
    // Must match the offsets ParseTable works out: after a 168-byte table the first block is at
    // 200.
    uint64_t offset = kHeaderSize + table.size();
    for (const HostPartPtr& block : blocks) {
        block->SavedAt(file, offset);
        offset += block->Size();
    }
    return true;
}

std::unique_ptr<HostDataBase> Read(const std::string& path, std::string& error)
{
    const auto file = HostPartFile::Open(path, error);
    if (file == nullptr)
        return nullptr;
    const uint64_t fileSize = file->Size();
    uint8_t start[kHeaderSize] = {};
    // A file shorter than a header is read only as far as it goes, and ReadHeader then picks the
    // message.
    const size_t available = static_cast<size_t>(std::min<uint64_t>(fileSize, kHeaderSize));
    Header header;
    if (!file->ReadAt(0, start, available)) {
        error = "cannot read the file";
        return nullptr;
    }
    if (!ReadHeader(start, available, fileSize, header, error))
        return nullptr;
    // ReadHeader has held this length to what the file contains, so a damaged value cannot cause a
    // huge allocation.
    HostBytes table(static_cast<size_t>(header.tableLength));
    if (!file->ReadAt(kHeaderSize, table.data(), table.size())) {
        error = "cannot read the file";
        return nullptr;
    }
    return ParseTable(header, table.data(), fileSize,
                      [&file](uint64_t offset, uint64_t length, uint32_t crc, std::string&) {
                          // The block's bytes are not read or checked here; the part gets the
                          // file, the place and the expected checksum.
                          return std::make_shared<const HostPart>(file, offset, length, crc);
                      },
                      error);
}

std::unique_ptr<HostDataBase> Parse(const HostBytes& file, std::string& error)
{
    Header header;
    if (!ReadHeader(file.data(), file.size(), file.size(), header, error))
        return nullptr;
    return ParseTable(header, file.data() + kHeaderSize, file.size(),
                      [&file](uint64_t offset, uint64_t length, uint32_t crc, std::string& message) -> HostPartPtr {
                          // ParseTable has already made sure that offset and length lie within the
                          // file, so the range stays inside the buffer.
                          const auto* data = file.data() + offset;
                          if (HostPart::Checksum(data, static_cast<size_t>(length)) != crc) {
                              message = "the file is damaged (a block of its data does not match its checksum)";
                              return nullptr;
                          }
                          // The bytes are copied, so the database does not depend on `file` after
                          // the return.
                          return std::make_shared<const HostPart>(HostBytes(data, data + length));
                      },
                      error);
}

}  // namespace HostDocumentFile
