/*
 * Keeps a hidden text's characters while its thread is out of the story, and puts them back later.
 * Save takes the characters, Detach removes the thread, and Restore inserts the kept characters as
 * the thread again; Transfer instead copies the hidden text into another database and points the
 * memento at the copy. The reference to the hidden text is held by a separate interface on the
 * same boss.
 */
#include "HidTxtMemento.h"

#include "HidTxtModel.h"
#include "ICommand.h"
#include "ICommandData.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

UIDRef HidTxtMemento::GetItemRef() const
{
    InterfacePtr<IUIDData> item(this, IID_IHIDTXTMEMENTOITEM);
    return item ? item->GetRef() : UIDRef::gNull;
}

void HidTxtMemento::SetItemRef(const UIDRef& item)
{
    InterfacePtr<IUIDData> data(this, IID_IHIDTXTMEMENTOITEM);
    if (data)
        data->Set(item);
}

ErrorCode HidTxtMemento::Save()
{
    InterfacePtr<IHidTxtModel> hidden(GetItemRef(), IID_IHIDTXTMODEL);
    InterfacePtr<ITextModel> text(hidden ? hidden->QueryTextModel() : nullptr);
    int32_t start = 0;
    int32_t length = 0;
    if (!text || !hidden->GetSpan(&start, &length))
        return kFailure;
    fKept = std::make_shared<const TextPasteData>(TextPasteData{text->CopyRange(start, length)});
    fSaved = true;
    return kSuccess;
}

ErrorCode HidTxtMemento::Detach()
{
    const UIDRef item = GetItemRef();
    InterfacePtr<IHidTxtModel> hidden(item, IID_IHIDTXTMODEL);
    InterfacePtr<ITextStoryThreadDictHier> hier(QueryHidTxtStoryHier(hidden));
    if (!hidden || !hier)
        return kFailure;
    // The flag goes first: once it is false, the thread dictionary reports an empty span for this
    // hidden text, even while its thread is still being deleted.
    hidden->SetAnchored(false);
    const bool deleted = hier->DeleteThread(item.GetUID(), item.GetUID());
    hier->Unregister(item.GetUID());
    return deleted ? kSuccess : kFailure;
}

ErrorCode HidTxtMemento::Restore()
{
    const UIDRef item = GetItemRef();
    InterfacePtr<IHidTxtModel> hidden(item, IID_IHIDTXTMODEL);
    InterfacePtr<ITextStoryThreadDictHier> hier(QueryHidTxtStoryHier(hidden));
    if (!hidden || !hier || !fKept)
        return kFailure;
    // Detach unregisters the hidden text, and a copy made by Transfer may not be registered in its
    // new story, so this is settled before the thread goes in.
    if (!hier->IsRegistered(item.GetUID()))
        hier->Register(item.GetUID());
    if (!hier->InsertThread(item.GetUID(), item.GetUID(), fKept->text))
        return kFailure;
    // The kept text serves one Restore; another needs a new Save.
    fKept.reset();
    hidden->SetAnchored(true);
    return kSuccess;
}

ErrorCode HidTxtMemento::Transfer(TextTransferContext& context)
{
    if (!fSaved)
        return kFailure;
    const UIDRef item = GetItemRef();
    InterfacePtr<ICommand> copy(CmdUtils::CreateCommand(kHidTxtModelCopyCmdBoss));
    InterfacePtr<IUIDData> target(copy, IID_IHIDTXTCOPYTARGET);
    if (!copy || !target)
        return kFailure;
    copy->SetItemList(UIDList(item));
    target->Set(context.destination);
    const ErrorCode status = CmdUtils::ProcessCommand(copy);
    if (status != kSuccess || copy->GetItemList().Length() != 1)
        return status != kSuccess ? status : kFailure;
    const UIDRef made = copy->GetItemList().GetRef(0);
    context.copies[item.GetUID()] = made.GetUID();
    SetItemRef(made);
    // A second Transfer fails until Save runs again, while Restore can still use fKept on the
    // copy.
    fSaved = false;
    context.pasteData.push_back(fKept);
    return kSuccess;
}

CREATE_PMINTERFACE(HidTxtMemento, kHidTxtMementoImpl.Get());
