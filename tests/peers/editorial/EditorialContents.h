#pragma once

// The content objects of the stand-in editorial server: for each (object
// type, object id) its content XML, its XML Schema (may be absent), the
// schema's name (the title that goes with the schema) and, for entities,
// the content type.
// Loaded from "contents.txt" in a fixture folder into memory; installed on an
// EditorialPeer it answers:
//
// - "Get schema and content" (112; slot 0 the object id, slot 1 its type):
//   the schema, the XML, whether there is a schema, the schema's name and
//   the object's record (type, id, -, content type);
// - "Import content" (258; slot 1 id, slot 2 type, slot 3 the XML): the
//   object's XML becomes what was sent;
// - "Put content files" (2; slot 0 type, slot 1 id, slot 2 attached files,
//   slot 3 texts): the files' bytes and the texts are kept per object, in
//   order of arrival; a begun transaction gets an id that later calls
//   continue or end.
// - "Create related ArdoEditor document" (283; slot 0 the document id,
//   slots 1 and 2 the first page's width and height): a new editor document
//   id (from 9001 on) and the second value 5;
// - "Upload ArdoEditor document" (284; slot 0 an editor document id made by
//   283, slot 1 the second value, slot 2 the package): the package's bytes
//   and attachment type are kept with the editor document.
//
// Unknown objects are refused (error 10); while refusing (SetRefusing) the
// two uploads are refused (error 16) and keep nothing.
//
// contents.txt: one object per line, '#' starts a comment line:
//   content|type|id|content type|XML fixture|schema fixture or empty|schema name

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

    // A new entity's content: a copy of the source entity's (its schema,
    // title and content type too) when the source is known, else an empty
    // "EI" element. Called by the store when it creates an entity.
    void AddEntity(int entityId, int sourceId);

    // What 283 and 284 received.
    struct EditorDocument {
        int editorId = 0;
        int documentId = 0;
        double width = -1;
        double height = -1;
        int secondValue = 0;  // as sent with 284
        std::string fileType;
        std::wstring fileName;
        std::string package;  // empty until uploaded
    };
    std::vector<EditorDocument> EditorDocuments() const;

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
    CannedReply CreateEditorDocument(const RecordedRequest& request);
    CannedReply UploadEditorDocument(const RecordedRequest& request);

    std::filesystem::path fUploads;
    mutable std::mutex fLock;
    std::map<Key, Object> fObjects;
    bool fRefusing = false;
    int fNextTransaction = 7001;
    std::vector<int> fTransactions;
    std::vector<EditorDocument> fEditorDocuments;
};

}  // namespace ardopeer
