/*
 * Turns query parameter texts into numbers and lists. The readers report failure by returning
 * false, and they assign the output as their last step, so a caller's default survives a bad text.
 */
#include "ArdoQueryNumbers.h"

#include "TwDateUtils.h"

#include <locale>
#include <sstream>
#include <typeinfo>

namespace ArdoQueryNumbers {

bool ReadInt(const std::wstring& text, int& value)
{
    try {
        value = TwStringToInt(text, "C");
        return true;
    } catch (const std::bad_cast&) {
        return false;
    }
}

bool ReadInt64(const std::wstring& text, int64_t& value)
{
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    long long read = 0;
    if (!(stream >> read))
        return false;
    // Trailing blanks are allowed: "12 " reads as 12, while "12x" stops before the end and fails.
    // A number too big for long long has already failed at the extraction.
    stream >> std::ws;
    if (!stream.eof())
        return false;
    value = read;
    return true;
}

bool ReadDouble(const std::wstring& text, double& value)
{
    try {
        value = TwStringToDouble(text, "C");
        return true;
    } catch (const std::bad_cast&) {
        return false;
    }
}

std::vector<std::wstring> SplitNonEmpty(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (wchar_t c : text) {
        if (c != separator) {
            piece += c;
        } else if (!piece.empty()) {
            // Empty pieces are skipped here, so "1,,2," split at ',' gives "1" and "2".
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

}  // namespace ArdoQueryNumbers
