#include "HostDocumentFile.h"

#include "HostSession.h"

#include <boost/crc.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace HostDocumentFile {

namespace {

constexpr char kMagic[8] = {'A', 'R', 'D', 'O', 'H', 'D', 'O', 'C'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 32;

uint32_t Crc32(const uint8_t* data, size_t size)
{
    boost::crc_32_type crc;
    crc.process_bytes(data, size);
    return crc.checksum();
}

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
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16
           | static_cast<uint32_t>(data[3]) << 24;
}

uint64_t GetU64(const uint8_t* data) { return GetU32(data) | static_cast<uint64_t>(GetU32(data + 4)) << 32; }

// Reads the payload; every read is checked against what is left.
class PayloadReader {
public:
    PayloadReader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

    bool U32(uint32_t& value)
    {
        if (fSize - fPosition < 4)
            return false;
        value = GetU32(fData + fPosition);
        fPosition += 4;
        return true;
    }
    bool Bytes(HostBytes& out, uint32_t count)
    {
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

}  // namespace

bool Write(const HostDataBase& dataBase, const std::string& path, std::string& error)
{
    HostBytes payload;
    const auto uids = dataBase.GetUIDs();
    PutU32(payload, dataBase.GetRootUID().Get());
    PutU32(payload, dataBase.GetNextUID());
    PutU32(payload, static_cast<uint32_t>(uids.size()));
    for (UID uid : uids) {
        const ObjectState state = dataBase.FindBoss(uid)->SaveState();
        PutU32(payload, uid.Get());
        PutU32(payload, state.classId.Get());
        PutU32(payload, static_cast<uint32_t>(state.slots.size()));
        for (const auto& [interfaceId, slot] : state.slots) {
            if (slot.bytes.size() > UINT32_MAX) {
                error = "the data of object " + std::to_string(uid.Get()) + " is too large";
                return false;
            }
            PutU32(payload, interfaceId.Get());
            PutU32(payload, slot.implementationId.Get());
            PutU32(payload, static_cast<uint32_t>(slot.bytes.size()));
            payload.insert(payload.end(), slot.bytes.begin(), slot.bytes.end());
        }
    }

    HostBytes header(kMagic, kMagic + sizeof kMagic);
    PutU32(header, kFormatVersion);
    PutU32(header, 0);
    PutU64(header, payload.size());
    PutU32(header, Crc32(payload.data(), payload.size()));
    PutU32(header, Crc32(header.data(), header.size()));

    const std::string temporary = path + ".saving-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = std::string("cannot write the file (") + std::strerror(errno) + ")";
            return false;
        }
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
        out.flush();
        if (!out) {
            error = "cannot write the file (disk full?)";
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::string("cannot replace the file (") + std::strerror(errno) + ")";
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<HostDataBase> Read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return nullptr;
    }
    const HostBytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read the file";
        return nullptr;
    }
    return Parse(file, error);
}

std::unique_ptr<HostDataBase> Parse(const HostBytes& file, std::string& error)
{
    if (file.size() < kHeaderSize) {
        error = file.size() >= sizeof kMagic && std::memcmp(file.data(), kMagic, sizeof kMagic) == 0
                    ? "the file is truncated (no complete header)"
                    : "the file is not a document of this host";
        return nullptr;
    }
    if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        error = "the file is not a document of this host";
        return nullptr;
    }
    if (Crc32(file.data(), 28) != GetU32(file.data() + 28)) {
        error = "the file is damaged (its header does not match its checksum)";
        return nullptr;
    }
    const uint32_t version = GetU32(file.data() + 8);
    if (version != kFormatVersion) {
        error = "the file has format version " + std::to_string(version) + ", which this host does not read";
        return nullptr;
    }
    const uint64_t payloadSize = GetU64(file.data() + 16);
    if (payloadSize > file.size() - kHeaderSize) {
        error = "the file is truncated (" + std::to_string(file.size() - kHeaderSize) + " of "
                + std::to_string(payloadSize) + " bytes of data)";
        return nullptr;
    }
    if (payloadSize < file.size() - kHeaderSize) {
        error = "the file is damaged (unexpected bytes after its data)";
        return nullptr;
    }
    const uint8_t* payload = file.data() + kHeaderSize;
    if (Crc32(payload, payloadSize) != GetU32(file.data() + 24)) {
        error = "the file is damaged (its data does not match its checksum)";
        return nullptr;
    }

    // Parse everything first; build the database only from a whole table.
    PayloadReader reader(payload, payloadSize);
    uint32_t root = 0, next = 0, count = 0;
    const std::string damaged = "the file is damaged (its object table is inconsistent)";
    if (!reader.U32(root) || !reader.U32(next) || !reader.U32(count) || count > reader.Left() / 12) {
        error = damaged;
        return nullptr;
    }
    std::vector<std::pair<UID, ObjectState>> objects;
    std::set<uint32_t> seen;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t uid = 0, classId = 0, slots = 0;
        if (!reader.U32(uid) || !reader.U32(classId) || !reader.U32(slots) || uid == 0 || !seen.insert(uid).second
            || slots > reader.Left() / 12) {
            error = damaged;
            return nullptr;
        }
        ObjectState state;
        state.classId = ClassID(classId);
        for (uint32_t s = 0; s < slots; ++s) {
            uint32_t interfaceId = 0, implementationId = 0, size = 0;
            StoredSlot slot;
            if (!reader.U32(interfaceId) || !reader.U32(implementationId) || !reader.U32(size)
                || !reader.Bytes(slot.bytes, size)) {
                error = damaged;
                return nullptr;
            }
            slot.implementationId = ImplementationID(implementationId);
            state.slots[PMIID(interfaceId)] = std::move(slot);
        }
        highest = std::max(highest, uid);
        objects.emplace_back(UID(uid), std::move(state));
    }
    if (reader.Left() != 0 || seen.count(root) == 0 || highest == UINT32_MAX) {
        error = damaged;
        return nullptr;
    }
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
    dataBase->SetNextUID(std::max(next, highest + 1));
    dataBase->SetModified(false);
    return dataBase;
}

}  // namespace HostDocumentFile
