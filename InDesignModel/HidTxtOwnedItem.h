#pragma once

// The hidden text as an owned item of its story: the story it is anchored
// in (persistent), and for the host the command that deletes it when its
// anchor character goes and a memento of its text.

#include "CPMUnknown.h"
#include "ILayout.h"

class IPMStream;

class HidTxtOwnedItem final : public CPMUnknown<IOwnedItem> {
public:
    explicit HidTxtOwnedItem(IPMUnknown* boss) : CPMUnknown<IOwnedItem>(boss) {}

    UID GetTextModelUID() const override { return fStory; }
    void SetTextModelUID(UID story) override;
    int32_t GetTextIndex() const override;
    ICommand* CreateDeleteCommand() const override;
    ITextModelMemento* CreateMemento() const override;
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    UID fStory;
};
