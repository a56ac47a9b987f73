// Code 202: a new document laid out from the template of its first page, or
// pages added to an existing document from their templates; every new page
// takes its server id and order, the pages their tags and advertisements,
// and the document goes to the server (a new one registered first).

#include "ArdoClientConfig.h"
#include "ArdoDBObserverLocker.h"
#include "ArdoEngineCommands.h"
#include "ArdoEnginePageRecords.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ArdoTagNotifyLocker.h"
#include "DLPage.h"
#include "DLRepositorioLocal.h"
#include "DLTemplatePages.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"

#include <boost/filesystem.hpp>

#include <algorithm>

using namespace ardoengine;

namespace {

// The number of the last new document's name; never reset.
int gNewDocumentCounter = 0;

// A file name in the user's temporary folder that no file has yet:
// "newdoc-N.indd" with the next number.
std::wstring NewDocumentPath()
{
    const std::wstring folder =
        DLRepositorioLocal(TwGetLocalFolder(ArdoLoginData::GetInstance().GetUserName())).GetTempPath();
    std::wstring path;
    do {
        ++gNewDocumentCounter;
        path =
            TwPathWide(TwWidePath(folder) / TwWidePath(L"newdoc-" + std::to_wstring(gNewDocumentCounter) + L".indd"));
    } while (boost::filesystem::exists(TwWidePath(path)));
    return path;
}

// The document's file and its annotation file go.
void RemoveDocumentFiles(const std::wstring& path)
{
    boost::system::error_code ignored;
    boost::filesystem::path file = TwWidePath(path);
    boost::filesystem::remove(file, ignored);
    boost::filesystem::remove(file.replace_extension(".xal"), ignored);
}

// True while the host has the document open.
bool IsOpen(const UIDRef& document)
{
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    return std::any_of(open.begin(), open.end(),
                       [&document](const OxDocument& candidate) { return candidate.GetUIDRef() == document; });
}

}  // namespace

namespace {

// One run of the command: the records, the order rule and the numbering.
class CreatePagesRun {
public:
    CreatePagesRun(const SCCreateDocPages& command, const PageOrderRule& rule) : fCommand(command), fRule(rule) {}

    // The open template document with the server id.
    static DLDocument Template(int32_t id) { return DLDocument(id, kTwDocTypePage); }

    int Count() const { return fCommand.GetPageCount(); }
    void Read(int index, SDApplyDocPage& record,
              const CallerPlace& where = CallerPlace::Current()) const
    {
        ReadPageRecord(fCommand, index, record, where);
    }
    // Numbers the page with record `index`.
    void Number(DLPage& page, int index) const
    {
        SDApplyDocPage record;
        Read(index, record);
        Number(page, record);
    }

    void Number(DLPage& page, const SDApplyDocPage& record) const
    {
        TwOxPageData(page.GetUIDRef()).SetPageId(record.GetPageId());
        page.SetOrder(fRule.OrderOf(record));
        page.SetOrderApplied(true);
    }

    // Numbers the pages of the copy of record 0's template from the
    // records, from its first page of record 0's side on, while the pages
    // follow the records' sides and templates; removes every other page.
    // The index of the first record left.
    int NumberTemplateCopy(DLDocument& document) const
    {
        SDApplyDocPage first;
        Read(0, first);
        std::vector<DLPage> pages;
        document.GetPages(pages);
        std::vector<DLPage> removed;
        int next = 0;
        bool ended = false;
        for (DLPage& page : pages) {
            if (ended) {
                removed.push_back(page);
            } else if (next == 0) {
                if (page.GetSide() == SideOfRecord(first)) {
                    Number(page, first);
                    next = 1;
                } else {
                    removed.push_back(page);
                }
            } else if (next >= Count()) {
                ended = true;
                removed.push_back(page);
            } else {
                SDApplyDocPage record;
                Read(next, record);
                if (record.GetDocumentId() == first.GetDocumentId() && page.GetSide() == SideOfRecord(record)) {
                    Number(page, record);
                    ++next;
                } else {
                    ended = true;
                    removed.push_back(page);
                }
            }
        }
        if (next == 0 && !pages.empty()) {
            // No page of that side: the first page takes record 0.
            Number(pages.front(), first);
            next = 1;
            removed.assign(pages.begin() + 1, pages.end());
        }
        for (const DLPage& page : removed) {
            if (!page.SetPageOption()) {
                ARDO_LOG(warning) << L"Create document: a template page was not removed";
            }
        }
        return next;
    }

