/*
 * Wraps a host document together with the plug-in's data on it: ids, version, EI table and
 * transient flags. Wrappers of one document share a counted data object, so a change made through
 * one shows in the others; binding, assigning and closing keep that count in step. Without data,
 * getters give zero or empty values and setters do nothing. Closing saves the data, closes the
 * document and then detaches the data. The rest searches the open documents by type, id, EI or
 * page, and matches the ids on pages and items through the EI table.
 */
#include "DLDocument.h"

#include "DLPage.h"
#include "DLPageItem.h"
#include "IArdoAutotagDoc.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "ITwTransDocData.h"
#include "InterfacePtr.h"
#include "OxPage.h"
#include "TwFileUtils.h"
#include "TwOxDocData.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <utility>

namespace {

// Gives a list of its own, so a caller such as CloseAllServerDocuments can close documents while
// walking through it.
std::vector<OxDocument> OpenDocuments()
{
    std::vector<OxDocument> documents;
    OxDocument::GetOpenDocuments(documents);
    return documents;
}

}  // namespace

// Binding ------------------------------------------------------------------------------------

DLDocument::DLDocument(const UIDRef& document) { Bind(document); }

DLDocument::DLDocument(const OxDocument& document) { Bind(document.GetUIDRef()); }

// The assignment lets go of fData before taking the other's, so it relies on fData starting out
// null.
DLDocument::DLDocument(const DLDocument& other) : OxDocument() { *this = other; }

DLDocument::DLDocument(int32_t documentId, int32_t documentType)
{
    // The first editable document with this type and id wins; read-only ones are passed over.
    // Without a match the wrapper stays unbound.
    for (const OxDocument& open : OpenDocuments()) {
        DLDocument candidate(open);
        if (!candidate.IsReadOnly() && candidate.GetDocumentType() == documentType
            && candidate.GetDocumentId() == documentId) {
            *this = candidate;
            return;
        }
    }
}

DLDocument::DLDocument(const std::wstring& path)
{
    const boost::filesystem::path wanted = TwWidePath(path);
    for (const OxDocument& open : OpenDocuments()) {
        std::wstring file;
        // A document without a file path, such as one not saved yet, cannot match and is skipped.
        if (!open.GetFilePath(file))
            continue;
        boost::system::error_code error;
        // Compares the files themselves and not the spelling, so two different paths to one file
        // match. An error, for instance when the files do not exist, counts as no match and does
        // not throw.
        if (boost::filesystem::equivalent(wanted, TwWidePath(file), error) && !error) {
            Bind(open.GetUIDRef());
            return;
        }
    }
}

DLDocument& DLDocument::operator=(const DLDocument& other)
{
    // The other's data is shared as it is (also once its document closed);
    // taken before letting go of ours, so that assigning a wrapper to itself
    // keeps the data.
    TwOxDocData* data = other.fData;
    // With self-assignment of the last wrapper the count goes from 1 to 2 and, in Release, back to
    // 1. Releasing first would take it to 0 and lose the data.
    if (data != nullptr)
        data->AddReference();
    const UIDRef ref = other.fRef;
    Release();
    fRef = ref;
    fData = data;
    // The other wrapper may hold a valid reference without data; then the data is acquired here,
    // so that the getters do not answer with zeros.
    if (fData == nullptr && IsValid())
        fData = ArdoAcquireDocData(fRef);
    return *this;
}

DLDocument::~DLDocument() { Release(); }

UIDRef DLDocument::DocumentOfObject(const UIDRef& object)
{
    IDataBase* db = object.GetDataBase();
    if (db == nullptr)
        return UIDRef::gNull;
    // A document is the root object of its database. The root of another kind of database lacks
    // the document interface and gives the null reference.
    const UIDRef root(db, db->GetRootUID());
    InterfacePtr<IDocument> document(root, IID_IDOCUMENT);
    return document ? root : UIDRef::gNull;
}

void DLDocument::Bind(const UIDRef& document)
{
    Release();
    fRef = document;
    // An invalid reference is kept without data, which the accessors below allow for.
    if (IsValid())
        fData = ArdoAcquireDocData(fRef);
}

