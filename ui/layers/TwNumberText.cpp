/*
 * Converts between integers and wide text through streams imbued with the named locale, and
 * reports failure by exception.
 */
#include "TwNumberText.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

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
    // Where long is wider than int, 3000000000 is extracted without failure and only the range
    // test rejects it.
    if (in.fail() || value < INT_MIN || value > INT_MAX)
        throw std::bad_cast();
    in >> std::ws;
    // 12 followed by blanks passes, 12x throws.
    if (!in.eof())
        throw std::bad_cast();
    return static_cast<int>(value);
}

std::wstring TwUIntToWString(uint32_t value, const char* localeName)
{
    std::wostringstream stream;
    stream.imbue(std::locale(localeName));
    stream << value;
    if (!stream)
        throw boost::bad_lexical_cast(typeid(uint32_t), typeid(std::wstring));
    return stream.str();
}
