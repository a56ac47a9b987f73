/*
 * Plays the content store behind an EditorialPeer: it loads objects from a fixture folder, answers
 * five command codes from them and records what clients send back. Objects are keyed by type and
 * id, and Install registers a handler for each code. Handlers run with the lock already held,
 * while the public readers take it themselves and return copies. Attached files are looked up by
 * name in the peer's upload folder, which Install must have stored first. The refusing switch
 * makes the three storing commands fail without changing an object.
 */
#include "EditorialContents.h"

#include "PeerReplies.h"
#include "StoreSupport.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ardopeer {

namespace {

// These five codes both register a handler and label its reply, so the two uses have to agree.
constexpr int kPutContentFiles = 2;
constexpr int kGetSchemaAndContent = 112;
constexpr int kImportContent = 258;
constexpr int kCreateEditorDocument = 283;
constexpr int kUploadEditorDocument = 284;
constexpr int kFirstEditorDocument = 9001;
constexpr int kEditorSecondValue = 5;

// Reads in binary mode so the bytes arrive unchanged, and throws if the file cannot be opened. An
// empty file gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

xsd__anyType* Bytes(const std::string& bytes)
{
    auto* value = new xsd__base64Binary_;
    // The length is passed explicitly, so the data may contain zero bytes.
    value->SetData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    return value;
}

}  // namespace

EditorialContents::EditorialContents(const fs::path& fixtureFolder)
{
    std::ifstream manifest(fixtureFolder / "contents.txt");
    if (!manifest)
        throw std::runtime_error("Cannot read " + (fixtureFolder / "contents.txt").string());
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = SplitFields(line);
        // The seven fields are the word "content", object type, object id, content type, XML file,
        // schema file and title. The schema file may be empty, and file names are relative to the
        // fixture folder. A malformed line throws and so ends construction.
        if (f.size() != 7 || f[0] != "content")
            throw std::runtime_error("contents.txt: not a content line: " + line);
        Object& object = fObjects[{std::stoi(f[1]), std::stoi(f[2])}];
        object.contentType = std::stoi(f[3]);
        object.xml = ReadAll(fixtureFolder / f[4]);
        if (!f[5].empty())
            object.schema = ReadAll(fixtureFolder / f[5]);
        object.title = TwUTF8Conv::Wide(f[6]);
    }
}

// Makes an entity of type 6 as a copy of another one, with its XML, schema, title and content type
// but without its import count, files and texts. An unknown source gives a minimal EI document
// instead. An entity that already has entityId is replaced.
void EditorialContents::AddEntity(int entityId, int sourceId)
{
    constexpr int kEntity = 6;
    std::lock_guard<std::mutex> guard(fLock);
    const auto source = fObjects.find({kEntity, sourceId});
    Object object;
    if (source != fObjects.end()) {
        object = source->second;
        object.imports = 0;
        object.files.clear();
        object.texts.clear();
    } else {
        object.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EI nodeid=\"1\" lastid=\"1\"/>";
    }
    fObjects[{kEntity, entityId}] = std::move(object);
}

void EditorialContents::Install(EditorialPeer& peer)
{
    fUploads = TwUTF8Conv::Narrow(peer.UploadFolder());
    const std::pair<int, CannedReply (EditorialContents::*)(const RecordedRequest&)> handlers[] = {
        {kGetSchemaAndContent, &EditorialContents::SchemaAndContent},
        {kImportContent, &EditorialContents::ImportContent},
        {kPutContentFiles, &EditorialContents::PutContentFiles},
        {kCreateEditorDocument, &EditorialContents::CreateEditorDocument},
        {kUploadEditorDocument, &EditorialContents::UploadEditorDocument},
    };
    // The wrapper locks once for every handler, so a handler must not call Content, Files or
    // another locking method: the mutex is not recursive and the thread would block on itself. The
    // lambda keeps this, so the object has to outlive the peer's use of the handlers.
    for (const auto& [code, handler] : handlers)
        peer.SetHandler(code, [this, handler](const RecordedRequest& request) {
            std::lock_guard<std::mutex> guard(fLock);
            return (this->*handler)(request);
        });
}

