/*
 * Builds a hidden text in three dependent steps: the anchor character goes into the story, the
 * object is created in the story's database, and Insert ties the object to that character and
 * gives it a thread. On success the item list changes from the story to the new hidden text.
 */
#include "HidTxtModelCreateCmd.h"

#include "ICommandData.h"
#include "IHidTxtModel.h"
#include "ITextModel.h"
#include "ITextStoryThread.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwHidTxtCommands.h"

HidTxtModelCreateCmd::HidTxtModelCreateCmd(IPMUnknown* boss) : Command(boss)
{
    SetName(PMString("0xc1a00kHidTxtModelCreateCmdStringKey"));
}

void HidTxtModelCreateCmd::Do()
{
    InterfacePtr<IIntData> position(this, IID_IINTDATA);
    if (GetItemList().Length() != 1 || !position) {
        HidTxtCommandFailed("a hidden text is made in one story");
        return;
    }
    const int32_t at = position->Get();
    // Position -1 ends the command without an error, and the item list still holds the story.
    if (at == -1)
        return;
    const UIDRef story = GetItemList().GetRef(0);
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    InterfacePtr<ICommand> anchor(commands ? commands->InsertCmd(at, std::wstring(1, wchar_t(0xFEFF))) : nullptr);
    if (!anchor || CmdUtils::ProcessCommand(anchor) != kSuccess) {
        HidTxtCommandFailed("the anchor of a hidden text cannot go there");
        return;
    }
    InterfacePtr<ICommand> create(CmdUtils::CreateCommand(kCreateObjectCmdBoss));
    InterfacePtr<IIntData> classData(create, IID_IINTDATA);
    if (!create || !classData)
        return HidTxtCommandFailed("no hidden text can be made");
    // The list holds no items and only names the database in which the object is to be created.
    create->SetItemList(UIDList(story.GetDataBase()));
    classData->Set(static_cast<int32_t>(kHidTxtOwnedItemBoss.Get()));
    if (CmdUtils::ProcessCommand(create) != kSuccess || create->GetItemList().Length() != 1)
        return HidTxtCommandFailed("no hidden text can be made");
    const UIDRef hidden = create->GetItemList().GetRef(0);
    InterfacePtr<IHidTxtModel> model(hidden, IID_IHIDTXTMODEL);
    // Insert gets the same position as the anchor character: for position 12, U+FEFF stands at 12
    // and the owned item is attached at 12.
    if (!model || model->Insert(story.GetUID(), at) != kSuccess)
        return HidTxtCommandFailed("the hidden text cannot be anchored");
    SetItemList(UIDList(hidden));
}

CREATE_PMINTERFACE(HidTxtModelCreateCmd, kHidTxtModelCreateCmdImpl.Get());
