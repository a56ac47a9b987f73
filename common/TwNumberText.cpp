#include "TwNumberText.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <climits>
#include <cstring>
#include <locale>
#include <sstream>
#include <typeinfo>

int TwWStringToInt(const std::wstring& text, const char* localeName)
{
    std::wistringstream in(text);
    in.imbue(std::locale(localeName));
    long value = 0;
    in >> value;
    if (in.fail() || value < INT_MIN || value > INT_MAX)
        throw std::bad_cast();
    in >> std::ws;
    if (!in.eof())
        throw std::bad_cast();
    return static_cast<int>(value);
}

std::wstring TwUIntToWString(uint32_t value, const char* localeName)
{
    // The classic locale groups no digits: its text is the plain digits,
    // written here without a stream (page items' ids are written this way
    // by the thousand).
    if (localeName != nullptr && std::strcmp(localeName, "C") == 0) {
        wchar_t digits[10];
        wchar_t* end = digits + 10;
        wchar_t* at = end;
        do {
            *--at = static_cast<wchar_t>(L'0' + value % 10);
            value /= 10;
        } while (value != 0);
        return std::wstring(at, end);
    }
    std::wostringstream stream;
    stream.imbue(std::locale(localeName));
    stream << value;
    if (!stream)
        throw boost::bad_lexical_cast(typeid(uint32_t), typeid(std::wstring));
    return stream.str();
}
