/*
 * Keeps the parsed XML contents of server objects in memory, one per object type and id, with a
 * list of files waiting to be sent for them. GetContent is the way in: it answers from fContents
 * or fetches from the server, and the editing methods take a content there, change it and release
 * it. Contents are reference counted, the store holding one reference for each entry, while file
 * records are owned outright and deleted. SaveContext and LoadContext carry both lists through one
 * file, and listeners hear of changes through CopyContent and the Notify methods.
 */
#include "ArdoContentManager.h"

#include "ArdoLog.h"
#include "ArdoLogText.h"
#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerObjects.h"
#include "DLDocument.h"
#include "DLRepositorioLocal.h"
#include "DLXMLContent.h"
#include "DLXMLContentFile.h"
#include "ImplementationRegistry.h"
#include "TwDateUtils.h"
#include "TwFile.h"
#include "TwFileSerializer.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxDocData.h"
#include "TwUCSConv.h"

#include <boost/filesystem/operations.hpp>

#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace {

constexpr int kInformationEntity = 6;
constexpr int kFunctionObject = 4;
constexpr int32_t kContextVersion = 1;

// The logged-in user's repository root; empty without a usable user name.
std::wstring RepositoryRoot()
{
    const std::wstring userName = ArdoLoginData::GetInstance().GetUserName();
    if (userName.empty())
        return {};  // no one logged in
    try {
        return TwGetLocalFolder(userName);
    } catch (const std::exception& error) {
        ARDO_LOG(warning) << L"No local repository for the content store: " << ArdoLogText(error.what());
        return {};
    }
}

// A pending local file, as an attachment of the command: a plain name
// inside the repository's "Temp" folder, and only a regular file there.
void AttachLocalFile(SCPutContentFiles& command, const std::wstring& path)
{
    const std::wstring name = TwPlainFileName(path);
    if (name.empty())
        return;
    const std::wstring root = RepositoryRoot();
    if (root.empty())
        return;
    std::wstring full;
    try {
        full = TwJoinPath(DLRepositorioLocal(root).GetTempPath(), name);
        // symlink_status does not follow links, so a symbolic link in the folder does not count as
        // a regular file and is not attached.
        if (!boost::filesystem::is_regular_file(boost::filesystem::symlink_status(TwWidePath(full))))
            return;  // gone since, or not a plain file: left out
    } catch (const std::exception& error) {
        ARDO_LOG(warning) << L"Cannot reach a content file: " << ArdoLogText(error.what());
        return;
    }
    if (std::unique_ptr<TwFile> file = TwOpenUploadFile(full))
        command.AddContentFile(file.release());
}

void AddFileToCommand(SCPutContentFiles& command, const DLXMLContentFile& file)
{
    if (file.GetState() == DLXMLContentFile::kServerPath)
        command.AddContentName(file.GetPath());
    else if (file.GetState() == DLXMLContentFile::kLocalFile)
        AttachLocalFile(command, file.GetPath());
}

std::wstring Fixed(double value) { return TwDoubleToString(value, "C"); }

}  // namespace

ArdoContentManager::ArdoContentManager(IPMUnknown* boss) : CPMUnknown<IArdoContentManager>(boss) {}

ArdoContentManager::~ArdoContentManager() { ReleaseAll(); }

std::wstring ArdoContentManager::GetContextPath()
{
    const std::wstring root = RepositoryRoot();
    return root.empty() ? root : TwJoinPath(root, L"SavedContext.bin");
}

// Returns a borrowed pointer: no reference is added. With remove set, the entry leaves fContents
// without a Release, so the store's reference passes to the caller, who must release it.
DLXMLContent* ArdoContentManager::FindContent(int objectType, int objectId, bool remove)
{
    auto found = std::find_if(fContents.begin(), fContents.end(), [&](const DLXMLContent* content) {
        return content->GetType() == objectType && content->GetId() == objectId;
    });
    if (found == fContents.end())
        return nullptr;
    DLXMLContent* content = *found;
    if (remove)
        fContents.erase(found);
    return content;
}

