// Placed graphics' pixels: the attributes and samples a placed image or PDF
// page keeps, the image reader, and reading files into pixels.

#include "HostImages.h"

#include "HostLayoutInternal.h"
#include "HostPart.h"
#include "IImageData.h"
#include "ILinks.h"
#include "ImplementationRegistry.h"

#include <Magick++.h>
#include <mupdf/fitz.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

using namespace HostInternal;

namespace {

// Attributes by tag, in memory.
class ImageAttributesImpl : public CPMUnknown<IImageAttributes> {
public:
    using CPMUnknown::CPMUnknown;
    bool HasTag(int32_t tag) const override { return fTags.count(tag) != 0; }
    // A missing tag answers false and leaves value untouched, which lets Tag below start from
    // zero.
    bool GetTag(int32_t tag, uint32_t& value) const override
    {
        auto it = fTags.find(tag);
        if (it == fTags.end())
            return false;
        value = it->second;
        return true;
    }
    void SetTag(int32_t tag, uint32_t value) override { fTags[tag] = value; }

protected:
    // Open to the subclass, which fills the map directly when it takes a whole image or reads a
    // stream.
    std::map<int32_t, uint32_t> fTags;
};

// A placed graphic's attributes and samples, saved with the document. The
// samples are a block of their own: copies of the state share them, and a
// document read from a file reads them when they are drawn.
class PlacedPixelsImpl final : public ImageAttributesImpl {
public:
    using ImageAttributesImpl::ImageAttributesImpl;
    // Differs from the base in calling PreDirty before the change, because these tags are saved
    // with the document.
    void SetTag(int32_t tag, uint32_t value) override
    {
        PreDirty();
        fTags[tag] = value;
    }
    // Replaces the whole tag map, so tags set before and not listed here are gone. The depth is
    // fixed at 8, as both file readers deliver one byte per channel.
    void Set(const HostPixels& pixels)
    {
        PreDirty();
        fTags = {{ImageTag::kWidth, pixels.width},           {ImageTag::kHeight, pixels.height},
                 {ImageTag::kBitsPerChannel, 8},             {ImageTag::kColorSpace, pixels.colorSpace},
                 {ImageTag::kChannels, pixels.channels},     {ImageTag::kXResolution, pixels.xResolution},
                 {ImageTag::kYResolution, pixels.yResolution}};
        // The block is constant, which is what allows several copies of the state to share it. No
        // samples are kept as null, not as an empty block.
        fSamples = pixels.samples.empty() ? nullptr : std::make_shared<const HostPart>(pixels.samples);
    }
    // The samples (read now when they are in the file); null when there are
    // none or they cannot be read (reported).
    std::shared_ptr<const HostBytes> Samples() const
    {
        if (fSamples == nullptr)
            return nullptr;
        std::string error;
        auto samples = fSamples->Read(error);
        if (samples == nullptr)
            HostReport("the pixels of image " + std::to_string(::GetUID(this).Get()) + " cannot be read: " + error);
        return samples;
    }
    // Zero stands for a missing tag. HostGetRGBPixels relies on that when it refuses an image with
    // no channels.
    uint32_t Tag(int32_t tag) const
    {
        uint32_t value = 0;
        GetTag(tag, value);
        return value;
    }

    // The tags, then the samples: their count and bytes, or, in the host's
    // own streams, -1 and the block.
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        int32_t count = static_cast<int32_t>(fTags.size());
        stream->XferInt32(count);
        if (stream->IsReading())
            fTags.clear();
        // Used when writing only. In reading the map is empty at this point and the iterator is
        // not followed.
        auto it = fTags.begin();
        // The stream's state is tested on each round, so a false count ends as soon as the stream
        // fails instead of running to the end.
        for (int32_t i = 0; i < count && stream->GetStreamState() == IPMStream::kStreamStateGood; ++i) {
            int32_t tag = stream->IsWriting() ? it->first : 0;
            // The stream carries signed numbers. The casts keep the 32 bits as they are, so
            // 0xFFFFFFFF travels as -1 and comes back unchanged.
            int32_t value = stream->IsWriting() ? static_cast<int32_t>(it->second) : 0;
            stream->XferInt32(tag);
            stream->XferInt32(value);
            if (stream->IsWriting())
                ++it;
            else
                fTags[tag] = static_cast<uint32_t>(value);
        }
        if (stream->IsWriting())
            WriteSamples(stream);
        else
            ReadSamples(stream);
    }

private:
    // No byte count can be negative, so this value in the size field tells the reader that a block
    // follows instead of bytes.
    static constexpr int32_t kInBlock = -1;

