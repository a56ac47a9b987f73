#pragma once

// What the stand-in editorial server keeps: publications, issues, pages,
// page documents with their versions, entities, binary assets and
// libraries, and who has what checked out. Loaded from a fixture folder
// (its "store.txt" and the files it names) into a working folder of its
// own, so that the client's transfers are real round trips with files.
// Installed on an EditorialPeer, it answers:
//
// - pages: check-out (48, of pages or of entities' pages; marks the
//   documents as the user's unless read-only; refused when another user
//   holds one; each document's record carries its pages in page-number
//   order, its entities with the editing flags asked for, the version the
//   user last checked out or in as the local version, the repository name
//   "p<id>(<version>)" and its styles document), download of a page
//   document by its server file name (49) or of an older version (109),
//   document information (286), undo check-out by entity ids (68);
// - check-in: synchronisation (53, needs the user's check-out; locks the
//   document; with a related editor document, its record and id, so the
//   client merges it), file uploads (277, kept until the check-in), the check-in
//   (50: the uploaded page document becomes the next version, kept with
//   the PDFs and content files uploaded with it; the check-out ends unless
//   it is a revision) and the unlock (74);
// - the engine's put: synchronisation (53) of a document nobody holds (it
//   locks it too), the put (180: the document file of its record becomes
//   the next version, kept with the page PDFs of list 2 and the content of
//   each entity of list 1 as "ei-ID.xml"; the lock ends),
//   the check of binaries (298: false when one was set in an open stage),
//   a page's print preset (240: the page's first preset) and the upload of
//   a document preview (239, kept with the user it was made for);
// - binaries: check-out with the file (78), undo (79), import in one command
//   or over a transaction (80: staged until the transaction ends, nothing of
//   it visible before; a failure drops the whole transaction; a record with
//   an id updates that binary; the file comes as the editable file, else as
//   the exchange file, or not at all when an existing binary's exchange file
//   becomes its editable file), delete (98), thumbnails (83), interchange
//   file (99), holder (91, with the name, file name, file type and stage)
//   and existence (100);
// - entities: creation (75: a new id, its content id 100000 above it, the
//   type asked for (slot 15, else slot 8) at result 2 and the id as linked
//   id at result 3; with contents linked (SetContents), the new entity's
//   content is a copy of the source entity's of slot 9) and the check for deleted ones (143:
//   the EIs asked about that the store does not hold);
// - virtual-path files by id and path (187) and object previews by name
//   (127), each with its file;
// - previews of items by type and id: the pages of a template document
//   (30: page records with their number in the document at field 19 and
//   their side code at field 9), the preview's version (214) and the
//   preview file (213: sent under its name, which result 1 repeats);
// - libraries: check-out with the file (160; a read-only copy is noted
//   for its user), check-in or undo (161: an undo also takes back the
//   user's read-only copies; a new version stays checked out to the user,
//   who goes on editing it), delete (162: the deleted libraries in the
//   reply's update group), import (158);
// - documents: the documents of pages, of documents and of entities' pages
//   with their files, versions and first pages, and the entities of those
//   documents (172; reading them changes no check-out): the entities asked
//   for (slot 2), and with slot 5 set every entity of the documents, come
//   with both editing flags, as the engine takes them to change them;
// - documents the engine built: registration with their pages and the
//   entities of their items (52: a new document, or the pages and entities
//   of a registered one; each page record without a page id gets a new
//   page, each entity listed a new entity, of type 101, that is its own
//   linked id; the document's record names it after the name sent, without
//   extension, and carries no file until one is put back: its first
//   synchronisation keeps it as a page document of the name sent, its put
//   its first version), and the undone
//   fetch of documents (253: the entities listed lose their editing flags;
//   refused for an entity the store does not hold); boxes the engine copied
//   (294: each entity listed gets a new entity, of type 101, on the page the
//   record names, with a copy of its content when contents are linked, and
//   the document's table records it);
// - styles documents (documents of type 9): import of a new one with its
//   character styles (134), check-out with the file (136), check-in as a new
//   version, kept checked out on request, or an undone check-out (137), and
//   download without a check-out (140; asked for a page document, the
//   styles document linked to it, or none);
// - PDF export presets: the list or one preset, with or without its
//   ".joboptions" bytes (113), and the storing of a preset (114: a new one
//   takes a fresh id and version 1, a known one its next version).
//
// - workflow stages: the stage of each page and entity asked for that the
//   store holds (121; store.txt's "stage" lines or SetObjectStage, else 0),
//   an entity with its name; a synchronisation (53) moves each page whose
//   record carries a stage (field 13 not 0) and each entity of its stage
//   list (slot 6) to that stage.
//
// Tests add objects while the store serves (PutDocument, PutPage,
// PutBinary, PutEntity, PutPreset), so documents made by the stand-in host can be
// served as a document's newer version.
//
// - stored queries (6 the list, 154 a definition, 267 a run) and the CEs'
//   auxiliary-data definitions (19): see EditorialStoreQueries.cpp;
// - the item menus' pages of template documents (133) and entity renames
//   (171): see EditorialStoreItemActions.cpp;
// - configuration lists (the CEs and their workflow lists, users, entity
//   types, schemas and the other lists the clients cache): each command
//   answers the records that store.txt lists for its code and for the int
//   in its parameter slot 0 (a key the store does not know answers an empty
//   list), or the refusal store.txt gives.
//
// Every version of a document keeps its files (the document, and the PDFs
// and content files its check-in brought) in "documents/ID/vN" of the
// working folder, so a person can look at what arrived; other files are
// kept in numbered folders.
//
// A file sent back takes the attached-file field of its record where the
// reply has one (libraries, binaries, the latest document), else it follows
// the reply's other results in "mData".
//
// store.txt: one object per line, fields separated by '|', '#' starts a
// comment line:
//   publication|id|name
//   issue|id|publication id|name
//   document|id|type|server file name|fixture file[|styles document id]
//     (type 1 a page document, 9 a styles document)
//   page|id|issue id|page number|document id[|preset id,preset id...]
//     (the presets that the synchronisation answers for the page)
//   preset|id|name|fixture ".joboptions" file
//   entity|id|page id|name
//   binary|id|name|fixture file|fixture thumbnail (may be empty)[|file type|stage]
//     (its file type and stage, as the binary's information answers them)
//   virtualpath|id|virtual path|name sent|fixture file
//   preview|0|name|fixture file
//   itempreview|id|object type|version|name sent|fixture file
//     (the preview of an item, as PutItemPreview keeps it)
//   pageside|document id|page number|side code
//     (one of the document's pages that 30 answers, in the lines' order, as
//     SetDocumentPageSides gives them; a page of the store's with that
//     document and number is answered with its id)
//   library|id|name|fixture file
//   stage|id|object type|stage id   (5 a page, 6 an entity)
//   libraryaux|library id|definition id|name|kind|list id|value
//     (a shown, editable auxiliary value of the library, held as text:
//     kinds 1 text, 6 path and 10 multi-list, whose value is the ids of
//     the list's entries joined by ',')
// and the answers of the configuration lists, by command code and key (the
// int of parameter slot 0; '*' for any):
//   list|code|key|field|field...   a record of the list at result position 0
//   item|code|key|field|field...   a record that is a result item itself
//   int|code|key|position|value    an int at that result position
//   refuse|code|key|error|message  the command fails with that error
// A field is "i:" and an int, "b:" and 0 or 1, "s:" and a text, "e:" for an
// empty field, "n:" and ints separated by ',' (a list of ints), or "r:" and
// records separated by ';' whose fields (written the same way, without ',' and
// ';') are separated by ',' (a list of records).

