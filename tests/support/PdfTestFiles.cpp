/*
 * Builds PDFs with MuPDF from a layout description and reads a PDF back into plain values that
 * tests can compare. Writing adds the images first, then the pages that refer to them by index,
 * then the page labels; reading goes through the pages, the labels and finally the numbered
 * objects. Each call makes its own MuPDF context, so calls share no state. A MuPDF error becomes a
 * runtime_error when writing and a false valid flag when reading.
 */
#include "PdfTestFiles.h"

#include "TwUTF8Conv.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <stdexcept>

namespace ardotest {

namespace {

// Owns the MuPDF context, so it is dropped on every way out, including when WritePdf throws.
// Declared first in its users, it outlives the document.
struct Context {
    Context() : ctx(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT))
    {
        if (ctx == nullptr)
            throw std::runtime_error("no PDF context");
        fz_register_document_handlers(ctx);
    }
    ~Context() { fz_drop_context(ctx); }
    fz_context* ctx;
};

// Computes the samples from position alone, so the same image description gives the same bytes
// each time.
std::vector<unsigned char> Pixels(const PdfImage& image, int components)
{
    if (image.kind == PdfImage::kStencil) {
        // One bit per pixel, with each row padded to whole bytes: a width of 10 gives 2 bytes a
        // row.
        const int stride = (image.width + 7) / 8;
        std::vector<unsigned char> bits(static_cast<size_t>(stride) * image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < stride; ++x)
                bits[static_cast<size_t>(y) * stride + x] = ((x + y) & 1) ? 0xAA : 0x55;
        return bits;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(image.width) * image.height * components);
    size_t i = 0;
    // Each component gets its own slope. At x = 2, y = 1 the four CMYK samples are 5, 6, 7 and 11;
    // sums above 255 wrap, so 300 becomes 44.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < components; ++c)
                pixels[i++] = static_cast<unsigned char>((x * (c + 1) + y * (3 - c % 3)) & 0xFF);
    return pixels;
}

// Returns a reference that the caller must drop. For a stencil colorSpace may be null, as it is
// not read.
pdf_obj* AddImage(fz_context* ctx, pdf_document* doc, int width, int height, const char* colorSpace, int components,
                  const std::vector<unsigned char>& data, bool stencil)
{
    pdf_obj* dict = pdf_new_dict(ctx, doc, 8);
    pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(XObject));
    pdf_dict_put(ctx, dict, PDF_NAME(Subtype), PDF_NAME(Image));
    pdf_dict_put_int(ctx, dict, PDF_NAME(Width), width);
    pdf_dict_put_int(ctx, dict, PDF_NAME(Height), height);
    if (stencil) {
        pdf_dict_put_bool(ctx, dict, PDF_NAME(ImageMask), 1);
        pdf_dict_put_int(ctx, dict, PDF_NAME(BitsPerComponent), 1);
    } else {
        pdf_dict_put_name(ctx, dict, PDF_NAME(ColorSpace), colorSpace);
        pdf_dict_put_int(ctx, dict, PDF_NAME(BitsPerComponent), 8);
    }
    (void)components;
    // The buffer holds its own copy, so the caller's vector may be a temporary.
    fz_buffer* buffer = fz_new_buffer_from_copied_data(ctx, data.data(), data.size());
    // The final 0 says that the data is not compressed yet.
    pdf_obj* ref = pdf_add_stream(ctx, doc, buffer, dict, 0);
    fz_drop_buffer(ctx, buffer);
    pdf_drop_obj(ctx, dict);
    return ref;
}

pdf_obj* AddImage(fz_context* ctx, pdf_document* doc, const PdfImage& image)
{
    // Indexed by the image's kind, so the rows must keep the order of those values. The row
    // without a name is the stencil's.
    static const struct { const char* name; int components; } kSpaces[] = {
        {"DeviceGray", 1}, {"DeviceRGB", 3}, {"DeviceCMYK", 4}, {nullptr, 1}};
    const auto& space = kSpaces[image.kind];
    pdf_obj* ref = AddImage(ctx, doc, image.width, image.height, space.name, space.components,
                            Pixels(image, space.components), image.kind == PdfImage::kStencil);
    if (image.softMask) {
        PdfImage mask{image.width, image.height, PdfImage::kGray, false};
        pdf_obj* maskRef = AddImage(ctx, doc, image.width, image.height, "DeviceGray", 1, Pixels(mask, 1), false);
        // The mask belongs in the image's dictionary, not in the reference to it. The put takes
        // over maskRef, so it is not dropped here.
        pdf_dict_put_drop(ctx, pdf_resolve_indirect(ctx, ref), PDF_NAME(SMask), maskRef);
    }
    return ref;
}

