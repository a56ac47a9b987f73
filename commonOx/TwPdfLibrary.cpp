/*
 * Gives the PDF classes a MuPDF context, opens and drops documents and writes them through a
 * temporary file. Library errors are caught inside these functions and come back as null or false,
 * so callers need no fz_try around them.
 */
#include "TwPdfLibrary.h"

#include "TwFileUtils.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <unistd.h>

fz_context* TwNewPdfContext(size_t storeLimit)
{
    fz_context* ctx = fz_new_context(nullptr, nullptr, storeLimit == 0 ? size_t{FZ_STORE_UNLIMITED} : storeLimit);
    if (ctx == nullptr)
        return nullptr;
    fz_try(ctx) { fz_register_document_handlers(ctx); }
    fz_catch(ctx)
    {
        fz_drop_context(ctx);
        return nullptr;
    }
    return ctx;
}

std::string TwPdfPath(const std::wstring& path)
{
    return TwUTF8Conv::Narrow(path);
}

bool TwPdfFileExists(const std::wstring& path)
{
    boost::system::error_code error;
    // The error_code overload is used, so a path that cannot be examined counts as missing instead
    // of raising.
    return !path.empty() && boost::filesystem::exists(TwWidePath(path), error);
}

pdf_document* TwOpenPdf(fz_context* ctx, const std::wstring& path)
{
    if (ctx == nullptr || !TwPdfFileExists(path))
        return nullptr;
    const std::string file = TwPdfPath(path);
    pdf_document* document = nullptr;
    fz_var(document);
    fz_try(ctx) { document = pdf_open_document(ctx, file.c_str()); }
    fz_catch(ctx) { document = nullptr; }
    return document;
}

void TwDropPdf(fz_context* ctx, pdf_document*& document)
{
    if (document != nullptr)
        pdf_drop_document(ctx, document);
    document = nullptr;
}

bool TwSavePdf(fz_context* ctx, pdf_document* document, const std::wstring& path, const pdf_write_options& options)
{
    const boost::filesystem::path target = TwWidePath(path);
    const boost::filesystem::path temporary =
        target.parent_path() / (".~" + target.filename().string() + "." + std::to_string(getpid()) + ".part");
    // For page.pdf and process 4711 the name is .~page.pdf.4711.part. Standing in the target's
    // folder keeps the rename within one file system, and the process id keeps two running
    // processes apart.
    const std::string temporaryName = temporary.string();
    bool written = false;
    fz_var(written);
    fz_try(ctx)
    {
        pdf_save_document(ctx, document, temporaryName.c_str(), &options);
        written = true;
    }
    fz_catch(ctx) { written = false; }
    boost::system::error_code error;
    if (written)
        boost::filesystem::rename(temporary, target, error);
    // Covers a failed write and a failed rename alike; an error of the removal does not change the
    // result.
    if (!written || error) {
        boost::system::error_code ignored;
        boost::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}
