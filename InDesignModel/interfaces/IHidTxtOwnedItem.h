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
};