#include "EditorialContents.h"
#include "EditorialPeer.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <memory>
#include <vector>

class SDCreateEI;
class SDInfoEI;
class tws__array;

namespace ardopeer {

class EditorialStore {
public:
    // The server's error codes of its refusals.
    static constexpr int kUnknownObject = 10;
    static constexpr int kHeldByOther = 11;
    static constexpr int kNotCheckedOut = 12;
    static constexpr int kNothingUploaded = 13;
    static constexpr int kNoSuchTransaction = 14;
    static constexpr int kMissingFile = 15;

    // Throws std::runtime_error for a fixture that cannot be read.
    EditorialStore(const std::filesystem::path& fixtureFolder, const std::filesystem::path& workFolder);

    // `peer`'s upload folder is where the store finds the files clients send.
    void Install(EditorialPeer& peer);
    // The contents that entities created by the store get theirs from (not
    // owned; it must outlive the store's serving).
    void SetContents(EditorialContents* contents) { fContents = contents; }

    // The state, for tests (0 or empty for an unknown object).
    int DocumentVersion(int documentId) const;
    int DocumentHolder(int documentId) const;
    bool DocumentLocked(int documentId) const;
    // The file of a version (the current one with 0).
    std::filesystem::path DocumentFile(int documentId, int version = 0) const;
    // The id of the document with that server file name (0 when none).
    int FindDocument(const std::wstring& serverName) const;
    // The character styles that came with a styles document's latest import
    // or check-in, as pairs of texts.
    std::vector<std::pair<std::wstring, std::wstring>> DocumentStyles(int documentId) const;
    // The files uploaded with a version's check-in other than the page
    // document ("PrevioPDF", "AdjuntoContenido"), as kind and name.
    std::vector<std::pair<std::string, std::wstring>> VersionFiles(int documentId, int version) const;
    // The PDF export presets of a page, which the synchronisation (53)
    // answers for it: the first makes its main PDF, the others extra ones.
    void SetPagePresets(int pageId, const std::vector<int>& presetIds);
    // The editor document (a known document of type 10, its latest version)
    // that the synchronisation of the page document names as its related
    // editor document; 0 names none.
    void SetRelatedEditorDocument(int documentId, int editorDocumentId);
    // The check of binaries (298) answers false for this one.
    void SetBinaryInOpenStage(int binaryId);
    // The preview of an item (type and id) that 214 and 213 answer: its
    // version, the name it is sent under and its file (served from where it
    // is). A known item gets a new version.
    void PutItemPreview(int type, int id, int version, const std::wstring& name, const std::filesystem::path& file);
    // The pages of a template document that 30 answers: each its number in
    // the document and its side code.
    void SetDocumentPageSides(int documentId, const std::vector<std::pair<int, int>>& pages);
    // The document previews uploaded (239): the user each was made for and
    // the file kept.
    std::vector<std::pair<int, std::filesystem::path>> DocumentPreviews() const;
    bool BinaryExists(int binaryId) const;
    int BinaryHolder(int binaryId) const;
    std::filesystem::path BinaryFile(int binaryId) const;
    std::vector<int> BinaryIds() const;
    bool EntityExists(int entityId) const;
    bool EntityEditing(int entityId) const;
    // A document registered by an engine (52) and not put back yet: its
    // server name (empty when none) and the ids of its pages in number order.
    std::wstring RegisteredName(int documentId) const;
    std::vector<int> RegisteredPages(int documentId) const;
    // The entity is deleted on the server.
    void RemoveEntity(int entityId);
    int LibraryHolder(int libraryId) const;
    int LibraryVersion(int libraryId) const;
    std::filesystem::path LibraryFile(int libraryId) const;
    bool LibraryExists(int libraryId) const;
    // The entity's name (empty for an unknown entity).
    std::wstring EntityName(int entityId) const;
    // A library's name; the names of the saved filters, in id order.
    std::wstring LibraryName(int libraryId) const;
    std::vector<std::wstring> FilterNames() const;
    // How many hidden filters the store keeps for a user and object type.
    int HiddenFilterCount(int userId, int objectType) const;
    // The value of a library's auxiliary value (empty without one).
    std::wstring LibraryAuxValue(int libraryId, int definitionId) const;
    // A listed template document's name (empty for an unknown one).
    std::wstring TemplateName(int templateId) const;

