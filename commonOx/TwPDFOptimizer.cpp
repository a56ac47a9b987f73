/*
 * Shrinks a PDF by re-encoding the images whose drawn resolution exceeds a target. Save works in
 * two passes: Survey plays the pages into a recording device whose callbacks enter the drawn
 * images in fResolutions, then the object table is walked and the image objects go through
 * ProcessImage to RecompressImage, which looks them up there by pointer. That lookup depends on
 * the references the map keeps, so the order of survey, rewrite and write must stay. Library
 * errors travel up by rethrow to Save, which returns false.
 */
#include "TwPDFOptimizer.h"

#include "TwJpeg2000.h"
#include "TwPdfLibrary.h"
#include "TwFileUtils.h"
#include "TwThreadLocale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// The library's pixmap scaler (not in its public headers).
extern "C" fz_pixmap* fz_scale_pixmap(fz_context* ctx, fz_pixmap* src, float x, float y, float w, float h,
                                      const fz_irect* clip);

namespace {

// fz_new_derived_device sets the record up as an fz_device and the callbacks cast that pointer
// back, so `super` has to stay the first member.
struct RecordingDevice {
    fz_device super;
    TwPDFOptimizer* optimizer;
};

// The three callbacks cover images painted as they are, images used as a stencil for a colour and
// images used as a clip; they differ only in signature.
void RecordFill(fz_context*, fz_device* device, fz_image* image, fz_matrix ctm, float, fz_color_params)
{
    reinterpret_cast<RecordingDevice*>(device)->optimizer->RecordImage(image, ctm);
}

void RecordFillMask(fz_context*, fz_device* device, fz_image* image, fz_matrix ctm, fz_colorspace*, const float*,
                    float, fz_color_params)
{
    reinterpret_cast<RecordingDevice*>(device)->optimizer->RecordImage(image, ctm);
}

void RecordClipMask(fz_context*, fz_device* device, fz_image* image, fz_matrix ctm, fz_rect)
{
    reinterpret_cast<RecordingDevice*>(device)->optimizer->RecordImage(image, ctm);
}

// The pixmap as a JPEG 2000 file in a library buffer; null, with the
// encoder's message, when it cannot be encoded. The library's errors stay
// inside (this frame holds C++ objects).
fz_buffer* EncodePixmap(fz_context* ctx, fz_pixmap* pixmap, bool gray, int32_t density, int32_t quality,
                        char (&message)[256])
{
    const bool alpha = pixmap->alpha != 0;
    // One letter per sample in the pixmap's order: a gray pixmap with alpha has two samples per
    // pixel and uses "ia".
    const char* map = gray ? (alpha ? "ia" : "i") : (alpha ? "rgba" : "rgb");
    std::vector<uint8_t> encoded;
    // The caller is inside fz_try, so a C++ exception would leave it without unwinding the
    // library's error stack; it is turned into a message and a null result.
    try {
        encoded = TwEncodeJp2(pixmap->samples, pixmap->w, pixmap->h, static_cast<int>(pixmap->stride), map, density,
                              quality);
    } catch (const std::exception& error) {
        std::snprintf(message, sizeof message, "%s", error.what());
        return nullptr;
    }
    fz_buffer* blob = nullptr;
    fz_try(ctx) { blob = fz_new_buffer_from_copied_data(ctx, encoded.data(), encoded.size()); }
    fz_catch(ctx)
    {
        std::snprintf(message, sizeof message, "%s", fz_caught_message(ctx));
        blob = nullptr;
    }
    return blob;
}

}  // namespace

TwPDFOptimizer::TwPDFOptimizer(int32_t resolution, int32_t quality)
    : fContext(TwNewPdfContext(0)), fResolution(resolution), fQuality(quality)
{
}

TwPDFOptimizer::~TwPDFOptimizer()
{
    ClearResolutions();
    TwDropPdf(fContext, fDocument);
    fz_drop_context(fContext);
}

void TwPDFOptimizer::ClearResolutions()
{
    for (auto& entry : fResolutions)
        fz_drop_image(fContext, entry.first);
    fResolutions.clear();
}

bool TwPDFOptimizer::Open(const std::wstring& path)
{
    TwScopedThreadLocale classic;
    ClearResolutions();
    TwDropPdf(fContext, fDocument);
    fInputPath = path;
    fDocument = TwOpenPdf(fContext, path);
    return fDocument != nullptr;
}

