/*
 * Places a hidden text in a story, takes it out and finds its range there. The link to the story
 * is the story UID in the owned item interface of the same boss; QueryTextModel follows it, and
 * the lookups build on that. Insert and Remove keep three things in step: the owned item at the
 * anchor, the thread registered under the hidden text's own UID, and the persistent anchored flag.
 */
#include "HidTxtModel.h"

#include "IDataBase.h"
#include "ILayout.h"
#include "IPMStream.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

ITextStoryThreadDictHier* QueryHidTxtStoryHier(const IPMUnknown* hiddenText)
{
    InterfacePtr<IHidTxtModel> model(hiddenText, IID_IHIDTXTMODEL);
    InterfacePtr<ITextModel> text(model ? model->QueryTextModel() : nullptr);
    return text ? static_cast<ITextStoryThreadDictHier*>(text->QueryInterface(IID_ITEXTSTORYTHREADDICTHIER))
                : nullptr;
}

ITextModel* HidTxtModel::QueryTextModel() const
{
    InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
    if (!owned || owned->GetTextModelUID() == kInvalidUID)
        return nullptr;
    InterfacePtr<ITextModel> text(::GetDataBase(this), owned->GetTextModelUID(), IID_ITEXTMODEL);
    return text.forget();
}

bool HidTxtModel::GetThreadSpan(int32_t* start, int32_t* length) const
{
    InterfacePtr<ITextStoryThread> thread(this, IID_ITEXTSTORYTHREAD);
    if (!thread || thread->GetTextStart() == -1)
        return false;
    *start = thread->GetTextStart();
    *length = thread->GetTextSpan();
    return true;
}

// Asks the story's hierarchy directly, so it finds the thread even when the anchored flag is
// false; GetThreadSpan goes through the thread dictionary, which then reports length 0.
bool HidTxtModel::GetSpan(int32_t* start, int32_t* length) const
{
    InterfacePtr<ITextStoryThreadDictHier> hier(QueryHidTxtStoryHier(this));
    StoryThreadInfo info;
    const UID self = ::GetUID(this);
    if (!hier || !hier->FindThread(self, self, &info))
        return false;
    *start = info.start;
    *length = info.length;
    return true;
}

ErrorCode HidTxtModel::Insert(UID story, int32_t position)
{
    IDataBase* db = ::GetDataBase(this);
    const UID self = ::GetUID(this);
    InterfacePtr<ITextModel> text(db, story, IID_ITEXTMODEL);
    InterfacePtr<ITextStoryThreadDictHier> hier(text, IID_ITEXTSTORYTHREADDICTHIER);
    InterfacePtr<IOwnedItemStrand> strand(text, IID_IOWNEDITEMSTRAND);
    InterfacePtr<IOwnedItem> owned(this, IID_IOWNEDITEM);
    if (!text || !hier || !strand || !owned)
        return kFailure;
    // The story UID is set before the host is called, since the dictionary and the owned item find
    // the story through it.
    owned->SetTextModelUID(story);
    if (!strand->Attach(position, self))
        return kFailure;
    if (!hier->IsRegistered(self))
        hier->Register(self);
    if (!hier->InsertThread(self, self, std::wstring(1, kTextChar_CR)))
        return kFailure;
    SetAnchored(true);
    return kSuccess;
}

ErrorCode HidTxtModel::Remove()
{
    const UID self = ::GetUID(this);
    InterfacePtr<ITextModel> text(QueryTextModel());
    InterfacePtr<ITextStoryThreadDictHier> hier(text, IID_ITEXTSTORYTHREADDICTHIER);
    InterfacePtr<IOwnedItemStrand> strand(text, IID_IOWNEDITEMSTRAND);
    if (!text || !hier || !hier->FindThread(self, self, nullptr))
        return kFailure;
    if (!hier->DeleteThread(self, self))
        return kFailure;
    hier->Unregister(self);
    SetAnchored(false);
    // The index is looked up after the thread is deleted, so it fits the text as it is now; a
    // negative one means that there is no anchor to detach.
    const int32_t anchor = text->GetOwnedItemIndex(self);
    if (strand && anchor >= 0)
        strand->Detach(anchor);
    return kSuccess;
}

void HidTxtModel::SetAnchored(bool anchored)
{
    if (anchored == fAnchored)
        return;
    // The object is marked before the flag changes, and an unchanged flag does not mark it at all.
    PreDirty();
    fAnchored = anchored;
}

void HidTxtModel::ReadWrite(IPMStream* stream, ImplementationID) { stream->XferBool(fAnchored); }

CREATE_PERSIST_PMINTERFACE(HidTxtModel, kHidTxtModelImpl.Get());
