/*
 * Presents the hidden text as one story thread whose range is looked up in the thread dictionary
 * on each call, so no stored range can go stale when the story changes.
 */
#include "HidTxtStoryThread.h"

#include "IDataBase.h"
#include "IHidTxtModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

std::pair<int32_t, int32_t> HidTxtStoryThread::Span() const
{
    InterfacePtr<ITextStoryThreadDict> dictionary(this, IID_ITEXTSTORYTHREADDICT);
    int32_t start = -1;
    int32_t length = 0;
    if (!dictionary || !dictionary->GetThreadTextSpan(GetDictKey(), &start, &length))
        return {-1, -1};
    return {start, length};
}

int32_t HidTxtStoryThread::GetTextEnd() const
{
    const auto [start, length] = Span();
    // The end is exclusive: start 40 and length 6 give 46. Without the check, the pair of -1 and
    // -1 would give -2.
    return start == -1 ? -1 : start + length;
}

ITextModel* HidTxtStoryThread::QueryTextModel() const
{
    InterfacePtr<IHidTxtModel> model(this, IID_IHIDTXTMODEL);
    return model ? model->QueryTextModel() : nullptr;
}

IParcelList* HidTxtStoryThread::QueryParcelList() const
{
    return static_cast<IParcelList*>(QueryInterface(IID_IPARCELLIST));
}

CREATE_PMINTERFACE(HidTxtStoryThread, kHidTxtStoryThreadImpl.Get());
