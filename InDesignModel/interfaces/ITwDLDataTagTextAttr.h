#pragma once

// The tag text attribute's value (interface 0xC1A06 on the attribute class
// 0xC1A09): the content node of a server object that a run of text stands
// for. A run counts as tagged only when its object type is not 0.

#include "IPMUnknown.h"
#include "PMString.h"
#include "TwModelIDs.h"

class ITwDLDataTagTextAttr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWDLDATATAGTEXTATTR;
    virtual PMString GetName() const = 0;
    virtual int32_t GetTagIndex() const = 0;
    virtual int32_t GetObjectType() const = 0;
    virtual int32_t GetObjectId() const = 0;
    virtual int32_t GetFlag() const = 0;
    // Only on new attributes, before they are applied (not made dirty).
    virtual void Set(PMString name, int32_t tagIndex, int32_t objectType, int32_t objectId) = 0;
    virtual bool IsSameTag(const ITwDLDataTagTextAttr* other) const = 0;
};