DLXMLContentFile* ArdoContentManager::FindContentFile(int objectType, int objectId, const std::wstring& path) const
{
    for (DLXMLContentFile* file : fFiles)
        if (file->GetType() == objectType && file->GetId() == objectId && file->GetPath() == path)
            return file;
    return nullptr;
}

bool ArdoContentManager::UploadContent(int objectType, int objectId)
{
    DLXMLContent* content = FindContent(objectType, objectId, false);
    return content != nullptr && content->Upload();
}

// Returns a content with one reference for the caller to release, or null when the server call
// fails or brings no XML. Without useCache the store is neither searched nor filled. With it, a
// stored content is returned unless it is stale or dropCached asks for a new one.
DLXMLContent* ArdoContentManager::GetContent(int objectType, int objectId, bool useCache, bool dropCached)
{
    if (useCache) {
        if (DLXMLContent* cached = FindContent(objectType, objectId, false)) {
            if (!dropCached && !cached->IsStale()) {
                cached->AddRef();
                return cached;
            }
            // FindContent hands over the store's reference and Release gives it up; other holders
            // keep theirs. The entry is gone before the server is asked, so a failed call leaves
            // the object out of the store.
            FindContent(objectType, objectId, true);
            cached->Release();
        }
    }
    SCGetSchemaAndContent command;
    command.SetObjectId(objectId);
    command.SetObjectType(objectType);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, true))
        return nullptr;
    int xmlSize = 0;
    const unsigned char* xml = command.GetContent(xmlSize);
    if (xml == nullptr || xmlSize <= 0)
        return nullptr;
    // Only an information entity gets a content type: field 3 of its record, read once field 0
    // confirms that the record is of that kind. In every other case it stays 0.
    int contentType = 0;
    if (objectType == kInformationEntity) {
        SoapData record(0);
        if (command.GetObjectRecord(record))
            if (std::unique_ptr<SOBase> object = SOBase::Create(record.GetArray());
                object && object->GetIntField(0) == kInformationEntity)
                contentType = object->GetIntField(3);
    }
    auto* content = new DLXMLContent(objectType, objectId, contentType);
    content->ParseContent(xml, static_cast<size_t>(xmlSize));
    int schemaSize = 0;
    const unsigned char* schema = command.GetSchema(schemaSize);
    if (command.GetHasSchema() != 0 && schema != nullptr && schemaSize > 0) {
        content->SetSchema(schema, static_cast<size_t>(schemaSize));
        content->SetTitle(command.GetTitle());
    }
    if (useCache) {
        // The new content starts with the reference that the caller gets; this second one belongs
        // to the store, so the count is 2 until the caller releases.
        content->AddRef();
        fContents.push_back(content);
    }
    return content;
}

bool ArdoContentManager::UploadDocumentContents(int documentId)
{
    bool allSent = true;
    const std::vector<DLXMLContent*> contents = fContents;
    // A failed upload does not stop the loop: the remaining contents are still sent, and the
    // result is false if any one failed. The order of the tests keeps Upload from running for
    // other documents or object types.
    for (DLXMLContent* content : contents)
        if (content->IsUsedBy(documentId) && content->GetType() == kFunctionObject && !content->Upload())
            allSent = false;
    return allSent;
}

void ArdoContentManager::DeleteContentFiles(int objectType, int objectId)
{
    // remove_if calls the predicate once for each element, so each matching record is deleted
    // once. The slots past the new end may hold dangling pointers and are erased at once.
    auto end = std::remove_if(fFiles.begin(), fFiles.end(), [&](DLXMLContentFile* file) {
        if (file->GetType() != objectType || file->GetId() != objectId)
            return false;
        delete file;
        return true;
    });
    fFiles.erase(end, fFiles.end());
}

