#pragma once

// Makes a PDF smaller before it is uploaded: the images drawn at a higher
// resolution than the target are scaled down to it and re-encoded as JPEG
// 2000, and the whole file is written anew with compressed streams and
// de-duplicated objects. Use: construct, SetQuality when one is configured,
// Open, Save, destroy. Main thread; the library's calls run under a "C"
// locale on the calling thread only.

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdint>
#include <map>
#include <string>

class TwPDFOptimizer {
public:
    // `resolution`: dots per inch to scale down to, 0 for none (the file is
    // still rewritten); `quality`: the JPEG 2000 quality, applied from 2 to
    // 100.
    TwPDFOptimizer(int32_t resolution, int32_t quality);
    virtual ~TwPDFOptimizer();
    TwPDFOptimizer(const TwPDFOptimizer&) = delete;
    TwPDFOptimizer& operator=(const TwPDFOptimizer&) = delete;

    void SetQuality(int32_t quality) { fQuality = quality; }

    // False when no file is at the path or the library cannot open it.
    bool Open(const std::wstring& path);
    // Surveys the resolutions, rewrites the images above the target and
    // writes the file (through a temporary file beside it). False without
    // an open document or when anything fails; then no file is written.
    bool Save(const std::wstring& path);

    // The device's callback: keeps the lowest resolution at which each image
    // is drawn.
    void RecordImage(fz_image* image, fz_matrix matrix);
    // Rewrites the image object with that number, and its mask.
    void ProcessImage(int objectNumber);
    // Rewrites one image object when its recorded resolution is above the
    // target.
    void RecompressImage(pdf_obj* reference, pdf_obj* dictionary, fz_image* image);

private:
    struct Resolution {
        int32_t x = 0;
        int32_t y = 0;
    };

    void ClearResolutions();
    // ProcessImage when object `objectNumber` is an image.
    void ProcessObject(int objectNumber);
    void Survey();

    fz_context* fContext = nullptr;
    pdf_document* fDocument = nullptr;
    std::wstring fInputPath;
    // Each image keeps a reference of the map's own, so the image loaded
    // for an object later is the very one that was drawn.
    std::map<fz_image*, Resolution> fResolutions;
    int32_t fResolution;
    int32_t fQuality;
};

// The low-resolution copy of a page PDF: beside it, named like it with "LR"
// before the extension.
std::wstring TwLowResolutionPdfPath(const std::wstring& pdfPath);
// Writes that copy of the PDF, its images scaled down to `resolution` dots
// per inch; the optimiser is made with quality 0 and then given the same
// value as its quality (applied only when it lies in 2 to 100). False when
// nothing was written.
bool TwMakeLowResolutionPdf(const std::wstring& pdfPath, const std::wstring& copyPath, int32_t resolution);
