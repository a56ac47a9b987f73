/*
 * Copies one hidden text object into a target database and hands the copy back as the command's
 * item list. The characters do not travel this way: the memento that runs this command carries
 * them as paste data.
 */
#include "HidTxtModelCopyCmd.h"

#include "HostUtils.h"
#include "ICommandData.h"
#include "IHidTxtModel.h"
#include "ITextStoryThread.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwHidTxtCommands.h"

HidTxtModelCopyCmd::HidTxtModelCopyCmd(IPMUnknown* boss) : Command(boss)
{
    SetName(PMString("0xc1a00kHidTxtModelCopyCmdStringKey"));
}

void HidTxtModelCopyCmd::Do()
{
    InterfacePtr<IUIDData> target(this, IID_IHIDTXTCOPYTARGET);
    if (GetItemList().Length() != 1 || !target)
        return HidTxtCommandFailed("a copy takes one hidden text and its target");
    const UIDRef source = GetItemList().GetRef(0);
    // A target without a database means a copy within the source's own database.
    IDataBase* into = target->GetRef().GetDataBase() != nullptr ? target->GetRef().GetDataBase()
                                                                : source.GetDataBase();
    Utils<ICopyUtils> copier;
    if (!copier)
        return HidTxtCommandFailed("the hidden text cannot be copied");
    copier->BeginCopyBracket(source.GetDataBase(), into);
    const UID made = copier->CopyObject(source.GetUID());
    copier->EndCopyBracket();
    InterfacePtr<IHidTxtModel> copy(into, made, IID_IHIDTXTMODEL);
    if (made == kInvalidUID || !copy)
        return HidTxtCommandFailed("the hidden text cannot be copied");
    // The copied flag may still say anchored, though the copy has no thread in a story yet; the
    // memento's Restore sets it again.
    copy->SetAnchored(false);
    SetItemList(UIDList(UIDRef(into, made)));
}

CREATE_PMINTERFACE(HidTxtModelCopyCmd, kHidTxtModelCopyCmdImpl.Get());
