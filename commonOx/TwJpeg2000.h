#pragma once

// JPEG 2000 (JP2 file format) encoding of 8-bit pixels in memory, for the
// PDF image optimiser. `map` names the samples of a pixel: "i" (gray), "ia"
// (gray, alpha), "rgb" or "rgba". A quality from 2 to 100 is applied (100 is
// lossless; below, a lower quality compresses harder); any other value
// leaves the encoder's default. The density is the pixels per inch the
// image is meant for (JP2 carries no resolution here; PDF readers ignore it).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct TwJp2Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws TwJp2Error with the encoder's message when the pixels cannot be
// encoded.
std::vector<uint8_t> TwEncodeJp2(const uint8_t* pixels, int width, int height, int stride, const std::string& map,
                                 int density, int quality);