// Turns PDF source text, such as a dictionary in double angle brackets, into an object that the
// caller owns.
pdf_obj* ParseObject(fz_context* ctx, pdf_document* doc, const std::string& source)
{
    fz_stream* stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(source.data()), source.size());
    pdf_lexbuf lexer;
    pdf_lexbuf_init(ctx, &lexer, PDF_LEXBUF_SMALL);
    pdf_obj* obj = nullptr;
    fz_try(ctx) { obj = pdf_parse_stm_obj(ctx, doc, stream, &lexer); }
    fz_always(ctx)
    {
        pdf_lexbuf_fin(ctx, &lexer);
        fz_drop_stream(ctx, stream);
    }
    // Passes the error on to the fz_try in WritePdf, so unreadable label text ends as its
    // runtime_error.
    fz_catch(ctx) { fz_rethrow(ctx); }
    return obj;
}

// For an array the first element counts, so a colour space written as [/ICCBased 5 0 R] gives
// ICCBased. A missing entry or one that is not a name gives an empty string.
std::string Name(fz_context* ctx, pdf_obj* obj)
{
    if (pdf_is_array(ctx, obj))
        obj = pdf_array_get(ctx, obj, 0);
    return pdf_is_name(ctx, obj) ? pdf_to_name(ctx, obj) : std::string();
}

}  // namespace

void WritePdf(const std::string& path, const PdfLayout& layout)
{
    Context context;
    fz_context* ctx = context.ctx;
    pdf_document* doc = nullptr;
    fz_try(ctx)
    {
        doc = pdf_create_document(ctx);
        std::vector<pdf_obj*> images;
        // Added once for the whole file, in layout order, so pages can share an image object and
        // refer to it by index.
        for (const PdfImage& image : layout.images)
            images.push_back(AddImage(ctx, doc, image));
        for (const PdfPage& page : layout.pages) {
            pdf_obj* resources = pdf_new_dict(ctx, doc, 1);
            pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 4);
            fz_buffer* contents = fz_new_buffer(ctx, 256);
            // Runs on from the drawn images to the listed ones: two draws and one listed image
            // become Im0, Im1 and Im2.
            int n = 0;
            for (const PdfDraw& draw : page.draws) {
                const std::string name = "Im" + std::to_string(n++);
                pdf_dict_puts(ctx, xobjects, name.c_str(), images.at(draw.image));
                // The matrix scales the unit square of the image to the drawn size at the page's
                // lower left corner, and q and Q keep it from affecting the next draw. The blue
                // fill matters only to stencils, which are painted in the fill colour.
                fz_append_printf(ctx, contents, "q 0 0 1 rg %g 0 0 %g 0 0 cm /%s Do Q\n", draw.width, draw.height,
                                 name.c_str());
            }
            // These are in the page's resources but never drawn by its contents.
            for (int image : page.listedOnly) {
                const std::string name = "Im" + std::to_string(n++);
                pdf_dict_puts(ctx, xobjects, name.c_str(), images.at(image));
            }
            pdf_obj* pageObj = pdf_add_page(ctx, doc, fz_make_rect(0, 0, page.width, page.height), 0, resources,
                                            contents);
            pdf_insert_page(ctx, doc, -1, pageObj);
            // Moves the box and the resources up to the page tree node, copying them before the
            // page loses them. Every page overwrites the shared entries, so the last page's values
            // hold for all.
            if (layout.inheritedMediaBox) {
                pdf_obj* pages = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)),
                                              PDF_NAME(Pages));
                pdf_dict_put(ctx, pages, PDF_NAME(MediaBox), pdf_dict_get(ctx, pageObj, PDF_NAME(MediaBox)));
                pdf_dict_put(ctx, pages, PDF_NAME(Resources), resources);
                pdf_dict_del(ctx, pageObj, PDF_NAME(MediaBox));
                pdf_dict_del(ctx, pageObj, PDF_NAME(Resources));
            }
            pdf_drop_obj(ctx, pageObj);
            fz_drop_buffer(ctx, contents);
            pdf_drop_obj(ctx, resources);
        }
        for (pdf_obj* image : images)
            pdf_drop_obj(ctx, image);
        // The word none leaves the catalog without labels, and ReadPdf reports the same word for
        // such a file.
        if (layout.pageLabels != "none") {
            pdf_obj* labels = ParseObject(ctx, doc, layout.pageLabels);
            pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
            pdf_dict_puts_drop(ctx, root, "PageLabels", labels);
        }
        pdf_write_options options = pdf_default_write_options;
        // The image streams were added raw; this has them compressed as the file is saved.
        options.do_compress = 1;
        pdf_save_document(ctx, doc, path.c_str(), &options);
    }
    fz_always(ctx) { pdf_drop_document(ctx, doc); }
    // The message is copied into the exception before unwinding drops the context that holds it.
    fz_catch(ctx) { throw std::runtime_error(std::string("cannot write a test PDF: ") + fz_caught_message(ctx)); }
}