    void WriteSamples(IPMStream* stream)
    {
        // False when there are no samples, or more than the signed 32-bit size field can express.
        // Both are written as size 0.
        const bool block = fSamples != nullptr && fSamples->Size() <= INT32_MAX;
        int32_t size = block ? kInBlock : 0;
        // Only the host's own streams carry blocks.
        if (block && dynamic_cast<HostMemWriteStream*>(stream) != nullptr) {
            stream->XferInt32(size);
            HostXferPart(stream, fSamples);
            return;
        }
        // Other streams get the bytes themselves, which may mean reading them from the document
        // file first. If that fails, Samples reports it and a size of 0 is written, so the stream
        // stays well formed.
        const auto samples = block ? Samples() : nullptr;
        size = samples != nullptr ? static_cast<int32_t>(samples->size()) : 0;
        stream->XferInt32(size);
        if (size > 0)
            stream->XferByte(const_cast<uint8_t*>(samples->data()), size);
    }

    void ReadSamples(IPMStream* stream)
    {
        // Cleared first, so each early return below leaves the graphic without samples rather than
        // with those of its former state.
        fSamples = nullptr;
        int32_t size = 0;
        stream->XferInt32(size);
        if (stream->GetStreamState() != IPMStream::kStreamStateGood)
            return;
        if (size == kInBlock) {
            HostXferPart(stream, fSamples);
            return;
        }
        if (size <= 0)
            return;
        // A piece at a time, so that a false size costs no more memory
        // than the stream holds.
        HostBytes samples;
        // Pieces are 65536 bytes: a size of 150000 is read as 65536, 65536 and 18928.
        constexpr int32_t kPiece = 1 << 16;
        for (int32_t done = 0; done < size;) {
            const int32_t piece = std::min(kPiece, size - done);
            samples.resize(static_cast<size_t>(done + piece));
            // A short piece means that the stream ended early. What was read so far is dropped, as
            // half an image would not match the width and height tags.
            if (stream->XferByte(samples.data() + done, piece) != piece)
                return;
            done += piece;
        }
        fSamples = std::make_shared<const HostPart>(std::move(samples));
    }

    HostPartPtr fSamples;
};

// The attributes of a placed graphic are its own.
class ImageDataAccessImpl final : public CPMUnknown<IImageDataAccess> {
public:
    using CPMUnknown::CPMUnknown;
    UID GetImageAttributesUID() const override
    {
        const UIDRef self = ::GetUIDRef(this);
        InterfacePtr<IImageAttributes> pixels(self, IID_IIMAGEATTRIBUTES);
        // The width tag shows that pixels were placed, since Set writes it with the rest. A
        // graphic without it answers kInvalidUID.
        return pixels && pixels->HasTag(ImageTag::kWidth) ? self.GetUID() : kInvalidUID;
    }
};

// The dynamic cast gives null when the object has no attributes or has the in-memory kind, so
// callers use one null test for "not a placed graphic".
PlacedPixelsImpl* PixelsOf(IDataBase* db, UID graphic)
{
    InterfacePtr<IImageAttributes> attributes(db, graphic, IID_IIMAGEATTRIBUTES);
    return dynamic_cast<PlacedPixelsImpl*>(attributes.get());  // the database keeps the object
}

