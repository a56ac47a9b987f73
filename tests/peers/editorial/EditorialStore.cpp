/*
 * Keeps documents, pages, entities, binaries, libraries and presets in maps and answers an
 * editorial client's commands from them. Load fills the maps from store.txt and copies the named
 * files into the work folder; Install then binds the command codes to member handlers. A check-out
 * marks an object with its holder, uploads wait per user, and a check-in turns them into a new
 * version. The handlers run with fLock already held, while the public methods for tests take it
 * themselves, so a handler must not call one of those. Files travel beside the reply data, each
 * with the place it fills there.
 */
#include "EditorialStore.h"

#include "ArdoRecords.h"
#include "PeerReplies.h"
#include "StoreSupport.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <cwchar>
#include <optional>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ardopeer {

namespace {

constexpr int kCheckOut = 48;
constexpr int kDownloadDoc = 49;
constexpr int kCheckIn = 50;
constexpr int kSyncDocPages = 53;
constexpr int kUndoCheckOut = 68;
constexpr int kLastDocument = 69;
constexpr int kUnlockDocument = 74;
constexpr int kCreateEI = 75;
constexpr int kObjectPreview = 127;
constexpr int kObjectPages = 30;
constexpr int kObjectVersion = 214;
constexpr int kDownloadItemPreview = 213;
constexpr int kPageObjectType = 5;
constexpr int kCheckDeletedObjects = 143;
constexpr int kDownloadVirtualPath = 187;
constexpr int kEIObjectType = 6;
constexpr int kCheckOutBinaries = 78;
constexpr int kUndoCheckoutBinaries = 79;
constexpr int kImportBinaries = 80;
constexpr int kDownloadThumbnails = 83;
constexpr int kBinaryInfo = 91;
constexpr int kDeleteBinaries = 98;
constexpr int kBinaryInterchange = 99;
constexpr int kCheckBinaryExist = 100;
constexpr int kDownloadDocVersion = 109;
constexpr int kImportDocStyles = 134;
constexpr int kCheckoutDocStyles = 136;
constexpr int kCheckinDocStyles = 137;
constexpr int kDownloadDocStyles = 140;
constexpr int kImportLibraries = 158;
constexpr int kCheckoutLibraries = 160;
constexpr int kCheckinLibraries = 161;
constexpr int kDeleteLibraries = 162;
constexpr int kGetDocuments = 172;
constexpr int kRegisterDocPages = 52;
constexpr int kRegisterDocBoxes = 294;
constexpr int kUndoGetDocuments = 253;
constexpr int kImportedEiType = 101;
constexpr int kGetPresets = 113;
constexpr int kSetPresets = 114;
constexpr int kUploadFile = 277;
constexpr int kPutDocument = 180;
constexpr int kUploadDocumentPreview = 239;
constexpr int kGetPagePrintPreset = 240;
constexpr int kVerifyBinaries = 298;
constexpr int kDocumentInfo = 286;
constexpr int kObjectStageInfo = 121;

// The phase a request declares in mTransaction. ImportBinaries commits at once for any value other
// than these three.
constexpr int kTransactionBegin = 1;
constexpr int kTransactionContinue = 2;
constexpr int kTransactionEnd = 3;

// The upload kind that CheckIn takes as the document itself; uploads of other kinds are kept
// beside the version.
const char* const kPageDocumentKind = "PaginaInDesign";
// Styles documents share fDocuments with page documents, and this type alone tells them apart (see
// StylesDocument).
constexpr int kStylesDocumentType = 9;

// std::stoi stops at the first character it cannot use, so "12abc" would pass as 12; comparing the
// 3 characters too many makes it fail. Text without a number and a number out of range throw from
// std::stoi itself, and Load reports both with the line number.
int ToInt(const std::string& text)
{
    size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size())
        throw std::invalid_argument(text);
    return value;
}

int UserOf(const RecordedRequest& request) { return request.command ? request.command->mIdUsuario : 0; }

// A null list counts as an empty one, so handlers can pass an optional array parameter straight
// in.
std::vector<int> Ints(const tws__array* list)
{
    std::vector<int> values;
    if (list != nullptr)
        for (int i = 0; i < list->__sizeitem; ++i)
            values.push_back(list->GetInt(static_cast<uint64_t>(i)));
    return values;
}

// The records of a list (wrapping the request's arrays).
std::vector<tws__array*> Records(const tws__array* list)
{
    // Elements that are not arrays are dropped, so an index here need not be the index in the
    // request. The pointers are the request's own records; a handler that puts one into a reply
    // clones it first.
    std::vector<tws__array*> records;
    if (list != nullptr)
        for (int i = 0; i < list->__sizeitem; ++i)
            if (tws__array* record = list->GetArray(static_cast<uint64_t>(i)))
                records.push_back(record);
    return records;
}

// `place`: where the file goes in the reply (empty: after its data).
PeerFile Send(const fs::path& file, const std::wstring& name, std::vector<int> place = {})
{
    // A place is a path of positions into the reply: {0, 1, 3} is field 3 of the second record in
    // the list at position 0.
    PeerFile sent;
    sent.path = TwUTF8Conv::Wide(file.string());
    sent.name = name;
    sent.place = std::move(place);
    return sent;
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
// Callers that want no parts for an empty text test for it first.
std::vector<std::string> SplitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// A field of a configuration-list record (see EditorialStore.h), made on
// the heap; throws std::invalid_argument for one it cannot read.
xsd__anyType* MakeField(const std::string& field)
{
    // A field is one letter, a colon and the value, as in "i:12"; "s:" is a valid empty text. The
    // size is tested first so that field[1] exists.
    if (field.size() < 2 || field[1] != ':')
        throw std::invalid_argument(field);
    const std::string value = field.substr(2);
    switch (field[0]) {
    case 'i':
        return Int(ToInt(value));
    case 'b':
        return Bool(ToInt(value) != 0);
    case 's':
        return Text(TwUTF8Conv::Wide(value));
    case 'e':
        return Empty();
    // "n:4,5" makes a list of two integers. "n:" makes an empty list; without the test SplitOn
    // would return one empty part, on which ToInt throws.
    case 'n': {
        auto* list = new tws__array;
        if (!value.empty())
            for (const std::string& number : SplitOn(value, ','))
                Append(*list, Int(ToInt(number)));
        return list;
    }
    // "r:i:1,s:a;i:2,s:b" splits at ';' into two records and each of these at ',' into fields,
    // which are made by this same function. A nested text can therefore hold neither a comma nor a
    // semicolon.
    case 'r': {
        auto* list = new tws__array;
        if (!value.empty()) {
            for (const std::string& record : SplitOn(value, ';')) {
                auto* fields = new tws__array;
                for (const std::string& nested : SplitOn(record, ','))
                    Append(*fields, MakeField(nested));
                Append(*list, fields);
            }
        }
        return list;
    }
    default:
        throw std::invalid_argument(field);
    }
}

// Builds the value only to see whether it can be built, so that a bad field fails while Load still
// knows its line and not when a request is answered.
void CheckField(const std::string& field) { delete MakeField(field); }

}  // namespace

// Each call builds a new record from the strings, so one stored row can answer any number of
// requests.
tws__array* MakeRecord(const std::vector<std::string>& fields)
{
    auto* record = new tws__array;
    for (const std::string& field : fields)
        Append(*record, MakeField(field));
    return record;
}

EditorialStore::EditorialStore(const fs::path& fixtureFolder, const fs::path& workFolder) : fWork(workFolder)
{
    // Load copies the fixture files below this folder, so it has to exist first.
    fs::create_directories(fWork);
    Load(fixtureFolder);
}

