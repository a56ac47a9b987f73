#pragma once

// Whole numbers as text and back, through a stream that follows a named
// locale (callers pass "C", so that no group separator is written or
// expected).

#include <cstdint>
#include <string>

// The whole text as a decimal integer (white space around it allowed).
// Throws std::bad_cast when the text is not such a number or does not fit
// an int.
int TwWStringToInt(const std::wstring& text, const char* localeName);

// The decimal text of the value. Throws boost::bad_lexical_cast (a
// std::bad_cast) when the stream fails.
std::wstring TwUIntToWString(uint32_t value, const char* localeName);