// One pixel of the stored samples as 8-bit RGB and alpha.
void ToRGB(const uint8_t* sample, uint32_t space, uint32_t colorChannels, uint32_t channels, uint8_t rgba[4])
{
    // Alpha, if present, is the channel right after the colours. Without one the pixel is opaque.
    rgba[3] = channels > colorChannels ? sample[colorChannels] : 255;
    // A single colour channel is handled as grey whatever the space says. The caller must pass at
    // least one colour channel.
    switch (colorChannels == 1 ? 1 : space) {
    case 1:
        rgba[0] = rgba[1] = rgba[2] = sample[0];
        return;
    case 4: {
        // Each ink is inverted and then darkened by the fourth: the sample 0, 128, 255, 51 has
        // black = 204 and gives 204, 101, 0, the division rounding down.
        const int black = 255 - sample[3];
        for (int i = 0; i < 3; ++i)
            rgba[i] = static_cast<uint8_t>((255 - sample[i]) * black / 255);
        return;
    }
    default:
        // With fewer than three colour channels the last one is repeated: 10, 20 becomes 10, 20,
        // 20. That keeps the read inside the sample.
        for (uint32_t i = 0; i < 3; ++i)
            rgba[i] = sample[std::min(i, colorChannels - 1)];
        return;
    }
}

// How many channels a colour space needs for its colours, alpha not counted. Spaces other than 1
// and 4 count as three.
uint32_t ColorChannelsOf(uint32_t space) { return space == 1 ? 1 : space == 4 ? 4 : 3; }

class ImageReaderImpl final : public CPMUnknown<IImageReader> {
public:
    using CPMUnknown::CPMUnknown;
    // The wanted attributes describe the output, not the stored image, whose own space may be grey
    // or four inks; Read converts it. Accepted are 8 bits, space 2, and 3 channels or 4 with
    // alpha.
    bool Open(const UIDRef& image, const IImageAttributes* wanted) override
    {
        // Cleared before the checks, so after a refused Open a Read fails instead of returning the
        // image opened before.
        fImage = UIDRef::gNull;
        uint32_t bits = 0, space = 0, channels = 0;
        if (wanted == nullptr || PixelsOf(image.GetDataBase(), image.GetUID()) == nullptr ||
            !wanted->GetTag(ImageTag::kBitsPerChannel, bits) || !wanted->GetTag(ImageTag::kColorSpace, space) ||
            !wanted->GetTag(ImageTag::kChannels, channels) || bits != 8 || space != 2 || channels < 3 ||
            channels > 4)
            return false;
        fImage = image;
        fAlpha = channels == 4;
        return true;
    }
    // Delivers the whole image in one call. The buffer must hold width times height times 3 bytes,
    // or 4 with alpha: 800 bytes for 10 by 20 with alpha. A smaller one gets nothing written. The
    // conversion is done anew on each call.
    bool Read(uint8_t* buffer, size_t size) override
    {
        std::vector<uint8_t> rgb;
        uint32_t width = 0, height = 0;
        if (fImage == UIDRef::gNull || buffer == nullptr ||
            !HostGetRGBPixels(fImage.GetDataBase(), fImage.GetUID(), fAlpha, rgb, width, height) || size < rgb.size())
            return false;
        std::copy(rgb.begin(), rgb.end(), buffer);
        return true;
    }

private:
    UIDRef fImage;
    bool fAlpha = false;
};

// The library has to be set up before its first image. The once flag keeps that to one run even
// when several threads read images.
void InitialiseImageLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The path's ending is lowered before the comparison, so the extension must be given in lower case
// with its dot. A dot in a folder name does no harm: "/a.b/c" yields ".b/c", which does not match.
bool HasExtension(const std::string& path, const char* extension)
{
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string found = path.substr(dot);
    // The parameter is unsigned because tolower is undefined for negative values, which bytes
    // above 127 could otherwise be.
    std::transform(found.begin(), found.end(), found.begin(), [](unsigned char c) { return std::tolower(c); });
    return found == extension;
}

