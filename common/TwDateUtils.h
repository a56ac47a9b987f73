#pragma once

// Dates as the server writes them ("2023-05-07 10:20:30"), as the user sees
// them, and numbers as texts with a dot for decimals. All conversions between
// time_t and broken-down time use the machine's local time zone. A moment
// before 1970-01-01 00:00:00 UTC or after the end of the year 3000 counts as
// unrepresentable.

#include <cstdint>
#include <ctime>
#include <string>

time_t TwParseDateTime(const std::string& text);
time_t TwParseDate(const std::string& text, bool yearFirst);
tm TwParseDateToTm(const std::string& text);
std::wstring TwFormatTime(time_t time, const std::wstring& format);
std::wstring TwFormatTmDate(const tm& date);
std::wstring TwFormatServerDateTime(const std::string& text, const std::wstring& format);
std::string TwFormatDate(int year, int month, int day);
int64_t TwCurrentUtcSeconds();
int64_t TwParseDateTimeText(const std::wstring& text, const std::wstring& format);

// Numbers: the locale name is a standard-library locale name ("C").
int TwStringToInt(const std::wstring& text, const std::string& localeName);        // throws std::bad_cast
double TwStringToDouble(const std::wstring& text, const std::string& localeName);  // throws std::bad_cast
// "1" or "0" (white space after it allowed); anything else throws std::bad_cast.
bool TwStringToBool(const std::wstring& text, const std::string& localeName);
int TwNarrowStringToInt(const std::string& text, const std::string& localeName);  // throws std::bad_cast
std::wstring TwDoubleToString(const double& value, const std::string& localeName); // throws std::bad_cast
uint16_t TwParseNumber(const std::string& text);  // hexadecimal; throws std::runtime_error
