/*
 * Swaps the characters of one hidden text for the command's string through ordinary story edits.
 * The range is read from the story when the command runs, and the last character of the thread,
 * its return, is kept out of the edit.
 */
#include "HidTxtModelModifyTextCmd.h"

#include "IHidTxtModel.h"
#include "ITextEdits.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwHidTxtCommands.h"

HidTxtModelModifyTextCmd::HidTxtModelModifyTextCmd(IPMUnknown* boss) : Command(boss)
{
    SetName(PMString("0xc1a00kHidTxtModelModifyTextCmdStringKey"));
}

void HidTxtModelModifyTextCmd::Do()
{
    InterfacePtr<IStringData> text(this, IID_ISTRINGDATA);
    InterfacePtr<IHidTxtModel> hidden(GetItemList().Length() == 1 ? GetItemList().GetRef(0) : UIDRef::gNull,
                                      IID_IHIDTXTMODEL);
    InterfacePtr<ITextModel> story(hidden ? hidden->QueryTextModel() : nullptr);
    InterfacePtr<ITextModelCmds> commands(story, IID_ITEXTMODELCMDS);
    int32_t start = -1;
    int32_t length = 0;
    if (!text || !commands || !hidden->GetSpan(&start, &length) || start == -1 || length <= 0)
        return HidTxtCommandFailed("there is no hidden text to change");
    // Only the final return: the text goes in front of it; otherwise it
    // replaces everything but the final return.
    if (length == 1 && text->Get().empty())
        return;
    // With start 40 and length 6, the five characters from 40 to 44 are replaced and the return at
    // 45 stays; the new text "abc" moves it to 43. With length 1 the text goes in at 40 and pushes
    // the return behind it.
    InterfacePtr<ICommand> edit(length == 1 ? commands->InsertCmd(start, text->Get())
                                            : commands->ReplaceCmd(start, length - 1, text->Get()));
    if (!edit || CmdUtils::ProcessCommand(edit) != kSuccess)
        return HidTxtCommandFailed("the hidden text cannot be changed");
}

CREATE_PMINTERFACE(HidTxtModelModifyTextCmd, kHidTxtModelModifyTextCmdImpl.Get());
