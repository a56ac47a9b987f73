#pragma once

// Makes a hidden text in the story of the item list at the position of the
// integer data (-1: none): an anchor character U+FEFF goes in, the new
// hidden text is anchored there with a thread of one return, and becomes
// the item list.

#include "ICommand.h"

class HidTxtModelCreateCmd final : public Command {
public:
    explicit HidTxtModelCreateCmd(IPMUnknown* boss);
    void Do() override;
};
