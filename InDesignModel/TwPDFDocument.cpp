/*
 * Builds one PDF out of pages from several files with the MuPDF library. AppendPage takes the
 * destination's page count as the position `at` and gives it to both AppendLabel and
 * AppendPageObject, so the label key and the new page agree. One graft map serves both steps, so
 * an object they share is copied once per call. Open must succeed before AppendPage or Save does
 * anything. Library errors are long jumps, which AppendPage turns into false.
 */
#include "TwPDFDocument.h"

#include "TwPdfLibrary.h"
#include "TwThreadLocale.h"

namespace {

constexpr size_t kStoreLimit = 256u << 20;

// The catalogue's page-label number array, or null.
pdf_obj* LabelNums(fz_context* ctx, pdf_document* document, pdf_obj** labels)
{
    // Both the result and `labels` are borrowed from the document, so callers must not drop them.
    // `labels` is set even when null is returned, which lets AppendLabel tell no labels at all
    // from labels without a number array.
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, document), PDF_NAME(Root));
    *labels = pdf_dict_gets(ctx, root, "PageLabels");
    pdf_obj* nums = pdf_dict_get(ctx, *labels, PDF_NAME(Nums));
    return pdf_is_array(ctx, nums) ? nums : nullptr;
}

// A label range in decimal numbers from `start`.
pdf_obj* NewDecimalRange(fz_context* ctx, pdf_document* document, int start)
{
    pdf_obj* range = pdf_new_dict(ctx, document, 2);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, range, PDF_NAME(S), PDF_NAME(D));
        pdf_dict_puts_drop(ctx, range, "St", pdf_new_int(ctx, start));
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, range);
        fz_rethrow(ctx);
    }
    return range;
}

// The destination's number array; one is made, numbering every page in
// decimal from 1, when it has none.
pdf_obj* DestinationNums(fz_context* ctx, pdf_document* document)
{
    pdf_obj* labels = nullptr;
    if (pdf_obj* nums = LabelNums(ctx, document, &labels))
        return nums;
    pdf_obj* nums = pdf_new_array(ctx, document, 2);
    fz_try(ctx)
    {
        pdf_array_push_int(ctx, nums, 0);
        pdf_array_push_drop(ctx, nums, NewDecimalRange(ctx, document, 1));
        if (pdf_is_dict(ctx, labels)) {
            pdf_dict_put(ctx, labels, PDF_NAME(Nums), nums);
        } else {
            pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, document), PDF_NAME(Root));
            pdf_obj* fresh = pdf_new_dict(ctx, document, 1);
            // The catalogue takes over the only reference to `fresh` before it is filled, so a
            // failure in the next call does not leak it.
            pdf_dict_puts_drop(ctx, root, "PageLabels", fresh);
            pdf_dict_put(ctx, fresh, PDF_NAME(Nums), nums);
        }
    }
    // The label dictionary holds its own reference by now, so the returned pointer stays valid as
    // a borrowed one.
    fz_always(ctx) { pdf_drop_obj(ctx, nums); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return nums;
}

// The label range of the source that holds page `pageIndex`, appended to the
// destination's numbers at `at`; a source without labels keeps the page's
// own number, a source with labels but no numbers adds nothing.
void AppendLabel(fz_context* ctx, pdf_graft_map* map, pdf_document* source, pdf_document* destination,
                 pdf_obj* nums, int at, int pageIndex)
{
    pdf_obj* labels = nullptr;
    pdf_obj* sourceNums = LabelNums(ctx, source, &labels);
    if (labels == nullptr) {
        pdf_array_push_int(ctx, nums, at);
        pdf_array_push_drop(ctx, nums, NewDecimalRange(ctx, destination, pageIndex + 1));
        return;
    }
    if (sourceNums == nullptr)
        return;
    pdf_obj* range = nullptr;
    const int count = pdf_array_len(ctx, sourceNums);
    // The array holds pairs of first page index and range, in ascending order. The last pair that
    // starts at or before the page wins: with keys 0, 4 and 10, page index 5 passes 0 and 4, stops
    // at 10 and keeps the range of 4.
    for (int i = 0; i + 1 < count; i += 2) {
        pdf_obj* key = pdf_array_get(ctx, sourceNums, i);
        if (!pdf_is_int(ctx, key))
            continue;
        if (pdf_to_int(ctx, key) > pageIndex)
            break;
        range = pdf_array_get(ctx, sourceNums, i + 1);
    }
    if (range == nullptr)
        return;
    pdf_array_push_int(ctx, nums, at);
    pdf_array_push_drop(ctx, nums, pdf_graft_mapped_object(ctx, map, range));
}

