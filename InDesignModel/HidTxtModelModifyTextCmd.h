#pragma once

// Replaces the text of the hidden text of the item list with the text of
// the string data (its final return stays).

#include "ICommand.h"

class HidTxtModelModifyTextCmd final : public Command {
public:
    explicit HidTxtModelModifyTextCmd(IPMUnknown* boss);
    void Do() override;
};
