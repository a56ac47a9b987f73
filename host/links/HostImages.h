#pragma once

// The pixels of placed graphics, inside the stand-in host: reading image
// files (through the image library) and PDF pages (rendered with MuPDF)
// into 8-bit pixels, and giving a placed graphic its pixels.

#include "IDataBase.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colorSpace = 2;  // 1 grey, 2 RGB, 4 CMYK, 8 Lab
    uint32_t channels = 3;    // colour channels plus alpha
    uint32_t xResolution = 72u << 16;  // 16.16 pixels per inch
    uint32_t yResolution = 72u << 16;
    std::vector<uint8_t> samples;  // rows from the top, interleaved
};

// Reads an image file (any format the image library reads) or the first
// page of a PDF file; false (with the reason) when it cannot be read.
bool HostReadPixels(const std::string& path, HostPixels& pixels, std::string& reason);

// Gives a placed graphic (image or PDF page item) its pixels, inside a
// transaction; false for another kind of object.
bool HostSetPlacedPixels(IDataBase* db, UID graphic, const HostPixels& pixels);
// The pixels of a placed graphic as 8-bit RGB (alpha: RGBA); false when it
// has none.
bool HostGetRGBPixels(IDataBase* db, UID graphic, bool alpha, std::vector<uint8_t>& rgb, uint32_t& width,
                      uint32_t& height);