void EditorialContents::SetRefusing(bool refusing)
{
    std::lock_guard<std::mutex> guard(fLock);
    fRefusing = refusing;
}

// Copies one member of an object under the lock, so the caller's result does not change with later
// requests. An unknown object gives an empty value: ImportCount returns 0 both for it and for an
// object that has had no import.
template <class Value>
Value EditorialContents::Read(int objectType, int objectId, Value Object::*field) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fObjects.find({objectType, objectId});
    return found != fObjects.end() ? found->second.*field : Value();
}

std::string EditorialContents::Content(int objectType, int objectId) const
{
    return Read(objectType, objectId, &Object::xml);
}

int EditorialContents::ImportCount(int objectType, int objectId) const
{
    return Read(objectType, objectId, &Object::imports);
}

std::vector<EditorialContents::ReceivedFile> EditorialContents::Files(int objectType, int objectId) const
{
    return Read(objectType, objectId, &Object::files);
}

std::vector<std::wstring> EditorialContents::Texts(int objectType, int objectId) const
{
    return Read(objectType, objectId, &Object::texts);
}

std::vector<EditorialContents::EditorDocument> EditorialContents::EditorDocuments() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fEditorDocuments;
}

namespace {

// A real slot, sent as a float or a double.
double RealAt(const tws__array* params, int slot)
{
    // The float type is tried first; other slots are left to GetDouble.
    if (const auto* value = dynamic_cast<const xsd__float_*>(params->GetItem(static_cast<ULONG64>(slot))))
        return value->__item;
    return params->GetDouble(static_cast<ULONG64>(slot));
}

}  // namespace

CannedReply EditorialContents::CreateEditorDocument(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    EditorDocument document;
    // Ids follow the length of the list: the first document gets 9001 and the third 9003. They
    // stay unique because nothing here removes a document.
    document.editorId = kFirstEditorDocument + static_cast<int>(fEditorDocuments.size());
    document.documentId = params->GetInt(0);
    document.width = RealAt(params, 1);
    document.height = RealAt(params, 2);
    fEditorDocuments.push_back(document);
    return CannedReply{Reply(kCreateEditorDocument, {Int(document.editorId), Int(kEditorSecondValue)})};
}

CannedReply EditorialContents::UploadEditorDocument(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const int editorId = params->GetInt(0);
    // The document must come from an earlier CreateEditorDocument call, whose reply carried this
    // id.
    auto found = std::find_if(fEditorDocuments.begin(), fEditorDocuments.end(),
                              [editorId](const EditorDocument& d) { return d.editorId == editorId; });
    if (found == fEditorDocuments.end())
        return Refuse(kUploadEditorDocument, kUnknownObject, L"No such editor document");
    // Checked after the lookup, so an unknown id is reported as such even while refusing.
    if (fRefusing)
        return Refuse(kUploadEditorDocument, kRefused, L"The package is not accepted now");
    found->secondValue = params->GetInt(1);
    const tws__attachedDataFile* file = params->GetAttachedFile(2);
    const fs::path name = TwUTF8Conv::Narrow(params->GetAttachedFileName(2));
    // The request carries only the name of the package; its bytes are expected as a file in the
    // upload folder.
    if (file == nullptr || name.empty() || !fs::is_regular_file(fUploads / name))
        return Refuse(kUploadEditorDocument, kUnknownObject, L"No package attached");
    // Prefers the type given with the attached file itself and falls back to the one on the
    // surrounding element.
    found->fileType =
        file->file != nullptr && file->file->type != nullptr ? std::string(file->file->type) : std::string(file->mFileType);
    found->fileName = TwUTF8Conv::Wide(name.string());
    found->package = ReadAll(fUploads / name);
    return CannedReply{Reply(kUploadEditorDocument)};
}

