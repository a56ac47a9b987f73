// A page item as an image: a PNG snapshot as the host draws it, and the
// pixels of a frame's placed image.

#include "OxPageItem.h"

#include "ArdoLog.h"
#include "IImageData.h"
#include "IK2ServiceRegistry.h"
#include "ILayout.h"
#include "ISession.h"
#include "ISnapshot.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"
#include "TwUTF8Conv.h"

#include <Magick++.h>

#include <mutex>
#include <vector>

bool OxPageItem::SnapshotToPNG(const std::wstring& path, double xScale, double yScale, double resolution,
                               double minimumResolution) const
{
    // The stream is opened before the snapshot is built, so a path that cannot be opened costs no
    // drawing.
    auto stream = TwCreatePNGFileStream(path);
    if (!stream)
        return false;
    SnapshotUtilsEx snapshot(fRef, xScale, yScale, resolution, minimumResolution, 0, 1, true, true);
    return TwDrawSnapshotToPNG(snapshot, *stream);
}

namespace {

// Colour channels of an image's colour space.
uint32_t ColorChannels(const IImageAttributes* attributes)
{
    // An indexed image holds one palette index per pixel, so this test must come before the colour
    // space, which would give the channel count of the palette's colours.
    if (attributes->HasTag(ImageTag::kIndexed))
        return 1;
    uint32_t space = 0;
    attributes->GetTag(ImageTag::kColorSpace, space);
    switch (space) {
    case 1:
        return 1;
    case 2:
    case 8:
        return 3;
    case 4:
        return 4;
    default:
        return 0;
    }
}

// The image library is initialised on the first export; call_once makes a second thread wait until
// that has finished.
void InitialiseImageLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

}  // namespace

// Asks the host's reader for the frame's first child as 8-bit pixels and hands them to the image
// library. The four out parameters are written only after the file is, so a failed export leaves
// them untouched.
bool OxPageItem::ExportImagePixels(const std::wstring& path, int32_t* width, int32_t* height, double* xResolution,
                                   double* yResolution) const
{
    const UIDRef image = GetFirstChildRef();
    if (image == UIDRef::gNull)
        return false;
    InterfacePtr<IImageDataAccess> access(image, IID_IIMAGEDATAACCESS);
    const UID attributesUID = access ? access->GetImageAttributesUID() : kInvalidUID;
    if (attributesUID == kInvalidUID)
        return false;
    InterfacePtr<IImageAttributes> attributes(image.GetDataBase(), attributesUID, IID_IIMAGEATTRIBUTES);
    if (!attributes)
        return false;
    uint32_t pixelsWide = 0, pixelsHigh = 0, xRes = 0, yRes = 0, channels = 0;
    attributes->GetTag(ImageTag::kWidth, pixelsWide);
    attributes->GetTag(ImageTag::kHeight, pixelsHigh);
    attributes->GetTag(ImageTag::kXResolution, xRes);
    attributes->GetTag(ImageTag::kYResolution, yRes);
    attributes->GetTag(ImageTag::kChannels, channels);
    // A channel beyond those of the colour space is taken as alpha. Four channels in space 2 are
    // three colours plus alpha, written as RGBA; four channels in space 4 are all colour, written
    // as RGB.
    const bool alpha = channels > ColorChannels(attributes);
    const uint32_t outChannels = alpha ? 4 : 3;

    InterfacePtr<IImageAttributes> wanted(CreateObject2<IImageAttributes>(kImageAttributesBoss));
    InterfacePtr<IImageReader> reader(CreateObject2<IImageReader>(kImageReaderBoss));
    if (!wanted || !reader)
        return false;
    // These tags fix the layout that the buffer and Magick::CharPixel below rely on: one byte per
    // channel, the channels of a pixel side by side. Width and height stay those of the source, so
    // nothing is scaled.
    const std::pair<int32_t, uint32_t> tags[] = {
        {ImageTag::kWidth, pixelsWide},     {ImageTag::kHeight, pixelsHigh}, {ImageTag::kBitsPerChannel, 8},
        {ImageTag::kColorSpace, 2},         {ImageTag::kChannels, outChannels}, {ImageTag::kInterleaved, 1},
        {ImageTag::kXResolution, xRes},     {ImageTag::kYResolution, yRes},   {ImageTag::kPremultiplied, 1},
        {ImageTag::kFlipped, 0},
    };
    for (const auto& [tag, value] : tags)
        wanted->SetTag(tag, value);
    if (!reader->Open(image, wanted))
        return false;
    // The cast comes first so that the product is formed in size_t: 40000 x 40000 pixels with 4
    // channels need 6.4 billion bytes, more than 32 bits hold.
    std::vector<uint8_t> pixels(size_t(pixelsWide) * pixelsHigh * outChannels);
    // A width or height of 0 gives an empty buffer, which fails here before the reader is asked.
    if (pixels.empty() || !reader->Read(pixels.data(), pixels.size()))
        return false;

    // Whole pixels per inch for the file, as the 16.16 values hold them.
    const double xPerInch = xRes / 65536.0;
    // A stored value of 4718592 is 72 pixels per inch.
    const double yPerInch = yRes / 65536.0;
    try {
        InitialiseImageLibrary();
        Magick::Image written(pixelsWide, pixelsHigh, alpha ? "RGBA" : "RGB", Magick::CharPixel, pixels.data());
        // Keeps the library's warnings from being thrown as exceptions, so only real errors end in
        // the catch below.
        written.quiet(true);
        written.resolutionUnits(Magick::PixelsPerInchResolution);
        // The casts drop the fraction: 299.9 is written to the file as 299, while the caller still
        // receives 299.9.
        written.density(Magick::Geometry(static_cast<unsigned>(xPerInch), static_cast<unsigned>(yPerInch)));
        // The library picks the file format from the extension of the path.
        written.write(TwUTF8Conv::Narrow(path));
    } catch (const std::exception& e) {
        // The image library's errors (a folder that does not exist, an
        // unknown extension) fail the export; they do not reach the caller.
        ARDO_LOG(error) << L"Image export to " << path << L" failed: " << TwUTF8Conv::Wide(e.what());
        return false;
    }
    if (width != nullptr)
        *width = static_cast<int32_t>(pixelsWide);
    if (height != nullptr)
        *height = static_cast<int32_t>(pixelsHigh);
    if (xResolution != nullptr)
        *xResolution = xPerInch;
    if (yResolution != nullptr)
        *yResolution = yPerInch;
    return true;
}
