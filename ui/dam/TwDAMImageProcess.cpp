/*
 * Gives a document's image frames a binary id, with at most one upload per link URI in a run. Run
 * sorts the frames into linked ones and candidates, asks the server which linked binaries still
 * exist, and reuses those for frames showing the same file. The rest goes through CollectRecords
 * to the dialog and then to ImportRecords. fRows holds one row per file for the user's choice and
 * fRecordsByLink one record per frame; the link URI joins the two, so the dialog must leave it
 * unchanged.
 */
#include "TwDAMImageProcess.h"

#include "ArdoDAMBinaries.h"
#include "ArdoLog.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "OxDocument.h"
#include "TwMessageBox.h"
#include "TwModalDialog.h"
#include "TwOxLinks.h"
#include "TwProgressManager.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

int RunDialogWindow(std::vector<ArdoBinariesToDAM>& rows)
{
    InsertImagesDialogComp dialog(rows);
    const int result = TwRunModalDialog(&dialog, L"", false);
    if (result == 1)
        rows = dialog.GetRows();
    return result;
}

TwDAMImageProcess::DialogRunner& Runner()
{
    static TwDAMImageProcess::DialogRunner runner = &RunDialogWindow;
    return runner;
}

bool FileExists(const std::wstring& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(TwUTF8Conv::Narrow(path), error);
    return !error && std::filesystem::exists(status);
}

void NoImages(bool showMessages)
{
    if (showMessages)
        TwShowMessage(3, "Ardo", "There are no images to insert.");
}

}  // namespace

void TwDAMImageProcess::SetDialogRunner(DialogRunner runner)
{
    // The runner is shared by all instances and used by every later run; an empty one brings the
    // dialog window back.
    Runner() = runner ? std::move(runner) : DialogRunner(&RunDialogWindow);
}

TwDAMImageProcess::TwDAMImageProcess(const OxDocument& document) : fDocument(document) {}

bool TwDAMImageProcess::Run(bool showMessages)
{
    fLinkedItems.clear();
    fRecordsByLink.clear();
    fRows.clear();
    std::set<int32_t> editable;
    fDocument.GetEiIdsWithFlagEditable2(editable);
    SCCheckBinaryExist check;

    std::vector<DLPageItem> items;
    fDocument.GetPageItems(items, true, false, true, true);
    std::vector<DLPageItem> candidates;
    bool someLinked = false;
    for (DLPageItem& item : items) {
        if (!item.IsGraphicFrame())
            continue;
        const int32_t binaryId = item.GetBinaryId();
        if (binaryId != 0) {
            // An id is asked for once, but every linked frame is kept. This comes before the
            // checkout test, so a frame that cannot be changed still tells which binary its file
            // has.
            if (std::none_of(fLinkedItems.begin(), fLinkedItems.end(),
                             [binaryId](const DLPageItem& linked) { return linked.GetBinaryId() == binaryId; }))
                check.AddBinaryId(binaryId);
            fLinkedItems.push_back(item);
            someLinked = true;
        }
        const int32_t eiId = item.GetEiId();
        if (eiId != 0 && editable.count(eiId) == 0) {
            ARDO_LOG(info) << L"Asset images: frame " << item.GetUIDRef().GetUID().Get() << L" of entity " << eiId
                           << L" left out, its content is not checked out";
            continue;
        }
        if (binaryId != 0)
            continue;
        candidates.push_back(item);
    }
    if (candidates.empty())
        return true;

    std::map<std::wstring, int32_t> knownFiles;
    if (someLinked) {
        ArdoServerCall call;
        if (call.Execute(check, nullptr, true)) {
            for (int i = 0; i < check.GetExistingIdCount(); ++i) {
                const int32_t id = check.GetExistingId(i);
                if (id == 0)
                    continue;
                // Frames with a confirmed binary leave fLinkedItems, and their files are noted in
                // knownFiles. erase returns the next element, so the iterator advances only in the
                // other branch.
                for (auto found = fLinkedItems.begin(); found != fLinkedItems.end();) {
                    if (found->GetBinaryId() != id) {
                        ++found;
                        continue;
                    }
                    knownFiles[TwGetLinkedFileURI(*found)] = id;
                    found = fLinkedItems.erase(found);
                }
            }
        }
    }
    // What remains was not confirmed by the server. Such a frame becomes a candidate only if its
    // entity is in the editable set, while an unlinked frame with entity 0 passed above without
    // that.
    for (DLPageItem& linked : fLinkedItems)
        if (editable.count(linked.GetEiId()) != 0)
            candidates.push_back(linked);

    std::vector<DLPageItem> toInsert;
    for (DLPageItem& candidate : candidates) {
        // If one frame shows a file under existing binary 7, another frame with the same URI takes
        // 7 here and needs no upload. This happens before the dialog, so cancelling does not undo
        // it.
        const auto known = knownFiles.find(TwGetLinkedFileURI(candidate));
        if (known != knownFiles.end())
            candidate.SetBinaryId(known->second);
        else
            toInsert.push_back(candidate);
    }
    if (toInsert.empty()) {
        NoImages(showMessages);
        return true;
    }
    CollectRecords(toInsert);
    if (fRecordsByLink.empty()) {
        NoImages(showMessages);
        return true;
    }
    // The dialog works on a copy, so fRows stays as collected when the user cancels.
    std::vector<ArdoBinariesToDAM> edited = fRows;
    if (Runner()(edited) != 1)
        return false;
    fRows = edited;
    ImportRecords();
    return true;
}

