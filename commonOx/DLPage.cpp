/*
 * Reads and writes a page's editorial data without keeping a copy: the accessors build a
 * TwOxPageData over the page reference for a single call. Entity ids are stored raw and resolved
 * through the document on reading. The three import flags take another path, through the transient
 * page data interface, which may be absent. Dump and FillSyncRecord gather these values for
 * display and for the server.
 */
#include "DLPage.h"

#include "ArdoRecords.h"
#include "DLDocument.h"
#include "DLDump.h"
#include "DLPageItem.h"
#include "ITwTransPageData.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxPageData.h"

int32_t DLPage::GetId() const { return TwOxPageData(fRef).GetPageId(); }

int32_t DLPage::GetOrder() const { return TwOxPageData(fRef).GetOrder(); }

void DLPage::SetOrder(int32_t value) { TwOxPageData(fRef).SetOrder(value); }

int32_t DLPage::GetEiIdRaw() const { return TwOxPageData(fRef).GetEiId(); }

int32_t DLPage::GetEiId() const
{
    const int32_t stored = GetEiIdRaw();
    // Zero means no entity, so the document is not asked to resolve it.
    if (stored == 0)
        return 0;
    return DLDocument(GetDocumentRef()).ResolveEiId(stored);
}

void DLPage::GetPageItems(std::vector<DLPageItem>& items, bool recurse) const
{
    // The items are collected into a separate list first, because ignored ones are filtered out
    // here; what the caller's vector already holds is kept.
    UIDList found(fRef.GetDataBase());
    CollectPageItems(found, recurse);
    for (UID uid : found) {
        DLPageItem item(UIDRef(found.GetDataBase(), uid));
        if (!item.IsIgnoredItem())
            items.push_back(item);
    }
}

void DLPage::RemoveData() { TwOxPageData(fRef).Remove(); }

std::wstring DLPage::Dump() const
{
    // One open record serves the three stored fields. "ID EI" shows the resolved id and "ID Extra
    // EI" the stored one, so the two lines can differ.
    const TwOxPageData record(fRef);
    return DLDumpLines({
        {L"Page\nNumber: %d\n", GetPageNumber()},
        {L"ID: %d\n", record.GetPageId()},
        {L"ID EI: %d\n", GetEiId()},
        {L"ID Extra EI: %d\n", record.GetEiId()},
        {L"Orden: %d\n\n", record.GetOrder()},
    });
}

namespace {

// The setter arrives as a member pointer, so the three flags share one null check; without the
// interface the value is dropped silently.
void SetTransientFlag(const UIDRef& page, void (ITwTransPageData::*setFlag)(bool), bool value)
{
    InterfacePtr<ITwTransPageData> transient(page, IID_ITWTRANSPAGEDATA);
    if (transient)
        (transient.get()->*setFlag)(value);
}

bool TransientFlag(const UIDRef& page, bool (ITwTransPageData::*getFlag)() const)
{
    InterfacePtr<ITwTransPageData> transient(page, IID_ITWTRANSPAGEDATA);
    // The test of the pointer comes first, so the getter is not called through null and a missing
    // interface reads as false.
    return transient && (transient.get()->*getFlag)();
}

}  // namespace

bool DLPage::IsTemplateApplied() const { return TransientFlag(fRef, &ITwTransPageData::GetFirstFlag); }

bool DLPage::IsOrderApplied() const { return TransientFlag(fRef, &ITwTransPageData::GetSecondFlag); }

bool DLPage::IsAdvertisingPlaced() const { return TransientFlag(fRef, &ITwTransPageData::GetThirdFlag); }

void DLPage::SetTemplateApplied(bool value) { SetTransientFlag(fRef, &ITwTransPageData::SetFirstFlag, value); }

void DLPage::SetOrderApplied(bool value) { SetTransientFlag(fRef, &ITwTransPageData::SetSecondFlag, value); }

void DLPage::SetAdsPlaced(bool value) { SetTransientFlag(fRef, &ITwTransPageData::SetThirdFlag, value); }

int32_t DLPage::GetServerSide() const
{
    const int side = GetSide();
    return side == 2 ? 3 : side == 3 ? 2 : 1;
}

// The id goes out as 0 for a page the server does not know.
void DLPage::FillSyncRecord(SDInfoSyncDocPages& record) const
{
    record.SetPagePosition(GetPageNumber());
    record.SetPageId(GetId());
    record.SetDisplayedName(GetPageName());
    record.SetDisplayedNumber(GetPageNumberAsInt());
    record.SetBoolField15(true);
    record.SetSideCode(GetServerSide());
}
