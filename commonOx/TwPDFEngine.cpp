/*
 * Loads a PDF with MuPDF and paints single pages into a juce graphics context. Open sets up two
 * parallel tables, one slot per page, which LoadPage fills on first use with the page and a
 * display list of its drawing; the size queries and RenderPage go through LoadPage. RenderPage
 * replays the list into a pixmap no larger than the visible part and copies that into the context.
 * Library errors are caught close to the call that raised them and become a false, null or zero
 * result.
 */
#include "TwPDFEngine.h"

#include "TwFileUtils.h"
#include "TwPdfLibrary.h"
#include "TwThreadLocale.h"

#include <juce_graphics/juce_graphics.h>

#include <boost/filesystem/operations.hpp>

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kStoreLimit = 256u << 20;

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name)
{
    if (folder.empty())
        return name;
    return TwPathWide(TwWidePath(folder) / TwWidePath(name));
}

// Copies the pixmap's BGRA samples into an image of the same size and draws
// it at (x, y). No library call here: this frame holds C++ objects.
void DrawPixmap(juce::Graphics& graphics, const fz_pixmap* pixmap, int x, int y)
{
    juce::Image image(juce::Image::ARGB, pixmap->w, pixmap->h, false);
    {
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        // The rows are copied one by one because the pixmap's stride and the image's line length
        // may differ; only the n * w bytes that hold samples are taken.
        const size_t row = static_cast<size_t>(pixmap->n) * static_cast<size_t>(pixmap->w);
        for (int line = 0; line < pixmap->h; ++line)
            std::memcpy(pixels.getLinePointer(line), pixmap->samples + static_cast<size_t>(line) * pixmap->stride, row);
    }
    graphics.saveState();
    graphics.setOpacity(1.0f);
    graphics.drawImageAt(image, x, y);
    graphics.restoreState();
}

// The page drawn at `matrix` into a white BGRA pixmap of `box`; null when the
// library fails.
fz_pixmap* RenderToPixmap(fz_context* ctx, fz_display_list* list, fz_matrix matrix, fz_irect box)
{
    fz_pixmap* pixmap = nullptr;
    fz_device* device = nullptr;
    // Both pointers are assigned inside fz_try and read after a long jump, so fz_var keeps their
    // values from being lost in registers.
    fz_var(pixmap);
    fz_var(device);
    fz_try(ctx)
    {
        pixmap = fz_new_pixmap_with_bbox(ctx, fz_device_bgr(ctx), box, nullptr, 1);
        // With an alpha channel present, 255 in each byte gives opaque white, so page areas
        // without drawing come out as paper.
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        fz_run_display_list(ctx, list, device, matrix, fz_infinite_rect, nullptr);
        fz_close_device(ctx, device);
    }
    fz_always(ctx) { fz_drop_device(ctx, device); }
    fz_catch(ctx)
    {
        fz_drop_pixmap(ctx, pixmap);
        return nullptr;
    }
    return pixmap;
}

}  // namespace

TwPDFEngine::TwPDFEngine() : fContext(TwNewPdfContext(kStoreLimit)) {}

TwPDFEngine::~TwPDFEngine()
{
    // Lists, pages and the document have to be dropped through the context they came from, so
    // Close runs before the context goes.
    Close();
    fz_drop_context(fContext);
}

bool TwPDFEngine::Open(const std::wstring& fileName, bool deleteOnClose)
{
    // Close still needs the old file name and the old delete flag, so neither is replaced before
    // it has run.
    Close();
    fDeleteOnClose = deleteOnClose;
    TwScopedThreadLocale classic;
    fFileName = fileName;
    const std::wstring path = JoinPath(fFolder, fileName);
    if (fContext == nullptr || !TwPdfFileExists(path))
        return false;
    const std::string file = TwPdfPath(path);
    fz_document* document = nullptr;
    fz_var(document);
    fz_try(fContext) { document = fz_open_document(fContext, file.c_str()); }
    fz_catch(fContext) { return false; }
    fDocument = document;
    // Set before the pages are counted, so that Close also removes a delete-on-close file whose
    // count fails; the page count then stays 0 and LoadPage gives null.
    fOpen = true;
    int count = 0;
    fz_var(count);
    fz_try(fContext) { count = fz_count_pages(fContext, fDocument); }
    fz_catch(fContext) { return false; }
    fPageCount = count;
    fPages.assign(static_cast<size_t>(count), nullptr);
    fLists.assign(static_cast<size_t>(count), nullptr);
    return true;
}

