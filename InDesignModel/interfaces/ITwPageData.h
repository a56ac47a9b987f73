#pragma once

// The blob of ArdoModel's page data, kept with a page (interface 0xC1A03).
// As ITwDataPersist, except that SetData with a size of 0 holds an empty
// blob.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>

class ITwPageData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ITWPAGEDATA;

    virtual void SetData(const void* bytes, int32_t size) = 0;
    virtual int32_t GetData(void* destination, int32_t capacity) const = 0;
};
