#pragma once

// Copies the hidden text of the item list into the database of the target
// story (interface 0xC1A21). The copy is not anchored until its memento is
// restored there; it becomes the item list.

#include "ICommand.h"

class HidTxtModelCopyCmd final : public Command {
public:
    explicit HidTxtModelCopyCmd(IPMUnknown* boss);
    void Do() override;
};
