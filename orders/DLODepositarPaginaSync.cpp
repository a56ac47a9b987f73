// The check-in's page synchronisation with the server and its page PDFs.

#include "DLODepositarPagina.h"

#include "ArdoLoginData.h"
#include "ArdoPdfPresets.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"
#include "TwPDFOptimizer.h"
#include "TwTranslate.h"

#include <boost/filesystem.hpp>

#include <cstdio>

namespace {

constexpr int kInternalError = 36;
constexpr int kNoPresetWarning = 2;
constexpr int kPresetError = 20;
constexpr int kRemoveEi = 2;
constexpr int kAddEi = 1;

std::wstring PdfFailure(int position, int32_t pageId, const std::wstring& preset)
{
    return L"Error generando preview de pagina. pagina " + std::to_wstring(position) + L", id=" +
           std::to_wstring(pageId) + L" Preset: " + preset;
}

// "<folder>/<stem><suffix><extension>".
std::wstring Sibling(const boost::filesystem::path& main, const std::wstring& suffix)
{
    return TwPathWide(main.parent_path() / (main.stem().wstring() + suffix + main.extension().wstring()));
}

}  // namespace

// Tells the server about the local pages, the EIs and the chosen stages, then applies the answer
// to the document, to `checkIn` and to the preset and text maps that MakePagePdfs reads later. The
// return value depends on HasResult, so a result stored before the call would make it false as
// well.
bool DLODepositarPagina::SyncPages(ArdoServerCall& call, SCSyncDocPages& sync, SCCheckIn& checkIn)
{
    fRelatedEditorDocId = 0;
    const int32_t documentId = fDocument.GetDocumentId();
    sync.SetClientKind(ArdoLoginData::GetInstance().GetClientType());
    sync.SetDocumentId(documentId);
    sync.SetLocalVersion(fDocument.GetVersion());
    sync.SetFirstPageId(fDocument.GetFirstPageId());
    for (int32_t ei : fEis)
        sync.AddHeldPageId(ei);
    std::vector<DLPage> pages;
    fDocument.GetPages(pages);
    for (const DLPage& page : pages) {
        SDInfoSyncDocPages record;
        const int32_t pageId = page.GetId();
        page.FillSyncRecord(record);
        // Every page of the document is sent, but a stage goes along only for a page that is part
        // of this check-in. The EI stages below are sent without such a test against fEis.
        if (fPages.count(pageId) != 0)
            if (auto stage = fPageStages.find(pageId); stage != fPageStages.end())
                record.SetStageId(stage->second);
        sync.AddRecordParam2(record);
    }
    for (const auto& [ei, stage] : fEiStages) {
        SDInfoStage record;
        record.SetEIId(ei);
        record.SetStageId(stage);
        sync.AddInfoStage(record);
    }

    if (!call.Execute(sync, nullptr, false) || sync.HasError()) {
        // Without a reply the server's code is 0, which would read as
        // success: the check-in must not go on unsynchronised.
        if (sync.HasError() && sync.GetErrorCode() != 0) {
            // A refusal with its own code is passed on as it came, and fUnlockAtEnd keeps its
            // value, unlike in the other two outcomes.
            SetResult(sync.GetErrorCode(), sync.GetErrorMessage());
        } else {
            SetResult(kInternalError, TwTranslate(L"The pages could not be synchronised with the server."));
            // The server may have locked the document before the exchange
            // broke: the run ends with an unlock all the same.
            fUnlockAtEnd = true;
        }
    } else {
        fRelatedEditorDocId = sync.GetRelatedEditorDocumentId();
        // Set before the records are applied, so a preset failure further down still ends with an
        // unlock.
        fUnlockAtEnd = true;
        fAllPagesPdf = sync.GetMergeFlag();
        ArdoPdfPresets presets;
        const int count = sync.GetInfoSyncDocPagesCount();
        for (int i = 0; i < count; ++i) {
            SDInfoSyncDocPages record;
            if (!sync.GetInfoSyncDocPages(i, record))
                continue;
            // Added before the action is looked at, so the check-in command also receives the
            // records that remove an EI. For those, the page and preset values below are not read.
            checkIn.AddInfoSyncDocPages(record);
            if (record.GetAction() == kRemoveEi) {
                fDocument.RemoveEi(record.GetActionEIId());
                continue;
            }
            const int32_t pageId = record.GetPageId();
            // The server counts positions from 1 and GetPage from 0. Position 1 gives index 0;
            // position 0 gives -1 and is skipped. A position outside the document changes no page,
            // but its presets are still kept.
            const int index = record.GetPagePosition() - 1;
            if (index >= 0 && index < fDocument.GetPageCount()) {
                int32_t lostEi = 0;
                {
                    const DLPage page(fDocument.GetPage(index));
                    TwOxPageData data(page.GetUIDRef());
                    // The page at this position may still carry another page's id. If it holds id
                    // 40 with EI 9 and the server says 52, EI 9 is noted as lost before SetEiId
                    // overwrites it. A page with id 0 had no identity yet and loses nothing.
                    if (data.GetPageId() != 0 && data.GetPageId() != pageId)
                        lostEi = page.GetEiId();
                    data.SetPageId(pageId);
                    data.SetOrder(record.GetPageOrder());
                    data.SetIndex(record.GetPagePosition());
                    data.SetEiId(record.GetEIId());
                }
                // Done after the inner block, so that `page` and `data` are gone before the
                // document is changed.
                if (lostEi != 0)
                    fDocument.RemoveEi(lostEi);
            }
            if (record.GetAction() == kAddEi) {
                fDocument.SetEiInfo(record.GetActionEIId(), record.GetEIId(), pageId, true, true);
                // From here on the new EI counts as part of the check-in, for example in the test
                // of MakePagePdfs for presets that need their EI.
                fEis.insert(record.GetActionEIId());
            }
            const bool onlyWithEi = record.GetPdfOnlyWhenCheckedIn();
            fPagePresets[pageId] = {record.GetPresetId(), record.GetPresetName(), record.GetPresetValue(), onlyWithEi};
            fPageOutputTexts[pageId] = record.GetPdfDocumentName();
            std::vector<PagePreset> extras;
            for (int p = 0; p < record.GetPresetInfoCount(); ++p) {
                SDPresetInfo preset;
                // The page's main preset may be listed again among the extras; leaving it out
                // avoids exporting the same PDF twice.
                if (record.GetPresetInfo(p, preset) && preset.GetId() != record.GetPresetId())
                    extras.push_back({preset.GetId(), preset.GetName(), preset.GetValue(), onlyWithEi});
            }
            if (!extras.empty())
                fExtraPresets[pageId] = extras;
            // Preset id 0 means there is no main preset to fetch, which counts as success. Once a
            // Sync fails no other is tried, so GetErrorText is asked right after the call that
            // failed.
            bool synced = record.GetPresetId() == 0 ||
                          presets.Sync(record.GetPresetId(), record.GetPresetName(), record.GetPresetValue());
            for (auto extra = fExtraPresets.begin(); synced && extra != fExtraPresets.end(); ++extra)
                for (const PagePreset& preset : extra->second)
                    if (synced && preset.id != record.GetPresetId())
                        synced = presets.Sync(preset.id, preset.name, preset.version);
            if (!synced) {
                SetResult(kPresetError, presets.GetErrorText());
                // The remaining records are neither applied nor added to `checkIn`. What the
                // earlier ones changed in the document stays.
                break;
            }
        }
    }
    // Runs after a failure too, since some records may already have changed the document's data.
    fDocument.SaveData();
    return !HasResult();
}

