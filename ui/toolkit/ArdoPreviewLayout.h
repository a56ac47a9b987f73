#pragma once

// The image preview's stored display state: one element on one line,
// "<PREVIEWLAYOUT BarLayout="2"/>", the side of the zoom bar (0 none, 1 left,
// 2 top, 3 right, 4 bottom). The text comes back from the server, so it is
// read as outside input.

#include <string>

namespace ArdoPreviewLayout {
enum class Parse { kOther, kNoAttribute, kLayout };
// Reads a stored text: kLayout with the layout (0 when the attribute is no
// number), kNoAttribute for the element without "BarLayout", kOther for
// anything else (unparsable text included).
Parse Read(const std::wstring& text, int& barLayout);
std::wstring Write(int barLayout);
}  // namespace ArdoPreviewLayout

