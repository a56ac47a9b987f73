#include "TwAttrValues.h"

#include "PMString.h"
#include "TwDateUtils.h"

#include <cmath>

int32_t TwLexicalCastToInt(const std::wstring& text, const std::string& localeName)
{
    return TwStringToInt(text, localeName);
}

double TwReadReal(const std::wstring& text) { return TwStringToDouble(text, "C"); }

int32_t TwReadInt(const std::wstring& text) { return TwLexicalCastToInt(text, "C"); }

std::wstring TwRealText(double value)
{
    PMString text;
    text.AppendNumber(value, -1);
    return text.GetWideString();
}

std::wstring TwIntText(int32_t value) { return std::to_wstring(value); }

bool TwNear(double value, double target) { return std::fabs(value - target) <= 1e-8; }

std::wstring TwRealOrAuto(double value) { return TwNear(value, kTwAutoValue) ? L"auto" : TwRealText(value); }

std::wstring TwTintText(double value)
{
    return value < -1e-8 || value > 100.00000001 ? L"100" : TwRealText(value);
}

std::vector<std::wstring> TwSplitFields(const std::wstring& value, wchar_t separator)
{
    std::vector<std::wstring> fields;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(separator, start);
        if (end == std::wstring::npos)
            end = value.size();
        if (end > start)
            fields.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

std::vector<std::wstring> TwSplitEscapedFields(const std::wstring& value, wchar_t separator, bool unescape)
{
    std::vector<std::wstring> fields(1);
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == L'\\' && i + 1 < value.size()) {
            if (!unescape)
                fields.back().push_back(value[i]);
            fields.back().push_back(value[++i]);
        }
        else if (value[i] == separator)
            fields.emplace_back();
        else
            fields.back().push_back(value[i]);
    }
    return fields;
}

std::wstring TwEscapeField(const std::wstring& text)
{
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c == L':' || c == L'|' || c == L'\\')
            escaped.push_back(L'\\');
        escaped.push_back(c);
    }
    return escaped;
}

std::wstring TwFieldName(const std::wstring& text)
{
    std::wstring name = text;
    for (wchar_t& c : name) {
        if (c == L':')
            c = L'_';
    }
    return name;
}
