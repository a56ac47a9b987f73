// The checks and preparations of a check-in before anything is uploaded:
// stage information, the problems report, the styles check, boxes the user
// may not check in, the merge of the server's changes and the backup copy.

#include "DLODepositarPagina.h"

#include "ArdoLoginData.h"
#include "ArdoMergeDoc.h"
#include "ArdoPrivileges.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLOrderHooks.h"
#include "DLDocStylesCompare.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "SoapAttachments.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

namespace {

constexpr int kWarningIcon = 2;
constexpr int kInformationIcon = 3;
constexpr int kCouldNotSave = 25;
constexpr int kPageType = 5;
constexpr int kEiType = 6;
constexpr int kCheckInAnywayPrivilege = 1122;
constexpr int kPageDocument = 1;

// Looks up the user name at each call, so the folders follow whoever is logged in at that moment.
DLRepositorioLocal UserRepository()
{
    return DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
}

}  // namespace

// Sends one record per page and EI and sorts the answer into fStageCheckedPages, fStageCheckedEis
// and fStrictStyles. Preflight and CheckImageLinks read the page set and CheckDocStyles reads the
// strict flag, so this has to run before them; with an empty page set they skip the link, font and
// overflow checks.
bool DLODepositarPagina::GetStageInfo(ArdoServerCall& call)
{
    if (fPages.empty() && fEis.empty())
        return false;
    SCGetObjectStageInfo command;
    const auto add = [&](const std::set<int32_t>& ids, int type, const std::map<int32_t, int32_t>& stages) {
        for (int32_t id : ids) {
            SDObjectStageInfo record;
            record.SetObjectId(id);
            record.SetObjectType(type);
            // Only ids with an entry in the map get a stage: for pages 4 and 7 and the stages {7:
            // 3}, page 7 goes out with stage 3 and page 4 with the record's own default.
            if (auto stage = stages.find(id); stage != stages.end())
                record.SetStageId(stage->second);
            command.AddObjectStageInfoParam(record);
        }
    };
    add(fPages, kPageType, fPageStages);
    add(fEis, kEiType, fEiStages);
    if (!call.Execute(command, nullptr, true))
        return false;
    for (int i = 0; i < command.GetObjectStageInfoCount(); ++i) {
        SDObjectStageInfo record;
        if (!command.GetObjectStageInfo(i, record))
            continue;
        if (record.GetTreat() && record.GetObjectType() == kPageType)
            fStageCheckedPages.insert(record.GetObjectId());
        else if (record.GetTreat() && record.GetObjectType() == kEiType)
            fStageCheckedEis.insert(record.GetObjectId());
        // One record with this flag makes the styles strict for the whole document, whatever its
        // type and even if the object itself need not be checked.
        if (record.GetOrderFlag())
            fStrictStyles = true;
    }
    return true;
}

// Collects the problems first, so the user gets one report instead of a dialog for each. Without
// problems no dialog appears. With problems the privilege decides: without it the report is final,
// with it the user may go on, and only the answer 1 counts as yes. No result is stored here, so
// the caller learns of the stop from the return value alone.
bool DLODepositarPagina::Preflight(ArdoServerCall& call)
{
    std::wstring report = TwTranslate(L"There are some problems:") + L"\n";
    bool problems = false;
    bool binaries = false;
    if (!CheckImageLinks(call, binaries)) {
        report += binaries ? std::wstring(L"- There are binaries that do not have a valid closing stage.")
                           : TwTranslate(L"- There are images links to sources that are not updated or missing.");
        report += L"\n";
        problems = true;
    }
    // The page set only switches these two checks on. They look at the whole document, so one page
    // to be checked is enough for a missing font on another page to be reported.
    if (!fStageCheckedPages.empty()) {
        if (fDocument.HasMissingFonts()) {
            report += TwTranslate(L"- There are missing fonts.") + L"\n";
            problems = true;
        }
        if (fDocument.HasOverflowTexts()) {
            report += TwTranslate(L"- There are overflow texts.") + L"\n";
            problems = true;
        }
    }
    if (!problems)
        return true;
    if (!ArdoPrivileges::GetInstance().HasPrivilege(kCheckInAnywayPrivilege, fDocument.GetCeId(),
                                                    fDocument.GetGroupId())) {
        DLOrderShowMessage(kInformationIcon, L"Ardo", report + TwTranslate(L"You can not check in."));
        return false;
    }
    return DLOrderAskYesNo(kInformationIcon, L"Ardo", report + TwTranslate(L"Do you want to check in anyway?")) == 1;
}