    // A new document, or the next version of a known one (a copy of the
    // file is kept).
    void PutDocument(int documentId, int type, const std::wstring& serverName, const std::filesystem::path& file);
    void PutPage(int pageId, int issueId, int number, int documentId);
    // A binary asset served from the file where it is (not copied), under
    // that name.
    void PutBinary(int binaryId, const std::wstring& name, const std::filesystem::path& file);
    // The styles document (type 9) that the document's check-out names.
    void SetDocumentStyles(int documentId, int stylesDocumentId);
    // The version the user last checked out or in (0 when none).
    int LocalVersion(int documentId, int userId) const;
    // An entity on a page; its editing flags travel with the documents
    // request (172).
    void PutEntity(int entityId, int pageId, const std::wstring& name, bool editing = false,
                   bool secondEditing = false);
    struct Preset {
        std::wstring name;
        int version = 1;
        std::string bytes;
    };
    void PutPreset(int presetId, const Preset& preset);
    // The workflow stage of a page (type 5) or entity (6) that the object
    // stage request (121) answers; the store's pages and entities are at
    // stage 0 until given one.
    void SetObjectStage(int objectType, int objectId, int stageId);
    int GetObjectStage(int objectType, int objectId) const;
    // The preset as stored (an empty name for an unknown id).
    Preset GetPreset(int presetId) const;
    std::vector<int> PresetIds() const;

private:
    struct Document {
        int type = 1;
        std::wstring serverName;
        std::vector<std::filesystem::path> versions;  // version v is versions[v - 1]
        int holder = 0;
        bool locked = false;
        std::vector<std::pair<std::wstring, std::wstring>> styles;
        std::map<int, std::vector<std::pair<std::string, std::filesystem::path>>> versionFiles;
        int stylesDocument = 0;
    };
    struct Page {
        int issue = 0;
        int number = 0;
        int document = 0;
        std::vector<int> presets;
    };
    struct Entity {
        int page = 0;
        std::wstring name;
        bool editing = false;
        bool secondEditing = false;
        // The users who checked its layout and its content out with its
        // document's check-out (theirs while they hold the document).
        int layoutHolder = 0;
        int contentHolder = 0;
    };
    struct Binary {
        std::wstring name;
        std::filesystem::path file;
        std::filesystem::path thumbnail;
        int holder = 0;
        int fileType = 0;
        int stage = 0;
    };
    struct AuxValue {
        int definition = 0;
        std::wstring name;
        int kind = 0;
        int list = 0;
        std::wstring value;
    };
    struct Library {
        std::wstring name;
        std::filesystem::path file;
        int version = 1;
        int holder = 0;
        std::set<int> readers;  // the users with a read-only copy
        std::vector<AuxValue> auxData;
    };
    static std::wstring LibraryFileName(int id, const Library& library);
    struct VirtualFile {
        std::wstring path;
        std::wstring name;  // the name the file is sent under
        std::filesystem::path file;
    };
    struct StagedBinary {
        int id = 0;
        bool replace = false;
        std::wstring name;
        std::filesystem::path file;  // empty: the binary keeps its file
        int fileType = 0;
        int stage = 0;
    };
    // The answer of a configuration-list command for one key.
    struct ListAnswer {
        std::vector<std::vector<std::string>> list;
        std::vector<std::vector<std::string>> items;
        std::map<int, int> ints;
        int refusal = 0;
        std::wstring refusalText;
    };
    static constexpr int kAnyKey = -2147483647 - 1;