std::wstring WidePath(const std::string& path)
{
    return TwUTF8Conv::Wide(path);
}

// After a failure the result may still hold what was read before it, so valid has to be checked
// first.
PdfContents ReadPdf(const std::string& path)
{
    Context context;
    fz_context* ctx = context.ctx;
    PdfContents contents;
    pdf_document* doc = nullptr;
    fz_try(ctx)
    {
        doc = pdf_open_document(ctx, path.c_str());
        for (int i = 0; i < pdf_count_pages(ctx, doc); ++i) {
            fz_page* page = fz_load_page(ctx, &doc->super, i);
            // Asks the loaded page instead of its dictionary, so an inherited box counts too.
            const fz_rect bounds = fz_bound_page(ctx, page);
            contents.pageSizes.emplace_back(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
            fz_drop_page(ctx, page);
        }
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        pdf_obj* labels = pdf_dict_gets(ctx, root, "PageLabels");
        pdf_obj* nums = pdf_dict_get(ctx, labels, PDF_NAME(Nums));
        if (labels == nullptr) {
            contents.labels = "none";
        } else if (!pdf_is_array(ctx, nums)) {
            contents.labels = "nonums";
        } else {
            // Nums is a flat list of pairs, a page index followed by its label dictionary, hence
            // the step of 2.
            for (int i = 0; i + 1 < pdf_array_len(ctx, nums); i += 2) {
                pdf_obj* range = pdf_array_get(ctx, nums, i + 1);
                pdf_obj* start = pdf_dict_gets(ctx, range, "St");
                pdf_obj* prefix = pdf_dict_get(ctx, range, PDF_NAME(P));
                // Each range becomes index:style/start/prefix; with absent parts left empty. Style
                // r from page 0 gives "0:r//;" and style D from page 4 with start 1 and prefix A-
                // gives "4:D/1/A-;".
                contents.labels += std::to_string(pdf_array_get_int(ctx, nums, i)) + ":" +
                                   Name(ctx, pdf_dict_get(ctx, range, PDF_NAME(S))) + "/" +
                                   (start ? std::to_string(pdf_to_int(ctx, start)) : "") + "/" +
                                   (prefix ? pdf_to_text_string(ctx, prefix) : "") + ";";
            }
        }
        std::vector<int> masks;
        for (int num = 1; num < pdf_xref_len(ctx, doc); ++num) {
            pdf_obj* obj = pdf_load_object(ctx, doc, num);
            if (pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(Image))) {
                PdfImageInfo info;
                info.object = num;
                info.width = pdf_dict_get_int(ctx, obj, PDF_NAME(Width));
                info.height = pdf_dict_get_int(ctx, obj, PDF_NAME(Height));
                info.bitsPerComponent = pdf_dict_get_int(ctx, obj, PDF_NAME(BitsPerComponent));
                pdf_obj* space = pdf_dict_get(ctx, obj, PDF_NAME(ColorSpace));
                info.colorSpace = Name(ctx, space);
                info.filter = Name(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Filter)));
                info.length = pdf_dict_get_int(ctx, obj, PDF_NAME(Length));
                info.hasDecode = pdf_dict_get(ctx, obj, PDF_NAME(Decode)) != nullptr;
                // Only a reference can name another image object; a Mask may also be an array of
                // colour values, which is passed over.
                for (pdf_obj* key : {PDF_NAME(SMask), PDF_NAME(Mask)})
                    if (pdf_is_indirect(ctx, pdf_dict_get(ctx, obj, key)))
                        masks.push_back(pdf_to_num(ctx, pdf_dict_get(ctx, obj, key)));
                contents.images.push_back(info);
            }
            pdf_drop_obj(ctx, obj);
        }
        // Done after all objects are read, because a mask may be numbered before or after the
        // image that uses it. If image 5 names mask 6, the entry for object 6 is marked.
        for (PdfImageInfo& info : contents.images)
            for (int mask : masks)
                info.isMask = info.isMask || info.object == mask;
        // Set last, so it is true only when everything above was read without an error.
        contents.valid = true;
    }
    fz_always(ctx) { pdf_drop_document(ctx, doc); }
    fz_catch(ctx) { contents.valid = false; }
    return contents;
}

}  // namespace ardotest