// Copies the source page's own entries into a new page at the end of the
// destination. The entries a page may inherit from the page tree (its
// resources and boxes, its rotation) are taken from there when the page has
// none of its own, so the copy draws the same as the original.
void AppendPageObject(fz_context* ctx, pdf_graft_map* map, pdf_document* source, pdf_document* destination,
                      int at, int pageIndex)
{
    // Parent is not in the list: grafting it would pull the source's page tree into the
    // destination, and pdf_insert_page sets the new one. Annotations are not copied either.
    static pdf_obj* const kKeys[] = {
        PDF_NAME(Contents), PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(BleedBox),
        PDF_NAME(TrimBox), PDF_NAME(ArtBox), PDF_NAME(Rotate), PDF_NAME(UserUnit)};
    static pdf_obj* const kInheritable[] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox),
                                            PDF_NAME(Rotate)};

    pdf_obj* sourcePage = pdf_lookup_page_obj(ctx, source, pageIndex);
    pdf_obj* page = pdf_new_dict(ctx, destination, 4);
    pdf_obj* reference = nullptr;
    fz_var(reference);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, page, PDF_NAME(Type), PDF_NAME(Page));
        for (pdf_obj* key : kKeys) {
            pdf_obj* value = pdf_dict_get(ctx, sourcePage, key);
            if (value == nullptr) {
                // PDF_NAME yields one constant per name, so comparing pointers compares names.
                for (pdf_obj* inheritable : kInheritable)
                    if (inheritable == key)
                        value = pdf_dict_get_inheritable(ctx, sourcePage, key);
            }
            if (value != nullptr)
                pdf_dict_put_drop(ctx, page, key, pdf_graft_mapped_object(ctx, map, value));
        }
        reference = pdf_add_object(ctx, destination, page);
        pdf_insert_page(ctx, destination, at, reference);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, reference);
        pdf_drop_obj(ctx, page);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

}  // namespace

TwPDFDocument::TwPDFDocument() : fContext(TwNewPdfContext(kStoreLimit)) {}

TwPDFDocument::~TwPDFDocument()
{
    // The document goes first, since dropping it still needs the context.
    TwDropPdf(fContext, fDocument);
    fz_drop_context(fContext);
}

bool TwPDFDocument::Open(const std::wstring& path)
{
    TwScopedThreadLocale classic;
    // The earlier document is gone even when the new file cannot be opened; AppendPage and Save
    // then answer false until a later Open succeeds.
    TwDropPdf(fContext, fDocument);
    fDocument = TwOpenPdf(fContext, path);
    return fDocument != nullptr;
}

bool TwPDFDocument::AppendPage(const std::wstring& path, int pageIndex)
{
    TwScopedThreadLocale classic;
    if (fContext == nullptr || fDocument == nullptr || !TwPdfFileExists(path))
        return false;
    // Built before the try: a long jump out of it would skip the destructor of a C++ object made
    // inside.
    const std::string file = TwPdfPath(path);
    fz_context* ctx = fContext;
    pdf_document* source = nullptr;
    pdf_graft_map* map = nullptr;
    bool appended = false;
    fz_var(appended);
    fz_var(source);
    fz_var(map);
    fz_try(ctx)
    {
        source = pdf_open_document(ctx, file.c_str());
        map = pdf_new_graft_map(ctx, fDocument);
        const int at = pdf_count_pages(ctx, fDocument);
        // A three-page file accepts 0 to 2. The check runs before DestinationNums, so a bad index
        // leaves the labels unchanged.
        if (pageIndex < 0 || pageIndex >= pdf_count_pages(ctx, source))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no page %d in %s", pageIndex, file.c_str());
        pdf_obj* nums = DestinationNums(ctx, fDocument);
        AppendLabel(ctx, map, source, fDocument, nums, at, pageIndex);
        AppendPageObject(ctx, map, source, fDocument, at, pageIndex);
        appended = true;
    }
    fz_always(ctx)
    {
        pdf_drop_graft_map(ctx, map);
        pdf_drop_document(ctx, source);
    }
    fz_catch(ctx) { return false; }
    return appended;
}

bool TwPDFDocument::Save(const std::wstring& path)
{
    TwScopedThreadLocale classic;
    if (fContext == nullptr || fDocument == nullptr || path.empty())
        return false;
    pdf_write_options options = pdf_default_write_options;
    // Each AppendPage call has its own graft map, so equal objects from two calls are stored
    // twice; level 3 merges such duplicates on writing, but not equal streams, which need level 4.
    options.do_garbage = 3;
    return TwSavePdf(fContext, fDocument, path, options);
}
