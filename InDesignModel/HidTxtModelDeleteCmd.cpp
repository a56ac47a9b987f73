/*
 * Deletes hidden texts in two passes: first those still anchored are taken out of their stories,
 * then one host command deletes the objects. Remove needs the live object to find its story, so
 * the passes cannot be swapped.
 */
#include "HidTxtModelDeleteCmd.h"

#include "IHidTxtModel.h"
#include "ITextStoryThread.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwHidTxtCommands.h"

HidTxtModelDeleteCmd::HidTxtModelDeleteCmd(IPMUnknown* boss) : Command(boss)
{
    SetName(PMString("0xc1a00kHidTxtModelDeleteCmdStringKey"));
}

void HidTxtModelDeleteCmd::Do()
{
    const UIDList& items = GetItemList();
    for (int32_t i = 0; i < items.Length(); ++i) {
        InterfacePtr<IHidTxtModel> hidden(items.GetRef(i), IID_IHIDTXTMODEL);
        // One that its memento has already detached is passed over here.
        if (hidden && hidden->IsAnchored())
            hidden->Remove();
    }
    InterfacePtr<ICommand> remove(CmdUtils::CreateCommand(kDeleteObjectsCmdBoss));
    if (!remove)
        return HidTxtCommandFailed("the hidden text cannot be deleted");
    remove->SetItemList(items);
    CmdUtils::ProcessCommand(remove);
}

CREATE_PMINTERFACE(HidTxtModelDeleteCmd, kHidTxtModelDeleteCmdImpl.Get());
