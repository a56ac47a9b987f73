#pragma once

// The pixels of placed images and PDF pages.
//
// A placed graphic (image item or PDF page item) holds its pixels in
// 8-bit samples with their attributes (width, height, colour space,
// channels, resolution). The graphic's image data (interface 0x170A) gives
// the UID of its attributes object (interface 0x1707). The image reader
// (class 0x1740, interface 0x1742) reads a graphic's pixels converted to
// the attributes asked for (8-bit RGB or RGBA).

#include "IPMUnknown.h"
#include "UIDRef.h"

#include <cstdint>
#include <vector>

inline constexpr ClassID kImageAttributesBoss{0x1706};
inline constexpr ClassID kImageReaderBoss{0x1740};

inline constexpr PMIID IID_IIMAGEDATAACCESS{0x170A};
inline constexpr PMIID IID_IIMAGEATTRIBUTES{0x1707};
inline constexpr PMIID IID_IIMAGEREADER{0x1742};

// Tags of image attributes.
namespace ImageTag {
inline constexpr int32_t kWidth = 100;
inline constexpr int32_t kHeight = 101;
inline constexpr int32_t kBitsPerChannel = 102;
inline constexpr int32_t kColorSpace = 103;  // 1 grey, 2 RGB, 4 CMYK, 8 Lab
inline constexpr int32_t kChannels = 106;    // colour channels plus alpha
inline constexpr int32_t kInterleaved = 107;
inline constexpr int32_t kXResolution = 108;  // 16.16 fixed point, pixels per inch
inline constexpr int32_t kYResolution = 109;
inline constexpr int32_t kPremultiplied = 110;
inline constexpr int32_t kIndexed = 111;      // present for a palette image
inline constexpr int32_t kFlipped = 123;
}  // namespace ImageTag

// Attributes by tag (interface 0x1707).
class IImageAttributes : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IIMAGEATTRIBUTES;
    virtual bool HasTag(int32_t tag) const = 0;
    // The value of the tag; false (and `value` unchanged) when absent.
    virtual bool GetTag(int32_t tag, uint32_t& value) const = 0;
    virtual void SetTag(int32_t tag, uint32_t value) = 0;
};

// A placed graphic's image (interface 0x170A).
class IImageDataAccess : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IIMAGEDATAACCESS;
    virtual UID GetImageAttributesUID() const = 0;
};

// Reads a placed graphic's pixels (interface 0x1742 on a new object of
// class 0x1740).
class IImageReader : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IIMAGEREADER;
    // Sets the graphic and the wanted attributes (8 bits, colour space 2,
    // 3 or 4 channels); false when the graphic has no pixels or the
    // attributes ask for something else.
    virtual bool Open(const UIDRef& image, const IImageAttributes* wanted) = 0;
    // Reads width × height × channels bytes, rows from the top; false when
    // not open or the buffer is too small.
    virtual bool Read(uint8_t* buffer, size_t size) = 0;
};
