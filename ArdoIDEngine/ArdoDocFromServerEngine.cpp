// The document fetcher's engine operations (ArdoModel only): registering a
// document the engine built as a server document, and undoing the fetch of
// documents.

#include "ArdoDocFromServer.h"

#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "CTwDLTagIterator.h"
#include "DLItemHelpers.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"

#include <boost/filesystem.hpp>
#include <boost/throw_exception.hpp>

#include <map>

namespace {

constexpr int32_t kLastPlainEiType = 100;  // higher types travel with their items
constexpr int32_t kRegisteredPageCode = 3;
constexpr int32_t kInformationEntity = 6;
constexpr SCErrorTypes kCouldNotSaveDocument = static_cast<SCErrorTypes>(25);

// The side code the server keeps for a host page side.
int32_t SideCode(int32_t hostSide)
{
    // Two and three change places and the rest become 1: host side 2 is sent as 3, 3 as 2, and 0
    // as 1.
    if (hostSide == 2)
        return 3;
    if (hostSide == 3)
        return 2;
    return 1;
}

// The part of the name's last component from its last dot on; empty
// without a dot.
std::wstring ExtensionOf(const std::wstring& name)
{
    // The folders are cut off first, so that a dot in a folder name does not count:
    // "a.b/front.v2.indd" gives ".indd", "a.b/front" an empty string.
    const std::wstring plain = TwPlainFileName(name);
    const size_t dot = plain.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : plain.substr(dot);
}

// The server's refusal as an exception; a call that failed without a reply
// is a connection failure.
[[noreturn]] void Refused(const SoapCommand& command)
{
    const int code = command.GetErrorCode();
    BOOST_THROW_EXCEPTION(TwSoapException(code != 0 ? static_cast<SCErrorTypes>(code) : SCErrSoapConnection,
                                          command.GetErrorMessage()));
}

}  // namespace

// Registers the pages and the grouped items in one request, then writes the ids of the reply into
// the document and saves it under the server's name. `a` and `b` go out as InstPubId and
// ObjFuncId. A refusal, a reply without document data and a failed save all throw; the save fails
// only after the server has registered the document.
void ArdoDocFromServer::ImportDocument(DLDocument& document, int32_t a, int32_t b)
{
    SCRegisterDocPages command;
    // Taken from the name before registration; the SaveAs at the end joins it to the name from the
    // reply.
    const std::wstring extension = ExtensionOf(document.GetName());
    command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
    command.SetFileName(document.GetName());
    command.SetIntParam(9, document.GetDocumentId());  // slot 0 is 1 already
    command.SetInstPubId(a);
    command.SetObjFuncId(b);
    StampRequest(command);

    document.ResetAutotagData();
    document.RunStoryCommand();
    document.ApplyStoryCommandFlag(false);

    std::vector<DLPage> pages;
    document.GetPages(pages);
    for (const DLPage& page : pages) {
        SDInfoPages record;
        const int32_t pageId = page.GetId();
        record.SetPageId(pageId);
        record.SetPagePosition(page.GetPageNumber());
        // A page that already has an id is sent with 3, a page with id 0 with 0.
        record.SetInsertPosition(pageId != 0 ? kRegisteredPageCode : 0);
        record.SetSideCode(SideCode(page.GetSide()));
        command.AddInfoPages(record);
    }

    // Items of the same entity of a high type form a group that the server
    // gives a new entity; the others lose theirs.
    std::vector<DLPageItem> items;
    document.GetPageItems(items, true, false, true, true);
    // Keyed by the id the items have before registration. Items with EIs 7, 7 and 9, all of type
    // 101, give two groups and two SDCreateEI records.
    std::map<int32_t, UIDList> groups;
    for (DLPageItem& item : items) {
        const int32_t eiId = item.GetEiId(document);
        if (eiId != 0 && item.GetEiType() > kLastPlainEiType) {
            auto [group, made] = groups.try_emplace(eiId, UIDList(item.GetUIDRef().GetDataBase()));
            if (made) {
                SDCreateEI record;
                record.SetEIId(eiId);
                command.AddCreateEI(record);
            }
            group->second.Append(item.GetUIDRef().GetUID());
        } else {
            // Reached with EI id 0 or a type up to 100: an item of type 100 is cleared here, one
            // of type 101 is grouped.
            item.SetEiType(0);
            item.SetEiId(0);
        }
        item.SetBoxId(0);
        if (!item.GetPreviewName().empty())
            item.SetPreviewName(std::wstring());
    }

    ArdoServerCall call;  // the reply lives as long as the call
    if (!call.Execute(command, nullptr, false))
        Refused(command);
    SDInfoDoc info;
    if (!command.GetInfoDoc(info))
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"The server did not register the document"));

    const int32_t documentId = info.GetId();
    ApplyRegisteredIdentity(document, info);
    document.SaveData();
    // Comes before the steps that can still throw, so that the document is already held under its
    // new id if the final save fails.
    Keep(documentId, document, true);  // the command made it

    for (int i = 0; i < command.GetCreateEICount(); ++i) {
        SDCreateEI created;
        if (!command.GetCreateEI(i, created))
            continue;
        // GetEIId is the id that was sent, GetCreatedEIId the new one: when the reply pairs 7 with
        // 5012, the items of group 7 get 5012. A record for an id that has no group is passed
        // over.
        const auto group = groups.find(created.GetEIId());
        if (group == groups.end())
            continue;
        DLAssignEiToPageItems(group->second, created.GetCreatedEIType(), created.GetCreatedEIId());
        DLRetagPageItems(group->second, created.GetCreatedEIId(), kInformationEntity, nullptr);
    }

    ApplyEiTable(document, info);

    for (int i = 0; i < info.GetInfoPagesCount(); ++i) {
        SDInfoPages record;
        if (!info.GetInfoPages(i, record))
            continue;
        if (i == 0)
            document.SetFirstPageId(record.GetPageId());
        // Positions count from 1, GetPage from 0: position 1 is page index 0.
        const OxPage page = document.GetPage(record.GetPagePosition() - 1);
        if (!page.IsValid())
            continue;
        TwOxPageData data(page.GetUIDRef());
        data.SetPageId(record.GetPageId());
        data.SetIndex(record.GetPagePosition() - 1);
        data.SetEiId(record.GetEIId());
    }

    SDArrayInfoEI entries;
    if (command.GetArrayInfoEI(entries))
        ApplyEiRecords(document, documentId, entries);

    document.UpdateEiInfoFromPageItems();
    document.StampDocumentIdOnPageItems();

    // The server names the file; only its plain name counts, inside the
    // document's page folder.
    std::wstring name = TwPlainFileName(info.GetOverrideName());
    if (name.empty())
        name = TwPlainFileName(info.GetName());
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const boost::filesystem::path folder = TwWidePath(repository.GetPagePath(documentId));
    boost::system::error_code error;
    // With an error_code the call does not throw, and the code is not looked at: the SaveAs below
    // decides whether the folder can be used.
    boost::filesystem::create_directories(folder, error);
    // "front" from the server and ".indd" from the old name make "front.indd". An empty name is
    // refused, since the file would be called by its extension alone.
    if (name.empty() || !document.SaveAs(TwPathWide(folder / TwWidePath(name + extension))))
        BOOST_THROW_EXCEPTION(TwSoapException(kCouldNotSaveDocument));
    document.SaveData();
}

