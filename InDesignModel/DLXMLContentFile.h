#pragma once

// One content file waiting to be sent to the server with its content object
// (kept and sent by the content store). State 1: a local file, the path
// being a file name inside the repository's "Temp" folder; state 2: a text
// sent unchanged (a path on the server's side).
//
// Serialised form (TwSerializer): a legacy object id (written 0), a reserved
// int32 (0), the path, the state, the object type, the object id. Records of
// an older version carry only the legacy id, which is resolved to the
// object's type and id through the server.

#include "TwSerializable.h"

#include <cstdint>
#include <string>

class DLXMLContentFile : public TwSerializable {
public:
    static constexpr int32_t kLocalFile = 1;
    static constexpr int32_t kServerPath = 2;

    DLXMLContentFile(int objectType, int objectId, const std::wstring& path)
        : fObjectType(objectType), fObjectId(objectId), fPath(path)
    {
    }
    ~DLXMLContentFile() override = default;

    int GetType() const { return fObjectType; }
    int GetId() const { return fObjectId; }
    const std::wstring& GetPath() const { return fPath; }
    int32_t GetState() const { return fState; }
    void SetPath(const std::wstring& path) { fPath = path; }
    void SetState(int32_t state) { fState = state; }

    bool Serialize(TwSerializer& serializer);
    // False when a read fails or the record names no object (neither
    // directly nor through its legacy id).
    bool Deserialize(TwSerializer& serializer);
    bool Write(TwSerializer& serializer) override { return Serialize(serializer); }
    bool Read(TwSerializer& serializer) override { return Deserialize(serializer); }

private:
    // True when the record names its object; a legacy id is looked up on
    // the server.
    bool Resolve(int32_t legacyId);

    int32_t fObjectType;
    int32_t fObjectId;
    std::wstring fPath;
    int32_t fState = kLocalFile;
};
