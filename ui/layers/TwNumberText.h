#pragma once

// Whole numbers read from text through a stream that follows a named
// locale (callers pass "C", so that no group separator is expected).

#include <string>

// The whole text as a decimal integer (white space around it allowed).
// Throws std::bad_cast when the text is not such a number or does not fit
// an int.
int TwWStringToInt(const std::wstring& text, const char* localeName);