void ArdoContentManager::ReleaseDocument(int documentId)
{
    std::vector<DLXMLContent*> kept;
    for (DLXMLContent* content : fContents) {
        if (!content->RemoveDocument(documentId)) {
            kept.push_back(content);
            continue;
        }
        // Must come before Release, which may destroy the content whose type and id are read here.
        // The object's pending files go unsent.
        DeleteContentFiles(content->GetType(), content->GetId());
        content->Release();
    }
    fContents = std::move(kept);
}

void ArdoContentManager::InvalidateAll()
{
    for (DLXMLContent* content : fContents)
        content->SetStale(true);
}

void ArdoContentManager::AddContentFile(int objectType, int objectId, const std::wstring& path, int32_t state)
{
    // One record for each type, id and path: adding the same path again only changes its state,
    // for example from local file to server path, and keeps its place in the list.
    DLXMLContentFile* file = FindContentFile(objectType, objectId, path);
    if (file == nullptr) {
        file = new DLXMLContentFile(objectType, objectId, path);
        fFiles.push_back(file);
    }
    file->SetState(state);
}

void ArdoContentManager::AddLocalContentFile(int objectType, int objectId, const std::wstring& fileName)
{
    AddContentFile(objectType, objectId, fileName, DLXMLContentFile::kLocalFile);
}

void ArdoContentManager::AddServerContentFile(int objectType, int objectId, const std::wstring& path)
{
    AddContentFile(objectType, objectId, path, DLXMLContentFile::kServerPath);
}

void ArdoContentManager::UploadContentFiles(int transactionMode, int transactionId)
{
    // The objects with pending files, in the order of their first file.
    std::vector<std::pair<int, int>> objects;
    // Each object gets a command of its own. Files of objects 4/10, 6/20 and 4/10, in that order,
    // give two commands: first 4/10 with both its files, then 6/20.
    for (const DLXMLContentFile* file : fFiles)
        if (std::find(objects.begin(), objects.end(), std::make_pair(file->GetType(), file->GetId())) == objects.end())
            objects.emplace_back(file->GetType(), file->GetId());
    ArdoServerCall call;
    for (const auto& [objectType, objectId] : objects) {
        SCPutContentFiles command;
        if (transactionMode == 1)
            command.BeginTransaction();
        else if (transactionMode == 2)
            command.ContinueTransaction(transactionId);
        else if (transactionMode == 3)
            command.EndTransaction(transactionId);
        command.SetContentType(objectType);
        command.SetContentId(objectId);
        for (const DLXMLContentFile* file : fFiles)
            if (file->GetType() == objectType && file->GetId() == objectId)
                AddFileToCommand(command, *file);
        if (call.Execute(command, nullptr, true)) {
            // Records are dropped only after their command succeeded; those of a failed object
            // wait for the next call, and the loop goes on with the others.
            DeleteContentFiles(objectType, objectId);
        } else {
            ARDO_LOG(warning) << L"Content files of object " << objectType << L"/" << objectId
                              << L" not sent; they stay pending";
        }
    }
}

void ArdoContentManager::SetGraphicGeometry(int objectType, int objectId, int nodeId, int documentId, double width,
                                            double height, double resolution, double scale)
{
    DLXMLContent* content = GetContent(objectType, objectId, true, false);
    if (content == nullptr)
        return;
    if (xercesc::DOMElement* node = content->FindNodeById(nodeId)) {
        // Searches the descendants in document order, and the first GRAPHIC element is used; the
        // node itself is not looked at.
        xercesc::DOMNodeList* graphics = node->getElementsByTagName(u"GRAPHIC");
        if (graphics != nullptr && graphics->getLength() > 0) {
            auto* graphic = static_cast<xercesc::DOMElement*>(graphics->item(0));
            const std::pair<const XMLCh*, double> values[] = {
                {u"width", width}, {u"height", height}, {u"res", resolution}, {u"scale", scale}};
            for (const auto& [name, value] : values)
                graphic->setAttribute(name, TwUCSConv(Fixed(value)).GetText());
        }
        content->SetModified(true);
        // Ties the content to the document, a tie that UploadDocumentContents looks for and
        // ReleaseDocument undoes.
        content->AddDocument(documentId);
    }
    content->Release();
}