// Works in two stages: the local links first, then a single server call for the binaries gathered
// on the way. The first outdated link ends the method with `binaries` still false and nothing
// sent, and Preflight picks its text by that flag.
bool DLODepositarPagina::CheckImageLinks(ArdoServerCall& call, bool& binaries)
{
    binaries = false;
    if (fStageCheckedPages.empty())
        return true;
    const DLDocument document(fDocument.GetDocumentId(), kPageDocument);
    std::vector<DLPageItem> items;
    if (document.IsValid())
        document.GetPageItems(items, true, false, true, false);
    const bool everyFrame = ArdoLoginData::GetInstance().GetServerPref80();
    SCVerifyBinaries verify;
    bool anyBinary = false;
    for (const DLPageItem& item : items) {
        if (!item.IsGraphicFrame())
            continue;
        // With the preference on, frames on every page count. With it off, a frame counts only if
        // its page can be found and is among the pages to be checked.
        if (!everyFrame) {
            DLPage page;
            if (!item.GetPage(page) || fStageCheckedPages.count(page.GetId()) == 0)
                continue;
        }
        if (!item.IsLinkUpToDate())
            return false;
        // A frame with binary id 0 has had its link checked but gives the server nothing to
        // verify. If no frame has a binary, the call is left out.
        if (const int32_t binary = item.GetBinaryId(); binary != 0) {
            verify.AddBinaryId(binary);
            anyBinary = true;
        }
    }
    if (!anyBinary)
        return true;
    // A failed call counts as a refusal: the binaries could not be confirmed, so the report names
    // the closing stage and not the links.
    if (!call.Execute(verify, nullptr, true)) {
        binaries = true;
        return false;
    }
    binaries = !verify.GetPassed();
    return verify.GetPassed();
}

// Downloads the styles document into the temporary folder, moves it to the document's page folder
// and compares it with the open document. When there is nothing to compare (no document id, no
// record, no usable name, no file after the move) the check passes; a failed download call does
// not. If differences are found, fStrictStyles decides between a plain stop and a question to the
// user.
bool DLODepositarPagina::CheckDocStyles(ArdoServerCall& call)
{
    const int32_t documentId = fDocument.GetDocumentId();
    if (documentId == 0)
        return true;
    const DLRepositorioLocal repository = UserRepository();
    const std::wstring temp = TwMakeFolder(repository.GetTempPath());
    SCDownloadDocStyles download;
    download.AddDocStyleId(documentId);
    SoapUserContext files;
    files.SetTargetFolder(temp);
    if (!call.Execute(download, &files, true))
        return false;
    SDDocStyle record;
    if (download.GetDocStyleCount() == 0 || !download.GetDocStyle(0, record))
        return true;
    // A name from the server stays a plain name inside its folder.
    const std::wstring name = TwPlainFileName(record.GetFileAttachedName());
    if (name.empty())
        return true;
    const std::wstring styles = TwJoinPath(TwMakeFolder(repository.GetPagePath(documentId)), name);
    if (!TwRenameFile(TwJoinPath(temp, name), styles, true) ||
        !boost::filesystem::is_regular_file(TwWidePath(styles)))
        return true;
    DLDocStylesCompare compare(fDocument.GetUIDRef());
    compare.Compare(styles, true);
    if (!compare.HasObsoleteStyles() && !compare.HasModifiedStyles())
        return true;
    const std::wstring title = TwTranslate(L"Document Styles check");
    if (fStrictStyles) {
        DLOrderShowMessageWithDetails(kWarningIcon, title,
                                 TwTranslate(L"You can not checkin this document because it contains incorrect "
                                             L"document styles.\nYou must correct this problem to checkin this "
                                             L"document.\nHere are the list of obsolete styles and modified "
                                             L"styles.\n\n"),
                                 compare.GetReport());
        return false;
    }
    return DLOrderAskYesNoWithDetails(kWarningIcon, title,
                                 TwTranslate(L"This document contains incorrect document styles.\nDo you want to "
                                             L"checkin this document?\nHere are the list of obsolete styles and "
                                             L"modified styles.\n\n"),
                                 compare.GetReport()) == 1;
}