void TwPDFEngine::Close()
{
    for (fz_display_list* list : fLists)
        fz_drop_display_list(fContext, list);
    for (fz_page* page : fPages)
        fz_drop_page(fContext, page);
    fLists.clear();
    fPages.clear();
    fz_drop_document(fContext, fDocument);
    fDocument = nullptr;
    fPageCount = 0;
    if (fOpen && fDeleteOnClose) {
        boost::system::error_code ignored;
        const boost::filesystem::path path = TwWidePath(JoinPath(fFolder, fFileName));
        if (boost::filesystem::exists(path, ignored))
            boost::filesystem::remove(path, ignored);
    }
    fOpen = false;
}

fz_page* TwPDFEngine::LoadPage(int pageNumber, fz_display_list** list)
{
    if (fPages.empty() || pageNumber <= 0 || pageNumber > fPageCount)
        return nullptr;
    const size_t index = static_cast<size_t>(pageNumber - 1);
    // Page 1 is in slot 0. A slot stays null after a failure, so the next call for that page tries
    // again.
    if (fPages[index] == nullptr) {
        TwScopedThreadLocale classic;
        fz_context* ctx = fContext;
        fz_page* page = nullptr;
        fz_display_list* recorded = nullptr;
        fz_device* device = nullptr;
        fz_var(page);
        fz_var(recorded);
        fz_var(device);
        fz_try(ctx)
        {
            page = fz_load_page(ctx, fDocument, pageNumber - 1);
            recorded = fz_new_display_list(ctx, fz_bound_page(ctx, page));
            device = fz_new_list_device(ctx, recorded);
            fz_run_page(ctx, page, device, fz_identity, nullptr);
            fz_close_device(ctx, device);
        }
        // Runs after success and failure alike; the device is still null when loading the page
        // failed, which the library's drop calls accept.
        fz_always(ctx) { fz_drop_device(ctx, device); }
        fz_catch(ctx)
        {
            fz_drop_display_list(ctx, recorded);
            fz_drop_page(ctx, page);
            return nullptr;
        }
        fPages[index] = page;
        fLists[index] = recorded;
    }
    if (list != nullptr)
        *list = fLists[index];
    return fPages[index];
}

void TwPDFEngine::GetPageSize(int pageNumber, double& width, double& height)
{
    width = height = 0;
    fz_page* page = LoadPage(pageNumber, nullptr);
    if (page == nullptr)
        return;
    fz_rect bounds = fz_empty_rect;
    fz_try(fContext) { bounds = fz_bound_page(fContext, page); }
    fz_catch(fContext) { return; }
    width = std::abs(bounds.x1 - bounds.x0);
    height = std::abs(bounds.y1 - bounds.y0);
}

void TwPDFEngine::GetScaledPageSize(int pageNumber, double& width, double& height)
{
    GetPageSize(pageNumber, width, height);
    width *= fScaleX;
    height *= fScaleY;
}

bool TwPDFEngine::RenderPage(juce::Graphics& graphics, int x, int y, const juce::Rectangle<int>& clip, int pageNumber)
{
    fz_display_list* list = nullptr;
    fz_page* page = LoadPage(pageNumber, &list);
    if (page == nullptr || list == nullptr)
        return false;
    TwScopedThreadLocale classic;
    fz_context* ctx = fContext;
    fz_rect bounds = fz_empty_rect;
    fz_try(ctx) { bounds = fz_bound_page(ctx, page); }
    fz_catch(ctx) { return false; }

    const fz_matrix matrix = fz_pre_scale(fz_translate(0, bounds.y0), static_cast<float>(fScaleX),
                                          static_cast<float>(fScaleY));
    fz_irect box = fz_round_rect(fz_transform_rect(bounds, matrix));
    // The box is moved to the context's coordinates for the clipping and back again afterwards. A
    // 600 by 800 page starting at 0, 0, at scale 0.5 and drawn at (10, 20) with a clip of 200 by
    // 200 from the origin, covers 10, 20 to 200, 200, which moved back is 0, 0 to 190, 180.
    box = fz_translate_irect(box, x, y);
    box = fz_intersect_irect(box, fz_make_irect(clip.getX(), clip.getY(), clip.getRight(), clip.getBottom()));
    box = fz_translate_irect(box, -x, -y);
    if (box.x0 >= box.x1 || box.y0 >= box.y1)
        return true;

    fz_pixmap* pixmap = RenderToPixmap(ctx, list, matrix, box);
    if (pixmap == nullptr)
        return false;
    DrawPixmap(graphics, pixmap, x + box.x0, y + box.y0);
    fz_drop_pixmap(ctx, pixmap);
    return true;
}