// The node belongs to the content's DOM document, so it is valid only while the store keeps that
// content: a reload of a stale content, ReleaseDocument or ReleaseAll can free it. Callers must
// not hold on to it.
xercesc::DOMElement* ArdoContentManager::FindContentNode(int objectType, int objectId, int nodeId)
{
    DLXMLContent* content = GetContent(objectType, objectId, true, false);
    if (content == nullptr)
        return nullptr;
    xercesc::DOMElement* node = content->GetDOMDocument() != nullptr ? content->FindNodeById(nodeId) : nullptr;
    content->Release();  // the store keeps its own reference
    return node;
}

// True means that the element was found, even when an empty value met no attribute to remove. An
// empty value removes the attribute instead of storing an empty one.
bool ArdoContentManager::SetContentAttribute(int objectType, int objectId, const std::wstring& element,
                                             const std::wstring& attribute, const std::wstring& value)
{
    DLXMLContent* content = GetContent(objectType, objectId, true, false);
    if (content == nullptr)
        return false;
    xercesc::DOMDocument* document = content->GetDOMDocument();
    xercesc::DOMNodeList* found =
        document != nullptr ? document->getElementsByTagName(TwUCSConv(element).GetText()) : nullptr;
    auto* target = found != nullptr && found->getLength() > 0 ? static_cast<xercesc::DOMElement*>(found->item(0))
                                                               : nullptr;
    if (target != nullptr) {
        const TwUCSConv name(attribute);
        if (!value.empty()) {
            target->setAttribute(name.GetText(), TwUCSConv(value).GetText());
            content->SetModified(true);
        } else if (target->hasAttribute(name.GetText())) {
            target->removeAttribute(name.GetText());
            content->SetModified(true);
        }
    }
    content->Release();
    return target != nullptr;
}

bool ArdoContentManager::SaveContext()
{
    const std::wstring path = GetContextPath();
    if (path.empty())
        return false;
    TwFileSerializer serializer(path, true);
    return serializer.HasData() && WriteContext(serializer);
}

bool ArdoContentManager::WriteContext(TwSerializer& serializer)
{
    // Counted first because the reader needs the number before the records. The loop below must
    // use the same IsUsed test, or ReadContext would run out of step with the file.
    const auto used = static_cast<int32_t>(
        std::count_if(fContents.begin(), fContents.end(), [](const DLXMLContent* content) { return content->IsUsed(); }));
    if (!serializer.WriteInt32(kContextVersion) || !serializer.WriteInt32(used))
        return false;
    for (DLXMLContent* content : fContents)
        if (content->IsUsed() && !content->Serialize(serializer))
            return false;
    if (!serializer.WriteInt32(static_cast<int32_t>(fFiles.size())))
        return false;
    for (DLXMLContentFile* file : fFiles)
        if (!file->Serialize(serializer))
            return false;
    return true;
}

bool ArdoContentManager::LoadContext()
{
    const std::wstring path = GetContextPath();
    if (path.empty())
        return false;
    try {
        // No saved file is not a failure: the result is true and the store stays as it is, since
        // only ReadContext empties it.
        if (!boost::filesystem::exists(TwWidePath(path)))
            return true;
    } catch (const std::exception&) {
        return false;
    }
    TwFileSerializer serializer(path, false);
    return serializer.HasData() && ReadContext(serializer);
}

