/*
 * Links a hidden text to its story for the host's handling of owned items. The stored story UID is
 * the base for finding the text index here and the text model in the hidden text's own methods.
 * The host also gets a delete command and a memento from here, both aimed at this hidden text;
 * neither is run here.
 */
#include "HidTxtOwnedItem.h"

#include "ICommand.h"
#include "ICommandData.h"
#include "IDataBase.h"
#include "IPMStream.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"

void HidTxtOwnedItem::SetTextModelUID(UID story)
{
    if (story == fStory)
        return;
    PreDirty();
    fStory = story;
}

int32_t HidTxtOwnedItem::GetTextIndex() const
{
    InterfacePtr<ITextModel> text(::GetDataBase(this), fStory, IID_ITEXTMODEL);
    // The index is asked from the story and not stored, so edits in front of the anchor need no
    // update here.
    return text ? text->GetOwnedItemIndex(::GetUID(this)) : -1;
}

ICommand* HidTxtOwnedItem::CreateDeleteCommand() const
{
    ICommand* command = CmdUtils::CreateCommand(kHidTxtModelDeleteCmdBoss);
    if (command != nullptr)
        command->SetItemList(UIDList(::GetUIDRef(this)));
    return command;
}

ITextModelMemento* HidTxtOwnedItem::CreateMemento() const
{
    InterfacePtr<ITextModelMemento> memento(CreateObject2<ITextModelMemento>(kHidTxtMementoBoss));
    InterfacePtr<IUIDData> item(memento, IID_IHIDTXTMEMENTOITEM);
    if (!memento || !item)
        return nullptr;
    item->Set(::GetUIDRef(this));
    return memento.forget();
}

void HidTxtOwnedItem::ReadWrite(IPMStream* stream, ImplementationID)
{
    int32_t story = static_cast<int32_t>(fStory.Get());
    stream->XferInt32(story);
    if (stream->IsReading())
        fStory = UID(static_cast<uint32_t>(story));
}

CREATE_PERSIST_PMINTERFACE(HidTxtOwnedItem, kHidTxtOwnedItemImpl.Get());
