// The engine's page PDFs and the document preview (ArdoModel's build of the
// document fetcher).

#include "ArdoDocFromServer.h"

#include "ArdoLoginData.h"
#include "ArdoModelCommands.h"
#include "ArdoPdfPresets.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "TwException.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwPDFDocument.h"
#include "TwPDFOptimizer.h"

#include <boost/filesystem.hpp>
#include <boost/throw_exception.hpp>

namespace {

constexpr int32_t kOwnPreset = 1;
constexpr int32_t kLowResolutionCopy = 3;
constexpr int32_t kPageDocument = 1;

const char* const kPreviewFileKind = "PrevioPDF";

std::wstring Formatted(const wchar_t* format, int32_t first, int32_t second)
{
    // Room for the formats used here: "PDF_U%d_D%d" with two numbers of eleven characters makes
    // 29. A longer format needs a larger buffer.
    wchar_t text[64];
    std::swprintf(text, sizeof text / sizeof text[0], format, first, second);
    return text;
}

std::wstring PdfFolder()
{
    const DLRepositorioLocal repository(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName()));
    return TwMakeFolder(repository.GetPdfPath());
}

// The file as a preview record's attachment; the record is appended even
// when the export failed (no file then travels).
void AppendPreview(SCPutDocument& put, const std::wstring& path, int32_t pageId, int32_t documentId, int32_t kind,
                   int32_t presetId, double width, double height)
{
    SDPagePreviewInfo record;
    record.SetPageId(pageId);
    record.SetDocumentId(documentId);
    record.SetFileKind(kind);
    record.SetPresetId(presetId);
    // Sizes travel as whole hundredths, cut off and not rounded: 595.276 becomes 59527.
    record.SetWidth(static_cast<int>(width * 100.0));
    record.SetHeight(static_cast<int>(height * 100.0));
    // release() hands the open file over to the record. An empty path is not opened at all.
    if (std::unique_ptr<TwFile> file = path.empty() ? nullptr : TwOpenUploadFile(path))
        record.SetPreviewFile(file.release(), kPreviewFileKind);
    put.AddRecordParam(2, record);
}

// The transfer's stamps of a request that only names the transaction.
void StampTransactionId(SoapCommand& command, bool nonOwned, int32_t transactionId)
{
    // The ownership flag is set in either case; a transaction id of 0 means that there is none to
    // name.
    command.SetNonOwnedTransaction(nonOwned);
    if (transactionId != 0)
        command.SetTransactionId(transactionId);
}

// The server's code and text; 36 when the exchange brought no reply, whose
// code 0 would read as success.
void ThrowFailure(const SoapCommand& command)
{
    const int code = command.HasError() ? command.GetErrorCode() : 0;
    BOOST_THROW_EXCEPTION(TwSoapException(code != 0 ? static_cast<SCErrorTypes>(code) : SCErrInternal,
                                          command.GetErrorMessage()));
}

}  // namespace

std::wstring ArdoDocFromServer::GetPagePdfPath(const std::wstring& givenPath, const DLPage& page,
                                               const std::wstring& presetName, const std::wstring& exportText,
                                               double& width, double& height, int32_t presetId, bool presetSuffix)
{
    // Only the stem of `givenPath` counts, as the start of the name; the file itself goes to
    // PdfFolder(). With "work/Pdf", user 12, page 340 and preset 5 the name is "Pdf_12_340.pdf",
    // or "Pdf_12_340OP_(P5).pdf" with the suffix, which keeps the PDFs of several presets of one
    // page apart.
    const int32_t userId = ArdoLoginData::GetInstance().GetUserId();
    const std::wstring prefix = TwWidePath(givenPath).stem().wstring();
    const std::wstring name = prefix + (presetSuffix ? Formatted(L"_%d_%d", userId, page.GetId()) +
                                                           L"OP_(P" + std::to_wstring(presetId) + L")"
                                                     : Formatted(L"_%d_%d", userId, page.GetId()));
    boost::filesystem::path path = TwWidePath(PdfFolder()) / name;
    path.replace_extension(".pdf");
    const std::wstring preset = presetName.empty() ? ArdoPdfPresets().GetDefaultPresetName() : presetName;
    // The export fills in the width and height for the caller; an empty result tells the caller
    // that there is no file.
    if (!page.ExportToPdf(TwPathWide(path), preset, &width, &height, exportText))
        return {};
    return TwPathWide(path);
}