    // Adds the pages of records from `index` on from their template; the
    // index of the first record left.
    int CopyFromTemplate(DLDocument& document, int index) const
    {
        SDApplyDocPage record;
        Read(index, record);
        if (document.FindPageById(record.GetPageId()).IsValid())
            return index + 1;
        const int32_t templateId = record.GetDocumentId();
        DLDocument source = Template(templateId);
        if (!source.IsValid())
            return index + 1;
        std::vector<DLPage> pages;
        source.GetPages(pages);
        if (pages.empty())
            Refuse(L"template page not found");
        // The current record's template and order.
        std::vector<DLPage> collected;
        int current = index;
        int32_t wantedTemplate = templateId;
        int32_t wantedOrder = record.GetPageOrder();
        for (const DLPage& page : pages) {
            if (current >= Count())
                break;
            if (wantedTemplate == templateId && page.GetSide() == SideOfOrder(wantedOrder)) {
                collected.push_back(page);
                if (++current < Count()) {
                    SDApplyDocPage next;
                    Read(current, next);
                    wantedTemplate = next.GetDocumentId();
                    wantedOrder = next.GetPageOrder();
                }
            } else if (!collected.empty()) {
                break;
            }
        }
        if (collected.empty())
            Refuse(L"template page not found");
        std::vector<DLPage> copies = DLCopyTemplatePages(document, collected);
        if (copies.empty())
            Refuse(L"copying page template");
        // One record per page: further pages of the host stay unnumbered.
        const size_t numbered = std::min(copies.size(), collected.size());
        for (size_t n = 0; n < numbered; ++n)
            Number(copies[n], index + static_cast<int>(n));
        return index + static_cast<int>(collected.size());
    }

private:
    const SCCreateDocPages& fCommand;
    PageOrderRule fRule;
};

}  // namespace

void SCCreateDocPagesEng::Execute()
{
    ArdoTagNotifyLocker tagNotifications;
    ArdoDBObserverLocker observers;
    const int secondKey = GetSecondKeyPageId();
    const int firstKey = GetFirstKeyPageId();
    const bool orderZeroRule = GetOrderZeroRule();
    const int count = GetPageCount();
    if (count == 0)
        Refuse(L"Invalid data");
    for (int i = 0; i < GetExtraIdCount(); ++i)
        fMainFetcher.AddExtraId(GetExtraId(i));
    for (int i = 0; i < count; ++i) {
        SDApplyDocPage record;
        if (GetPage(i, record))
            fAuxFetcher.AddDocumentId(record.GetDocumentId());
    }
    fAuxFetcher.GetDocuments(false, false, false, false);
    const CreatePagesRun run(*this,
                             PageOrderRule(orderZeroRule && BothKeyPagesListed(*this, firstKey, secondKey), secondKey));

    DLDocument document;
    int placed = 0;
    const int existing = GetDocumentId();
    if (existing != 0) {
        // The document goes back to the server, so the main fetcher holds
        // it, also when it is one of the templates (read through the
        // auxiliary fetcher, which then leaves it open).
        document = DLDocument(existing, kTwDocTypePage);
        if (!document.IsValid() || fAuxFetcher.HasOpened(existing)) {
            fMainFetcher.AddDocumentId(existing);
            fMainFetcher.GetDocuments(true, true, false, false);
            document = DLDocument(existing, kTwDocTypePage);
        }
    } else {
        SDApplyDocPage first;
        run.Read(0, first);
        DLDocument source = run.Template(first.GetDocumentId());
        std::wstring sourcePath;
        if (source.IsValid()) {
            source.GetFilePath(sourcePath);
            const std::wstring path = NewDocumentPath();
            bool copied = false;
            try {
                copied = !sourcePath.empty() && TwCopyFile(sourcePath, path, true);
            } catch (const boost::filesystem::filesystem_error& error) {
                ARDO_LOG(warning) << L"Create document: " << error.what();
            }
            if (!copied || !document.Open(path, true))
                Refuse(L"Creating new doc");
            document.ClearServerData();
            document.SaveData();
            placed = run.NumberTemplateCopy(document);
        }
    }
    if (!document.IsValid())
        Refuse(L"Invalid document");

    for (int i = placed; i < count;)
        i = run.CopyFromTemplate(document, i);
    document.SortPages();
    for (int i = 0; i < count; ++i) {
        SDApplyDocPage record;
        run.Read(i, record);
        DLReplaceTags(document, record);
        if (!record.GetPlaceAds())
            continue;
        DLPage page = document.FindPageById(record.GetPageId());
        if (!page.IsValid())
            Refuse(L"Page not found");
        page.PlaceAdvertisements(record);
        page.SetAdsPlaced(true);
    }
    fMainFetcher.SetTransactionId(GetTransactionId());
    fMainFetcher.SetNonOwnedTransaction(IsNonOwnedTransaction());
    fAuxFetcher.CloseDocuments(false);
    if (existing == 0) {
        document.GetFilePath(fCreatedPath);
        fCreatedDocument = document.GetUIDRef();
        fMainFetcher.ImportDocument(document, GetImportValueA(), GetImportValueB());
        RemoveDocumentFiles(fCreatedPath);
        fCreatedPath.clear();
        fCreatedDocument = UIDRef::gNull;
    }
    fMainFetcher.PutDocument(document, !ArdoClientConfig::GetInstance().GetEngineMode(), true);
}

void SCCreateDocPagesEng::ReleaseDocuments()
{
    SoapCommandEng::ReleaseDocuments();
    if (fCreatedDocument != UIDRef::gNull && IsOpen(fCreatedDocument)) {
        DLDocument document(fCreatedDocument);
        const int32_t id = document.GetDocumentId();
        document.CloseSilently();
        if (id != 0)
            fMainFetcher.CloseDocument(id, false);  // the content manager forgets it
    }
    fCreatedDocument = UIDRef::gNull;
    if (!fCreatedPath.empty()) {
        RemoveDocumentFiles(fCreatedPath);
        fCreatedPath.clear();
    }
}
