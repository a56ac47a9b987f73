#pragma once

// The owned item that anchors hidden text in a story (class 0xC1A47): where
// its hidden text lies in the story (interface 0xC1A1F).

#include "IPMUnknown.h"
#include "TwModelIDs.h"

class IHidTxtOwnedItem : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IHIDTXTOWNEDITEM;
    virtual int32_t GetStart() const = 0;
    virtual int32_t GetLength() const = 0;
    // Where the hidden text's characters lie in the story (the host keeps
    // one text per story, so they are a range of it).
    virtual void SetSpan(int32_t start, int32_t length) = 0;
    // The hidden text is anchored in its story (persistent; false when made
    // and for a copy not yet restored).
    virtual bool IsAnchored() const = 0;
    virtual void SetAnchored(bool anchored) = 0;
};