// Reads in the order WriteContext writes: version, number of contents, contents, number of files,
// files. The store is emptied first, and a read that fails midway returns false with the records
// read so far still in it.
bool ArdoContentManager::ReadContext(TwSerializer& serializer)
{
    ReleaseAll();
    int32_t version = 0;
    int32_t count = 0;
    if (!serializer.ReadInt32(version) || !serializer.ReadInt32(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto* content = new DLXMLContent(0, 0, 0);
        if (!content->Deserialize(serializer)) {
            content->Release();
            return false;
        }
        // One content per object: a repeated record replaces the earlier.
        if (DLXMLContent* earlier = FindContent(content->GetType(), content->GetId(), true))
            earlier->Release();
        // The reference from the creation becomes the store's, so there is no AddRef here.
        fContents.push_back(content);
    }
    if (!serializer.ReadInt32(count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto file = std::make_unique<DLXMLContentFile>(0, 0, std::wstring());
        if (!file->Deserialize(serializer))
            return false;
        // For files the first record of a type, id and path wins, unlike the contents above; a
        // repeated one is deleted by its unique_ptr.
        if (FindContentFile(file->GetType(), file->GetId(), file->GetPath()) == nullptr)
            fFiles.push_back(file.release());
    }
    return true;
}

// Uses only a stored content, stale or not, and asks the server for nothing. Without one, or with
// empty XML, field 13 of the record is left as it was.
void ArdoContentManager::PutEiContentXml(int eiId, SDInfoEI& record)
{
    DLXMLContent* content = FindContent(kInformationEntity, eiId, false);
    if (content == nullptr)
        return;
    const std::string xml = content->GetXmlBytes();
    if (!xml.empty())
        record.SetBinaryField(13, reinterpret_cast<const unsigned char*>(xml.data()), static_cast<int>(xml.size()));
}

void ArdoContentManager::InvalidateDocumentEis(DLDocument& document)
{
    const TwOxDocData* data = document.GetDocData();
    for (DLXMLContent* content : fContents) {
        if (content->GetType() != kInformationEntity)
            continue;
        const TwDocEiInfo* entry = data != nullptr ? data->FindEi(content->GetId()) : nullptr;
        // Only entities that this document lists with edit flag 2 set keep their state. An entity
        // the document does not list goes stale too, and without document data all of them do.
        if (entry == nullptr || !entry->GetEditFlag2())
            content->SetStale(true);
    }
}

void ArdoContentManager::RemoveListener(Listener* listener)
{
    auto found = std::find(fListeners.begin(), fListeners.end(), listener);
    if (found != fListeners.end())
        fListeners.erase(found);
}

void ArdoContentManager::ReleaseAll()
{
    std::vector<DLXMLContent*> contents;
    contents.swap(fContents);
    for (DLXMLContent* content : contents)
        content->Release();
    ReleaseContentFiles();
}

void ArdoContentManager::CopyContent(int objectType, int fromId, int toId)
{
    DLXMLContent* from = GetContent(objectType, fromId, true, false);
    DLXMLContent* to = GetContent(objectType, toId, true, false);
    if (from != nullptr && to != nullptr) {
        to->ReplaceRootFrom(*from);
        // A copy of the list, so that a listener can add or remove listeners in its callback
        // without breaking the loop.
        const std::vector<Listener*> listeners = fListeners;
        for (Listener* listener : listeners)
            listener->ContentReplaced(to);
    }
    if (from != nullptr)
        from->Release();
    if (to != nullptr)
        to->Release();
}

void ArdoContentManager::ReleaseContentFiles()
{
    std::vector<DLXMLContentFile*> files;
    files.swap(fFiles);
    for (DLXMLContentFile* file : files)
        delete file;
}

void ArdoContentManager::NotifyRefresh()
{
    const std::vector<Listener*> listeners = fListeners;
    for (Listener* listener : listeners)
        listener->ContentsChanged();
}

void ArdoContentManager::NotifyContentChanged(int objectId)
{
    const std::vector<Listener*> listeners = fListeners;
    for (Listener* listener : listeners)
        listener->EntityChanged(objectId);
}

CREATE_PMINTERFACE(ArdoContentManager, kArdoContentManagerImpl.Get());
