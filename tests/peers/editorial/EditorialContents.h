#pragma once

// The content objects of the stand-in editorial server: for each (object
// type, object id) its content XML, its XML Schema (may be absent), the
// title that goes with the schema and, for entities, the content type.
// Loaded from "contents.txt" in a fixture folder into memory; installed on an
// EditorialPeer it answers:
//
// - "Get schema and content" (112; slot 0 the object id, slot 1 its type):
//   the schema, the XML, whether there is a schema, the title and the
//   object's record (type, id, -, content type);
// - "Import content" (258; slot 1 id, slot 2 type, slot 3 the XML): the
//   object's XML becomes what was sent;
// - "Put content files" (2; slot 0 type, slot 1 id, slot 2 attached files,
//   slot 3 texts): the files' bytes and the texts are kept per object, in
//   order of arrival; a begun transaction gets an id that later calls
//   continue or end.
//
// Unknown objects are refused (error 10); while refusing (SetRefusing) the
// two uploads are refused (error 16) and keep nothing.
//
// contents.txt: one object per line, '#' starts a comment line:
//   content|type|id|content type|XML fixture|schema fixture or empty|title

#include "EditorialPeer.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ardopeer {

class EditorialContents {
public:
    static constexpr int kUnknownObject = 10;
    static constexpr int kRefused = 16;

    struct ReceivedFile {
        std::wstring name;
        std::string bytes;
    };

    // Throws std::runtime_error for a fixture that cannot be read.
    explicit EditorialContents(const std::filesystem::path& fixtureFolder);

    // `peer`'s upload folder is where the files clients send arrive.
    void Install(EditorialPeer& peer);
    void SetRefusing(bool refusing);

    // The state, for tests (empty for an unknown object).
    std::string Content(int objectType, int objectId) const;
    int ImportCount(int objectType, int objectId) const;
    std::vector<ReceivedFile> Files(int objectType, int objectId) const;
    std::vector<std::wstring> Texts(int objectType, int objectId) const;

private:
    struct Object {
        int contentType = 0;
        std::string xml;
        std::string schema;
        std::wstring title;
        int imports = 0;
        std::vector<ReceivedFile> files;
        std::vector<std::wstring> texts;
    };
    using Key = std::pair<int, int>;  // (type, id)

    // A copy of the object's field (empty for an unknown object).
    template <class Value>
    Value Read(int objectType, int objectId, Value Object::*field) const;

    CannedReply SchemaAndContent(const RecordedRequest& request);
    CannedReply ImportContent(const RecordedRequest& request);
    CannedReply PutContentFiles(const RecordedRequest& request);

    std::filesystem::path fUploads;
    mutable std::mutex fLock;
    std::map<Key, Object> fObjects;
    bool fRefusing = false;
    int fNextTransaction = 7001;
    std::vector<int> fTransactions;
};

}  // namespace ardopeer