// Names the document's flagged EIs to the server and closes the document only after the server
// agreed. A refusal throws and leaves it open and held, which UndoAllDocuments counts on when it
// closes the document itself.
void ArdoDocFromServer::UndoGetDocument(DLDocument& document)
{
    const int32_t documentId = document.GetDocumentId();
    SCUndoGetDocuments command;
    command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
    StampRequest(command);
    for (int32_t id : fExtraIds)
        command.AddExtraId(id);

    // Both getters fill one set, so an EI with both flags is sent once.
    std::set<int32_t> editable;
    document.GetEiIdsWithFlagEditable(editable);
    document.GetEiIdsWithFlagEditable2(editable);
    bool anyEditable = false;
    bool anyEditable2 = false;
    for (int32_t id : editable) {
        command.AddEiId(id);
        bool flag = false;
        // Once one EI has the flag, the query is skipped for the rest; `flag` is set back between
        // the two queries so that neither sees the other's result.
        anyEditable2 = anyEditable2 || (document.GetEiFlagEditable2(id, flag) && flag);
        flag = false;
        anyEditable = anyEditable || (document.GetEiFlagEditable(id, flag) && flag);
    }
    command.SetAnyEditable2(anyEditable2);
    command.SetAnyEditable(anyEditable);

    {
        ArdoServerCall call;
        if (!call.Execute(command, nullptr, false))
            Refused(command);
    }
    CloseAndForget(document, documentId, true);
}

void ArdoDocFromServer::UndoAllDocuments()
{
    // A copy, because forgetting a document changes fDocuments while the loop runs.
    const std::map<int32_t, DLDocument> documents = fDocuments;
    for (const auto& [id, kept] : documents) {
        DLDocument document = kept;
        try {
            UndoGetDocument(document);
        } catch (const TwException& error) {
            // A TwException is logged and the document closed all the same, so that one failure
            // does not keep the others open. Exceptions of other types end the loop.
            ARDO_LOG(warning) << L"The fetch of document " << id
                              << L" was not undone on the server: " << TwExceptionText(error);
            CloseAndForget(document, id, true);
        }
        // Goes by the map's key, while UndoGetDocument goes by the id that the document itself
        // reports.
        Forget(id);
    }
}