void TwDAMImageProcess::CollectRecords(const std::vector<DLPageItem>& frames)
{
    for (const DLPageItem& frame : frames) {
        ArdoBinariesToDAM record;
        if (!record.FromPageItem(fDocument, frame) || record.fullPath.empty() || !FileExists(record.fullPath)) {
            ARDO_LOG(info) << L"Asset images: frame " << frame.GetUIDRef().GetUID().Get()
                           << L" left out, no linked file (" << record.fullPath << L")";
            continue;
        }
        const bool known = std::any_of(fRecordsByLink.begin(), fRecordsByLink.end(),
                                       [&](const auto& entry) { return entry.first == record.linkURI; });
        // Three frames showing two files give two rows and three records. Both lists are only
        // appended to, which is why Run clears them first.
        if (!known)
            fRows.push_back(record);
        fRecordsByLink.emplace_back(record.linkURI, record);
    }
}

void TwDAMImageProcess::ImportRecords()
{
    TwProgressManager::BeginRange(L"Importing images", 0, static_cast<int32_t>(fRows.size()));
    for (size_t j = 0; j < fRows.size(); ++j) {
        ArdoBinariesToDAM& row = fRows[j];
        TwProgressManager::SetRangePosition(static_cast<int32_t>(j));
        TwProgressManager::SetRangeText(L"Importing file " + row.fileName);
        int32_t result = 0;
        if (row.fChoice == ArdoBinariesToDAM::kInsert)
            result = ArdoDAMImportFile(row.fileName, row.fullPath, row.fileType, 0, true, 0, 0, 0);
        else if (row.fChoice == ArdoBinariesToDAM::kIgnore)
            result = -1;
        // A choice other than insert or ignore leaves 0, and that is written too: it replaces the
        // old id of a frame whose binary was not confirmed.
        row.pageItem.SetBinaryId(result);
        for (auto& [uri, record] : fRecordsByLink)
            if (uri == row.linkURI)
                record.pageItem.SetBinaryId(result);
    }
    TwProgressManager::EndRange();
}

void TwDAMImportFrontDocumentImages()
{
    OxDocument front;
    // Without a front document nothing happens and no message is shown.
    if (front.AttachToFrontDocument())
        TwDAMImageProcess(front).Run(true);
}
