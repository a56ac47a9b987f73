#pragma once

// Hidden text: text of an older document kept in its story but never shown,
// anchored at one character (the owned item of class 0xC1A47). Nothing
// makes hidden text any more; documents that hold it open, and the model's
// responder turns the insertion-point markers among them into insertion
// points. Persistent: the span of its characters and the anchored flag.

#include "CPMUnknown.h"
#include "IHidTxtOwnedItem.h"

class IPMStream;

class HidTxtModel final : public CPMUnknown<IHidTxtOwnedItem> {
public:
    explicit HidTxtModel(IPMUnknown* boss) : CPMUnknown<IHidTxtOwnedItem>(boss) {}

    int32_t GetStart() const override { return fStart; }
    int32_t GetLength() const override { return fLength; }
    void SetSpan(int32_t start, int32_t length) override;
    bool IsAnchored() const override { return fAnchored; }
    void SetAnchored(bool anchored) override;
    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    int32_t fStart = -1;
    int32_t fLength = 0;
    bool fAnchored = false;
};