void TwPDFOptimizer::Survey()
{
    fz_context* ctx = fContext;
    auto* device = fz_new_derived_device(ctx, RecordingDevice);
    device->optimizer = this;
    device->super.fill_image = RecordFill;
    device->super.fill_image_mask = RecordFillMask;
    device->super.clip_image_mask = RecordClipMask;
    fz_page* page = nullptr;
    fz_var(page);
    fz_try(ctx)
    {
        const int pages = pdf_count_pages(ctx, fDocument);
        for (int i = 0; i < pages; ++i) {
            page = fz_load_page(ctx, &fDocument->super, i);
            fz_run_page(ctx, page, &device->super, fz_identity, nullptr);
            fz_drop_page(ctx, page);
            // Cleared so that fz_always does not drop the page a second time when a later page
            // fails to load.
            page = nullptr;
        }
        fz_close_device(ctx, &device->super);
    }
    fz_always(ctx)
    {
        fz_drop_page(ctx, page);
        fz_drop_device(ctx, &device->super);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

bool TwPDFOptimizer::Save(const std::wstring& path)
{
    TwScopedThreadLocale classic;
    if (fContext == nullptr || fDocument == nullptr || path.empty())
        return false;
    fz_context* ctx = fContext;
    fz_try(ctx)
    {
        ClearResolutions();
        Survey();
        const int objects = pdf_xref_len(ctx, fDocument);
        // Object 0 is the head of the free list in a PDF, so the walk starts at 1; with a length
        // of 10 it covers 1 to 9.
        for (int n = 1; n < objects; ++n)
            ProcessObject(n);
    }
    fz_catch(ctx) { return false; }
    pdf_write_options options = pdf_default_write_options;
    options.do_compress = 1;
    options.do_compress_images = 1;
    options.do_compress_fonts = 1;
    options.do_garbage = 3;
    return TwSavePdf(ctx, fDocument, path, options);
}

void TwPDFOptimizer::RecordImage(fz_image* image, fz_matrix m)
{
    // An image is drawn as a unit square, so (a, b) and (c, d) are its sides on the page in
    // points; their lengths stay right under rotation.
    const float drawnWidth = std::sqrt(m.a * m.a + m.b * m.b);
    const float drawnHeight = std::sqrt(m.c * m.c + m.d * m.d);
    const auto dpi = [](int pixels, float points) -> int32_t {
        // The negated test also catches a NaN; a recorded 0 makes RecompressImage leave the image
        // alone.
        if (!(points > 0))
            return 0;
        // 1200 pixels over 288 points, which is 4 inches, give 300. The cap below keeps the cast
        // within int32_t for very small drawings.
        const float value = static_cast<float>(pixels * 72) / points;
        return value < 2147483647.0f ? static_cast<int32_t>(value) : 2147483647;
    };
    const int32_t x = dpi(image->w, drawnWidth);
    const int32_t y = dpi(image->h, drawnHeight);
    auto found = fResolutions.find(image);
    if (found == fResolutions.end()) {
        fResolutions.emplace(fz_keep_image(fContext, image), Resolution{x, y});
    } else if (x < found->second.x || y < found->second.y) {
        found->second = Resolution{x, y};
    }
}

void TwPDFOptimizer::ProcessObject(int objectNumber)
{
    fz_context* ctx = fContext;
    pdf_obj* object = pdf_load_object(ctx, fDocument, objectNumber);
    fz_try(ctx)
    {
        // In an object that is no dictionary the lookup finds nothing, so the object is passed
        // over.
        if (pdf_name_eq(ctx, pdf_dict_get(ctx, object, PDF_NAME(Subtype)), PDF_NAME(Image)))
            ProcessImage(objectNumber);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, object); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void TwPDFOptimizer::ProcessImage(int objectNumber)
{
    fz_context* ctx = fContext;
    // An indirect reference is made from the bare number because the library looks up an already
    // loaded image by it; the pointer then matches the key recorded by the survey.
    pdf_obj* reference = pdf_new_indirect(ctx, fDocument, objectNumber, 0);
    fz_image* image = nullptr;
    fz_var(image);
    fz_try(ctx)
    {
        pdf_obj* dictionary = pdf_resolve_indirect(ctx, reference);
        image = pdf_load_image(ctx, fDocument, reference);
        if (fz_image* mask = image->mask) {
            // RecompressImage passes over a pixmap without a colour space, so a mask lacking one
            // is marked as gray.
            if (mask->colorspace == nullptr)
                mask->colorspace = fz_keep_colorspace(ctx, fz_device_gray(ctx));
            pdf_obj* maskReference = pdf_dict_get(ctx, dictionary, PDF_NAME(SMask));
            if (maskReference == nullptr)
                maskReference = pdf_dict_get(ctx, dictionary, PDF_NAME(Mask));
            pdf_obj* maskDictionary = pdf_resolve_indirect(ctx, maskReference);
            // A stencil mask (an image mask) must stay one bit deep.
            if (pdf_is_indirect(ctx, maskReference) && !pdf_dict_get_bool(ctx, maskDictionary, PDF_NAME(ImageMask)))
                RecompressImage(maskReference, maskDictionary, mask);
        }
        // Images of other depths, such as 1-bit scans, keep their stream.
        if (image->bpc == 8)
            RecompressImage(reference, dictionary, image);
    }
    fz_always(ctx)
    {
        fz_drop_image(ctx, image);
        pdf_drop_obj(ctx, reference);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void TwPDFOptimizer::RecompressImage(pdf_obj* reference, pdf_obj* dictionary, fz_image* image)
{
    const auto found = fResolutions.find(image);
    if (found == fResolutions.end())
        return;
    // The lower axis decides and both axes are scaled by the same factor, so the image keeps its
    // proportions. Recorded as 300 by 200 with a target of 100, it is scaled by 100/200.
    const int32_t resolution = std::min(found->second.x, found->second.y);
    if (fResolution == 0 || resolution == 0 || fResolution >= resolution)
        return;

    fz_context* ctx = fContext;
    fz_pixmap* pixmap = nullptr;
    fz_buffer* blob = nullptr;
    bool gray = false;
    fz_var(pixmap);
    fz_var(blob);
    fz_try(ctx)
    {
        pixmap = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
        if (pixmap->colorspace != nullptr) {
            gray = std::strcmp(fz_colorspace_name(ctx, pixmap->colorspace), "DeviceGray") == 0;
            if (pixmap->colorspace != (gray ? fz_device_gray(ctx) : fz_device_rgb(ctx))) {
                fz_pixmap* converted =
                    fz_convert_pixmap(ctx, pixmap, fz_device_rgb(ctx), nullptr, nullptr, fz_default_color_params, 1);
                // Dropped after the conversion has succeeded; had it thrown, `pixmap` would still
                // name the old one for fz_always to drop. The scaled pixmap is swapped in the same
                // way.
                fz_drop_pixmap(ctx, pixmap);
                pixmap = converted;
            }
            // At least one pixel each way, however small the image.
            const int width = static_cast<int>(std::max<int64_t>(1, int64_t{fResolution} * pixmap->w / resolution));
            // The 64-bit product cannot overflow before the division: with a target of 150 and a
            // resolution of 300, 801 rows give 400.
            const int height = static_cast<int>(std::max<int64_t>(1, int64_t{fResolution} * pixmap->h / resolution));
            fz_pixmap* scaled = fz_scale_pixmap(ctx, pixmap, 0, 0, static_cast<float>(width),
                                                static_cast<float>(height), nullptr);
            if (scaled == nullptr)
                fz_throw(ctx, FZ_ERROR_GENERIC, "cannot scale an image to %d x %d", width, height);
            fz_drop_pixmap(ctx, pixmap);
            pixmap = scaled;

            char message[256];
            blob = EncodePixmap(ctx, pixmap, gray, fResolution, fQuality, message);
            if (blob == nullptr)
                fz_throw(ctx, FZ_ERROR_GENERIC, "Magick error: %s", message);

            pdf_dict_del(ctx, dictionary, PDF_NAME(Decode));
            // These parameters belong to the old filter; left in, they would be read with
            // JPXDecode.
            pdf_dict_del(ctx, dictionary, PDF_NAME(DecodeParms));
            pdf_dict_put_int(ctx, dictionary, PDF_NAME(Width), pixmap->w);
            pdf_dict_put_int(ctx, dictionary, PDF_NAME(Height), pixmap->h);
            pdf_dict_put(ctx, dictionary, PDF_NAME(ColorSpace), gray ? PDF_NAME(DeviceGray) : PDF_NAME(DeviceRGB));
            pdf_dict_put(ctx, dictionary, PDF_NAME(Filter), PDF_NAME(JPXDecode));
            pdf_dict_put_int(ctx, dictionary, PDF_NAME(BitsPerComponent), 8);
            // The 1 marks the buffer as already encoded, so the Filter entry set above stands.
            pdf_update_stream(ctx, fDocument, reference, blob, 1);
            pdf_dict_put_int(ctx, dictionary, PDF_NAME(Length), static_cast<int64_t>(fz_buffer_storage(ctx, blob, nullptr)));
        }
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, blob);
        fz_drop_pixmap(ctx, pixmap);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

std::wstring TwLowResolutionPdfPath(const std::wstring& pdfPath)
{
    const boost::filesystem::path pdf = TwWidePath(pdfPath);
    // "pages/page12.pdf" becomes "pages/page12LR.pdf".
    return TwPathWide(pdf.parent_path() / (pdf.stem().wstring() + L"LR" + pdf.extension().wstring()));
}

bool TwMakeLowResolutionPdf(const std::wstring& pdfPath, const std::wstring& copyPath, int32_t resolution)
{
    TwPDFOptimizer optimizer(resolution, 0);
    optimizer.SetQuality(resolution);
    return optimizer.Open(pdfPath) && optimizer.Save(copyPath);
}