    struct Upload {
        std::string kind;
        std::filesystem::path file;
    };

    void Load(const std::filesystem::path& fixtureFolder);
    // A copy of `source` named `name` in `folder`, or in a fresh folder of
    // the working folder.
    std::filesystem::path Keep(const std::filesystem::path& source, const std::wstring& name,
                               const std::filesystem::path& folder = {});
    // `source` moved there (an upload, which the store takes over).
    std::filesystem::path Take(const std::filesystem::path& source, const std::wstring& name,
                               const std::filesystem::path& folder = {});
    std::filesystem::path FileFolder(const std::filesystem::path& folder);
    // Where a document's version keeps its files: "documents/ID/vN" in the
    // working folder.
    std::filesystem::path VersionFolder(int documentId, size_t version) const;
    // A copy of the file becomes the document's next version.
    std::filesystem::path KeepVersion(int documentId, Document& document, const std::filesystem::path& source);
    // The file a request carries in the attached-file item.
    std::filesystem::path Received(const xsd__anyType* item) const;
    void CommitBinary(const StagedBinary& staged, int userId);
    // The page of the document with the lowest number (0 when none).
    int FirstPageOf(int documentId) const;
    // The styles document of that id, or null.
    Document* StylesDocument(int documentId);

    struct CheckOutAsked {
        bool readOnly = false;
        bool layout = false;
        bool content = false;
        bool allEis = false;
        std::set<int> pages;
        std::set<int> entities;
    };
    CannedReply CheckOut(const RecordedRequest& request);
    tws__array* CheckOutRecord(int id, int user, const CheckOutAsked& asked) const;
    // Whether the check-out takes the entity (for editing when not read-only).
    static bool Takes(const CheckOutAsked& asked, int entityId, const Entity& entity);
    // The entity's records found by a query say who holds its layout and
    // its content, and the entity's stage with its colour (fLock held).
    void MarkHolders(tws__array& found) const;
    // The colour of the CE's entity stage, or with CE 0 of the first CE's
    // that has the stage (0 when none has it).
    int EiStageColour(int ce, int stage) const;
    CannedReply DownloadDoc(const RecordedRequest& request);
    CannedReply DownloadDocVersion(const RecordedRequest& request);
    CannedReply LastDocument(const RecordedRequest& request);
    CannedReply DocumentInfo(const RecordedRequest& request);
    CannedReply UndoCheckOut(const RecordedRequest& request);
    CannedReply SyncDocPages(const RecordedRequest& request);
    CannedReply UploadFile(const RecordedRequest& request);
    CannedReply CheckIn(const RecordedRequest& request);
    CannedReply Unlock(const RecordedRequest& request);
    CannedReply PutDocumentBack(const RecordedRequest& request);
    CannedReply UploadDocumentPreview(const RecordedRequest& request);
    CannedReply PagePrintPreset(const RecordedRequest& request);
    CannedReply VerifyBinaries(const RecordedRequest& request);
    CannedReply CheckOutBinaries(const RecordedRequest& request);
    CannedReply UndoCheckoutBinaries(const RecordedRequest& request);
    CannedReply ImportBinaries(const RecordedRequest& request);
    CannedReply DeleteBinaries(const RecordedRequest& request);
    CannedReply Thumbnails(const RecordedRequest& request);
    CannedReply Interchange(const RecordedRequest& request);
    CannedReply BinaryInfo(const RecordedRequest& request);
    CannedReply CreateEI(const RecordedRequest& request);
    CannedReply ObjectStageInfo(const RecordedRequest& request);
    // The stages a synchronisation's records carry (fLock held).
    void KeepSyncedStages(const tws__array& params);
    CannedReply ObjectPreview(const RecordedRequest& request);
    CannedReply ObjectPages(const RecordedRequest& request);
    CannedReply ObjectVersion(const RecordedRequest& request);
    CannedReply DownloadItemPreview(const RecordedRequest& request);
    CannedReply CheckDeletedObjects(const RecordedRequest& request);
    CannedReply DownloadVirtualPath(const RecordedRequest& request);
    CannedReply BinaryExist(const RecordedRequest& request);
    CannedReply CheckoutLibraries(const RecordedRequest& request);
    CannedReply CheckinLibraries(const RecordedRequest& request);
    CannedReply DeleteLibraries(const RecordedRequest& request);
    CannedReply ImportLibraries(const RecordedRequest& request);
    CannedReply GetDocuments(const RecordedRequest& request);
    CannedReply RegisterDocPages(const RecordedRequest& request);
    CannedReply RegisterDocBoxes(const RecordedRequest& request);
    // An entity of the imported type made for one the client registers (its
    // answer appended to `created`, its record in `entity`), being edited by
    // the client; answers its id.
    int NewImportedEntity(const SDCreateEI& asked, int pageId, int documentId, tws__array& created, SDInfoEI& entity);
    CannedReply UndoGetDocuments(const RecordedRequest& request);
    CannedReply ImportDocStyles(const RecordedRequest& request);
    CannedReply CheckoutDocStyles(const RecordedRequest& request);
    CannedReply CheckinDocStyles(const RecordedRequest& request);
    CannedReply DownloadDocStyles(const RecordedRequest& request);
    CannedReply ConfigurationList(const RecordedRequest& request);
    CannedReply GetPresets(const RecordedRequest& request);
    CannedReply SetPresets(const RecordedRequest& request);
    // Stored queries (EditorialStoreQueries.cpp).
    CannedReply QueryDefinition(const RecordedRequest& request);
    CannedReply ExecuteQuery(const RecordedRequest& request);
    // The values a run of the query gave its parameters on the entities' Name.
    std::vector<std::wstring> NamesAsked(int queryId, const tws__array* values) const;
    CannedReply AuxDataInstPub(const RecordedRequest& request);
    // The item menus' requests (EditorialStoreItemActions.cpp).
    CannedReply PagesToCheckout(const RecordedRequest& request);
    CannedReply SetProperty(const RecordedRequest& request);
    // Reordered rows and reassigned tasks (EditorialStoreItems.cpp).
    CannedReply ModifyContentSequence(const RecordedRequest& request);
    CannedReply ModifyPageOrder(const RecordedRequest& request);
    CannedReply AssignTask(const RecordedRequest& request);
    // The stored binary queries (EditorialStoreDam.cpp).
    CannedReply BinaryQueries(const RecordedRequest& request);
    // Property searches (EditorialStoreProperties.cpp).
    CannedReply SearchObjects(const RecordedRequest& request);
    // Saved filters and library properties (EditorialStoreFilters.cpp).
    CannedReply LoadFilters(const RecordedRequest& request);
    CannedReply SaveFilter(const RecordedRequest& request);
    CannedReply DeleteFilter(const RecordedRequest& request);
    CannedReply SetLibraryProperty(const RecordedRequest& request);
    // The server object of a library (type 8) with its auxiliary values.
    static tws__array* LibraryObject(int id, const Library& library);
    // Template documents (EditorialStoreTemplates.cpp): the listed fields
    // of one (null when not listed), renames.
    std::vector<std::string>* TemplateFields(int templateId);
    CannedReply SetTemplateProperty(const RecordedRequest& request);