// Deletes boxes that have no EI of their own and stand on a page whose EI is not checked out for
// both layout and content. On a page of EI 12 with layout true and content false the box goes;
// with both true it stays, as it does on a page without an EI.
bool DLODepositarPagina::RemoveForeignBoxes()
{
    std::vector<DLPageItem> items;
    fDocument.GetPageItems(items, true, false, false, false);
    // The boxes are gathered first and deleted together after the loop, because deleting inside it
    // could change what GetFirstLinkedItem finds for the items still to come.
    std::vector<OxPageItem> foreign;
    for (const DLPageItem& item : items) {
        if (item.GetEiId() != 0)
            continue;
        // A linked box is judged by the page of the first box in its chain, not by its own page,
        // so linked boxes that get this far share one verdict.
        const DLPageItem first(item.GetFirstLinkedItem());
        DLPage page;
        if (!first.GetPage(page))
            continue;
        const int32_t ei = page.GetEiId();
        // Both flags start as false, so an EI for which the document reports nothing counts as not
        // checked out.
        bool layout = false;
        bool content = false;
        fDocument.GetEiFlagEditable(ei, layout);
        fDocument.GetEiFlagEditable2(ei, content);
        if (ei != 0 && !(layout && content))
            foreign.push_back(item);
    }
    if (foreign.empty())
        return true;
    fDocument.DeletePageItems(foreign);
    if (!fDocument.SaveIfModified()) {
        SetResult(kCouldNotSave, L"Doc Id: " + std::to_wstring(fDocument.GetDocumentId()));
        return false;
    }
    return true;
}

// A failed merge is shown to the user at once; no result is stored here, unlike in
// RemoveForeignBoxes.
bool DLODepositarPagina::MergeServerChanges(const SDInfoDoc& record)
{
    ArdoMergeDoc merge;
    if (merge.MergeDocument(record, fDocument))
        return true;
    DLOrderShowMessage(kWarningIcon, TwTranslate(L"Ardo"), TwTranslate(L"Error merging document"));
    return false;
}

// Fills fDocumentPath and fBackupPath. MakePagePdfs takes the stem of its file names from
// fDocumentPath, so the path has to be set before the PDFs are made.
bool DLODepositarPagina::BackupDocument()
{
    // The document's own file stays as the user has it, check-out flags
    // included: it is saved as it stands, and the backup copy is written
    // without the flags. That copy is what the server receives.
    if (!fDocument.SaveIfModified())
        return false;
    if (!fDocument.GetFilePath(fDocumentPath))
        return false;
    // The boost calls report disk errors by throwing. The handler lets these fall through to the
    // same kCouldNotSave result as a copy that could not be written.
    try {
        const boost::filesystem::path file = TwWidePath(fDocumentPath);
        const boost::filesystem::path folder =
            TwWidePath(TwMakeFolder(UserRepository().GetCopyPagesPath(fDocument.GetDocumentId())));
        boost::filesystem::path backup;
        // Takes the first free number, so earlier copies are not overwritten: with page-1 and
        // page-2 in the folder the new copy becomes page-3.
        for (int n = 1;; ++n) {
            backup = folder / (file.stem().wstring() + L"-" + std::to_wstring(n) + file.extension().wstring());
            if (!boost::filesystem::exists(backup))
                break;
        }
        if (fDocument.SaveCopyWithoutEditFlags(TwPathWide(backup))) {
            // Set only once the copy exists, so a failed attempt does not leave the path of a
            // missing file here.
            fBackupPath = TwPathWide(backup);
            return true;
        }
    } catch (const std::exception&) {
    }
    SetResult(kCouldNotSave, L"Doc Id: " + std::to_wstring(fDocument.GetDocumentId()));
    return false;
}
