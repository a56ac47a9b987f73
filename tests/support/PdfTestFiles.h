#pragma once

// PDF files made and read by the tests with the PDF library itself: pages of
// chosen sizes that draw chosen images at chosen sizes, page labels, and a
// reader for what the code under test wrote.

#include <string>
#include <vector>

namespace ardotest {

struct PdfImage {
    enum Kind { kGray, kRgb, kCmyk, kStencil };
    int width = 0;
    int height = 0;
    Kind kind = kRgb;
    bool softMask = false;  // with a gray soft mask of the same size
};

struct PdfDraw {
    int image = 0;  // index into PdfLayout::images
    double width = 0, height = 0;  // drawn size in points
};

struct PdfPage {
    double width = 612, height = 792;
    std::vector<PdfDraw> draws = {};
    std::vector<int> listedOnly = {};  // images in the page's resources, never drawn
};

struct PdfLayout {
    std::vector<PdfImage> images;
    std::vector<PdfPage> pages;
    // The catalogue's page labels, as PDF source: "none" for no entry,
    // "<<>>" for a dictionary without numbers, or "<</Nums [...]>>".
    std::string pageLabels = "none";
    // Page sizes on the page tree's root instead of the pages.
    bool inheritedMediaBox = false;
};

void WritePdf(const std::string& path, const PdfLayout& layout);

// A path as the program's wide text.
std::wstring WidePath(const std::string& path);

struct PdfImageInfo {
    int object = 0;
    int width = 0, height = 0, bitsPerComponent = 0;
    std::string colorSpace;  // its name (of an array: its first name), "" for none
    std::string filter;      // the first filter's name, "" for none
    bool hasDecode = false;
    bool isMask = false;     // named by another image's SMask or Mask
    int length = 0;          // the stream's length in bytes
};

// What the tests check of a PDF; `valid` is false when the library cannot
// open it.
struct PdfContents {
    bool valid = false;
    std::vector<std::pair<double, double>> pageSizes;  // width, height in points
    // The page labels' number array as "0:D/1/;4:r//;" (key:style/start/prefix
    // per range), "none" without page labels, "nonums" without numbers.
    std::string labels;
    std::vector<PdfImageInfo> images;
};

PdfContents ReadPdf(const std::string& path);

}  // namespace ardotest
