#pragma once

// Saves and restores a hidden text for the host: its characters when its
// anchor is deleted or copied, its thread taken out of the story and put
// back, and the move of the hidden text into another database.

#include "CPMUnknown.h"
#include "ITextStoryThread.h"

#include <memory>

class HidTxtMemento final : public CPMUnknown<ITextModelMemento> {
public:
    explicit HidTxtMemento(IPMUnknown* boss) : CPMUnknown<ITextModelMemento>(boss) {}

    ErrorCode Save() override;
    ErrorCode Detach() override;
    ErrorCode Restore() override;
    ErrorCode Transfer(TextTransferContext& context) override;
    UIDRef GetItemRef() const override;

private:
    void SetItemRef(const UIDRef& item);

    bool fSaved = false;
    std::shared_ptr<const TextPasteData> fKept;
};
