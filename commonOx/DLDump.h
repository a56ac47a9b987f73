#pragma once

// The text dumps of pages, page items and tags that the tool-information
// palette shows: lines built from printf-like formats, each with one "%d"
// (a decimal integer; flags print as 0 or 1) or one "%s" (a text).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

struct DLDumpField {
    DLDumpField(const wchar_t* format, int32_t value) : format(format), value(std::to_wstring(value)) {}
    DLDumpField(const wchar_t* format, bool value) : format(format), value(value ? L"1" : L"0") {}
    DLDumpField(const wchar_t* format, std::wstring value) : format(format), value(std::move(value)) {}

    const wchar_t* format;
    std::wstring value;
};

// The fields' formats, each with its value in place of its "%d" or "%s",
// joined in order.
std::wstring DLDumpLines(std::initializer_list<DLDumpField> fields);