// The first page at 72 pixels per inch, RGB.
bool ReadPdfPage(const std::string& path, HostPixels& pixels, std::string& reason)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (ctx == nullptr) {
        reason = "no PDF library";
        return false;
    }
    fz_document* document = nullptr;
    fz_pixmap* pixmap = nullptr;
    // An error in the library jumps out of the try block. Marking both variables keeps their
    // values valid after the jump, so the cleanup drops what was really created.
    fz_var(document);
    fz_var(pixmap);
    bool read = false;
    // The block must not be left with a return, or the library's record of nested tries would be
    // out of step.
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        document = fz_open_document(ctx, path.c_str());
        // PDF units are 1/72 inch, so the identity matrix gives one pixel per unit: a page of 612
        // by 792 becomes as many pixels. Page numbers start at 0, and the last argument asks for
        // no alpha, hence three channels.
        pixmap = fz_new_pixmap_from_page_number(ctx, document, 0, fz_identity, fz_device_rgb(ctx), 0);
        pixels.width = static_cast<uint32_t>(fz_pixmap_width(ctx, pixmap));
        pixels.height = static_cast<uint32_t>(fz_pixmap_height(ctx, pixmap));
        pixels.colorSpace = 2;
        pixels.channels = 3;
        // Resolutions are 16.16 fixed-point numbers, so 72 is stored as 4718592.
        pixels.xResolution = pixels.yResolution = 72u << 16;
        const int stride = fz_pixmap_stride(ctx, pixmap);
        const unsigned char* samples = fz_pixmap_samples(ctx, pixmap);
        pixels.samples.clear();
        // Rows are copied one by one because a row in the pixmap may be longer than its pixels.
        // The kept samples have no such padding, and the code that converts them counts on that.
        for (uint32_t y = 0; y < pixels.height; ++y)
            pixels.samples.insert(pixels.samples.end(), samples + size_t(y) * stride,
                                  samples + size_t(y) * stride + size_t(pixels.width) * 3);
        read = true;
    }
    fz_always(ctx)
    {
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_document(ctx, document);
    }
    // The message belongs to the context, so it is copied before the context is dropped below. The
    // document and pixmap also need the context, which is why it goes last.
    fz_catch(ctx) { reason = fz_caught_message(ctx); }
    fz_drop_context(ctx);
    return read;
}

// Converts pixels per inch to 16.16 fixed point, rounded to the nearest: 300 becomes 19660800.
uint32_t ToFixed(double perInch) { return static_cast<uint32_t>(std::lround(perInch * 65536.0)); }

bool ReadImage(const std::string& path, HostPixels& pixels, std::string& reason)
{
    try {
        InitialiseImageLibrary();
        Magick::Image image;
        // Keeps mere warnings from being thrown as exceptions, so a file with small oddities is
        // still read.
        image.quiet(true);
        image.read(path);
        const bool alpha = image.matte();
        const bool grey = image.type() == Magick::GrayscaleType || image.type() == Magick::GrayscaleMatteType;
        // The map sets the order of channels in the buffer, and its length is the channel count:
        // "IA" gives 2, "RGBA" gives 4. Alpha comes last, where ToRGB expects it.
        const char* map = grey ? (alpha ? "IA" : "I") : (alpha ? "RGBA" : "RGB");
        pixels.width = static_cast<uint32_t>(image.columns());
        pixels.height = static_cast<uint32_t>(image.rows());
        pixels.colorSpace = grey ? 1 : 2;
        pixels.channels = static_cast<uint32_t>(std::string(map).size());
        // The buffer is sized before the write, which fills memory it is given. Widening the first
        // factor makes the product be computed in size_t rather than 32 bits.
        pixels.samples.assign(size_t(pixels.width) * pixels.height * pixels.channels, 0);
        image.write(0, 0, pixels.width, pixels.height, map, Magick::CharPixel, pixels.samples.data());
        double x = image.xResolution();
        double y = image.yResolution();
        // Some files state their resolution per centimetre: 100 becomes 254 per inch.
        if (image.resolutionUnits() == Magick::PixelsPerCentimeterResolution) {
            x *= 2.54;
            y *= 2.54;
        }
        // A file without a resolution gives zero here, and 72 takes its place, the same as for a
        // PDF page.
        pixels.xResolution = ToFixed(x > 0 ? x : 72);
        pixels.yResolution = ToFixed(y > 0 ? y : 72);
        return true;
    } catch (const std::exception& e) {
        reason = e.what();
        return false;
    }
}

// Counts up to 0x7F06C3, so new entries belong at the end.
enum : uint32_t {
    kPlacedPixelsImpl = 0x7F06C0,
    kImageDataAccessImpl,
    kImageAttributesImpl,
    kImageReaderImpl,
};