CannedReply EditorialContents::SchemaAndContent(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const int type = params->GetInt(0);
    const int id = params->GetInt(1);
    auto found = fObjects.find({type, id});
    if (found == fObjects.end())
        return Refuse(kGetSchemaAndContent, kUnknownObject, L"No such object");
    const Object& object = found->second;
    tws__array* record = List({Int(type), Int(id), Empty(), Int(object.contentType)});
    // The third value tells whether there is a schema: 1 if so, 0 when the schema bytes are empty.
    return CannedReply{Reply(kGetSchemaAndContent, {Bytes(object.schema), Bytes(object.xml),
                                                    Int(object.schema.empty() ? 0 : 1), Text(object.title), record})};
}

CannedReply EditorialContents::ImportContent(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    // This request sends the id in slot 1 and the type in slot 2, while the map key is type first,
    // hence the swapped indexes.
    auto found = fObjects.find({params->GetInt(2), params->GetInt(1)});
    if (found == fObjects.end())
        return Refuse(kImportContent, kUnknownObject, L"No such object");
    if (fRefusing)
        return Refuse(kImportContent, kRefused, L"The content is not accepted now");
    int size = 0;
    const unsigned char* bytes = params->GetBinary(3, size);
    // Missing data arrives as a null pointer and is stored as empty XML; it still counts as an
    // import.
    found->second.xml.assign(reinterpret_cast<const char*>(bytes), bytes != nullptr ? static_cast<size_t>(size) : 0);
    ++found->second.imports;
    return CannedReply{Reply(kImportContent)};
}

CannedReply EditorialContents::PutContentFiles(const RecordedRequest& request)
{
    const tws__CRequest& command = *request.command;
    const tws__array* params = Params(request);
    auto found = fObjects.find({params->GetInt(1), params->GetInt(0)});  // id, then type
    if (found == fObjects.end())
        return Refuse(kPutContentFiles, kUnknownObject, L"No such object");
    // Comes before the transaction handling, so a refused call opens or closes no transaction and
    // uses up no number.
    if (fRefusing)
        return Refuse(kPutContentFiles, kRefused, L"The files are not accepted now");
    int transaction = 0;
    // Mode 1 opens a transaction under a new number, 2 continues an open one and 3 closes it. In
    // any other mode the reply carries 0. With number 5 open, a mode 3 call for 5 succeeds and a
    // later call for 5 is refused.
    if (command.mTransaction == 1) {
        transaction = fNextTransaction++;
        fTransactions.push_back(transaction);
    } else if (command.mTransaction == 2 || command.mTransaction == 3) {
        transaction = command.mTransactionId;
        auto open = std::find(fTransactions.begin(), fTransactions.end(), transaction);
        if (open == fTransactions.end())
            return Refuse(kPutContentFiles, kUnknownObject, L"No such transaction");
        if (command.mTransaction == 3)
            fTransactions.erase(open);
    }
    // Files and texts are added at once, without waiting for the transaction to close, and build
    // up over several calls.
    Object& object = found->second;
    if (const tws__array* files = params->GetArray(2)) {
        for (int i = 0; i < files->__sizeitem; ++i) {
            const auto* file = dynamic_cast<const tws__attachedDataFile*>(files->item[i]);
            if (file == nullptr)
                continue;
            // Only the last part of the name is used, so a client path with folders still finds
            // its file in the upload folder. An entry whose file is not there is skipped and the
            // command still succeeds.
            const fs::path name = fs::path(TwUTF8Conv::Narrow(file->mName)).filename();
            if (!name.empty() && fs::is_regular_file(fUploads / name))
                object.files.push_back({TwUTF8Conv::Wide(name.string()), ReadAll(fUploads / name)});
        }
    }
    if (const tws__array* texts = params->GetArray(3))
        for (int i = 0; i < texts->__sizeitem; ++i)
            object.texts.push_back(texts->GetString(static_cast<uint64_t>(i)));
    auto reply = Reply(kPutContentFiles);
    // Hands the number back so the client can name the transaction in its next calls.
    reply->mTransactionId = transaction;
    return CannedReply{reply};
}

}  // namespace ardopeer
