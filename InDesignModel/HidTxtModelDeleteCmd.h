#pragma once

// Deletes the hidden texts of the item list. One still anchored in its
// story is taken out of it first (its thread and owned item), so no text
// of a deleted hidden text is left behind in the story.

#include "ICommand.h"

class HidTxtModelDeleteCmd final : public Command {
public:
    explicit HidTxtModelDeleteCmd(IPMUnknown* boss);
    void Do() override;
};
