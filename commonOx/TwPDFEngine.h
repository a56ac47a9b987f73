#pragma once

// Opens a PDF file and draws its pages, scaled, into a graphics context of
// the UI toolkit (the image preview shows PDF files with it). Pages and
// their recorded drawing are loaded when first needed and kept until the
// document is closed. One engine serves one component, on the message
// thread; the library's calls run under a "C" locale on that thread only.

#include <mupdf/fitz.h>

#include <cstdint>
#include <string>
#include <vector>

namespace juce {
class Graphics;
template <typename>
class Rectangle;
}  // namespace juce

class TwPDFEngine {
public:
    TwPDFEngine();
    virtual ~TwPDFEngine();
    TwPDFEngine(const TwPDFEngine&) = delete;
    TwPDFEngine& operator=(const TwPDFEngine&) = delete;

    // The folder the next Open finds its file in.
    void SetFolder(const std::wstring& folder) { fFolder = folder; }
    // Closes any open document and opens folder/fileName. With
    // `deleteOnClose` the file is removed when the document is closed (only
    // when it was opened). False when the file is missing or not a PDF.
    bool Open(const std::wstring& fileName, bool deleteOnClose);
    void Close();

    int32_t GetPageCount() const { return fPageCount; }
    // Page `pageNumber` (1-based), loaded once; null outside 1..page count
    // or when it cannot be loaded. `list` receives its recorded drawing.
    fz_page* LoadPage(int pageNumber, fz_display_list** list);
    // The page's size in points; both 0 when it cannot be loaded.
    void GetPageSize(int pageNumber, double& width, double& height);
    void GetScaledPageSize(int pageNumber, double& width, double& height);
    void SetScale(double horizontal, double vertical)
    {
        fScaleX = horizontal;
        fScaleY = vertical;
    }
    // Draws the page with its top-left corner at (x, y), only inside
    // `clip`; true when drawn or when nothing of it lies inside the clip.
    bool RenderPage(juce::Graphics& graphics, int x, int y, const juce::Rectangle<int>& clip, int pageNumber);

private:
    fz_context* fContext = nullptr;
    fz_document* fDocument = nullptr;
    std::vector<fz_page*> fPages;
    std::vector<fz_display_list*> fLists;
    int32_t fPageCount = 0;
    double fScaleX = 1.0;
    double fScaleY = 1.0;
    std::wstring fFolder;
    std::wstring fFileName;
    bool fDeleteOnClose = false;
    bool fOpen = false;
};
