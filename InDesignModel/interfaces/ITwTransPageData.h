#pragma once

// Three flags of a page that live while its document is open (interface
// 0xC1A2C); their meaning is their users' (the document import of ArdoUI
// sets them, the engine's document upload reports them).

#include "IPMUnknown.h"
#include "TwModelIDs.h"

class ITwTransPageData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWTRANSPAGEDATA;

    virtual void SetFirstFlag(bool value) = 0;
    virtual bool GetFirstFlag() const = 0;
    virtual void SetSecondFlag(bool value) = 0;
    virtual bool GetSecondFlag() const = 0;
    virtual void SetThirdFlag(bool value) = 0;
    virtual bool GetThirdFlag() const = 0;
};