void EditorialStore::Load(const fs::path& fixtureFolder)
{
    std::ifstream manifest(fixtureFolder / "store.txt");
    if (!manifest)
        throw std::runtime_error("Cannot read " + (fixtureFolder / "store.txt").string());
    std::string line;
    int number = 0;
    // Resolves a file name of the manifest against the fixture folder. It captures the line number
    // by reference, so the error names the line being read when it is called. An empty name, a
    // name containing ".." and a path that is not a regular file all throw.
    auto fixture = [&](const std::string& name) {
        const fs::path path = fixtureFolder / name;
        if (name.empty() || name.find("..") != std::string::npos || !fs::is_regular_file(path))
            throw std::runtime_error("store.txt line " + std::to_string(number) + ": no fixture file \"" + name + "\"");
        return path;
    };
    while (std::getline(manifest, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = SplitFields(line);
        try {
            const std::string& kind = f.at(0);
            // These four kinds carry a command code and a key in fields 1 and 2, where the others
            // have an object's id, so they are dealt with before the id is read.
            if (kind == "list" || kind == "item" || kind == "int" || kind == "refuse") {
                const int code = ToInt(f.at(1));
                // Lines with the same code and key add to one answer. The fields list, 222, * and
                // i:1 add a row to the answer for command 222 with any key, and the same line with
                // 7 for * answers only requests whose first parameter is 7.
                ListAnswer& answer = fLists[{code, f.at(2) == "*" ? kAnyKey : ToInt(f.at(2))}];
                // f.at(2) above has already thrown for a shorter line, so begin() + 3 is at most
                // end().
                const std::vector<std::string> fields(f.begin() + 3, f.end());
                // Only rows carry fields with a type letter; the values of "int" and "refuse" are
                // a plain number pair and a number with a text.
                if (kind == "list" || kind == "item")
                    for (const std::string& field : fields)
                        CheckField(field);
                if (kind == "list")
                    answer.list.push_back(fields);
                else if (kind == "item")
                    answer.items.push_back(fields);
                else if (kind == "int")
                    answer.ints[ToInt(fields.at(0))] = ToInt(fields.at(1));
                else {
                    answer.refusal = ToInt(fields.at(0));
                    answer.refusalText = TwUTF8Conv::Wide(fields.at(1));
                }
                continue;
            }
            const int id = ToInt(f.at(1));
            if (kind == "publication") {
                fPublications[id] = TwUTF8Conv::Wide(f.at(2));
            } else if (kind == "issue") {
                fIssues[id] = {ToInt(f.at(2)), TwUTF8Conv::Wide(f.at(3))};
            } else if (kind == "document") {
                // A second line for the same id finds the document again and adds a further
                // version to it, besides replacing its type and name.
                Document& document = fDocuments[id];
                document.type = ToInt(f.at(2));
                document.serverName = TwUTF8Conv::Wide(f.at(3));
                // KeepVersion names the copied file after serverName, so the name has to be set
                // before this call.
                KeepVersion(id, document, fixture(f.at(4)));
                if (f.size() > 5 && !f[5].empty())
                    document.stylesDocument = ToInt(f[5]);
            } else if (kind == "page") {
                Page& page = fPages[id];
                // The fields are the page's issue, its number and its document. The whole page is
                // assigned, so a repeated line also drops the presets of the earlier one.
                page = Page{ToInt(f.at(2)), ToInt(f.at(3)), ToInt(f.at(4)), {}};
                if (f.size() > 5 && !f[5].empty())
                    for (const std::string& preset : SplitOn(f[5], ','))
                        page.presets.push_back(ToInt(preset));
            } else if (kind == "preset") {
                // Opened as binary so that the bytes are kept unchanged; GetPresets sends them
                // back as they are. The preset starts at version 1.
                std::ifstream options(fixture(f.at(3)), std::ios::binary);
                fPresets[id] = Preset{TwUTF8Conv::Wide(f.at(2)), 1,
                                      std::string(std::istreambuf_iterator<char>(options), {})};
            } else if (kind == "entity") {
                fEntities[id] = Entity{ToInt(f.at(2)), TwUTF8Conv::Wide(f.at(3))};
            } else if (kind == "binary") {
                Binary& binary = fBinaries[id];
                binary.name = TwUTF8Conv::Wide(f.at(2));
                binary.file = Keep(fixture(f.at(3)), binary.name);
                if (f.size() > 4 && !f[4].empty())
                    binary.thumbnail = Keep(fixture(f[4]), L"thumbnail");
                // File type and stage come as a pair: a line that has only the first of them
                // leaves both at their defaults.
                if (f.size() > 6) {
                    binary.fileType = ToInt(f[5]);
                    binary.stage = ToInt(f[6]);
                }
            } else if (kind == "virtualpath") {
                VirtualFile& file = fVirtualFiles[id];
                file.path = TwUTF8Conv::Wide(f.at(2));
                file.name = TwUTF8Conv::Wide(f.at(3));
                file.file = Keep(fixture(f.at(4)), L"virtual-file");
            } else if (kind == "preview") {
                fPreviews[TwUTF8Conv::Wide(f.at(2))] = Keep(fixture(f.at(3)), L"preview");
            } else if (kind == "itempreview") {
                const std::wstring name = TwUTF8Conv::Wide(f.at(4));
                // The key is the type and then the id, although the line gives the id first.
                // ObjectVersion and DownloadItemPreview look it up in the same order.
                fItemPreviews[{ToInt(f.at(2)), id}] = ItemPreview{ToInt(f.at(3)), name, Keep(fixture(f.at(5)), name)};
            } else if (kind == "pageside") {
                // Sides are appended, so ObjectPages lists them in the order of the manifest's
                // lines.
                fDocumentPageSides[id].emplace_back(ToInt(f.at(2)), ToInt(f.at(3)));
            } else if (kind == "library") {
                Library& library = fLibraries[id];
                library.name = TwUTF8Conv::Wide(f.at(2));
                library.file = Keep(fixture(f.at(3)), library.name);
            } else if (kind == "stage") {
                fObjectStages[{ToInt(f.at(2)), id}] = ToInt(f.at(3));
            } else if (kind == "libraryaux") {
                const int auxKind = ToInt(f.at(4));
                // The library is looked up at once, so a libraryaux line must come after the line
                // of its library.
                if (fLibraries.count(id) == 0 || (auxKind != 1 && auxKind != 6 && auxKind != 10))
                    throw std::runtime_error("store.txt line " + std::to_string(number) +
                                             " names no known library or a kind not held as text");
                fLibraries[id].auxData.push_back(
                    {ToInt(f.at(2)), TwUTF8Conv::Wide(f.at(3)), auxKind, ToInt(f.at(5)), TwUTF8Conv::Wide(f.at(6))});
            } else {
                throw std::runtime_error("unknown kind \"" + kind + "\"");
            }
        } catch (const std::runtime_error&) {
            // Runtime errors thrown in the loop already say what is wrong, so they pass unchanged.
            // This handler has to come first, because the next one would catch them too and
            // replace their text.
            throw;
        } catch (const std::exception&) {
            // Reached for example when f.at() finds too few fields or ToInt meets text that is no
            // number; the message then quotes the line.
            throw std::runtime_error("store.txt line " + std::to_string(number) + " is not valid: " + line);
        }
    }
    // Checked only after the whole manifest is read, so a page may stand before its document or
    // its presets.
    for (const auto& [id, page] : fPages) {
        if (fDocuments.count(page.document) == 0)
            throw std::runtime_error("page " + std::to_string(id) + " names no known document");
        for (int preset : page.presets)
            if (fPresets.count(preset) == 0)
                throw std::runtime_error("page " + std::to_string(id) + " names no known preset");
    }
    for (const auto& [id, document] : fDocuments)
        if (document.stylesDocument != 0 && fDocuments.count(document.stylesDocument) == 0)
            throw std::runtime_error("document " + std::to_string(id) + " names no known styles document");
}

fs::path EditorialStore::FileFolder(const fs::path& folder)
{
    // Without a given folder each file gets a new numbered one, so two files of the same name do
    // not overwrite each other.
    const fs::path made = folder.empty() ? fWork / std::to_string(fNextFile++) : folder;
    fs::create_directories(made);
    return made;
}

// Versions count from 1: version 3 of document 12 lies in documents/12/v3 and is element 2 of its
// versions.
fs::path EditorialStore::VersionFolder(int documentId, size_t version) const
{
    return fWork / "documents" / std::to_string(documentId) / ("v" + std::to_string(version));
}

// The folder is numbered from the count before the push: the first file goes to v1 and is then
// versions[0].
fs::path EditorialStore::KeepVersion(int documentId, Document& document, const fs::path& source)
{
    const fs::path kept = Keep(source, document.serverName, VersionFolder(documentId, document.versions.size() + 1));
    document.versions.push_back(kept);
    return kept;
}

fs::path EditorialStore::Keep(const fs::path& source, const std::wstring& name, const fs::path& folder)
{
    // filename() drops any folders in the name, so the file lands directly in the target folder.
    const fs::path target = FileFolder(folder) / fs::path(TwUTF8Conv::Narrow(name)).filename();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

// Like Keep, but the source is moved away. Used for uploaded files, so that a later upload of the
// same name cannot change one that is already stored.
fs::path EditorialStore::Take(const fs::path& source, const std::wstring& name, const fs::path& folder)
{
    const fs::path target = FileFolder(folder) / fs::path(TwUTF8Conv::Narrow(name)).filename();
    std::error_code moved;
    // The overload with an error code does not throw, which lets a failed rename fall back to the
    // copy. The source file then stays behind.
    fs::rename(source, target, moved);
    if (moved)  // another file system
        fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target;
}

// Finds the uploaded file that a request's item stands for. An item that is no attached file, one
// without a name and one whose file is not in the upload folder all give an empty path, which the
// callers test for.
fs::path EditorialStore::Received(const xsd__anyType* item) const
{
    const auto* file = dynamic_cast<const tws__attachedDataFile*>(item);
    if (file == nullptr)
        return {};
    // Only the last part of the sent name counts, so a client's full path is looked up directly in
    // fUploads.
    const fs::path name = fs::path(TwUTF8Conv::Narrow(file->mName)).filename();
    if (name.empty())
        return {};
    const fs::path path = fUploads / name;
    return fs::is_regular_file(path) ? path : fs::path();
}

void EditorialStore::Install(EditorialPeer& peer)
{
    // Received looks here for uploads, so it finds none before Install has run.
    fUploads = TwUTF8Conv::Narrow(peer.UploadFolder());
    const std::pair<int, CannedReply (EditorialStore::*)(const RecordedRequest&)> handlers[] = {
        {kCheckOut, &EditorialStore::CheckOut},
        {kDownloadDoc, &EditorialStore::DownloadDoc},
        {kDownloadDocVersion, &EditorialStore::DownloadDocVersion},
        {kLastDocument, &EditorialStore::LastDocument},
        {kDocumentInfo, &EditorialStore::DocumentInfo},
        {kUndoCheckOut, &EditorialStore::UndoCheckOut},
        {kSyncDocPages, &EditorialStore::SyncDocPages},
        {kUploadFile, &EditorialStore::UploadFile},
        {kCheckIn, &EditorialStore::CheckIn},
        {kUnlockDocument, &EditorialStore::Unlock},
        {kPutDocument, &EditorialStore::PutDocumentBack},
        {kUploadDocumentPreview, &EditorialStore::UploadDocumentPreview},
        {kGetPagePrintPreset, &EditorialStore::PagePrintPreset},
        {kVerifyBinaries, &EditorialStore::VerifyBinaries},
        {kCheckOutBinaries, &EditorialStore::CheckOutBinaries},
        {kUndoCheckoutBinaries, &EditorialStore::UndoCheckoutBinaries},
        {kImportBinaries, &EditorialStore::ImportBinaries},
        {kDeleteBinaries, &EditorialStore::DeleteBinaries},
        {kDownloadThumbnails, &EditorialStore::Thumbnails},
        {kBinaryInterchange, &EditorialStore::Interchange},
        {kCreateEI, &EditorialStore::CreateEI},
        {kObjectPreview, &EditorialStore::ObjectPreview},
        {kObjectPages, &EditorialStore::ObjectPages},
        {kObjectVersion, &EditorialStore::ObjectVersion},
        {kDownloadItemPreview, &EditorialStore::DownloadItemPreview},
        {kCheckDeletedObjects, &EditorialStore::CheckDeletedObjects},
        {kDownloadVirtualPath, &EditorialStore::DownloadVirtualPath},
        {kBinaryInfo, &EditorialStore::BinaryInfo},
        {kCheckBinaryExist, &EditorialStore::BinaryExist},
        {kCheckoutLibraries, &EditorialStore::CheckoutLibraries},
        {kCheckinLibraries, &EditorialStore::CheckinLibraries},
        {kDeleteLibraries, &EditorialStore::DeleteLibraries},
        {kImportLibraries, &EditorialStore::ImportLibraries},
        {kGetDocuments, &EditorialStore::GetDocuments},
        {kRegisterDocPages, &EditorialStore::RegisterDocPages},
        {kRegisterDocBoxes, &EditorialStore::RegisterDocBoxes},
        {kUndoGetDocuments, &EditorialStore::UndoGetDocuments},
        {kGetPresets, &EditorialStore::GetPresets},
        {kSetPresets, &EditorialStore::SetPresets},
        {kImportDocStyles, &EditorialStore::ImportDocStyles},
        {kCheckoutDocStyles, &EditorialStore::CheckoutDocStyles},
        {kCheckinDocStyles, &EditorialStore::CheckinDocStyles},
        {kDownloadDocStyles, &EditorialStore::DownloadDocStyles},
        {154, &EditorialStore::QueryDefinition},  // stored queries: EditorialStoreQueries.cpp
        {267, &EditorialStore::ExecuteQuery},
        {19, &EditorialStore::AuxDataInstPub},
        {kObjectStageInfo, &EditorialStore::ObjectStageInfo},
        {133, &EditorialStore::PagesToCheckout},  // item menus: EditorialStoreItemActions.cpp
        {171, &EditorialStore::SetProperty},
        {60, &EditorialStore::ModifyContentSequence},  // EditorialStoreItems.cpp
        {207, &EditorialStore::ModifyPageOrder},
        {130, &EditorialStore::AssignTask},
        {82, &EditorialStore::BinaryQueries},  // EditorialStoreDam.cpp
        {221, &EditorialStore::SearchObjects},  // property searches: EditorialStoreProperties.cpp
        {173, &EditorialStore::SearchObjects},
        {159, &EditorialStore::SearchObjects},
        {222, &EditorialStore::ConfigurationList},
        {174, &EditorialStore::ConfigurationList},
        {163, &EditorialStore::ConfigurationList},
        {191, &EditorialStore::LoadFilters},  // saved filters: EditorialStoreFilters.cpp
        {192, &EditorialStore::SaveFilter},
        {193, &EditorialStore::DeleteFilter},
    };
    // fLists holds an entry per code and key; the set reduces them to one handler for each code.
    // The codes come from the answers stored by now, which is why Load has to run first.
    std::set<int> listCodes;
    for (const auto& [key, answer] : fLists)
        listCodes.insert(key.first);
    for (int code : listCodes)
        peer.SetHandler(code, [this](const RecordedRequest& request) {
            std::lock_guard<std::mutex> guard(fLock);
            return ConfigurationList(request);
        });
    // The member pointer is captured by value, since the table is gone when Install returns.
    for (const auto& [code, handler] : handlers)
        peer.SetHandler(code, [this, handler](const RecordedRequest& request) {
            // Held for the whole handler, so a command sees and leaves the maps in one piece.
            std::lock_guard<std::mutex> guard(fLock);
            try {
                return (this->*handler)(request);
            } catch (const std::exception& error) {  // a file the store cannot copy
                // Any exception ends up as this refusal, also one from at() with an unknown id.
                // Changes the handler made before it threw are kept.
                return Refuse(request.command ? request.command->mCommandType : 0, kMissingFile,
                              TwUTF8Conv::Wide(error.what()));
            }
        });
}

// Pages ----------------------------------------------------------------------------------

namespace {

// A heap copy of the record's fields, every one of them filled.
tws__array* Fields(SoapData& record) { return static_cast<tws__array*>(record.GetPreparedArray()->Clone(nullptr)); }

tws__array* InfoDocRecord(int id, int version, const std::wstring& name, int type, int firstPage)
{
    SDInfoDoc record;
    record.SetId(id);
    record.SetVersion(version);
    record.SetName(name);
    record.SetDocumentType(type);
    record.SetFirstPageId(firstPage);
    return Fields(record);
}

}  // namespace

// Works in two passes. The first checks every page and entity and collects their documents; the
// second builds the records and takes the documents. A refusal therefore leaves the store as it
// was.
CannedReply EditorialStore::CheckOut(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    CheckOutAsked asked;
    asked.readOnly = params->GetBool(0);
    asked.layout = params->GetBool(1);
    asked.content = params->GetBool(2);
    asked.allEis = params->GetBool(7);
    const int user = UserOf(request);
    std::vector<int> documents;
    // Adds the page's document once, however many of its pages are asked for, or returns the
    // refusal when another user holds it. Read-only requests pass, since they take nothing.
    const auto add = [&](int pageId) -> std::optional<CannedReply> {
        const Document& document = fDocuments.at(fPages.at(pageId).document);
        if (!asked.readOnly && document.holder != 0 && document.holder != user)
            return Refuse(kCheckOut, kHeldByOther, L"The page is checked out by another user");
        if (std::find(documents.begin(), documents.end(), fPages.at(pageId).document) == documents.end())
            documents.push_back(fPages.at(pageId).document);
        return std::nullopt;
    };
    for (int pageId : Ints(params->GetArray(3))) {
        if (fPages.count(pageId) == 0)
            return Refuse(kCheckOut, kUnknownObject, L"No such page " + std::to_wstring(pageId));
        asked.pages.insert(pageId);
        if (auto refused = add(pageId))
            return *refused;
    }
    for (int entityId : Ints(params->GetArray(4))) {
        auto entity = fEntities.find(entityId);
        if (entity == fEntities.end() || fPages.count(entity->second.page) == 0)
            return Refuse(kCheckOut, kUnknownObject, L"No such entity " + std::to_wstring(entityId));
        asked.entities.insert(entityId);
        if (auto refused = add(entity->second.page))
            return *refused;
    }
    auto* list = new tws__array;
    for (int id : documents) {
        // The record has to be built before fLocalVersions changes below. For a user whose copy is
        // at version 2 of a document now at 4, it reports 4 and, as second version, 2; afterwards
        // the user counts as having 4.
        Append(*list, CheckOutRecord(id, user, asked));
        if (!asked.readOnly) {
            Document& document = fDocuments.at(id);
            for (auto& [entityId, entity] : fEntities) {
                if (fPages.count(entity.page) == 0 || fPages.at(entity.page).document != id)
                    continue;
                // document.holder still has its old value here. A new holder starts with no
                // entities taken, while a user who checks out more of a document already held
                // keeps those taken earlier.
                if (document.holder != user)
                    entity.layoutHolder = entity.contentHolder = 0;
                if (Takes(asked, entityId, entity)) {
                    // Layout and content are taken separately; the one that was not asked for
                    // keeps its holder.
                    entity.layoutHolder = asked.layout ? user : entity.layoutHolder;
                    entity.contentHolder = asked.content ? user : entity.contentHolder;
                }
            }
            // Set after the loop, which compares with the previous holder.
            document.holder = user;
            fLocalVersions[{id, user}] = static_cast<int>(document.versions.size());
        }
    }
    return CannedReply{Reply(kCheckOut, {list})};
}

// Tells whether a check-out takes an entity: by itself, by its page, or because all are asked for.
// A read-only one takes none. CheckOut and CheckOutRecord both use it, so the stored holders and
// the flags sent agree.
bool EditorialStore::Takes(const CheckOutAsked& asked, int entityId, const Entity& entity)
{
    return !asked.readOnly && (asked.allEis || asked.pages.count(entity.page) != 0 || asked.entities.count(entityId) != 0);
}

// Describes a document with its pages and entities for the client and changes nothing in the
// store.
tws__array* EditorialStore::CheckOutRecord(int id, int user, const CheckOutAsked& asked) const
{
    const Document& document = fDocuments.at(id);
    const int version = static_cast<int>(document.versions.size());
    SDInfoDoc record;
    record.SetId(id);
    record.SetVersion(version);
    record.SetName(document.serverName);
    record.SetDocumentType(document.type);
    record.SetFirstPageId(FirstPageOf(id));
    // The copy in the repository is named by document and version, which is
    // the name the client looks for as its local copy.
    wchar_t name[64];
    // Document 12 at version 3 gives "p12(00003)".
    std::swprintf(name, 64, L"p%d(%05d)", id, version);
    record.SetOverrideName(name);
    auto local = fLocalVersions.find({id, user});
    // 0 when the user has no copy yet or only wants to read.
    record.SetSecondVersion(asked.readOnly || local == fLocalVersions.end() ? 0 : local->second);

    std::vector<std::pair<int, int>> pages;  // (number, id)
    for (const auto& [pageId, page] : fPages)
        if (page.document == id)
            pages.emplace_back(page.number, pageId);
    // Sorts by page number, and pages with the same number by id.
    std::sort(pages.begin(), pages.end());
    for (size_t i = 0; i < pages.size(); ++i) {
        const int pageId = pages[i].second;
        SDInfoPages info;
        info.SetPageId(pageId);
        // Positions run from 1 without gaps while the order keeps the page's number: pages
        // numbered 5 and 8 get positions 1 and 2.
        info.SetPagePosition(static_cast<int>(i) + 1);
        info.SetPageOrder(pages[i].first);
        // The map is walked by rising id, so the page is given its entity with the lowest id; the
        // break keeps the later ones from replacing it.
        for (const auto& [entityId, entity] : fEntities)
            if (entity.page == pageId) {
                info.SetEIId(entityId);
                break;
            }
        record.AddInfoPages(info);
    }
    if (!pages.empty()) {
        // The lowest-numbered page stands for the whole document. A document without pages gets no
        // issue, and an unknown issue gives 0 for the CE id.
        const int issue = fPages.at(pages.front().second).issue;
        auto found = fIssues.find(issue);
        record.SetCEId(found != fIssues.end() ? found->second.first : 0);
        record.SetInstPubId(issue);
    }
    for (const auto& [entityId, entity] : fEntities) {
        // The count is tested first because at() would throw for an entity whose page is not
        // stored.
        if (fPages.count(entity.page) == 0 || fPages.at(entity.page).document != id)
            continue;
        const bool held = Takes(asked, entityId, entity);
        SDInfoEI ei;
        ei.SetEIId(entityId);
        // For a check-out of the layout only, a taken entity has the first flag and the editing
        // flag set and the second editing flag clear; for one not taken all three are clear.
        ei.SetFirstFlag(held);
        ei.SetEditing(held && asked.layout);
        ei.SetSecondEditing(held && asked.content);
        ei.SetPageId(entity.page);
        ei.SetDocumentId(id);
        ei.SetText(entity.name);
        ei.SetLinkedId(entityId);
        record.AddInfoEI(ei);
    }
    // Comes after the pages, because the CE id copied below is set there.
    auto styles = fDocuments.find(document.stylesDocument);
    if (document.stylesDocument != 0 && styles != fDocuments.end()) {
        record.SetPublicationId(document.stylesDocument);
        record.SetPublicationId2(record.GetCEId());
        record.SetRelatedFileName(styles->second.serverName);
    }
    return Fields(record);
}

// Returns the page with the lowest number, or 0 for a document without pages. Of two pages with
// the same number the lower id wins, as the comparison is strict and the map runs by id.
int EditorialStore::FirstPageOf(int documentId) const
{
    int firstPage = 0;
    for (const auto& [pageId, page] : fPages)
        if (page.document == documentId && (firstPage == 0 || page.number < fPages.at(firstPage).number))
            firstPage = pageId;
    return firstPage;
}

// Finds the document by its server name and not by id; if two share a name, the one with the lower
// id is sent. The file is the newest version.
CannedReply EditorialStore::DownloadDoc(const RecordedRequest& request)
{
    const std::wstring name = Params(request)->GetString(0);
    for (const auto& [id, document] : fDocuments)
        if (document.serverName == name)
            return CannedReply{Reply(kDownloadDoc), {Send(document.versions.back(), name)}};
    return Refuse(kDownloadDoc, kUnknownObject, L"No such document \"" + name + L"\"");
}

CannedReply EditorialStore::DownloadDocVersion(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    auto document = fDocuments.find(params->GetInt(0));
    const int version = params->GetInt(1);
    // The range is tested before the cast below; version 1 is element 0.
    if (document == fDocuments.end() || version < 1 || version > static_cast<int>(document->second.versions.size()))
        return Refuse(kDownloadDocVersion, kUnknownObject, L"No such document version");
    return CannedReply{Reply(kDownloadDocVersion),
                       {Send(document->second.versions[static_cast<size_t>(version - 1)], document->second.serverName)}};
}

CannedReply EditorialStore::LastDocument(const RecordedRequest& request)
{
    auto document = fDocuments.find(Params(request)->GetInt(0));
    if (document == fDocuments.end())
        return Refuse(kLastDocument, kUnknownObject, L"No such document");
    const Document& doc = document->second;
    SDInfoDoc record;
    record.SetId(document->first);
    record.SetVersion(static_cast<int>(doc.versions.size()));
    record.SetName(doc.serverName);
    record.SetDocumentType(doc.type);
    // The document's pages at their positions, in page-number order.
    std::vector<std::pair<int, int>> pages;  // (number, id)
    for (const auto& [pageId, page] : fPages)
        if (page.document == document->first)
            pages.emplace_back(page.number, pageId);
    std::sort(pages.begin(), pages.end());
    for (size_t i = 0; i < pages.size(); ++i) {
        SDInfoPages info;
        info.SetPageId(pages[i].second);
        info.SetPagePosition(static_cast<int>(i) + 1);
        info.SetPageOrder(pages[i].first);
        record.AddInfoPages(info);
    }
    // The file fills field 5 of the record at position 0. Nothing is checked out by this command.
    return CannedReply{Reply(kLastDocument, {Fields(record)}), {Send(doc.versions.back(), doc.serverName, {0, 5})}};
}

CannedReply EditorialStore::DocumentInfo(const RecordedRequest& request)
{
    const int id = Params(request)->GetInt(0);
    auto document = fDocuments.find(id);
    if (document == fDocuments.end())
        return Refuse(kDocumentInfo, kUnknownObject, L"No such document");
    return CannedReply{Reply(kDocumentInfo, {Int(id), Int(document->second.type),
                                             Int(static_cast<int>(document->second.versions.size()))})};
}

// The request names entities, but the document of each is released as a whole. Unknown entities
// and documents held by someone else are passed over, and the reply is a success all the same.
CannedReply EditorialStore::UndoCheckOut(const RecordedRequest& request)
{
    const int user = UserOf(request);
    for (int entityId : Ints(Params(request)->GetArray(0))) {
        auto entity = fEntities.find(entityId);
        if (entity == fEntities.end() || fPages.count(entity->second.page) == 0)
            continue;
        Document& document = fDocuments.at(fPages.at(entity->second.page).document);
        if (document.holder == user) {
            // The entities keep their layout and content holders. The next editing check-out
            // clears them, since a holder of 0 differs from its user.
            document.holder = 0;
            document.locked = false;
        }
    }
    return CannedReply{Reply(kUndoCheckOut)};
}

// Check-in ---------------------------------------------------------------------------------

CannedReply EditorialStore::SyncDocPages(const RecordedRequest& request)
{
    // First step of a check-in or a put: it locks the document and returns the page records with
    // their presets filled in. PutDocumentBack insists on that lock.
    const tws__array* params = Params(request);
    auto document = fDocuments.find(params->GetInt(0));
    // A document an engine registered is kept from its first put on.
    if (auto registered = fRegistered.find(params->GetInt(0));
        document == fDocuments.end() && registered != fRegistered.end()) {
        // Moves a name given by RegisterDocPages into fDocuments without a version yet, so the put
        // that follows stores version 1.
        Document made;
        made.serverName = registered->second;
        document = fDocuments.emplace(registered->first, made).first;
    }
    if (document == fDocuments.end())
        return Refuse(kSyncDocPages, kUnknownObject, L"No such document");
    // A document nobody has checked out is synchronised for the engine's put.
    if (document->second.holder != UserOf(request) && document->second.holder != 0)
        return Refuse(kSyncDocPages, kNotCheckedOut, L"The document is not checked out");
    document->second.locked = true;
    KeepSyncedStages(*params);
    auto* pages = new tws__array;
    for (tws__array* record : Records(params->GetArray(2))) {
        // The answer starts as a copy of the sent record, as that one belongs to the request. The
        // info object writes into this copy, so what it adds below travels with the answer.
        auto* answer = static_cast<tws__array*>(record->Clone(nullptr));
        SDInfoSyncDocPages info(answer);
        auto page = fPages.find(info.GetPageId());
        if (page != fPages.end() && !page->second.presets.empty()) {
            for (int presetId : page->second.presets) {
                const Preset& preset = fPresets[presetId];
                SDPresetInfo entry;
                entry.SetId(presetId);
                entry.SetName(preset.name);
                entry.SetValue(preset.version);
                info.AddPresetInfo(entry);
            }
            // The first preset of the page counts as its main one; PagePrintPreset picks the same.
            const Preset& main = fPresets[page->second.presets.front()];
            info.SetPresetId(page->second.presets.front());
            info.SetPresetName(main.name);
            info.SetPresetValue(main.version);
        }
        Append(*pages, answer);
    }
    // An editor document set by SetRelatedEditorDocument is described at position 1 with its id at
    // 3. If none is set, or it is not stored, these are empty and 0.
    auto related = fRelatedEditor.find(document->first);
    auto editor = related != fRelatedEditor.end() ? fDocuments.find(related->second) : fDocuments.end();
    if (editor == fDocuments.end())
        return CannedReply{Reply(kSyncDocPages, {pages, Empty(), Bool(false), Int(0)})};
    const Document& editorDoc = editor->second;
    return CannedReply{Reply(kSyncDocPages,
                             {pages,
                              InfoDocRecord(editor->first, static_cast<int>(editorDoc.versions.size()),
                                            editorDoc.serverName, editorDoc.type, 0),
                              Bool(false), Int(editor->first)})};
}

// Parks one file for the user; no document changes until CheckIn collects the parked files. Unlock
// throws them away.
CannedReply EditorialStore::UploadFile(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const fs::path received = Received(params->GetItem(0));
    if (received.empty())
        return Refuse(kUploadFile, kMissingFile, L"No file came with the upload");
    const tws__attachedDataFile* item = params->GetAttachedFile(0);
    // The type sent with the file itself goes before the one in the item's own field. CheckIn
    // recognises the page document by it.
    const std::string kind =
        item->file != nullptr && item->file->type != nullptr ? std::string(item->file->type) : std::string(item->mFileType);
    // Moved out of the upload folder at once, so a second upload with the same name does not
    // replace it.
    fUploadsByUser[UserOf(request)].push_back(Upload{kind, Take(received, TwUTF8Conv::Wide(received.filename().string()))});
    return CannedReply{Reply(kUploadFile)};
}

namespace {

// Each entity's content as a check-in or a put describes it (field 13 of
// its record), beside the version's files.
void KeepEntityContents(const tws__array* records, const fs::path& folder)
{
    for (tws__array* record : Records(records)) {
        const SDInfoEI entity(record);
        // An entity without content leaves no file; for entity 40 it is "ei-40.xml". The folder
        // must exist already, which is why both callers first store the document file with Take.
        int size = 0;
        const unsigned char* xml = record->GetBinary(13, size);
        if (xml != nullptr && size > 0)
            std::ofstream(folder / ("ei-" + std::to_string(entity.GetEIId()) + ".xml"), std::ios::binary)
                .write(reinterpret_cast<const char*>(xml), size);
    }
}

}  // namespace

// Turns the files the user uploaded into a new version of the document. Parameter 1 describes the
// document, 10 its entities, and 0 says whether the check-out goes on. It needs the user's
// check-out and at least one uploaded page document.
CannedReply EditorialStore::CheckIn(const RecordedRequest& request)
{
    const int user = UserOf(request);
    const SDInfoDoc sent(Params(request)->GetArray(1));
    auto document = fDocuments.find(sent.GetId());
    if (document == fDocuments.end())
        return Refuse(kCheckIn, kUnknownObject, L"No such document");
    Document& doc = document->second;
    if (doc.holder != user)
        return Refuse(kCheckIn, kNotCheckedOut, L"The document is not checked out");
    std::vector<Upload>& uploads = fUploadsByUser[user];
    // Searched from the end, so the last page document uploaded counts if there are several.
    auto page = std::find_if(uploads.rbegin(), uploads.rend(),
                             [](const Upload& upload) { return upload.kind == kPageDocumentKind; });
    if (page == uploads.rend())
        return Refuse(kCheckIn, kNothingUploaded, L"The page document was not uploaded");
    // The new version keeps its files together, named as they came.
    const fs::path folder = VersionFolder(document->first, doc.versions.size() + 1);
    doc.versions.push_back(Take(page->file, doc.serverName, folder));
    const int version = static_cast<int>(doc.versions.size());
    // Earlier uploads of the page document are skipped here and forgotten with the clear below.
    for (const Upload& upload : uploads)
        if (upload.kind != kPageDocumentKind)
            doc.versionFiles[version].emplace_back(
                upload.kind, Take(upload.file, TwUTF8Conv::Wide(upload.file.filename().string()), folder));
    KeepEntityContents(Params(request)->GetArray(10), folder);
    if (!Params(request)->GetBool(0))  // a revision keeps the check-out
        doc.holder = 0;
    doc.locked = false;
    // The next check-in must not find the files of this one.
    uploads.clear();
    // The user's own copy is what was just sent, so the next check-out reports this version as the
    // one the user has.
    fLocalVersions[{document->first, user}] = version;
    return CannedReply{Reply(kCheckIn, {InfoDocRecord(document->first, version, doc.serverName, doc.type, 0)})};
}

// Stores a new version from files that come with the request itself, unlike CheckIn, which takes
// those uploaded before. It asks for the lock set by SyncDocPages instead of a holder.
CannedReply EditorialStore::PutDocumentBack(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const tws__array* sent = params->GetArray(0);
    // SDInfoDoc takes a non-const array; the cast is only used to read the id.
    auto document = sent != nullptr ? fDocuments.find(SDInfoDoc(const_cast<tws__array*>(sent)).GetId()) : fDocuments.end();
    if (document == fDocuments.end())
        return Refuse(kPutDocument, kUnknownObject, L"No such document");
    Document& doc = document->second;
    if (!doc.locked)
        return Refuse(kPutDocument, kNotCheckedOut, L"The document was not synchronised");
    // Field 5 of the document record carries the file, the same place LastDocument sends it in.
    const fs::path file = Received(sent->GetItem(5));
    if (file.empty())
        return Refuse(kPutDocument, kNothingUploaded, L"The document file did not come");
    // The new version keeps its files together, named as they came.
    const fs::path folder = VersionFolder(document->first, doc.versions.size() + 1);
    doc.versions.push_back(Take(file, doc.serverName, folder));
    const int version = static_cast<int>(doc.versions.size());
    // Previews whose file did not arrive are left out and do not stop the put.
    for (tws__array* preview : Records(params->GetArray(2)))
        if (const fs::path pdf = Received(preview->GetItem(2)); !pdf.empty())
            doc.versionFiles[version].emplace_back(
                "PrevioPDF", Take(pdf, TwUTF8Conv::Wide(pdf.filename().string()), folder));
    KeepEntityContents(params->GetArray(1), folder);
    if (!params->GetBool(5))  // not kept open: the engine is done with it
        doc.holder = 0;
    doc.locked = false;
    // From now on the document is an ordinary one, and RegisteredName returns an empty text for
    // it.
    fRegistered.erase(document->first);
    return CannedReply{Reply(kPutDocument, {InfoDocRecord(document->first, version, doc.serverName, doc.type, 0)})};
}

CannedReply EditorialStore::UploadDocumentPreview(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const fs::path received = Received(params->GetItem(0));
    if (received.empty())
        return Refuse(kUploadDocumentPreview, kMissingFile, L"No file came with the preview");
    const int user = params->GetInt(1);
    // The number kept with the file is parameter 1 and not the request's own user.
    fDocumentPreviews.emplace_back(user, Take(received, TwUTF8Conv::Wide(received.filename().string())));
    return CannedReply{Reply(kUploadDocumentPreview)};
}

CannedReply EditorialStore::PagePrintPreset(const RecordedRequest& request)
{
    auto page = fPages.find(Params(request)->GetInt(0));
    if (page == fPages.end())
        return Refuse(kGetPagePrintPreset, kUnknownObject, L"No such page");
    // A page without presets is answered with id 0 and an empty name and not refused; only an
    // unknown page is.
    if (page->second.presets.empty())
        return CannedReply{Reply(kGetPagePrintPreset, {Int(0), Text(L""), Int(0), Empty(), Empty(), Text(L"")})};
    const int id = page->second.presets.front();
    const Preset& preset = fPresets[id];
    return CannedReply{Reply(kGetPagePrintPreset, {Int(id), Text(preset.name), Int(preset.version), Empty(), Empty(),
                                                   Text(L"")})};
}

CannedReply EditorialStore::VerifyBinaries(const RecordedRequest& request)
{
    // True unless one of the ids was marked by SetBinaryInOpenStage. An empty list and unknown ids
    // therefore give true.
    bool closing = true;
    for (int id : Ints(Params(request)->GetArray(0)))
        closing = closing && fOpenStageBinaries.count(id) == 0;
    return CannedReply{Reply(kVerifyBinaries, {Bool(closing)})};
}

void EditorialStore::SetBinaryInOpenStage(int binaryId)
{
    std::lock_guard<std::mutex> guard(fLock);
    fOpenStageBinaries.insert(binaryId);
}

std::vector<std::pair<int, fs::path>> EditorialStore::DocumentPreviews() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fDocumentPreviews;
}

// Ends the lock but not the check-out: the holder stays. Documents another user holds are passed
// over.
CannedReply EditorialStore::Unlock(const RecordedRequest& request)
{
    for (int id : Ints(Params(request)->GetArray(0))) {
        auto document = fDocuments.find(id);
        if (document != fDocuments.end() &&
            (document->second.holder == UserOf(request) || document->second.holder == 0))
            document->second.locked = false;
    }
    // Drops whatever the user had uploaded, also files meant for a document not named in this
    // request.
    fUploadsByUser.erase(UserOf(request));
    return CannedReply{Reply(kUnlockDocument)};
}

// Binaries -------------------------------------------------------------------------------

namespace {

// A heap record (SDInfoBinaries, SDLibrary) of an object's id and name.
template <class RecordType>
tws__array* NamedRecord(int id, const std::wstring& name)
{
    RecordType record;
    record.SetId(id);
    record.SetName(name);
    return Fields(record);
}

// Checks binaries or libraries out to the user, each file in its record's
// file field; refused as a whole when one is unknown or (unless read-only)
// another user's.
template <class RecordType, int kFileField, class Object>
CannedReply CheckOutFiles(std::map<int, Object>& objects, int code, const std::wstring& what,
                          const std::vector<int>& ids, bool readOnly, int user,
                          const std::function<void(tws__CResponseData&)>& finish = {},
                          const std::function<std::wstring(int, const Object&)>& fileName = {})
{
    // All ids are checked before the first holder is set, so a refusal takes nothing.
    for (int id : ids) {
        auto object = objects.find(id);
        if (object == objects.end())
            return Refuse(code, EditorialStore::kUnknownObject, L"No such " + what + L" " + std::to_wstring(id));
        if (!readOnly && object->second.holder != 0 && object->second.holder != user)
            return Refuse(code, EditorialStore::kHeldByOther, L"The " + what + L" is checked out by another user");
    }
    auto* list = new tws__array;
    CannedReply reply;
    for (int id : ids) {
        Object& object = objects.at(id);
        if (!readOnly)
            object.holder = user;
        // list->__sizeitem is the index the record gets from the Append below, so the place must
        // be made first. For the second of two binaries it is {0, 1, 3}.
        reply.files.push_back(
            Send(object.file, fileName ? fileName(id, object) : object.name, {0, list->__sizeitem, kFileField}));
        Append(*list, NamedRecord<RecordType>(id, object.name));
    }
    // finish runs when all the holders are set, so the objects it describes show the new state.
    auto data = Reply(code, {list});
    if (finish)
        finish(*data);
    reply.data = data;
    return reply;
}

}  // namespace

CannedReply EditorialStore::CheckOutBinaries(const RecordedRequest& request)
{
    return CheckOutFiles<SDInfoBinaries, 3>(fBinaries, kCheckOutBinaries, L"binary", Ints(Params(request)->GetArray(0)),
                                         false, UserOf(request));
}

CannedReply EditorialStore::UndoCheckoutBinaries(const RecordedRequest& request)
{
    // Only the user's own check-outs end; other ids are ignored without an error.
    for (int id : Ints(Params(request)->GetArray(0))) {
        auto binary = fBinaries.find(id);
        if (binary != fBinaries.end() && binary->second.holder == UserOf(request))
            binary->second.holder = 0;
    }
    return CannedReply{Reply(kUndoCheckoutBinaries)};
}

// Makes a staged import visible. An empty name or file keeps the present one, while file type and
// stage are overwritten in any case.
void EditorialStore::CommitBinary(const StagedBinary& staged, int userId)
{
    Binary& binary = fBinaries[staged.id];
    if (!staged.name.empty())
        binary.name = staged.name;
    if (!staged.file.empty())
        binary.file = staged.file;
    binary.fileType = staged.fileType;
    binary.stage = staged.stage;
    // An import ends the user's check-out of that binary.
    if (binary.holder == userId)
        binary.holder = 0;
}

// Checks and stages all records of the request before committing any. Without a transaction they
// are committed at the end of the call; within one they wait for the request that ends it.
CannedReply EditorialStore::ImportBinaries(const RecordedRequest& request)
{
    const tws__CRequest& command = *request.command;
    const int user = UserOf(request);
    const tws__array* params = Params(request);
    const bool replace = params->GetBool(1);
    // 0 stands for no transaction, both here and in the reply.
    int transaction = 0;
    if (command.mTransaction == kTransactionContinue || command.mTransaction == kTransactionEnd) {
        transaction = command.mTransactionId;
        if (fTransactions.count(transaction) == 0)
            return Refuse(kImportBinaries, kNoSuchTransaction, L"No such transaction");
    }
    auto fail = [&](int code, const std::wstring& message) {
        // Gives up what earlier requests of the transaction staged too. In the request that begins
        // one the id is still 0, so there is nothing to drop.
        if (transaction != 0)
            fTransactions.erase(transaction);  // the whole upload fails
        return Refuse(kImportBinaries, code, message);
    };
    std::vector<StagedBinary> staged;
    for (tws__array* fields : Records(params->GetArray(0))) {
        const SDInfoBinaries record(fields);
        StagedBinary binary;
        binary.replace = replace;
        binary.id = record.GetId();
        binary.name = record.GetName();
        binary.fileType = record.GetFileTypeId();
        binary.stage = record.GetUploadValue();
        // The editable file, else the exchange file; an existing binary may
        // come without a file when its exchange file becomes its editable one.
        fs::path received = Received(record.GetValueField(3));
        if (received.empty())
            received = Received(record.GetValueField(9));
        // Either the request replaces, or the record names an id above 0; otherwise it is a new
        // binary.
        const bool existing = replace || binary.id > 0;
        if (received.empty() && !(existing && record.GetThumbnailsIncluded()))
            return fail(kMissingFile, L"No file came with the binary");
        if (existing) {
            auto existing = fBinaries.find(binary.id);
            if (existing == fBinaries.end())
                return fail(kUnknownObject, L"No such binary " + std::to_wstring(binary.id));
            if (existing->second.holder != 0 && existing->second.holder != user)
                return fail(kHeldByOther, L"The binary is checked out by another user");
        } else {
            // The id is taken now, since the reply names it even if the commit comes later. An
            // import that fails afterwards leaves a gap in the ids.
            binary.id = fNextBinary++;
        }
        // The file is copied under the binary's name, or under its own when the record has none.
        // An empty path is left for CommitBinary, which then keeps the file there is.
        if (!received.empty())
            binary.file =
                Keep(received, binary.name.empty() ? TwUTF8Conv::Wide(received.filename().string()) : binary.name);
        staged.push_back(binary);
    }
    // Opened only when all records have passed, so a refused first request leaves no transaction
    // behind.
    if (command.mTransaction == kTransactionBegin) {
        transaction = fNextTransaction++;
        fTransactions[transaction] = {};
    }
    auto* list = new tws__array;
    for (const StagedBinary& binary : staged)
        Append(*list, NamedRecord<SDInfoBinaries>(binary.id, binary.name));
    // With one binary sent at the beginning, one in between and one at the end, none exists in
    // fBinaries until the third request, which commits them in the order they came.
    if (transaction != 0) {
        std::vector<StagedBinary>& pending = fTransactions[transaction];
        pending.insert(pending.end(), staged.begin(), staged.end());
        if (command.mTransaction == kTransactionEnd) {
            for (const StagedBinary& binary : pending)
                CommitBinary(binary, user);
            fTransactions.erase(transaction);
        }
    } else {
        for (const StagedBinary& binary : staged)
            CommitBinary(binary, user);
    }
    // The names and ids go to position 1, behind an empty item. The transaction id tells the
    // client what to send with its next request.
    auto reply = Reply(kImportBinaries, {Empty(), list});
    reply->mTransactionId = transaction;
    return CannedReply{reply};
}

// Refused while another user holds the binary. Only the entry goes; its files stay in the work
// folder.
CannedReply EditorialStore::DeleteBinaries(const RecordedRequest& request)
{
    const int id = Params(request)->GetInt(0);
    auto binary = fBinaries.find(id);
    if (binary == fBinaries.end())
        return Refuse(kDeleteBinaries, kUnknownObject, L"No such binary " + std::to_wstring(id));
    if (binary->second.holder != 0 && binary->second.holder != UserOf(request))
        return Refuse(kDeleteBinaries, kHeldByOther, L"The binary is checked out by another user");
    fBinaries.erase(binary);
    return CannedReply{Reply(kDeleteBinaries)};
}

CannedReply EditorialStore::Thumbnails(const RecordedRequest& request)
{
    const tws__array* list = Params(request)->GetArray(0);
    // Only the first record of the list is looked at. An unknown binary and one without a
    // thumbnail get the same refusal.
    const SDInfoBinaries asked(list != nullptr ? list->GetArray(0) : nullptr);
    auto binary = fBinaries.find(asked.GetId());
    if (binary == fBinaries.end() || binary->second.thumbnail.empty())
        return Refuse(kDownloadThumbnails, kUnknownObject, L"No thumbnail");
    return CannedReply{Reply(kDownloadThumbnails),
                       {Send(binary->second.thumbnail, L"thumb-" + std::to_wstring(binary->first) + L".jpg")}};
}

CannedReply EditorialStore::Interchange(const RecordedRequest& request)
{
    auto binary = fBinaries.find(Params(request)->GetInt(0));
    if (binary == fBinaries.end())
        return Refuse(kBinaryInterchange, kUnknownObject, L"No such binary");
    return CannedReply{Reply(kBinaryInterchange), {Send(binary->second.file, binary->second.name)}};
}

// Adds an entity to the page in parameter 7 with the name in parameter 1. fContents, if set, is
// told the new id and parameter 9, so that it can hold the entity's content.
CannedReply EditorialStore::CreateEI(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const int id = fNextEntity++;
    fEntities[id] = Entity{params->GetInt(7), params->GetString(1)};
    if (fContents != nullptr)
        fContents->AddEntity(id, params->GetInt(9));
    // Parameter 15 gives the type when it is not 0, otherwise parameter 8.
    const int type = params->GetInt(15) != 0 ? params->GetInt(15) : params->GetInt(8);
    // The new EI's id, its content's id, its type and the id it is linked
    // under.
    return CannedReply{Reply(kCreateEI, {Int(id), Int(id + kContentIdOffset), Int(type), Int(id)})};
}

CannedReply EditorialStore::ObjectPreview(const RecordedRequest& request)
{
    const std::wstring name = Params(request)->GetString(0);
    auto preview = fPreviews.find(name);
    if (preview == fPreviews.end())
        return Refuse(kObjectPreview, kUnknownObject, L"No such preview " + name);
    return CannedReply{Reply(kObjectPreview), {Send(preview->second, name)}};
}

CannedReply EditorialStore::ObjectPages(const RecordedRequest& request)
{
    // The request may list several objects; the pages of the first one are returned.
    const std::vector<tws__array*> objects = Records(Params(request)->GetArray(0));
    if (objects.empty())
        return Refuse(kObjectPages, kUnknownObject, L"No object asked for");
    const SDObject object(objects.front());
    auto pages = fDocumentPageSides.find(object.GetId());
    if (pages == fDocumentPageSides.end())
        return Refuse(kObjectPages, kUnknownObject, L"No such document " + std::to_wstring(object.GetId()));
    auto* list = new tws__array;
    int listed = 0;
    for (const auto& [number, side] : pages->second) {
        // The document's page of that number where the store holds one.
        int pageId = object.GetId() * 1000 + ++listed;
        for (const auto& [id, page] : fPages)
            if (page.document == object.GetId() && page.number == number)
                pageId = id;
        // The record has 20 fields: the type at 0, the id at 1, the side at 9 and the page number
        // at 19. The loop fills in the rest as empty, which keeps those two at their places.
        tws__array* record = List({Int(kPageObjectType), Int(pageId)});
        for (int field = 2; field < 20; ++field)
            Append(*record, field == 9 ? Int(side) : field == 19 ? Int(number) : Empty());
        Append(*list, record);
    }
    return CannedReply{Reply(kObjectPages, {list})};
}

CannedReply EditorialStore::ObjectVersion(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    // The request gives the id first and the type second; the map's key has them the other way
    // round.
    auto preview = fItemPreviews.find({params->GetInt(1), params->GetInt(0)});
    if (preview == fItemPreviews.end())
        return Refuse(kObjectVersion, kUnknownObject, L"No preview of object " + std::to_wstring(params->GetInt(0)));
    return CannedReply{Reply(kObjectVersion, {Int(preview->second.version)})};
}

CannedReply EditorialStore::DownloadItemPreview(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    auto preview = fItemPreviews.find({params->GetInt(1), params->GetInt(0)});
    if (preview == fItemPreviews.end())
        return Refuse(kDownloadItemPreview, kUnknownObject,
                      L"No preview of object " + std::to_wstring(params->GetInt(0)));
    const std::wstring& name = preview->second.name;
    // Position 0 is left null because the file itself goes there, as its place {0} says.
    return CannedReply{Reply(kDownloadItemPreview, {nullptr, Text(name)}), {Send(preview->second.file, name, {0})}};
}

void EditorialStore::PutItemPreview(int type, int id, int version, const std::wstring& name,
                                    const std::filesystem::path& file)
{
    std::lock_guard<std::mutex> guard(fLock);
    // The path is stored as given and nothing is copied, so the caller's file has to stay where it
    // is.
    fItemPreviews[{type, id}] = ItemPreview{version, name, file};
}

void EditorialStore::SetDocumentPageSides(int documentId, const std::vector<std::pair<int, int>>& pages)
{
    std::lock_guard<std::mutex> guard(fLock);
    fDocumentPageSides[documentId] = pages;
}

CannedReply EditorialStore::CheckDeletedObjects(const RecordedRequest& request)
{
    auto* gone = new tws__array;
    for (tws__array* record : Records(Params(request)->GetArray(0))) {
        const SDObject object(record);
        // Only objects of the entity type are tested; others are not reported, whether they exist
        // or not.
        if (object.GetObjectType() == kEIObjectType && fEntities.count(object.GetId()) == 0)
            Append(*gone, List({Int(object.GetId()), Int(kEIObjectType), Empty(), Int(14)}));
    }
    return CannedReply{Reply(kCheckDeletedObjects, {gone})};
}

CannedReply EditorialStore::DownloadVirtualPath(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    auto file = fVirtualFiles.find(params->GetInt(0));
    // Both the id and the path must match the stored entry; a known id with another path is
    // refused.
    if (file == fVirtualFiles.end() || file->second.path != params->GetString(1))
        return Refuse(kDownloadVirtualPath, kUnknownObject, L"No such virtual path");
    return CannedReply{Reply(kDownloadVirtualPath), {Send(file->second.file, file->second.name)}};
}

// The entity is gone for the next request, and CheckDeletedObjects reports it to a client that
// asks.
void EditorialStore::RemoveEntity(int entityId)
{
    std::lock_guard<std::mutex> guard(fLock);
    fEntities.erase(entityId);
}

bool EditorialStore::EntityExists(int entityId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fEntities.count(entityId) != 0;
}

CannedReply EditorialStore::BinaryInfo(const RecordedRequest& request)
{
    auto binary = fBinaries.find(Params(request)->GetInt(0));
    if (binary == fBinaries.end())
        return Refuse(kBinaryInfo, kUnknownObject, L"No such binary");
    const Binary& found = binary->second;
    // Position 0 is the user who holds the binary, or 0. Position 2 is its name and 3 the name of
    // the stored file, which may differ.
    return CannedReply{Reply(kBinaryInfo, {Int(found.holder), Empty(), Text(found.name),
                                           Text(TwUTF8Conv::Wide(found.file.filename().string())), Empty(),
                                           Int(found.fileType), Bool(false), Int(found.stage)})};
}

CannedReply EditorialStore::BinaryExist(const RecordedRequest& request)
{
    // Returns those of the asked ids that exist, in the order asked; an unknown one is simply
    // missing.
    auto* list = new tws__array;
    for (int id : Ints(Params(request)->GetArray(0)))
        if (fBinaries.count(id) != 0)
            Append(*list, Int(id));
    return CannedReply{Reply(kCheckBinaryExist, {list})};
}

// Libraries ------------------------------------------------------------------------------

// The server object of a library (type 8): its id, name, version, the user
// who holds it and its auxiliary values (definition id, name, kind, shown,
// editable, value, -, list id).
tws__array* EditorialStore::LibraryObject(int id, const Library& library)
{
    xsd__anyType* auxData = nullptr;
    // A library without auxiliary values carries an empty item there and not an empty list.
    if (library.auxData.empty()) {
        auxData = Empty();
    } else {
        auto* values = new tws__array;
        for (const AuxValue& aux : library.auxData)
            Append(*values, List({Int(aux.definition), Text(aux.name), Int(aux.kind), Bool(true), Bool(true),
                                  Text(aux.value), Empty(), Int(aux.list), Empty(), Empty(), Empty()}));
        auxData = values;
    }
    return List({Int(8), Int(id), Empty(), Empty(), Empty(), Text(library.name), Int(library.version),
                 Int(library.holder), auxData});
}

// The reply names the checked-out libraries as modified objects.
CannedReply EditorialStore::CheckoutLibraries(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const std::vector<int> ids = Ints(params->GetArray(0));
    const bool readOnly = params->GetBool(1);
    const int user = UserOf(request);
    // The last argument is wrapped in a std::function here because the template deduces Object
    // from that type, which it cannot do from a plain function pointer.
    return CheckOutFiles<SDLibrary, 2>(
        fLibraries, kCheckoutLibraries, L"library", ids, readOnly, user, [&](tws__CResponseData& reply) {
            auto* modified = new tws__array;
            for (int id : ids) {
                // Remembered so that CheckinLibraries accepts this user's undo although the user
                // is not the holder.
                if (readOnly)
                    fLibraries.at(id).readers.insert(user);
                Append(*modified, LibraryObject(id, fLibraries.at(id)));
            }
            SetUpdateGroup(reply, modified, List({}), List({}));
        },
        std::function<std::wstring(int, const Library&)>(LibraryFileName));
}

// A library's file goes out under its name with the version before the
// extension (and before the id in parentheses that ends some names, which
// the client drops): "Adverts(40).indl" at version 2 is sent as
// "Adverts-V2(40).indl".
std::wstring EditorialStore::LibraryFileName(int id, const Library& library)
{
    // For id 40 the stem "Adverts(40)" ends in the marker "(40)", which moves to the front of the
    // extension. Another number in parentheses stays: "Adverts(7).indl" becomes
    // "Adverts(7)-V2.indl".
    const std::filesystem::path name(library.name);
    std::wstring stem = name.stem().wstring();
    std::wstring tail = name.extension().wstring();
    const std::wstring marker = L"(" + std::to_wstring(id) + L")";
    // A stem that is nothing but the marker is left alone, so a name does not start with the
    // version: "(40).indl" gives "(40)-V2.indl".
    if (stem.size() > marker.size() && stem.compare(stem.size() - marker.size(), marker.size(), marker) == 0) {
        stem.resize(stem.size() - marker.size());
        tail = marker + tail;
    }
    return stem + L"-V" + std::to_wstring(library.version) + tail;
}

// Parameter 1 makes it an undo, which needs no file; parameter 2 asks for a new version. The first
// loop checks all libraries and the second changes them, so a refusal leaves all of them
// unchanged.
CannedReply EditorialStore::CheckinLibraries(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const bool undo = params->GetBool(1);
    const bool newVersion = params->GetBool(2);
    const int user = UserOf(request);
    const std::vector<tws__array*> records = Records(params->GetArray(0));
    for (tws__array* fields : records) {
        const SDLibrary record(fields);
        auto library = fLibraries.find(record.GetId());
        if (library == fLibraries.end())
            return Refuse(kCheckinLibraries, kUnknownObject, L"No such library");
        // A user who only reads holds nothing but may still give the copy back; an upload needs
        // the holder.
        const bool readOnlyCopy = undo && library->second.readers.count(user) != 0;
        if (library->second.holder != user && !readOnlyCopy)
            return Refuse(kCheckinLibraries, kNotCheckedOut, L"The library is not checked out");
        if (!undo && Received(record.GetValueField(2)).empty())
            return Refuse(kCheckinLibraries, kMissingFile, L"No file came with the library");
    }
    for (tws__array* fields : records) {
        const SDLibrary record(fields);
        Library& library = fLibraries.at(record.GetId());
        if (!undo) {
            // The copy goes to a new folder. Without a new version the file is replaced and the
            // version number stays.
            library.file = Keep(Received(record.GetValueField(2)), library.name);
            if (newVersion)
                ++library.version;
        }
        // A new version is the user's still (the client opens it again
        // for editing).
        if (library.holder == user && (undo || !newVersion))
            library.holder = 0;
        // An undo ends both kinds of check-out, reading and editing.
        if (undo)
            library.readers.erase(user);
    }
    return CannedReply{Reply(kCheckinLibraries)};
}

CannedReply EditorialStore::DeleteLibraries(const RecordedRequest& request)
{
    // Unknown ids are ignored in both loops, while one library held by another user refuses the
    // whole request before anything is deleted.
    const std::vector<int> ids = Ints(Params(request)->GetArray(0));
    for (int id : ids) {
        auto library = fLibraries.find(id);
        if (library != fLibraries.end() && library->second.holder != 0 && library->second.holder != UserOf(request))
            return Refuse(kDeleteLibraries, kHeldByOther, L"The library is checked out by another user");
    }
    auto* deleted = new tws__array;
    for (int id : ids) {
        const auto library = fLibraries.find(id);
        if (library == fLibraries.end())
            continue;
        // Described before the erase, which ends the life of the library it refers to.
        Append(*deleted, LibraryObject(id, library->second));
        fLibraries.erase(library);
    }
    auto reply = Reply(kDeleteLibraries);
    // The three lists are the modified, the created and the deleted objects, in that order;
    // CheckoutLibraries fills the first and ImportLibraries the second.
    SetUpdateGroup(*reply, List({}), List({}), deleted);
    return CannedReply{reply};
}

CannedReply EditorialStore::ImportLibraries(const RecordedRequest& request)
{
    // Collected first, so that a missing file refuses the request before any library or id is
    // made.
    std::vector<std::pair<std::wstring, fs::path>> imported;
    for (tws__array* fields : Records(Params(request)->GetArray(0))) {
        const SDLibrary record(fields);
        const fs::path received = Received(record.GetValueField(2));
        if (received.empty())
            return Refuse(kImportLibraries, kMissingFile, L"No file came with the library");
        std::wstring name = record.GetName();
        // A record without a name takes the name of its file.
        if (name.empty())
            name = TwUTF8Conv::Wide(received.filename().string());
        imported.emplace_back(name, received);
    }
    // The reply's update group brings the new libraries into the client's
    // lists.
    tws__array* created = List({});
    for (const auto& [name, received] : imported) {
        const int id = fNextLibrary++;
        Library& library = fLibraries[id];
        library.name = name;
        library.file = Keep(received, name);
        Append(*created, LibraryObject(id, library));
    }
    auto reply = Reply(kImportLibraries);
    SetUpdateGroup(*reply, List({}), created, List({}));
    return CannedReply{reply};
}

// Documents and styles documents -------------------------------------------------------------

namespace {

// The character styles of a request's list of SDCharacterStyleInfo records.
std::vector<std::pair<std::wstring, std::wstring>> StyleInfos(const tws__array* list)
{
    std::vector<std::pair<std::wstring, std::wstring>> styles;
    for (tws__array* fields : Records(list))
        styles.emplace_back(fields->GetString(0), fields->GetString(1));
    return styles;
}

// Keeps the order in which the ids were first asked for, which becomes the order of the documents
// in the reply.
void AddOnce(std::vector<int>& ids, int id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

}  // namespace

// Pages, documents and entities in parameters 0 to 2 are all traced to their documents, each of
// which is sent once. No holder is set, and an unknown id in any list refuses the request.
CannedReply EditorialStore::GetDocuments(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    std::vector<int> documents;
    for (int pageId : Ints(params->GetArray(0))) {
        auto page = fPages.find(pageId);
        if (page == fPages.end())
            return Refuse(kGetDocuments, kUnknownObject, L"No such page " + std::to_wstring(pageId));
        AddOnce(documents, page->second.document);
    }
    for (int documentId : Ints(params->GetArray(1))) {
        if (fDocuments.count(documentId) == 0)
            return Refuse(kGetDocuments, kUnknownObject, L"No such document " + std::to_wstring(documentId));
        AddOnce(documents, documentId);
    }
    for (int entityId : Ints(params->GetArray(2))) {
        auto entity = fEntities.find(entityId);
        if (entity == fEntities.end() || fPages.count(entity->second.page) == 0)
            return Refuse(kGetDocuments, kUnknownObject, L"No such entity " + std::to_wstring(entityId));
        AddOnce(documents, fPages.at(entity->second.page).document);
    }
    // The engine takes these entities to change them.
    const std::vector<int> askedEntities = Ints(params->GetArray(2));
    const bool allEntities = params->GetBool(5);
    auto* list = new tws__array;
    SDArrayInfoEI entities;
    CannedReply reply;
    for (int id : documents) {
        const Document& document = fDocuments.at(id);
        SDGDInfoDoc record;
        record.SetId(id);
        record.SetVersion(static_cast<int>(document.versions.size()));
        record.SetFirstPageId(FirstPageOf(id));
        // The index is that of the record appended next, so the file fills field 2 of its own
        // document's record.
        reply.files.push_back(Send(document.versions.back(), document.serverName, {0, list->__sizeitem, 2}));
        Append(*list, Fields(record));
        for (const auto& [entityId, entity] : fEntities) {
            auto page = fPages.find(entity.page);
            if (page == fPages.end() || page->second.document != id)
                continue;
            SDInfoEI info;
            info.SetEIId(entityId);
            info.SetPageId(entity.page);
            info.SetDocumentId(id);
            info.SetText(entity.name);
            // Being taken shows only in this reply: the stored editing flags are read below but
            // not changed.
            const bool taken = allEntities || std::find(askedEntities.begin(), askedEntities.end(), entityId) !=
                                                  askedEntities.end();
            info.SetEditing(entity.editing || taken);
            info.SetSecondEditing(entity.secondEditing || taken);
            info.SetFirstFlag(taken);
            // The entities of all documents go into one array at position 1; their document ids
            // tell them apart.
            entities.AddInfoEI(info);
        }
    }
    reply.data = Reply(kGetDocuments, {list, Fields(entities)});
    return reply;
}

CannedReply EditorialStore::RegisterDocPages(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    // 0 asks for a new document; another id must be stored or registered already.
    int id = params->GetInt(9);
    if (id != 0 && fRegistered.count(id) == 0 && fDocuments.count(id) == 0)
        return Refuse(kRegisterDocPages, kUnknownObject, L"No such document " + std::to_wstring(id));
    const fs::path sent(TwUTF8Conv::Narrow(params->GetString(6)));
    const std::wstring name = TwUTF8Conv::Wide(sent.filename().string());
    if (name.empty())
        return Refuse(kRegisterDocPages, kMissingFile, L"The document has no name");
    if (id == 0)
        id = fNextDocument++;
    // Only a document that is not stored yet is registered. SyncDocPages later makes a stored one
    // of it.
    if (fDocuments.count(id) == 0)
        fRegistered[id] = name;

    SDInfoDoc info;
    info.SetId(id);
    // The record gets the name without extension while fRegistered keeps it whole: "Front.indd" is
    // sent as "Front".
    info.SetName(TwUTF8Conv::Wide(sent.stem().string()));
    info.SetDocumentType(1);
    int firstPage = 0;
    for (tws__array* fields : Records(params->GetArray(3))) {
        const SDInfoPages asked(fields);
        int pageId = asked.GetPageId();
        if (pageId == 0)
            pageId = fNextPage++;
        // A page already known is moved to this document and gets the new number; its issue and
        // presets stay.
        Page& kept = fPages[pageId];
        kept.number = asked.GetPagePosition();
        kept.document = id;
        // The first page listed, whatever its number. The imported entities below are all put on
        // it, or on page 0 if no page came.
        if (firstPage == 0)
            firstPage = pageId;
        SDInfoPages page;
        page.SetPageId(pageId);
        page.SetPagePosition(asked.GetPagePosition());
        info.AddInfoPages(page);
    }
    auto* created = new tws__array;
    SDArrayInfoEI entities;
    for (tws__array* fields : Records(params->GetArray(7))) {
        SDInfoEI entity;
        NewImportedEntity(SDCreateEI(fields), firstPage, id, *created, entity);
        info.AddInfoEI(entity);
        entities.AddInfoEI(entity);
    }
    return CannedReply{Reply(kRegisterDocPages, {Fields(info), Fields(entities), created, new tws__array})};
}

// Creates one entity and describes it twice: as a created record, which pairs the id the client
// used with the new one, and as an entity record for the caller to add to its lists. Both editing
// flags start set.
int EditorialStore::NewImportedEntity(const SDCreateEI& asked, int pageId, int documentId, tws__array& created,
                                      SDInfoEI& entity)
{
    const int entityId = fNextEntity++;
    const std::wstring entityName = L"Entity " + std::to_wstring(entityId);
    fEntities[entityId] = Entity{pageId, entityName, true, true};
    SDCreateEI answer;
    // The asked id goes back unchanged so that the client can tell which of its items became the
    // new entity.
    answer.SetEIId(asked.GetEIId());
    answer.SetNewEIId(entityId);
    answer.SetCreatedEIId(entityId);
    answer.SetCreatedEIType(kImportedEiType);
    Append(created, Fields(answer));
    entity.SetEIId(entityId);
    entity.SetLinkedId(entityId);
    entity.SetText(entityName);
    entity.SetEIType(kImportedEiType);
    entity.SetPageId(pageId);
    entity.SetDocumentId(documentId);
    entity.SetEditing(true);
    entity.SetSecondEditing(true);
    return entityId;
}

CannedReply EditorialStore::RegisterDocBoxes(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const int documentId = params->GetInt(2);
    if (fDocuments.count(documentId) == 0 && fRegistered.count(documentId) == 0)
        return Refuse(kRegisterDocBoxes, kUnknownObject, L"No such document " + std::to_wstring(documentId));
    auto* created = new tws__array;
    SDArrayInfoEI entities;
    for (tws__array* fields : Records(params->GetArray(0))) {
        const SDCreateEI asked(fields);
        SDInfoEI entity;
        // The page comes from field 5 of each record, where RegisterDocPages uses one page for
        // all.
        const int entityId = NewImportedEntity(asked, fields->GetInt(5), documentId, *created, entity);
        // The store of contents, if there is one, learns the new id together with the one the
        // client asked with.
        if (fContents != nullptr)
            fContents->AddEntity(entityId, asked.GetEIId());
        entity.SetFirstFlag(true);
        entities.AddInfoEI(entity);
    }
    return CannedReply{Reply(kRegisterDocBoxes, {created, Fields(entities)})};
}

CannedReply EditorialStore::UndoGetDocuments(const RecordedRequest& request)
{
    const std::vector<int> ids = Ints(Params(request)->GetArray(0));
    // All ids are checked first; the second loop uses operator[], which would create an entity for
    // an unknown one.
    for (int id : ids)
        if (fEntities.count(id) == 0)
            return Refuse(kUndoGetDocuments, kUnknownObject, L"No such entity " + std::to_wstring(id));
    for (int id : ids) {
        fEntities[id].editing = false;
        fEntities[id].secondEditing = false;
    }
    return CannedReply{Reply(kUndoGetDocuments)};
}

bool EditorialStore::EntityEditing(int entityId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto entity = fEntities.find(entityId);
    // Looks at the two editing flags only and not at the holders that a check-out sets.
    return entity != fEntities.end() && (entity->second.editing || entity->second.secondEditing);
}

std::wstring EditorialStore::RegisteredName(int documentId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fRegistered.find(documentId);
    return found != fRegistered.end() ? found->second : std::wstring();
}

std::vector<int> EditorialStore::RegisteredPages(int documentId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    // The map puts the ids in page-number order. If two pages have the same number, the one with
    // the higher id remains.
    std::map<int, int> byNumber;
    for (const auto& [id, page] : fPages)
        if (page.document == documentId)
            byNumber[page.number] = id;
    std::vector<int> ids;
    for (const auto& [number, id] : byNumber)
        ids.push_back(id);
    return ids;
}

// Returns null for an unknown id and for a document of another type. The pointer refers into
// fDocuments, so the caller must hold fLock while using it.
EditorialStore::Document* EditorialStore::StylesDocument(int documentId)
{
    auto document = fDocuments.find(documentId);
    return document != fDocuments.end() && document->second.type == kStylesDocumentType ? &document->second : nullptr;
}

namespace {

tws__array* DocStyleRecord(int id)
{
    SDDocStyle record;
    record.SetId(id);
    return Fields(record);
}

}  // namespace

CannedReply EditorialStore::ImportDocStyles(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const std::wstring name = TwUTF8Conv::Wide(fs::path(TwUTF8Conv::Narrow(params->GetString(0))).filename().string());
    if (name.empty())
        return Refuse(kImportDocStyles, kMissingFile, L"The styles document has no file name");
    // The name comes from parameter 0 and the file from parameter 1, so the uploaded file may be
    // called something else.
    const fs::path received = Received(params->GetItem(1));
    if (received.empty())
        return Refuse(kImportDocStyles, kMissingFile, L"No file came with the styles document");
    const int id = fNextDocument++;
    Document& document = fDocuments[id];
    document.type = kStylesDocumentType;
    // Has to be set before KeepVersion, which names the stored file after it.
    document.serverName = name;
    KeepVersion(id, document, received);
    document.styles = StyleInfos(params->GetArray(2));
    return CannedReply{Reply(kImportDocStyles)};
}

CannedReply EditorialStore::CheckoutDocStyles(const RecordedRequest& request)
{
    const int user = UserOf(request);
    const std::vector<int> ids = Ints(Params(request)->GetArray(0));
    // All documents are checked before the first one is taken.
    for (int id : ids) {
        const Document* document = StylesDocument(id);
        if (document == nullptr)
            return Refuse(kCheckoutDocStyles, kUnknownObject, L"No such styles document " + std::to_wstring(id));
        if (document->holder != 0 && document->holder != user)
            return Refuse(kCheckoutDocStyles, kHeldByOther, L"The styles document is checked out by another user");
    }
    auto* list = new tws__array;
    CannedReply reply;
    for (int id : ids) {
        Document& document = *StylesDocument(id);
        document.holder = user;
        // The place is made before the Append, while the list's size is still this record's index.
        reply.files.push_back(Send(document.versions.back(), document.serverName, {0, list->__sizeitem, 2}));
        Append(*list, DocStyleRecord(id));
    }
    reply.data = Reply(kCheckoutDocStyles, {list});
    return reply;
}

CannedReply EditorialStore::CheckinDocStyles(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const bool undo = params->GetBool(1);  // the check-out ends, nothing new is kept
    const bool keepCheckedOut = params->GetBool(2);
    const int user = UserOf(request);
    const std::vector<tws__array*> records = Records(params->GetArray(0));
    for (tws__array* fields : records) {
        const SDDocStyle record(fields);
        const Document* document = StylesDocument(record.GetId());
        if (document == nullptr)
            return Refuse(kCheckinDocStyles, kUnknownObject, L"No such styles document");
        if (document->holder != user)
            return Refuse(kCheckinDocStyles, kNotCheckedOut, L"The styles document is not checked out");
        // An undo needs no file, as nothing new is kept.
        if (!undo && Received(record.GetValueField(2)).empty())
            return Refuse(kCheckinDocStyles, kMissingFile, L"No file came with the styles document");
    }
    for (tws__array* fields : records) {
        const SDDocStyle record(fields);
        Document& document = *StylesDocument(record.GetId());
        if (!undo) {
            // The check above did not use the file up, and KeepVersion copies it, so it can be
            // looked up again here.
            KeepVersion(record.GetId(), document, Received(record.GetValueField(2)));
            // One list of styles comes with the request and is given to each document in it.
            document.styles = StyleInfos(params->GetArray(3));
        }
        // An undo always releases the document, even if the request asks to keep it.
        document.holder = !undo && keepCheckedOut ? user : 0;
    }
    return CannedReply{Reply(kCheckinDocStyles)};
}

CannedReply EditorialStore::DownloadDocStyles(const RecordedRequest& request)
{
    std::vector<int> ids = Ints(Params(request)->GetArray(0));
    if (!ids.empty()) {
        // The id may also be that of a page document, which is then replaced by its styles
        // document. A page document without one gets an empty list and no refusal.
        auto page = fDocuments.find(ids.front());
        if (page != fDocuments.end() && page->second.type != kStylesDocumentType) {
            if (page->second.stylesDocument == 0)
                return CannedReply{Reply(kDownloadDocStyles, {List({})})};
            ids.front() = page->second.stylesDocument;
        }
    }
    const Document* document = ids.empty() ? nullptr : StylesDocument(ids.front());
    if (document == nullptr)
        return Refuse(kDownloadDocStyles, kUnknownObject, L"No such styles document");
    return CannedReply{Reply(kDownloadDocStyles, {List({DocStyleRecord(ids.front())})}),
                       {Send(document->versions.back(), document->serverName, {0, 0, 2})}};
}

// State -----------------------------------------------------------------------------------

std::vector<std::pair<std::string, std::wstring>> EditorialStore::VersionFiles(int documentId, int version) const
{
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<std::pair<std::string, std::wstring>> files;
    auto document = fDocuments.find(documentId);
    if (document == fDocuments.end())
        return files;
    // Gives kind and bare file name; an unknown document or a version without extra files gives an
    // empty list.
    auto kept = document->second.versionFiles.find(version);
    if (kept != document->second.versionFiles.end())
        for (const auto& [kind, file] : kept->second)
            files.emplace_back(kind, TwUTF8Conv::Wide(file.filename().string()));
    return files;
}

void EditorialStore::SetPagePresets(int pageId, const std::vector<int>& presetIds)
{
    std::lock_guard<std::mutex> guard(fLock);
    fPages[pageId].presets = presetIds;
}

void EditorialStore::SetRelatedEditorDocument(int documentId, int editorDocumentId)
{
    std::lock_guard<std::mutex> guard(fLock);
    fRelatedEditor[documentId] = editorDocumentId;
}

int EditorialStore::DocumentVersion(int documentId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto document = fDocuments.find(documentId);
    // The number of the newest version is the count of versions, and 0 means an unknown document.
    return document != fDocuments.end() ? static_cast<int>(document->second.versions.size()) : 0;
}

int EditorialStore::DocumentHolder(int documentId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto document = fDocuments.find(documentId);
    // 0 stands both for a document nobody holds and for an unknown one.
    return document != fDocuments.end() ? document->second.holder : 0;
}

bool EditorialStore::DocumentLocked(int documentId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto document = fDocuments.find(documentId);
    return document != fDocuments.end() && document->second.locked;
}

fs::path EditorialStore::DocumentFile(int documentId, int version) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto document = fDocuments.find(documentId);
    if (document == fDocuments.end())
        return {};
    const auto& versions = document->second.versions;
    // Version 0 asks for the newest file. Other numbers count from 1, and one out of range gives
    // an empty path.
    if (version == 0)
        return versions.back();
    return version > 0 && version <= static_cast<int>(versions.size()) ? versions[static_cast<size_t>(version - 1)]
                                                                       : fs::path();
}

int EditorialStore::FindDocument(const std::wstring& serverName) const
{
    std::lock_guard<std::mutex> guard(fLock);
    // Of several documents with this name the lowest id is returned, as the map runs by id; 0
    // means none.
    for (const auto& [id, document] : fDocuments)
        if (document.serverName == serverName)
            return id;
    return 0;
}

std::vector<std::pair<std::wstring, std::wstring>> EditorialStore::DocumentStyles(int documentId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto document = fDocuments.find(documentId);
    return document != fDocuments.end() ? document->second.styles : std::vector<std::pair<std::wstring, std::wstring>>();
}

bool EditorialStore::BinaryExists(int binaryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fBinaries.count(binaryId) != 0;
}

int EditorialStore::BinaryHolder(int binaryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto binary = fBinaries.find(binaryId);
    return binary != fBinaries.end() ? binary->second.holder : 0;
}

fs::path EditorialStore::BinaryFile(int binaryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto binary = fBinaries.find(binaryId);
    return binary != fBinaries.end() ? binary->second.file : fs::path();
}

std::vector<int> EditorialStore::BinaryIds() const
{
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<int> ids;
    for (const auto& [id, binary] : fBinaries)
        ids.push_back(id);
    return ids;
}

int EditorialStore::LibraryHolder(int libraryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto library = fLibraries.find(libraryId);
    return library != fLibraries.end() ? library->second.holder : 0;
}

int EditorialStore::LibraryVersion(int libraryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto library = fLibraries.find(libraryId);
    return library != fLibraries.end() ? library->second.version : 0;
}

fs::path EditorialStore::LibraryFile(int libraryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto library = fLibraries.find(libraryId);
    return library != fLibraries.end() ? library->second.file : fs::path();
}

bool EditorialStore::LibraryExists(int libraryId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fLibraries.count(libraryId) != 0;
}


// Configuration lists --------------------------------------------------------------------

CannedReply EditorialStore::ConfigurationList(const RecordedRequest& request)
{
    // Answers from the rows of store.txt. An answer for the request's first parameter goes before
    // the one for any key, which is looked up only if there is no such answer or no parameter.
    const int code = request.command ? request.command->mCommandType : 0;
    const tws__array* params = Params(request);
    auto answer = fLists.end();
    if (params->__sizeitem > 0)
        answer = fLists.find({code, params->GetInt(0)});
    if (answer == fLists.end())
        answer = fLists.find({code, kAnyKey});
    auto reply = Reply(code);
    reply->mData = new tws__array;
    if (answer == fLists.end()) {
        // A code and key without rows still gets a list at position 0, only an empty one.
        Append(*reply->mData, new tws__array);  // an empty list
        return CannedReply{reply};
    }
    if (answer->second.refusal != 0)
        return Refuse(code, answer->second.refusal, answer->second.refusalText);
    // Rows of kind "item" each become a value of the reply, so two of them fill positions 0 and 1.
    // Rows of kind "list" go together into one list at position 0; they are left out when the
    // answer has items too.
    if (!answer->second.items.empty()) {
        for (const auto& fields : answer->second.items)
            Append(*reply->mData, MakeRecord(fields));
    } else {
        auto* list = new tws__array;
        for (const auto& fields : answer->second.list)
            Append(*list, MakeRecord(fields));
        Append(*reply->mData, list);
    }
    for (const auto& [position, value] : answer->second.ints) {
        // Positions come in rising order from the map. With a list at 0 and the value 7 for
        // position 3, empty items are added at 1 and 2 and then 7 at 3.
        while (reply->mData->__sizeitem < position)
            Append(*reply->mData, Empty());
        if (reply->mData->__sizeitem == position)
            Append(*reply->mData, Int(value));
        else {
            // The position is taken already, so the old item is deleted before its slot gets the
            // new one; otherwise nothing would point to it any more.
            delete *reply->mData->GetItemSlot(position);
            *reply->mData->GetItemSlot(position) = Int(value);
        }
    }
    return CannedReply{reply};
}

}  // namespace ardopeer