// Two implementations answer for the attributes interface: the persistent one on placed images and
// the in-memory one on the free-standing attributes object.
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<PlacedPixelsImpl, ImplKind::kPersistent>(kPlacedPixelsImpl, "PlacedPixelsImpl"),
    MakeImplementationRecord<ImageDataAccessImpl, ImplKind::kPlain>(kImageDataAccessImpl, "ImageDataAccessImpl"),
    MakeImplementationRecord<ImageAttributesImpl, ImplKind::kPlain>(kImageAttributesImpl, "ImageAttributesImpl"),
    MakeImplementationRecord<ImageReaderImpl, ImplKind::kPlain>(kImageReaderImpl, "ImageReaderImpl"),
};

BossInterface I(PMIID iid, uint32_t impl) { return {iid, ImplementationID(impl)}; }

const PluginResources& Resources()
{
    const std::vector<BossInterface> placed = {I(IID_IIMAGEATTRIBUTES, kPlacedPixelsImpl),
                                               I(IID_IIMAGEDATAACCESS, kImageDataAccessImpl)};
    // Placed PDF pages name the image item class as their parent and list no interfaces of their
    // own, so the pixels and data access added to image items below serve them too.
    static const PluginResources resources{
        kHostPluginID,
        "ArdoHost",
        {
            {kImageAttributesBoss, kInvalidClass, {I(IID_IIMAGEATTRIBUTES, kImageAttributesImpl)},
             "kImageAttributesBoss"},
            {kImageReaderBoss, kInvalidClass, {I(IID_IIMAGEREADER, kImageReaderImpl)}, "kImageReaderBoss"},
            {kPlacedPDFItemBoss, kImageItemBoss, {}, "kPlacedPDFItemBoss"},
        },
        {
            {kImageItemBoss, placed},
        }};
    return resources;
}

}  // namespace

// The choice rests on the file's extension, not its contents. Anything not ending in .pdf goes to
// the image library.
bool HostReadPixels(const std::string& path, HostPixels& pixels, std::string& reason)
{
    return HasExtension(path, ".pdf") ? ReadPdfPage(path, pixels, reason) : ReadImage(path, pixels, reason);
}

bool HostSetPlacedPixels(IDataBase* db, UID graphic, const HostPixels& pixels)
{
    PlacedPixelsImpl* impl = PixelsOf(db, graphic);
    if (impl == nullptr)
        return false;
    // The tags and samples are replaced together inside one transaction on the graphic's database.
    InTransaction(db, [&] {
        impl->Set(pixels);
        return true;
    });
    return true;
}

// Converts the stored samples, whatever their space, to rows of RGB or RGBA without padding. It
// answers false when the graphic has no pixels or they cannot be read; width and height may be set
// by then, so callers must go by the result.
bool HostGetRGBPixels(IDataBase* db, UID graphic, bool alpha, std::vector<uint8_t>& rgb, uint32_t& width,
                      uint32_t& height)
{
    const PlacedPixelsImpl* impl = PixelsOf(db, graphic);
    if (impl == nullptr || !impl->HasTag(ImageTag::kWidth))
        return false;
    width = impl->Tag(ImageTag::kWidth);
    height = impl->Tag(ImageTag::kHeight);
    const uint32_t space = impl->Tag(ImageTag::kColorSpace);
    const uint32_t channels = impl->Tag(ImageTag::kChannels);
    // A palette image's one channel reads as grey.
    const uint32_t colorChannels = std::min(ColorChannelsOf(space), channels);
    const size_t count = size_t(width) * height;
    // The shared pointer is held to the end of the function, as the loop reads through a reference
    // into its bytes.
    const auto kept = impl->Samples();
    // The tags and samples are stored separately, so their agreement is checked before the loop
    // indexes by the tags.
    if (channels == 0 || kept == nullptr || kept->size() < count * channels)
        return false;
    const HostBytes& samples = *kept;
    const uint32_t out = alpha ? 4 : 3;
    rgb.resize(count * out);
    for (size_t i = 0; i < count; ++i) {
        // ToRGB fills four bytes each time; only the first three are copied when no alpha is
        // wanted.
        uint8_t pixel[4];
        ToRGB(&samples[i * channels], space, colorChannels, channels, pixel);
        std::copy(pixel, pixel + out, &rgb[i * out]);
    }
    return true;
}

void RegisterHostImages(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