void DLDocument::Release()
{
    ArdoReleaseDocData(fData);
    // Set to null so that a later Release, at the latest in the destructor, does not give the same
    // reference back twice.
    fData = nullptr;
}

bool DLDocument::IsOpen() const
{
    // Detached data shows that the document was closed through another wrapper, even though this
    // wrapper's reference may still look valid.
    if (!IsValid() || (fData != nullptr && fData->IsDetached()))
        return false;
    const std::vector<OxDocument> open = OpenDocuments();
    return std::any_of(open.begin(), open.end(), [this](const OxDocument& document) {
        // The databases are compared by address, which does not touch the one this wrapper holds,
        // in case it is gone.
        return document.GetUIDRef().GetDataBase() == fRef.GetDataBase();
    });
}

bool DLDocument::Open(const std::wstring& path, bool forUser)
{
    Release();
    // The old binding is dropped before opening, so a failed open leaves the wrapper empty and not
    // on its former document.
    fRef = UIDRef::gNull;
    if (!OxDocument::Open(path, forUser))
        return false;
    // The base class has set fRef by now; Bind adds the data that belongs to it.
    Bind(fRef);
    return true;
}

bool DLDocument::AttachToFrontDocument()
{
    const bool attached = OxDocument::AttachToFrontDocument();
    // At this point fRef already names the front document while fData still belongs to the former
    // one, so the old data goes before the new is acquired.
    const UIDRef ref = fRef;
    Release();
    if (attached && IsValid())
        Bind(ref);
    return attached;
}

// Closing ------------------------------------------------------------------------------------

ITwTransDocData* DLDocument::QueryTransData() const
{
    // The interface is asked for on an open document alone, because the reference of a closed one
    // can no longer be queried.
    if (!IsOpen())
        return nullptr;
    InterfacePtr<ITwTransDocData> transient(fRef, IID_ITWTRANSDOCDATA);
    // The caller receives the reference and has to release it; the callers here do so by putting
    // it into an InterfacePtr.
    return transient.forget();
}

void DLDocument::Close()
{
    // Asked before fData is taken away below, because IsOpen needs the data to notice a document
    // closed through another wrapper.
    const bool open = IsOpen();
    if (open) {
        InterfacePtr<ITwTransDocData> transient(fRef, IID_ITWTRANSDOCDATA);
        // The flag goes up before the host starts closing, so a CloseOnce that is called meanwhile
        // finds it and does not close again.
        if (transient)
            transient->SetClosing(true);
    }
    // The reference is kept until the document is gone: other wrappers that
    // still hold the data then keep it without a document, and a document
    // opened later never finds it in the cache.
    TwOxDocData* data = std::exchange(fData, nullptr);
    // Saving has to come before the base class closes the document, while there is still a
    // document to hold the data.
    if (data != nullptr)
        data->Save();
    if (open)
        OxDocument::Close();
    else
        fRef = UIDRef::gNull;  // closed before, through another wrapper
    // A reference that is still valid means that the document was not closed; its data then stays
    // attached for the other wrappers.
    if (!IsValid())
        ArdoDetachDocData(data);
    ArdoReleaseDocData(data);
}

void DLDocument::CloseOnce(void (ITwTransDocData::*setFlag)(bool))
{
    InterfacePtr<ITwTransDocData> transient(QueryTransData());
    if (!transient)
        return;
    (transient.get()->*setFlag)(true);
    // When closing is already under way, just the reason flag set above is added, and the running
    // Close is left to finish.
    if (transient->IsClosing())
        return;
    transient->SetClosing(true);
    // Given back before Close, because the interface belongs to the document that is about to go
    // away.
    transient.reset();
    Close();
}

void DLDocument::CloseSilently() { CloseOnce(&ITwTransDocData::SetClosedSilently); }

void DLDocument::CloseAfterCheckin() { CloseOnce(&ITwTransDocData::SetClosedAfterCheckin); }