void ArdoDocFromServer::AddPagePdfPreview(SCPutDocument& put, const std::wstring& pdfFolder, int32_t documentId,
                                          int32_t kind, const DLPage& page, int32_t presetId,
                                          const std::wstring& presetName, const std::wstring& exportText,
                                          bool presetSuffix, std::vector<std::wstring>& files)
{
    double width = 0;
    double height = 0;
    const std::wstring path =
        GetPagePdfPath(pdfFolder, page, presetName, exportText, width, height, presetId, presetSuffix);
    // The record is added before the path is tested, so the server hears of the page even without
    // a PDF.
    AppendPreview(put, path, page.GetId(), documentId, kind, presetId, width, height);
    // `files` collects what the caller has to remove after the transfer.
    if (!path.empty())
        files.push_back(path);
    const int32_t resolution = ArdoLoginData::GetInstance().GetServerPref16();
    // The low-resolution copy is made only for a PDF without the preset suffix, when the
    // preference gives a resolution and the export succeeded.
    if (presetSuffix || resolution == 0 || path.empty())
        return;
    const std::wstring copy = TwLowResolutionPdfPath(path);
    // A failed reduction is no error: the full PDF is already in the request, and no second record
    // is added.
    if (!TwMakeLowResolutionPdf(path, copy, resolution))
        return;
    files.push_back(copy);
    // The copy keeps the page, preset and measures of the full PDF and differs in its kind and
    // file.
    AppendPreview(put, copy, page.GetId(), documentId, kLowResolutionCopy, presetId, width, height);
}

// Exports the document's pages one by one, joins them into one PDF and uploads that for `userId`.
// The result is the bare file name, not a path; by the time the caller has it, the local file has
// been removed. A failed request, preset or join throws.
std::wstring ArdoDocFromServer::MakeDocumentPreviewToUser(int32_t documentId, int32_t userId)
{
    const DLDocument document(documentId, kPageDocument);
    if (!document.IsValid())
        BOOST_THROW_EXCEPTION(TwSoapException(static_cast<SCErrorTypes>(2), L"Doc Id: " + std::to_wstring(documentId)));
    // The page PDFs of an earlier preview go; the documents stay held, so
    // that the command still closes them.
    RemoveTempFiles();
    const std::wstring folder = PdfFolder();
    std::vector<DLPage> pages;
    document.GetPages(pages);
    ArdoServerCall call;
    TwPDFDocument preview;
    for (const DLPage& page : pages) {
        SCGetPagePrintPreset preset;
        preset.SetPageId(page.GetId());
        preset.SetIntParam(1, 1);
        preset.SetIntParam(2, 0);
        StampTransactionId(preset, fNonOwnedTransaction, fTransactionId);
        if (!call.Execute(preset, nullptr, false))
            ThrowFailure(preset);
        const int32_t presetId = preset.GetPresetId();
        // An empty filter lets all pages through. With a filter, a page without a preset has id 0
        // and is left out unless the filter contains 0.
        if (!fPresetFilter.empty() && fPresetFilter.count(presetId) == 0)
            continue;
        // A page without a print preset is exported with the default one.
        ArdoPdfPresets presets;
        // The host must know the server's version of the preset before the export names it; id 0
        // has nothing to bring over.
        if (presetId != 0 && !presets.Sync(presetId, preset.GetPresetName(), preset.GetPresetVersion()))
            BOOST_THROW_EXCEPTION(TwSoapException(static_cast<SCErrorTypes>(20), presets.GetErrorText()));
        double width = 0;
        double height = 0;
        const std::wstring path = GetPagePdfPath(folder, page, preset.GetPresetName(), preset.GetExportText(), width,
                                                 height, presetId, false);
        // Read before the push below, which would make it false. The first page exported opens the
        // joined PDF and the later ones are appended: if the filter drops page 1 of 3, page 2
        // opens it and page 3 is appended.
        const bool first = fTempFiles.empty();
        if (!path.empty())
            fTempFiles.push_back(path);  // removed by Clear, joined or not
        const bool joined = first ? preview.Open(path) : preview.AppendPage(path, 0);
        if (!joined)
            BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal));
    }
    // User 12 and document 345 give "PDF_U12_D345.pdf". The number is that of the logged-in user,
    // not the `userId` the preview is meant for.
    const std::wstring name = Formatted(L"PDF_U%d_D%d", ArdoLoginData::GetInstance().GetUserId(), documentId) + L".pdf";
    const std::wstring path = TwPathWide(TwWidePath(folder) / name);
    preview.Save(path);
    // The preview goes once its upload is over, whether it succeeded or not.
    struct RemoveFile {
        const std::wstring& path;
        ~RemoveFile()
        {
            // An exception that left a destructor during unwinding would end the process, so a
            // failed removal is dropped.
            try {
                TwRemoveFileIfExists(path);
            } catch (const std::exception&) {
            }
        }
    } removePreview{path};

    // Declared after removePreview and so destroyed before it: the request is gone when the file
    // is removed.
    SCUploadDocumentPreview upload;
    if (std::unique_ptr<TwFile> file = TwOpenUploadFile(path))
        upload.SetPreviewFile(file.release());
    StampTransactionId(upload, fNonOwnedTransaction, fTransactionId);
    upload.SetUserId(userId);
    if (!call.Execute(upload, nullptr, false))
        ThrowFailure(upload);
    return name;
}
