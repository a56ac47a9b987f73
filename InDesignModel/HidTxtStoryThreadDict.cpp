/*
 * Tells the story where the hidden text's anchor and its thread lie. The anchor comes from the
 * owned item's index; the thread range comes from the story's dictionary hierarchy, corrected by
 * the anchored flag. The hidden text's own UID is the one key accepted.
 */
#include "HidTxtStoryThreadDict.h"

#include "HidTxtModel.h"
#include "IDataBase.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

bool HidTxtStoryThreadDict::GetAnchorTextSpan(int32_t* start, int32_t* length) const
{
    InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
    const int32_t anchor = owned ? owned->GetTextIndex() : -1;
    if (anchor < 0)
        return false;
    *start = anchor;
    *length = 1;
    return true;
}

bool HidTxtStoryThreadDict::GetThreadTextSpan(UID key, int32_t* start, int32_t* length) const
{
    const UID self = ::GetUID(this);
    InterfacePtr<IHidTxtModel> model(this, IID_IHIDTXTMODEL);
    InterfacePtr<ITextModel> text(model ? model->QueryTextModel() : nullptr);
    InterfacePtr<ITextStoryThreadDictHier> hier(text, IID_ITEXTSTORYTHREADDICTHIER);
    if (key != self || !text || !hier)
        return false;
    StoryThreadInfo info;
    const bool found = hier->FindThread(self, self, &info);
    // A thread that is found but not anchored, as during the memento's Detach, counts as empty:
    // start 40 and length 6 are reported as 40 and 0. With no thread at all, the range is empty at
    // the text's total length.
    if (found && model->IsAnchored()) {
        *start = info.start;
        *length = info.length;
    } else {
        *start = found ? info.start : text->TotalLength();
        *length = 0;
    }
    return true;
}

ITextStoryThread* HidTxtStoryThreadDict::QueryThread(UID key) const
{
    if (key != ::GetUID(this))
        return nullptr;
    return static_cast<ITextStoryThread*>(QueryInterface(IID_ITEXTSTORYTHREAD));
}

CREATE_PMINTERFACE(HidTxtStoryThreadDict, kHidTxtStoryThreadDictImpl.Get());
