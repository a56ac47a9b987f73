#include "ArdoDocFromServer.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "IArdoContentManager.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>
#include <boost/throw_exception.hpp>

#include <algorithm>

namespace fs = boost::filesystem;

namespace {

constexpr int32_t kRightHandPage = 2;
constexpr int32_t kLeftHandPage = 3;

// The documents' folder: the smallest page id, else document id, else EI id.
int32_t FolderId(const std::set<int32_t>& pages, const std::set<int32_t>& documents, const std::set<int32_t>& eis)
{
    for (const std::set<int32_t>* ids : {&pages, &documents, &eis})
        if (!ids->empty())
            return *ids->begin();
    BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal));
}

// The fetchers' hold on an open document: how many hold it, and whether a
// fetcher opened it (else it was open before, the user's). Main thread only.
struct Hold {
    int holders = 0;
    bool fetched = false;
};

// The holds by the document's data (which the fetchers' wrappers keep
// alive), else its database.
std::map<const void*, Hold>& Holders()
{
    static std::map<const void*, Hold> holders;
    return holders;
}

const void* HolderKey(const DLDocument& document)
{
    if (document.GetDocData() != nullptr)
        return document.GetDocData();
    return document.GetUIDRef().GetDataBase();
}

// The document already open for the server id: the page document with that
// id, else the document of the file the download wrote. Unbound when none.
DLDocument AlreadyOpen(int32_t documentId, const std::wstring& path)
{
    DLDocument open(documentId, kTwDocTypePage);
    if (open.IsValid())
        return open;
    return DLDocument(path);
}

void ReleaseContents(int32_t documentId)
{
    ISession* session = GetExecutionContextSession();
    if (session == nullptr)
        return;
    InterfacePtr<IPMUnknown> workspace(session->QueryWorkspace());
    InterfacePtr<IArdoContentManager> contents(workspace, IID_IARDOCONTENTMANAGER);
    if (contents)
        contents->ReleaseDocument(documentId);
}

}  // namespace

ArdoDocFromServer::~ArdoDocFromServer() { Clear(); }

void ArdoDocFromServer::Keep(int32_t documentId, const DLDocument& document, bool opened)
{
    Forget(documentId);
    fDocuments[documentId] = document;
    Hold& hold = Holders()[HolderKey(document)];
    ++hold.holders;
    hold.fetched = hold.fetched || opened;
    if (opened)
        fOpened.insert(documentId);
}

void ArdoDocFromServer::Forget(int32_t documentId)
{
    fOpened.erase(documentId);
    auto found = fDocuments.find(documentId);
    if (found == fDocuments.end())
        return;
    auto holder = Holders().find(HolderKey(found->second));
    if (holder != Holders().end() && --holder->second.holders <= 0)
        Holders().erase(holder);
    fDocuments.erase(found);
}

// Writes the server's EI records of the document into its EI table.
void ArdoDocFromServer::ApplyEiRecords(DLDocument& document, int32_t documentId, const SDArrayInfoEI& eis)
{
    for (int i = 0; i < eis.GetInfoEICount(); ++i) {
        SDInfoEI info;
        if (!eis.GetInfoEI(i, info) || info.GetDocumentId() != documentId)
            continue;
        const int32_t ei = info.GetEIId();
        document.SetEiInfo(ei, info.GetLinkedId(), info.GetPageId(), info.GetSecondEditing(), info.GetEditing());
        document.SetEiEditFlag(ei, info.GetFirstFlag(), info.GetEditing());
        document.SetEiEditFlag2(ei, info.GetFirstFlag(), info.GetSecondEditing());
        document.SetEiType(ei, info.GetEIType());
    }
}

void ArdoDocFromServer::ApplyRegisteredIdentity(DLDocument& document, const SDInfoDoc& info)
{
    document.SetDocumentId(info.GetId());
    document.SetCeId(info.GetCEId());
    document.SetGroupId(info.GetGroupId());
    document.SetInstPubId(info.GetInstPubId());
    document.SetVersion(0);
    document.SetDocumentType(info.GetDocumentType());
}

void ArdoDocFromServer::ApplyEiTable(DLDocument& document, const SDInfoDoc& info)
{
    for (int i = 0; i < info.GetInfoEICount(); ++i) {
        SDInfoEI ei;
        if (!info.GetInfoEI(i, ei))
            continue;
        document.SetEiLinkedId(ei.GetEIId(), ei.GetLinkedId());
        document.SetEiText(ei.GetEIId(), ei.GetText());
        document.SetEiType(ei.GetEIId(), ei.GetEIType());
    }
}

void ArdoDocFromServer::StampRequest(SoapCommand& command) const
{
    command.SetNonOwnedTransaction(fNonOwnedTransaction);
    if (fTransactionId != 0)
        command.ContinueTransaction(fTransactionId);
}

