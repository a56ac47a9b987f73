#include "TwNumberText.h"

#include <climits>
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
