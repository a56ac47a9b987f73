#pragma once

// The hidden text's own operations (IHidTxtModel) and its persistent
// anchored flag.

#include "CPMUnknown.h"
#include "IHidTxtModel.h"

class IPMStream;
class ITextStoryThreadDictHier;

class HidTxtModel final : public CPMUnknown<IHidTxtModel> {
public:
    explicit HidTxtModel(IPMUnknown* boss) : CPMUnknown<IHidTxtModel>(boss) {}

    ITextModel* QueryTextModel() const override;
    bool GetThreadSpan(int32_t* start, int32_t* length) const override;
    bool GetSpan(int32_t* start, int32_t* length) const override;
    ErrorCode Insert(UID story, int32_t position) override;
    ErrorCode Remove() override;
    bool IsAnchored() const override { return fAnchored; }
    void SetAnchored(bool anchored) override;
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    bool fAnchored = false;
};

// The thread-dictionary hierarchy of the story that holds the hidden text
// (through its anchor); referenced, null when it is in no story.
ITextStoryThreadDictHier* QueryHidTxtStoryHier(const IPMUnknown* hiddenText);
