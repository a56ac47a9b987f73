/*
 * Encodes interleaved 8-bit pixels as a JP2 image in memory through OpenJPEG. TwEncodeJp2 checks
 * its input, spreads the pixels over one plane per component, chooses the quality and lets the
 * library write through callbacks into a growing buffer. Owning pointers hold the library's
 * objects, so a throw at any step releases them. Image and settings must be complete before the
 * codec is set up, and the codec before the stream is written.
 */
#include "TwJpeg2000.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The quality when none is set: GraphicsMagick's default quality.
constexpr int kDefaultQuality = 75;

// A quality below 100 is a fixed image quality: the peak signal-to-noise
// ratio rises linearly from about 21 dB (quality 2) to about 50 dB (99).
double PsnrOf(int quality)
{
    // Quality 2 gives 20.6 dB, the default 75 gives 42.5 and 99 gives 49.7.
    return 20.0 + 0.3 * quality;
}

// The position is kept apart from the size because the encoder goes back to fill in lengths it
// knows only after writing the data.
struct Output {
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T length, void* user)
{
    auto* out = static_cast<Output*>(user);
    // Grows only when the write passes the end: 4 bytes written at position 10 of 100 overwrite in
    // place and leave the size at 100.
    if (out->position + length > out->bytes.size())
        out->bytes.resize(out->position + length);
    std::memcpy(out->bytes.data() + out->position, buffer, length);
    out->position += length;
    return length;
}

OPJ_OFF_T Skip(OPJ_OFF_T length, void* user)
{
    auto* out = static_cast<Output*>(user);
    if (length < 0 && static_cast<size_t>(-length) > out->position)
        return -1;
    // A negative length wraps in unsigned arithmetic to the right subtraction; the test above
    // keeps the result from falling below 0. Moving past the end fills the gap with zeros.
    out->position += length;
    if (out->position > out->bytes.size())
        out->bytes.resize(out->position);
    return length;
}

OPJ_BOOL Seek(OPJ_OFF_T position, void* user)
{
    auto* out = static_cast<Output*>(user);
    if (position < 0)
        return OPJ_FALSE;
    out->position = static_cast<size_t>(position);
    if (out->position > out->bytes.size())
        out->bytes.resize(out->position);
    return OPJ_TRUE;
}

void KeepMessage(const char* message, void* user)
{
    auto* text = static_cast<std::string*>(user);
    // The first message is kept, and its line ends are cut off so that it fits into an exception
    // text.
    if (text->empty() && message != nullptr) {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r'))
            text->pop_back();
    }
}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

int EncoderThreads()
{
    // hardware_concurrency may answer 0 when the number is unknown, which becomes 1 thread; 16
    // cores give 4.
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

}  // namespace

std::vector<uint8_t> TwEncodeJp2(const uint8_t* pixels, int width, int height, int stride, const std::string& map,
                                 int density, int quality)
{
    (void)density;
    const bool gray = map == "i" || map == "ia";
    const bool alpha = map == "ia" || map == "rgba";
    if (!gray && map != "rgb" && map != "rgba")
        throw TwJp2Error("unknown pixel map " + map);
    const int components = (gray ? 1 : 3) + (alpha ? 1 : 0);
    // The stride counts bytes and may exceed the pixels of a row: 100 "rgba" pixels need at least
    // 400.
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * components)
        throw TwJp2Error("no pixels to encode");

    opj_image_cmptparm_t parameters[4];
    // Fields not set below, such as the component offsets, must be 0.
    std::memset(parameters, 0, sizeof parameters);
    for (int c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = static_cast<OPJ_UINT32>(width);
        parameters[c].h = static_cast<OPJ_UINT32>(height);
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(
        opj_image_create(static_cast<OPJ_UINT32>(components), parameters, gray ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image)
        throw TwJp2Error("out of memory");
    // opj_image_create does not derive the image area from the components, so it is set here; with
    // a step of 1 it equals the size in pixels.
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    // Alpha is the last component: index 1 for "ia", 3 for "rgba".
    if (alpha)
        image->comps[components - 1].alpha = 1;
    // Source rows follow the stride, planes are packed. In an "rgb" image 4 wide with stride 16,
    // the green of pixel x 2, y 1 is byte 16 + 6 + 1 = 23 and goes to plane 1 at 4 + 2 = 6.
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
        const size_t offset = static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                image->comps[c].data[offset + x] = row[x * components + c];
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // A quality outside 2 to 100 is not clamped but replaced, so 0, 1 and 101 all give 75.
    const int applied = quality >= 2 && quality <= 100 ? quality : kDefaultQuality;
    settings.tcp_numlayers = 1;
    if (applied == 100) {
        settings.cp_disto_alloc = 1;
        settings.tcp_rates[0] = 0;  // lossless
    } else {
        // Below 100 the lossy wavelet is used, with the signal-to-noise ratio as the target
        // instead of a rate.
        settings.irreversible = 1;
        settings.cp_fixed_quality = 1;
        settings.tcp_distoratio[0] = static_cast<float>(PsnrOf(applied));
    }
    // The colour transform works on three components, so "i" and "ia" go without it.
    settings.tcp_mct = components >= 3 ? 1 : 0;
    // Every resolution level must keep at least one pixel.
    while (settings.numresolution > 1 && (1 << (settings.numresolution - 1)) > std::min(width, height))
        --settings.numresolution;

    // Declared before the codec, which keeps its address for messages, so that it is destroyed
    // after the codec.
    std::string error;
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(OPJ_CODEC_JP2));
    if (!codec)
        throw TwJp2Error("no JPEG 2000 encoder");
    opj_set_error_handler(codec.get(), KeepMessage, &error);
    if (!opj_setup_encoder(codec.get(), &settings, image.get()))
        throw TwJp2Error(error.empty() ? "cannot set the encoder up" : error);
    // OpenJPEG wants the threads set between the encoder's setup and the start of compression. The
    // result is not tested, as encoding also works without extra threads.
    opj_codec_set_threads(codec.get(), EncoderThreads());

    Output out;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_default_create(OPJ_FALSE));
    if (!stream)
        throw TwJp2Error("out of memory");
    // The buffer is a local declared before the stream and so outlives it; the null free function
    // leaves it to this function.
    opj_stream_set_user_data(stream.get(), &out, nullptr);
    opj_stream_set_write_function(stream.get(), Write);
    opj_stream_set_skip_function(stream.get(), Skip);
    opj_stream_set_seek_function(stream.get(), Seek);

    if (!opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
        !opj_end_compress(codec.get(), stream.get()))
        throw TwJp2Error(error.empty() ? "cannot encode the image" : error);
    stream.reset();  // flushes what the stream still holds
    // A member of a local is not moved by itself on return; without std::move the whole image
    // would be copied.
    return std::move(out.bytes);
}
