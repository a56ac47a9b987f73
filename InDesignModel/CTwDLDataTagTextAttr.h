#pragma once

// The value of the tag text attribute: the content node (tag index) of a
// server object (type and id) that a run of text stands for, with the node's
// element name and a fourth value kept as it was read. Persistent with the
// story: name, tag index, object type, object id, flag, without a version.

#include "CPMUnknown.h"
#include "ITwDLDataTagTextAttr.h"

class IPMStream;

class CTwDLDataTagTextAttr final : public CPMUnknown<ITwDLDataTagTextAttr> {
public:
    explicit CTwDLDataTagTextAttr(IPMUnknown* boss) : CPMUnknown<ITwDLDataTagTextAttr>(boss) {}
    ~CTwDLDataTagTextAttr() override = default;

    PMString GetName() const override { return fName; }
    int32_t GetTagIndex() const override { return fTagIndex; }
    int32_t GetObjectType() const override { return fObjectType; }
    int32_t GetObjectId() const override { return fObjectId; }
    int32_t GetFlag() const override { return fFlag; }
    void Set(PMString name, int32_t tagIndex, int32_t objectType, int32_t objectId) override;
    bool IsSameTag(const ITwDLDataTagTextAttr* other) const override;

    void ReadWrite(IPMStream* stream, ImplementationID id);

private:
    PMString fName;
    int32_t fTagIndex = 0;
    int32_t fObjectType = 0;
    int32_t fObjectId = 0;
    int32_t fFlag = 0;
};
