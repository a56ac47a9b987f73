#pragma once

// What the PDF renderer, the PDF image optimiser and the PDF assembly share
// of the PDF library: a context of their own, paths as the library takes
// them, and saving through a temporary file. The library's calls run under
// a "C" locale on the calling thread (TwScopedThreadLocale), so that numbers
// are read and written with a decimal point whatever the host's locale.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstddef>
#include <string>

// A context for one object's use on one thread, with the document handlers
// registered; null when the library cannot make one. `storeLimit` 0 means
// no limit on the library's resource store.
fz_context* TwNewPdfContext(size_t storeLimit);

// The path in UTF-8, as the library opens and writes files.
std::string TwPdfPath(const std::wstring& path);

// True when something exists at the path.
bool TwPdfFileExists(const std::wstring& path);

// Opens the PDF at the path; null when no file is there or the library
// cannot open it. Run it under a "C" locale.
pdf_document* TwOpenPdf(fz_context* ctx, const std::wstring& path);

// Drops the document (when there is one) and clears the pointer.
void TwDropPdf(fz_context* ctx, pdf_document*& document);

// Writes the document to a temporary file beside `path` and renames it to
// `path` once complete, so a failed write leaves no output and never
// damages the file the document was read from. False when it failed.
//
// The library reports errors by long jumps (fz_try, fz_throw): a function
// that lets one pass must hold no object with a destructor, so the code
// around the library keeps C++ objects out of those frames.
bool TwSavePdf(fz_context* ctx, pdf_document* document, const std::wstring& path, const pdf_write_options& options);
