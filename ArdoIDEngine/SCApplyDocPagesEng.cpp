// Code 208: templates, tags, order and advertisements applied to pages of
// page documents that are open (fetched first in engine mode), and the
// changed documents put back.

#include "ArdoClientConfig.h"
#include "ArdoDBObserverLocker.h"
#include "ArdoEngineCommands.h"
#include "ArdoEnginePageRecords.h"
#include "ArdoTagNotifyLocker.h"
#include "DLPage.h"

#include <memory>
#include <set>
#include <vector>

using namespace ardoengine;

namespace {

// The page with the record's page id among the open page documents, with
// its document; "Page not found" when none has it.
DLPage OpenPage(const SDApplyDocPage& record, DLDocument& document)
{
    DLPage page = DLDocument::FindPageInOpenDocuments(record.GetPageId(), kTwDocTypePage, document);
    if (!page.IsValid())
        Refuse(L"Page not found");
    return page;
}

}  // namespace

// Works in passes over the records: read, fetch, templates with tags and order, sorting,
// advertisements. Documents are put back only after the last pass, so a refusal on the way keeps
// them from being put.
void SCApplyDocPagesEng::Execute()
{
    ArdoTagNotifyLocker tagNotifications;
    ArdoDBObserverLocker observers;
    const int count = GetPageCount();
    const int secondKey = GetSecondKeyPageId();
    const int firstKey = GetFirstKeyPageId();
    if (count == 0)
        Refuse(L"Invalid data");
    fMainFetcher.SetTransactionId(GetTransactionId());
    fMainFetcher.SetNonOwnedTransaction(IsNonOwnedTransaction());
    for (int i = 0; i < GetExtraIdCount(); ++i)
        fMainFetcher.AddExtraId(GetExtraId(i));

    // The records that can be read, in order.
    std::vector<std::unique_ptr<SDApplyDocPage>> read;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<SDApplyDocPage>();
        if (GetPage(i, *record))
            read.push_back(std::move(record));
    }
    // These pointers borrow from `read`, which must stay alive and unchanged while they are used.
    // A record that GetPage cannot read is dropped, so this list can be shorter than the count.
    std::vector<const SDApplyDocPage*> records;
    for (const auto& record : read)
        records.push_back(record.get());
    const bool engineMode = ArdoClientConfig::GetInstance().GetEngineMode();
    // Outside engine mode nothing is fetched here: the pages must be open already, or OpenPage
    // refuses the command.
    if (engineMode) {
        for (const SDApplyDocPage* record : records)
            fMainFetcher.AddPageId(record->GetPageId());
        fMainFetcher.GetDocuments(true, true, false, false);
    }

    // Sets, because several records can name pages of one document: three records on pages of
    // document 7 leave a single entry 7, so it is sorted once and put once.
    std::set<int32_t> toSort;
    std::set<int32_t> touched;
    bool templates = false;
    for (const SDApplyDocPage* entry : records) {
        const SDApplyDocPage& record = *entry;
        if (record.GetTakeFromDocument() && record.GetDocumentId() != 0) {
            fAuxFetcher.AddDocumentId(record.GetDocumentId());
            templates = true;
        }
    }
    // Page orders are set inside this block too, so they are applied only when at least one record
    // names a template document.
    if (templates) {
        fAuxFetcher.SetTransactionId(GetTransactionId());
        fAuxFetcher.SetNonOwnedTransaction(IsNonOwnedTransaction());
        fAuxFetcher.GetDocuments(false, false, false, false);
        const PageOrderRule rule(BothKeyPagesListed(*this, firstKey, secondKey), secondKey);
        for (const SDApplyDocPage* entry : records) {
            const SDApplyDocPage& record = *entry;
            if (!record.GetTakeFromDocument())
                continue;
            DLDocument document;
            DLPage page = OpenPage(record, document);
            if (record.GetDocumentId() != 0) {
                DLPage templatePage;
                // The template page is looked up by the order the record itself carries; the order
                // stored on the page below comes from the rule and may differ.
                fAuxFetcher.GetPage(record.GetDocumentId(), record.GetPageOrder(), templatePage);
                if (!templatePage.IsValid())
                    Refuse(L"Template page not found");
                page.ApplyTemplateItems(templatePage);
                // Runs after the template's items are on the page, so that the tags among those
                // items can be replaced as well.
                page.ApplyReplaceTags(record);
                page.SetTemplateApplied(true);
            }
            if (record.GetPageOrder() != 0) {
                page.SetOrder(rule.OrderOf(record));
                page.SetOrderApplied(true);
                toSort.insert(document.GetDocumentId());
            }
            touched.insert(document.GetDocumentId());
        }
        // Sorting waits until every record has set its order, since a sort in the middle would
        // work on a mix of old and new orders.
        for (int32_t id : toSort) {
            DLDocument document(id, kTwDocTypePage);
            if (document.IsValid())
                document.SortPages();
        }
    }

    // A separate pass over all records: one that takes nothing from a template can still ask for
    // advertisements, and they are placed on pages that already have their template content.
    for (const SDApplyDocPage* entry : records) {
        const SDApplyDocPage& record = *entry;
        if (!record.GetPlaceAds())
            continue;
        DLDocument document;
        DLPage page = OpenPage(record, document);
        page.PlaceAdvertisements(record);
        page.SetAdsPlaced(true);
        touched.insert(document.GetDocumentId());
    }

    if (engineMode) {
        fMainFetcher.PutAllDocuments();
    } else {
        // Only documents changed above are put; one that is open but was not named by an applied
        // record stays as it is.
        for (int32_t id : touched) {
            DLDocument document(id, kTwDocTypePage);
            if (!document.IsValid())
                Refuse(L"Document not found");
            fMainFetcher.PutDocument(document, true, true);
        }
    }
    fAuxFetcher.CloseDocuments(true);
}