void ArdoDocFromServer::GetDocuments(bool slot3, bool slot4, bool slot5, bool slot8)
{
    SCGetDocuments command;
    const int32_t folderId = FolderId(fPageIds, fDocumentIds, fEiDocumentIds);
    for (int32_t id : fPageIds)
        command.AddFirstId(id);
    for (int32_t id : fDocumentIds)
        command.AddDocumentId(id);
    for (int32_t id : fEiDocumentIds)
        command.AddThirdId(id);
    command.SetFirstOption(slot3);
    command.SetSecondOption(slot4);
    command.SetThirdOption(slot5);
    command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
    StampRequest(command);
    if (fActingUserId != 0)
        command.SetUserId(fActingUserId);
    for (int32_t id : fExtraIds)
        command.AddFurtherId(id);
    command.SetFourthOption(slot8);

    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const std::wstring folder = repository.GetPagePath(folderId);
    SoapUserContext files(folder);
    ArdoServerCall call;
    if (!call.Execute(command, &files, true))
        BOOST_THROW_EXCEPTION(TwSoapException(static_cast<SCErrorTypes>(command.GetErrorCode()),
                                              command.GetErrorMessage()));

    // What this call opened is closed again when a later step fails, so no
    // document stays open without anyone knowing of it.
    std::vector<int32_t> opened;
    std::vector<int32_t> seen;
    try {
        SDArrayInfoEI eis;
        command.GetArrayInfoEI(eis);
        for (int i = 0; i < command.GetGDInfoDocCount(); ++i) {
            SCGetDocuments::SDGDInfoDoc record;
            if (!command.GetGDInfoDoc(i, record))
                BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal));
            // A document the reply names twice would be opened twice, and the
            // first copy lost to the clean-up: the reply is refused.
            const int32_t id = record.GetId();
            if (std::find(seen.begin(), seen.end(), id) != seen.end())
                BOOST_THROW_EXCEPTION(TwSoapException(
                    SCErrInternal, L"The server sent document " + std::to_wstring(id) + L" twice"));
            seen.push_back(id);
            // The server names the file; only its plain name counts, inside
            // the folder.
            const std::wstring name = TwPlainFileName(record.GetFileAttachedName());
            const std::wstring path = TwPathWide(TwWidePath(folder) / TwWidePath(name));
            DLDocument document = AlreadyOpen(id, path);
            if (document.IsValid()) {
                // Open already: it keeps its own version and data (a newer
                // server version is merged when it goes back) and learns
                // what the server says of its EIs now.
                Keep(id, document, HasOpened(id));
                if (document.GetDocumentId() == 0)
                    document.SetDocumentId(id);
                if (document.GetDocumentType() == kTwDocTypeNone)
                    document.SetDocumentType(kTwDocTypePage);
                ApplyEiRecords(document, id, eis);
                document.SaveData();
                continue;
            }
            if (name.empty() || !document.Open(path, true))
                BOOST_THROW_EXCEPTION(TwSoapException(SCErrUnableToOpenDocument, path));
            opened.push_back(id);
            Keep(id, document, true);
            // A page document, as a check-out makes it (unless its file says
            // it is a document of another kind).
            document.SetDocumentId(id);
            if (document.GetDocumentType() == kTwDocTypeNone)
                document.SetDocumentType(kTwDocTypePage);
            document.SetVersion(record.GetVersion());
            document.SetFirstPageId(record.GetFirstPageId());
            document.ClearEiTable();
            ApplyEiRecords(document, id, eis);
            document.UnlockAllPageItems();
            document.SaveData();
        }
    } catch (...) {
        for (int32_t id : opened) {
            auto found = fDocuments.find(id);
            if (found == fDocuments.end())
                continue;
            ARDO_LOG(info) << L"Closing document " << id << L" of a failed fetch";
            DLDocument document = found->second;
            Forget(id);
            document.CloseSilently();
        }
        throw;
    }
}

void ArdoDocFromServer::GetPage(int32_t documentId, int32_t pageNumber, DLPage& page)
{
    const DLDocument document(documentId, kTwDocTypePage);
    if (!document.IsValid())
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Document page not found")));
    std::vector<DLPage> pages;
    document.GetPages(pages);
    if (pages.empty())
        return;
    const int32_t side = pageNumber % 2 != 0 ? kRightHandPage : kLeftHandPage;
    for (const DLPage& candidate : pages)
        if (candidate.GetSide() == side) {
            page = candidate;
            return;
        }
    page = pages.front();
}

void ArdoDocFromServer::CloseDocument(int32_t documentId, bool afterCheckin)
{
    auto found = fDocuments.find(documentId);
    DLDocument document = found != fDocuments.end() ? found->second : DLDocument();
    CloseAndForget(document, documentId, afterCheckin);
}

void ArdoDocFromServer::CloseAndForget(DLDocument& given, int32_t documentId, bool afterCheckin)
{
    DLDocument document = given;  // (the given wrapper may be the one kept)
    // Only the last holder of a document a fetcher opened closes it: a
    // document the user had open, or one another fetcher still works on,
    // stays open. A document this fetcher was given, not holding it, is
    // closed as asked.
    bool close = document.IsValid();
    if (fDocuments.count(documentId) != 0 && document.IsValid()) {
        const auto hold = Holders().find(HolderKey(document));
        close = hold != Holders().end() && hold->second.fetched && hold->second.holders == 1;
    }
    Forget(documentId);
    if (close) {
        if (afterCheckin)
            document.CloseAfterCheckin();
        else
            document.CloseSilently();
    }
    ReleaseContents(documentId);
}

void ArdoDocFromServer::CloseDocuments(bool afterCheckin)
{
    for (const auto& [id, document] : std::map<int32_t, DLDocument>(fDocuments))
        CloseDocument(id, afterCheckin);
}

void ArdoDocFromServer::Clear()
{
    while (!fDocuments.empty())
        Forget(fDocuments.begin()->first);
    RemoveTempFiles();
}

void ArdoDocFromServer::RemoveTempFiles()
{
    for (std::list<std::wstring>* files : {&fTempFiles, &fEditorPackages}) {
        for (const std::wstring& path : *files) {
            boost::system::error_code ignored;
            if (fs::exists(fs::symlink_status(TwWidePath(path), ignored)))
                fs::remove_all(TwWidePath(path), ignored);
        }
        files->clear();
    }
}