namespace ardopeer {

// Objects added by tests --------------------------------------------------------------------

void EditorialStore::PutDocument(int documentId, int type, const std::wstring& serverName, const fs::path& file)
{
    std::lock_guard<std::mutex> guard(fLock);
    Document& document = fDocuments[documentId];
    document.type = type;
    document.serverName = serverName;
    // Calling this again for the same id adds a version and does not replace the last one. The
    // file is copied, so the caller may remove it.
    KeepVersion(documentId, document, file);
}

void EditorialStore::SetDocumentStyles(int documentId, int stylesDocumentId)
{
    std::lock_guard<std::mutex> guard(fLock);
    fDocuments[documentId].stylesDocument = stylesDocumentId;
}

int EditorialStore::LocalVersion(int documentId, int userId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fLocalVersions.find({documentId, userId});
    // The version the user last checked out or checked in, or 0 if neither has happened.
    return found != fLocalVersions.end() ? found->second : 0;
}

void EditorialStore::PutPage(int pageId, int issueId, int number, int documentId)
{
    std::lock_guard<std::mutex> guard(fLock);
    // Replaces the page completely, its presets included; SetPagePresets has to come afterwards.
    fPages[pageId] = Page{issueId, number, documentId, {}};
}

void EditorialStore::PutBinary(int binaryId, const std::wstring& name, const fs::path& file)
{
    std::lock_guard<std::mutex> guard(fLock);
    Binary& binary = fBinaries[binaryId];
    binary.name = name;
    // Only the path is kept, unlike the file of PutDocument, so the file must stay in place.
    binary.file = file;
}

void EditorialStore::PutEntity(int entityId, int pageId, const std::wstring& name, bool editing, bool secondEditing)
{
    std::lock_guard<std::mutex> guard(fLock);
    fEntities[entityId] = Entity{pageId, name, editing, secondEditing};
}

void EditorialStore::PutPreset(int presetId, const Preset& preset)
{
    std::lock_guard<std::mutex> guard(fLock);
    fPresets[presetId] = preset;
}

EditorialStore::Preset EditorialStore::GetPreset(int presetId) const
{
    std::lock_guard<std::mutex> guard(fLock);
    auto found = fPresets.find(presetId);
    // An unknown id gives version 0 with an empty name and no bytes.
    return found != fPresets.end() ? found->second : Preset{L"", 0, ""};
}

std::vector<int> EditorialStore::PresetIds() const
{
    std::lock_guard<std::mutex> guard(fLock);
    std::vector<int> ids;
    for (const auto& entry : fPresets)
        ids.push_back(entry.first);
    return ids;
}

// PDF export presets --------------------------------------------------------------------------

CannedReply EditorialStore::GetPresets(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    const int id = params->GetInt(0);
    const bool withoutData = params->GetBool(1);
    auto* list = new tws__array;
    // Id 0 asks for all presets. An unknown id matches none and gives an empty list, not a
    // refusal.
    for (const auto& [presetId, preset] : fPresets) {
        if (id != 0 && presetId != id)
            continue;
        SDPresetInfo info;
        info.SetId(presetId);
        info.SetName(preset.name);
        info.SetValue(preset.version);
        // The client can ask for names and versions alone, which spares it the contents.
        if (!withoutData)
            info.SetContents(reinterpret_cast<const unsigned char*>(preset.bytes.data()),
                             static_cast<int>(preset.bytes.size()));
        Append(*list, Fields(info));
    }
    return CannedReply{Reply(kGetPresets, {list})};
}

CannedReply EditorialStore::SetPresets(const RecordedRequest& request)
{
    const tws__array* params = Params(request);
    int id = params->GetInt(0);
    int size = 0;
    const unsigned char* bytes = params->GetBinary(2, size);
    Preset preset;
    // Id 0 stores a new preset. A known id is replaced in name and bytes, and its version goes up
    // by one, so that a client can see that its copy is old.
    if (id == 0) {
        id = fNextPreset++;
    } else {
        auto known = fPresets.find(id);
        if (known == fPresets.end())
            return Refuse(kSetPresets, kUnknownObject, L"No such preset");
        preset.version = known->second.version + 1;
    }
    preset.name = params->GetString(1);
    // A request without bytes leaves the pointer null; the length is then forced to 0 so that
    // nothing is read through it.
    preset.bytes.assign(reinterpret_cast<const char*>(bytes), bytes != nullptr ? static_cast<size_t>(size) : 0);
    fPresets[id] = preset;
    return CannedReply{Reply(kSetPresets, {Int(id)})};
}

}  // namespace ardopeer