    EditorialContents* fContents = nullptr;
    std::filesystem::path fWork;
    std::filesystem::path fUploads;
    mutable std::mutex fLock;
    std::map<int, std::wstring> fPublications;
    std::map<int, std::pair<int, std::wstring>> fIssues;
    std::map<int, Document> fDocuments;
    std::map<int, std::wstring> fRegistered;  // documents without a file yet, by id: server name
    std::map<int, Page> fPages;
    std::map<int, Entity> fEntities;
    std::map<int, Binary> fBinaries;
    std::map<int, Library> fLibraries;
    std::map<int, VirtualFile> fVirtualFiles;
    std::map<std::wstring, std::filesystem::path> fPreviews;
    struct ItemPreview {
        int version = 0;
        std::wstring name;
        std::filesystem::path file;
    };
    std::map<std::pair<int, int>, ItemPreview> fItemPreviews;
    std::map<int, std::vector<std::pair<int, int>>> fDocumentPageSides;
    std::map<int, Preset> fPresets;
    int fNextPreset = 40000;
    std::map<std::pair<int, int>, ListAnswer> fLists;  // by (command code, key)
    std::map<int, std::vector<Upload>> fUploadsByUser;
    std::map<std::pair<int, int>, int> fLocalVersions;  // (document, user) to version
    std::map<int, int> fRelatedEditor;                  // page document to editor document
    std::set<int> fOpenStageBinaries;
    std::vector<std::pair<int, std::filesystem::path>> fDocumentPreviews;
    std::map<int, std::vector<StagedBinary>> fTransactions;
    int fNextTransaction = 9001;
    int fNextBinary = 50000;
    int fNextLibrary = 60000;
    int fNextDocument = 70000;
    int fNextFile = 1;
    int fNextEntity = 80000;
    std::map<std::pair<int, int>, int> fObjectStages;  // (type, id) to stage
    int fNextPage = 90000;
    static constexpr int kContentIdOffset = 100000;
    std::map<int, std::shared_ptr<tws__array>> fFilters;  // saved filters by id, as sent
    int fNextFilter = 301;
};

}  // namespace ardopeer