void DLDocument::CloseAllServerDocuments()
{
    for (const OxDocument& open : OpenDocuments()) {
        DLDocument document(open);
        // An id of 0, which is also the answer for a document without data, marks one that does
        // not come from the server; it stays open.
        if (document.GetDocumentId() != 0)
            document.DLDocument::Close();
    }
}

// Document data ------------------------------------------------------------------------------

template <class T>
T DLDocument::DataField(T (TwOxDocData::*get)() const) const
{
    // The member pointer picks the getter, so the check for missing data stands in one place.
    // Without data the answer is T(), for example 0 for an id or false for a flag.
    return fData != nullptr ? (fData->*get)() : T();
}

// Arg comes from the setter and T from the value, so setters that take a plain value and those
// that take a const reference both fit.
template <class Arg, class T>
void DLDocument::SetDataField(void (TwOxDocData::*set)(Arg), const T& value)
{
    if (fData != nullptr)
        (fData->*set)(value);
}

int32_t DLDocument::GetDocumentId() const { return DataField(&TwOxDocData::GetDocumentId); }

bool DLDocument::SetDocumentId(int32_t value)
{
    SetDataField(&TwOxDocData::SetDocumentId, value);
    // Tells whether there was data to take the id; false means that it was dropped.
    return fData != nullptr;
}

int32_t DLDocument::GetDocumentType() const { return DataField(&TwOxDocData::GetDocumentType); }
void DLDocument::SetDocumentType(int32_t value) { SetDataField(&TwOxDocData::SetDocumentType, value); }
// The read-only state is kept in the data's LinkedToServer value, so both names stand for the same
// flag.
bool DLDocument::IsReadOnly() const { return DataField(&TwOxDocData::GetLinkedToServer); }
void DLDocument::SetReadOnly(bool value) { SetDataField(&TwOxDocData::SetLinkedToServer, value); }
int32_t DLDocument::GetLastId() const { return DataField(&TwOxDocData::GetLastId); }

int32_t DLDocument::AllocateId()
{
    if (fData == nullptr)
        return 0;
    // A last id of 41 gives 42 and is stored as 42. The counter lies in the shared data, so
    // another wrapper of the document goes on with 43. The 0 above means that no id could be
    // given.
    const int32_t id = fData->GetLastId() + 1;
    fData->SetLastId(id);
    return id;
}

int32_t DLDocument::GetLastTextFlowId() const { return DataField(&TwOxDocData::GetLastTextFlowId); }
void DLDocument::SetLastTextFlowId(int32_t value) { SetDataField(&TwOxDocData::SetLastTextFlowId, value); }
int32_t DLDocument::GetVersion() const { return DataField(&TwOxDocData::GetVersion); }
void DLDocument::SetVersion(int32_t value) { SetDataField(&TwOxDocData::SetVersion, value); }
// The styles references, the styles document's name and the asset option
// are kept in the record's publication ids, name and server value 27.
int32_t DLDocument::GetStylesDocRef1() const { return DataField(&TwOxDocData::GetPublicationId); }
void DLDocument::SetStylesDocRef1(int32_t value) { SetDataField(&TwOxDocData::SetPublicationId, value); }
int32_t DLDocument::GetStylesDocRef2() const { return DataField(&TwOxDocData::GetPublicationId2); }
void DLDocument::SetStylesDocRef2(int32_t value) { SetDataField(&TwOxDocData::SetPublicationId2, value); }
void DLDocument::SetStylesDocName(const std::wstring& value) { SetDataField(&TwOxDocData::SetDocumentName, value); }
int32_t DLDocument::GetFirstPageId() const { return DataField(&TwOxDocData::GetFirstPageId); }
void DLDocument::SetFirstPageId(int32_t value) { SetDataField(&TwOxDocData::SetFirstPageId, value); }
int32_t DLDocument::GetAssetOption() const { return DataField(&TwOxDocData::GetServerValue27); }
void DLDocument::SetAssetOption(int32_t value) { SetDataField(&TwOxDocData::SetServerValue27, value); }

