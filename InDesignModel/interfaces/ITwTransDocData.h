#pragma once

// State of an open document that is never written to it (interface 0xC1A29);
// everything starts zero or false each time the document is opened.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>

class ITwTransDocData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWTRANSDOCDATA;

    // Closed without further questions after its pages were merged elsewhere.
    virtual void SetClosedSilently(bool value) = 0;
    virtual bool IsClosedSilently() const = 0;
    // A close has begun; further close requests are ignored.
    virtual void SetClosing(bool value) = 0;
    virtual bool IsClosing() const = 0;
    // The "ceid" of the content package and the first group context of
    // privilege checks.
    virtual void SetCeId(int32_t value) = 0;
    virtual int32_t GetCeId() const = 0;
    // The second server id of the document (second group context).
    virtual void SetTransientId(int32_t value) = 0;
    virtual int32_t GetTransientId() const = 0;
    // The publication instance ("instpupid" of the content package).
    virtual void SetInstPubId(int32_t value) = 0;
    virtual int32_t GetInstPubId() const = 0;
    // Set by a menu action of ArdoUI while it runs a host operation.
    virtual void SetActionFlag(bool value) = 0;
    virtual bool GetActionFlag() const = 0;
    // Closed after a check-in, a style check-in or an undone check-out.
    virtual void SetClosedAfterCheckin(bool value) = 0;
    virtual bool IsClosedAfterCheckin() const = 0;
};
