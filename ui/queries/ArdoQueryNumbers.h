#pragma once
// Numbers read from the texts of query parameters in the "C" locale: the
// whole text must be the number; false (the output unchanged) otherwise.
#include <cstdint>
#include <string>
#include <vector>

namespace ArdoQueryNumbers {
bool ReadInt(const std::wstring& text, int& value);
bool ReadInt64(const std::wstring& text, int64_t& value);
bool ReadDouble(const std::wstring& text, double& value);
// The pieces of `text` between the separators, empty ones dropped.
std::vector<std::wstring> SplitNonEmpty(const std::wstring& text, wchar_t separator);
}  // namespace ArdoQueryNumbers