// Needs SyncPages to have run, which supplies the presets, output texts and fAllPagesPdf, and
// needs fDocumentPath for the names. The paths are added to `files` as the work goes on, so after
// a false return the list still names the PDFs made before the failure.
bool DLODepositarPagina::MakePagePdfs(SCCheckIn& checkIn, std::vector<std::wstring>& files)
{
    if (!ArdoLoginData::GetInstance().GetServerPref20())
        return true;
    const int32_t documentId = fDocument.GetDocumentId();
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    const boost::filesystem::path folder(TwWidePath(TwMakeFolder(repository.GetPdfPath())));
    const std::wstring stem = TwWidePath(fDocumentPath).stem().wstring();
    const int lowResolution = ArdoLoginData::GetInstance().GetServerPref16();
    bool warned = false;
    std::vector<DLPage> pages;
    fDocument.GetPages(pages);
    int position = 0;
    for (const DLPage& page : pages) {
        // Skipped pages are counted too, so the failure text gives the place in the document: if
        // the first two pages are skipped and the third fails, it says 3.
        ++position;
        const int32_t pageId = page.GetId();
        if (!fAllPagesPdf && fPages.count(pageId) == 0)
            continue;
        const int32_t ei = page.GetEiId();
        const auto text = fPageOutputTexts.find(pageId);
        const std::wstring outputText = text != fPageOutputTexts.end() ? text->second : std::wstring();
        const auto found = fPagePresets.find(pageId);
        // A page the server sent no preset for gets the default one with id 0 and therefore no
        // main PDF.
        const PagePreset preset = found != fPagePresets.end() ? found->second : PagePreset();
        // This skips the extra PDFs of the page as well as the main one.
        if (preset.onlyWithEi && fEis.count(ei) == 0)
            continue;
        const boost::filesystem::path main = folder / (stem + L"_" + std::to_wstring(pageId) + L".pdf");
        const auto addRecord = [&](int kind, int32_t presetId, double width, double height,
                                   const boost::filesystem::path& file) {
            SDPagePreviewInfo record;
            record.SetPageId(pageId);
            record.SetDocumentId(documentId);
            // Sizes are stored as whole hundredths and cut off, not rounded: 595.276 becomes
            // 59527.
            record.SetWidth(static_cast<int>(width * 100.0));
            record.SetHeight(static_cast<int>(height * 100.0));
            record.SetFileKind(kind);
            record.SetPresetId(presetId);
            record.SetFileName(file.filename().wstring());
            checkIn.AddPagePreviewInfo(record);
        };
        if (preset.id != 0) {
            // A preset with an id but no name is exported with the local default, while its record
            // keeps the server's preset id. The warning is stored once per run and does not stop
            // the work, so the method can return true with a result set.
            std::wstring name = preset.name;
            if (name.empty()) {
                name = ArdoPdfPresets().GetDefaultPresetName();
                if (!warned) {
                    warned = true;
                    SetResult(kNoPresetWarning, L"There was no preset for some of the page. We have generated the "
                                                L"PDF with some local preset.");
                }
            }
            double width = 0;
            double height = 0;
            if (!page.ExportToPdf(TwPathWide(main), name, &width, &height, outputText)) {
                SetResult(kPresetError, PdfFailure(position, pageId, name));
                return false;
            }
            files.push_back(TwPathWide(main));
            addRecord(1, preset.id, width, height, main);
            if (lowResolution != 0) {
                const std::wstring copy = TwLowResolutionPdfPath(TwPathWide(main));
                // The low resolution copy is optional: if it cannot be made, the page goes on with
                // its main PDF. Its record repeats the main PDF's size and differs in kind, 3
                // instead of 1.
                if (TwMakeLowResolutionPdf(TwPathWide(main), copy, lowResolution)) {
                    files.push_back(copy);
                    addRecord(3, preset.id, width, height, TwWidePath(copy));
                }
            }
        }
        if (auto extras = fExtraPresets.find(pageId); extras != fExtraPresets.end()) {
            for (const PagePreset& extra : extras->second) {
                // The preset id keeps a page's extra files apart: stem news, page 12 and preset 7
                // give news_12OP_(P7).pdf beside news_12.pdf.
                const std::wstring file = Sibling(main, L"OP_(P" + std::to_wstring(extra.id) + L")");
                // Listed before the export, so a file left behind by a failed export is on the
                // list too.
                files.push_back(file);
                double width = 0;
                double height = 0;
                if (!page.ExportToPdf(file, extra.name, &width, &height, outputText)) {
                    SetResult(kPresetError, PdfFailure(position, pageId, extra.name));
                    return false;
                }
                addRecord(2, extra.id, width, height, TwWidePath(file));
            }
        }
    }
    return true;
}