void DLDocument::SetTablePreviewInfo(const UIDRef& table, const std::wstring& fileName, int32_t objectId,
                                     int32_t objectType)
{
    if (fData != nullptr)
        fData->PutTablePreview(table, fileName, objectId, objectType);
}

// EI table -----------------------------------------------------------------------------------

const TwDocEiInfo* DLDocument::FindEi(int32_t eiId) const
{
    // The entry belongs to the data. The callers here read or copy it at once and do not hold on
    // to it while the table changes.
    return fData != nullptr ? fData->FindEi(eiId) : nullptr;
}

template <class Change>
void DLDocument::ChangeEi(int32_t eiId, Change change)
{
    if (fData == nullptr)
        return;
    const TwDocEiInfo* found = fData->FindEi(eiId);
    // Works on a copy and puts it back whole, so the fields that the change leaves alone survive.
    // An id missing from the table gets a new entry, which means that setters such as SetEiText
    // also create entries.
    TwDocEiInfo entry = found != nullptr ? *found : TwDocEiInfo(eiId);
    change(entry);
    fData->PutEi(entry);
}

void DLDocument::GetEiIds(std::set<int32_t>& ids) const
{
    if (fData != nullptr)
        fData->GetEiIds(ids);
}

void DLDocument::GetEiIdsWithFlagEditable(std::set<int32_t>& ids) const
{
    if (fData != nullptr)
        fData->GetEiIdsWithEditFlag(ids);
}

void DLDocument::GetEiIdsWithFlagEditable2(std::set<int32_t>& ids) const
{
    if (fData != nullptr)
        fData->GetEiIdsWithEditFlag2(ids);
}

bool DLDocument::GetEiFlagEditable(int32_t eiId, bool& flag) const
{
    // For an unknown EI the caller's flag keeps its value. The result tells whether the EI is
    // known, not whether it is editable.
    const TwDocEiInfo* entry = FindEi(eiId);
    if (entry != nullptr)
        flag = entry->GetEditFlag();
    return entry != nullptr;
}

bool DLDocument::GetEiFlagEditable2(int32_t eiId, bool& flag) const
{
    const TwDocEiInfo* entry = FindEi(eiId);
    if (entry != nullptr)
        flag = entry->GetEditFlag2();
    return entry != nullptr;
}

bool DLDocument::IsEiEditable(int32_t eiId) const
{
    const TwDocEiInfo* entry = FindEi(eiId);
    // Either flag is enough, and an unknown EI is not editable.
    return entry != nullptr && (entry->GetEditFlag() || entry->GetEditFlag2());
}

int32_t DLDocument::CountEditableEis() const { return fData != nullptr ? fData->CountEditableEis() : 0; }

void DLDocument::GetEisOfPages(const std::set<int32_t>& pageIds, std::set<int32_t>& eiIds, bool onlyEditable) const
{
    if (fData != nullptr)
        fData->GetEisOfPages(pageIds, eiIds, onlyEditable);
}

template <class T>
T DLDocument::EiField(int32_t eiId, T (TwDocEiInfo::*get)() const) const
{
    const TwDocEiInfo* entry = FindEi(eiId);
    // An unknown EI answers like an entry whose field is 0 or false. Where the difference matters,
    // FindEi or the result of GetEiFlagEditable shows it.
    return entry != nullptr ? (entry->*get)() : T();
}

int32_t DLDocument::GetEiType(int32_t eiId) const { return EiField(eiId, &TwDocEiInfo::GetType); }
int32_t DLDocument::GetEiPageId(int32_t eiId) const { return EiField(eiId, &TwDocEiInfo::GetPageId); }
bool DLDocument::IsEiPlaced(int32_t eiId) const { return EiField(eiId, &TwDocEiInfo::GetPlaced); }
bool DLDocument::GetEiRemoveFlag(int32_t eiId) const { return EiField(eiId, &TwDocEiInfo::GetFlagD); }

int32_t DLDocument::GetEiLinkedId(int32_t eiId) const
{
    if (eiId == 0)
        return 0;
    const TwDocEiInfo* entry = FindEi(eiId);
    // A known entry without a link gives 0, while an unknown EI gives its own id back.
    return entry != nullptr ? entry->GetLinkedId() : eiId;
}

