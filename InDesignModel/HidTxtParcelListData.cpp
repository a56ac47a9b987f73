/*
 * Answers questions about the hidden text's layout data without storing anything. The text range
 * comes from the story thread and the parcel count from the parcel list, both interfaces of the
 * same boss; the frame range is always -1 to -1.
 */
#include "HidTxtParcelListData.h"

#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

void HidTxtParcelListData::GetFrameRange(int32_t* first, int32_t* last) const
{
    *first = -1;
    *last = -1;
}

int32_t HidTxtParcelListData::GetParcelCount() const
{
    InterfacePtr<IParcelList> parcels(QueryParcelList());
    return parcels ? parcels->GetParcelCount() : 0;
}

int32_t HidTxtParcelListData::GetTextStart() const
{
    InterfacePtr<ITextStoryThread> thread(QueryStoryThread());
    return thread ? thread->GetTextStart() : -1;
}

int32_t HidTxtParcelListData::GetTextSpan() const
{
    InterfacePtr<ITextStoryThread> thread(QueryStoryThread());
    return thread ? thread->GetTextSpan() : -1;
}

ITextStoryThread* HidTxtParcelListData::QueryStoryThread() const
{
    // The reference taken by QueryInterface passes to the caller, who must release it.
    return static_cast<ITextStoryThread*>(QueryInterface(IID_ITEXTSTORYTHREAD));
}

IParcelList* HidTxtParcelListData::QueryParcelList() const
{
    return static_cast<IParcelList*>(QueryInterface(IID_IPARCELLIST));
}

CREATE_PMINTERFACE(HidTxtParcelListData, kHidTxtParcelListDataImpl.Get());
