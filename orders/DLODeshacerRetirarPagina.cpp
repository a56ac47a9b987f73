/*
 * Gives checked-out EIs back to the server and brings the open document into line with the answer.
 * The order finds the document, reads each EI's content and layout flags from it and hands them to
 * DLGiveBackCheckOuts, which sends one command per combination of flags. Failures come back
 * through a callback that stores the order's result, successes as a list of ids. If a result was
 * stored, the document stays open with only the released EIs unlocked; otherwise it is closed.
 */
#include "DLODeshacerRetirarPagina.h"

#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLDocument.h"
#include "IArdoContentManager.h"
#include "InterfacePtr.h"
#include "TwFileUtils.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"

#include <boost/filesystem/path.hpp>

#include <utility>
#include <vector>

namespace {

constexpr int32_t kLayoutPrivilege = 57;

}  // namespace

// A command carries one pair of flags for all its EIs, hence the grouping: EIs 1 and 3 with
// content only and EI 2 with both flags make two commands, {1, 3} and {2}. The returned list holds
// only ids from commands that succeeded, and `failed` may be empty.
std::vector<int> DLGiveBackCheckOuts(const std::vector<DLCheckedOutEi>& eis,
                                     const std::function<void(const SoapCommand&)>& failed)
{
    // The EIs by their flags (content, layout), each group in the order
    // given; the groups in the order of their first EI.
    std::vector<std::pair<std::pair<bool, bool>, std::vector<int>>> groups;
    for (const DLCheckedOutEi& ei : eis) {
        const std::pair<bool, bool> flags(ei.content, ei.layout);
        auto group = groups.begin();
        while (group != groups.end() && group->first != flags)
            ++group;
        if (group == groups.end())
            groups.push_back({flags, {ei.id}});
        else
            group->second.push_back(ei.id);
    }
    std::vector<int> released;
    for (const auto& [flags, ids] : groups) {
        SCUndoCheckOut command;
        for (int ei : ids)
            command.AddEIId(ei);
        // The pair holds content first and layout second, so content goes into the third editing
        // flag and layout into the second.
        command.SetThirdEditingFlag(flags.first);
        command.SetSecondEditingFlag(flags.second);
        command.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
        ArdoServerCall call;
        if (call.Execute(command, nullptr, true))
            released.insert(released.end(), ids.begin(), ids.end());
        else if (failed)
            failed(command);
    }
    return released;
}

DLODeshacerRetirarPagina::DLODeshacerRetirarPagina(bool signal) : DLOrden(kDLODeshacerRetirarPagina, signal) {}

void DLODeshacerRetirarPagina::Ejecutar()
{
    // The document is looked up by the first EI alone; the flags of the others are then read from
    // that same document.
    const int first = fEis.empty() ? 0 : *fEis.begin();
    DLDocument document = fEis.empty() ? DLDocument() : DLDocument::FindOpenDocumentWithEi(first, fDocumentType);
    if (!document.IsValid()) {
        SetResult(kNoSuchEi, L"Id EI: " + std::to_wstring(first));
        return;
    }

    std::vector<DLCheckedOutEi> flagged;
    for (int ei : fEis) {
        DLCheckedOutEi entry{ei, false, false};
        document.GetEiFlagEditable2(ei, entry.content);
        document.GetEiFlagEditable(ei, entry.layout);
        flagged.push_back(entry);
    }
    // Every group is asked for, whatever became of the one before.
    const std::vector<int> released = DLGiveBackCheckOuts(flagged, [this](const SoapCommand& command) {
        // Keeps the first failure: if the first and third groups are refused, the result is that
        // of the first.
        if (!HasResult())
            SetServerFailure(command, TwTranslate(L"Unlocking entity failure"));
    });
    if (HasResult()) {
        // The document stays open and says what the server says: the EIs
        // given back lose their check-out, the others keep it, in the
        // document and in its file.
        for (int ei : released) {
            document.SetEiEditFlag(ei, false, false);
            document.SetEiEditFlag2(ei, false, false);
        }
        // If nothing was given back, the document is left untouched. Otherwise the locks are
        // updated after the flags have changed and before the saves, so that the file receives
        // both.
        if (!released.empty()) {
            document.UpdatePageItemLocks(ArdoPrivileges::GetInstance().HasPrivilege(
                kLayoutPrivilege, document.GetCeId(), document.GetGroupId()));
            document.SaveData();
            document.SaveIfModified();
            document.NotifyDocumentChanged();
        }
        return;
    }

    InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
    if (contents) {
        contents->ReleaseDocument(document.GetDocumentId());
        contents->SaveContext();
    }
    // The path has to be read while the document is still open. The file removed has the
    // document's name with the extension .xal.
    std::wstring path;
    if (document.GetFilePath(path)) {
        boost::filesystem::path annotations = TwWidePath(path);
        annotations.replace_extension(".xal");
        TwRemoveFileIfExists(TwPathWide(annotations));
    }
    document.CloseAfterCheckin();
}