int32_t DLDocument::ResolveEiId(int32_t id) const
{
    // 0 is returned as it is, because entries without a link carry 0 and one of them would be
    // found for it.
    if (id == 0 || fData == nullptr)
        return id;
    // Goes the opposite way to GetEiLinkedId: when entry 7 has the linked id 300, then 300
    // resolves to 7. An id that no entry is linked to stays as it is.
    const TwDocEiInfo* linked = fData->FindEiByLinkedId(id);
    return linked != nullptr ? linked->GetId() : id;
}

void DLDocument::SetEiInfo(int32_t eiId, int32_t linkedId, int32_t pageId, bool editFlag2, bool editFlag)
{
    // The link comes first, because this may move an existing entry with that link to eiId.
    // ChangeEi then finds the moved entry and keeps its text and type; the other way round, the
    // move would overwrite the page and flags just set.
    SetEiLinkedId(eiId, linkedId);
    ChangeEi(eiId, [&](TwDocEiInfo& entry) {
        entry.SetPageId(pageId);
        entry.SetEditFlag2(editFlag2);
        entry.SetEditFlag(editFlag);
        entry.SetLinkedId(linkedId);
    });
}

void DLDocument::SetEiLinkedId(int32_t eiId, int32_t linkedId)
{
    if (fData == nullptr)
        return;
    // Every entry without a link carries 0: that is no link to move.
    const TwDocEiInfo* holder = linkedId != 0 ? fData->FindEiByLinkedId(linkedId) : nullptr;
    // No entry holds the link yet, or it is being cleared, so it is simply written to this EI's
    // entry.
    if (holder == nullptr) {
        ChangeEi(eiId, [&](TwDocEiInfo& entry) { entry.SetLinkedId(linkedId); });
        return;
    }
    // The entry already has this link, and moving it onto itself would change nothing.
    if (holder->GetId() == eiId)
        return;
    // When entry 5 holds link 300 and EI 9 is to get it, entry 5 is erased and its contents go on
    // as entry 9, in place of what 9 held before. The copy is taken first, because holder points
    // to the entry being erased.
    TwDocEiInfo moved(*holder);
    fData->EraseEi(moved.GetId());
    moved.SetId(eiId);
    fData->PutEi(moved);
}

void DLDocument::SetEiText(int32_t eiId, const std::wstring& text)
{
    ChangeEi(eiId, [&](TwDocEiInfo& entry) { entry.SetText(text); });
}

void DLDocument::SetEiEditFlag(int32_t eiId, bool flagA, bool editFlag)
{
    // Flag A is written here and in SetEiEditFlag2, so the later call decides it. The second edit
    // flag is left as it was.
    ChangeEi(eiId, [&](TwDocEiInfo& entry) {
        entry.SetFlagA(flagA);
        entry.SetEditFlag(editFlag);
    });
}

void DLDocument::SetEiEditFlag2(int32_t eiId, bool flagA, bool editFlag2)
{
    ChangeEi(eiId, [&](TwDocEiInfo& entry) {
        entry.SetFlagA(flagA);
        entry.SetEditFlag2(editFlag2);
    });
}

void DLDocument::SetEiType(int32_t eiId, int32_t type)
{
    ChangeEi(eiId, [&](TwDocEiInfo& entry) { entry.SetType(type); });
}

void DLDocument::SetEiRemoveFlag(int32_t eiId, bool flag)
{
    // The remove flag is kept in the entry's flag D, where GetEiRemoveFlag reads it. The entry
    // itself stays in the table until RemoveEi.
    ChangeEi(eiId, [&](TwDocEiInfo& entry) { entry.SetFlagD(flag); });
}

void DLDocument::RemoveEi(int32_t eiId)
{
    if (fData != nullptr)
        fData->EraseEi(eiId);
}

void DLDocument::ClearEiTable()
{
    if (fData != nullptr)
        fData->ClearEiTable();
}

// Transient data -----------------------------------------------------------------------------

