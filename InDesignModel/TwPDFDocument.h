#pragma once

// Joins single-page PDF files into one document: open the first file, append
// one page of each further file, save. Each appended page starts a range of
// the document's page labels with the numbering it had in its own file, so
// a viewer shows the same page numbers as the separate files did. One object
// is used by one thread at a time; each call runs under a "C" locale on that
// thread only.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>

class TwPDFDocument {
public:
    TwPDFDocument();
    virtual ~TwPDFDocument();
    TwPDFDocument(const TwPDFDocument&) = delete;
    TwPDFDocument& operator=(const TwPDFDocument&) = delete;

    // Makes the PDF at `path` the document that pages are appended to
    // (dropping any earlier one). False when no file is there or the
    // library cannot open it.
    bool Open(const std::wstring& path);
    // Appends page `pageIndex` (0-based) of the PDF at `path` to the end of
    // the document, with its page label. False without an open document,
    // when the file is missing or the library fails (the label entries added
    // before the failure may stay).
    bool AppendPage(const std::wstring& path, int pageIndex);
    // Writes the document to `path` (garbage collected, duplicates merged),
    // through a temporary file. False without an open document or when the
    // library fails; a failed save leaves no file at `path`.
    bool Save(const std::wstring& path);

private:
    fz_context* fContext = nullptr;
    pdf_document* fDocument = nullptr;
};