int32_t DLDocument::ReadTransient(int32_t (ITwTransDocData::*get)() const) const
{
    InterfacePtr<ITwTransDocData> transient(QueryTransData());
    // 0 is also the answer when the document is not open, so it does not prove that the value was
    // set to 0.
    return transient ? (transient.get()->*get)() : 0;
}

void DLDocument::WriteTransient(void (ITwTransDocData::*set)(int32_t), int32_t value)
{
    // A value written while the document is not open is dropped without notice.
    if (InterfacePtr<ITwTransDocData> transient(QueryTransData()); transient)
        (transient.get()->*set)(value);
}

int32_t DLDocument::GetCeId() const { return ReadTransient(&ITwTransDocData::GetCeId); }
void DLDocument::SetCeId(int32_t value) { WriteTransient(&ITwTransDocData::SetCeId, value); }
// The group id is kept in the field that the transient data calls its transient id.
int32_t DLDocument::GetGroupId() const { return ReadTransient(&ITwTransDocData::GetTransientId); }
void DLDocument::SetGroupId(int32_t value) { WriteTransient(&ITwTransDocData::SetTransientId, value); }
int32_t DLDocument::GetInstPubId() const { return ReadTransient(&ITwTransDocData::GetInstPubId); }
void DLDocument::SetInstPubId(int32_t value) { WriteTransient(&ITwTransDocData::SetInstPubId, value); }

// Open documents -----------------------------------------------------------------------------

void DLDocument::GetOpenDocumentsOfType(int32_t documentType, std::vector<DLDocument>& documents)
{
    // Matches are added to what the list already holds. Type 0 also finds documents that have no
    // data, since their type reads as 0.
    for (const OxDocument& open : OpenDocuments()) {
        DLDocument document(open);
        if (document.GetDocumentType() == documentType)
            documents.push_back(document);
    }
}

DLDocument DLDocument::FindOpenDocumentWithEi(int32_t eiId, int32_t documentType)
{
    std::vector<DLDocument> documents;
    GetOpenDocumentsOfType(documentType, documents);
    for (const DLDocument& document : documents) {
        // Read-only documents are skipped, so the result is one whose EI can be worked on; MapEiId
        // below looks at those as well.
        if (!document.IsReadOnly() && document.FindEi(eiId) != nullptr)
            return document;
    }
    return DLDocument();
}

int32_t DLDocument::MapEiId(int32_t eiId, int32_t documentType)
{
    std::vector<DLDocument> documents;
    GetOpenDocumentsOfType(documentType, documents);
    for (const DLDocument& document : documents) {
        const TwDocEiInfo* entry = document.FindEi(eiId);
        // The first document that knows the EI decides, even when its entry has no link and the
        // result is 0. The id comes back unchanged if no document knows it.
        if (entry != nullptr)
            return entry->GetLinkedId();
    }
    return eiId;
}

// Persistence of the data --------------------------------------------------------------------

void DLDocument::SaveData()
{
    if (fData != nullptr)
        fData->Save();
}

void DLDocument::ReloadData()
{
    // Dropping the stored data and reading it again gives empty data. Other
    // wrappers may share the object, so it is emptied in place: all of them
    // see the empty data and their later changes are written.
    if (fData != nullptr)
        fData->Clear();
}

void DLDocument::ResetAutotagData()
{
    if (!IsOpen())
        return;
    InterfacePtr<IArdoAutotagDoc> autotag(fRef, IID_IARDOAUTOTAGDOC);
    if (autotag)
        autotag->ResetAutotagEi();
}

void DLDocument::ClearServerData()
{
    ReloadData();
    // The pages carry data of their own, which emptying the document's data does not reach, so it
    // is removed page by page.
    std::vector<DLPage> pages;
    GetPages(pages);
    for (DLPage& page : pages)
        page.RemoveData();
    ResetAutotagData();
}

// Pages and page items -----------------------------------------------------------------------

DLPage DLDocument::LocatePage::Locate(int32_t pageId)
{
    // Without a document the result is an empty page, the same as for an id that is not found.
    return fDocument != nullptr ? fDocument->FindPageById(pageId) : DLPage();
}

void DLDocument::GetPages(std::vector<DLPage>& pages) const
{
    std::vector<OxPage> found;
    OxDocument::GetPages(found);
    for (const OxPage& page : found)
        pages.emplace_back(page);
}

DLPage DLDocument::FindPageById(int32_t pageId) const
{
    std::vector<DLPage> pages;
    // The pages are gathered again on each call, so looking up many ids in a loop walks the whole
    // document each time.
    GetPages(pages);
    for (const DLPage& page : pages) {
        if (page.GetId() == pageId)
            return page;
    }
    return DLPage();
}

DLPage DLDocument::FindPageInOpenDocuments(int32_t pageId, int32_t documentType, DLDocument& document)
{
    std::vector<DLDocument> documents;
    GetOpenDocumentsOfType(documentType, documents);
    for (const DLDocument& candidate : documents) {
        DLPage page = candidate.FindPageById(pageId);
        if (page.IsValid()) {
            // The output document is assigned on a match alone; otherwise it keeps what the caller
            // had in it.
            document = candidate;
            return page;
        }
    }
    return DLPage();
}

void DLDocument::GetPagesOfEis(const std::set<int32_t>& eiIds, std::vector<DLPage>& pages) const
{
    std::vector<DLPage> all;
    GetPages(all);
    for (const DLPage& page : all) {
        // A page may carry a linked id, so it is resolved before comparing: with entry 7 linked to
        // 300, a page that stores 300 matches a set that holds 7, but not one that holds just 300.
        if (eiIds.count(ResolveEiId(page.GetEiIdRaw())) != 0)
            pages.push_back(page);
    }
}

void DLDocument::GetEditablePages(std::vector<DLPage>& pages) const
{
    std::vector<DLPage> all;
    GetPages(all);
    for (const DLPage& page : all) {
        // Resolved for the same reason as in GetPagesOfEis: the edit flags are found under the
        // entry's own id.
        if (IsEiEditable(ResolveEiId(page.GetEiIdRaw())))
            pages.push_back(page);
    }
}

void DLDocument::GetPageItems(std::vector<DLPageItem>& items, bool descendGroups, bool masterSpreads,
                              bool inlineItems, bool tableCellItems) const
{
    std::vector<OxPageItem> found;
    OxDocument::GetPageItems(found, descendGroups, masterSpreads, inlineItems, tableCellItems);
    for (const OxPageItem& item : found)
        items.emplace_back(item.GetUIDRef());
}

void DLDocument::GetSelectedPageItems(std::vector<DLPageItem>& items, bool descendGroups, bool inlineItems) const
{
    // The list is tied to this document's database, against which the UIDs are turned back into
    // references below.
    UIDList selected(fRef.GetDataBase());
    CollectSelectedItems(selected, descendGroups, inlineItems, false);
    for (UID uid : selected)
        items.emplace_back(UIDRef(selected.GetDataBase(), uid));
}

void DLDocument::GetPageItemsOfEis(const std::set<int32_t>& eiIds, std::vector<DLPageItem>& items,
                                   bool descendGroups, bool inlineItems) const
{
    std::vector<DLPageItem> all;
    // Master spreads and table cell items are left out, so an EI that has items just there gives
    // nothing.
    GetPageItems(all, descendGroups, false, inlineItems, false);
    for (DLPageItem& item : all)
        if (eiIds.count(item.GetEiId(*this)) != 0)
            items.push_back(item);
}

void DLDocument::UnlockAllPageItems() const
{
    // Runs once with the master spread option off and once with it on, so that items on both kinds
    // of spread are reached, including those in groups and inline ones.
    for (bool masterSpreads : {false, true}) {
        std::vector<DLPageItem> items;
        GetPageItems(items, true, masterSpreads, true, false);
        for (DLPageItem& item : items) {
            // An item has two lock marks with separate setters, so both are cleared.
            item.SetLocked(false);
            item.SetLockState(false);
        }
    }
}
