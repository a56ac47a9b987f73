#pragma once

// How formatting values are written and read: numbers in the "C" locale
// (a malformed number throws std::bad_cast), reals in the host's shortest
// form, "auto" for the host's automatic value, fields joined by ":".

#include "HostIds.h"

#include <cstdint>
#include <string>
#include <vector>

class IPMUnknown;

inline constexpr double kTwAutoValue = -9999.0;
inline constexpr double kTwAutoKerning = 100000000.0;

// Reads the whole text as one number (white space around it allowed).
int32_t TwLexicalCastToInt(const std::wstring& text, const std::string& localeName);
double TwReadReal(const std::wstring& text);
int32_t TwReadInt(const std::wstring& text);

// A real as the host formats it (precision -1): 50.0 gives "50".
std::wstring TwRealText(double value);
std::wstring TwIntText(int32_t value);
// The same texts as zero-terminated ASCII in a buffer of the caller's, for a
// writer that hands them on without a string of their own (a real that
// cannot be written leaves the text empty, as TwRealText does).
constexpr size_t kTwNumberDigits = 512;
void TwRealDigits(double value, char (&digits)[kTwNumberDigits]);
void TwIntDigits(int32_t value, char (&digits)[kTwNumberDigits]);
// True within 1e-8 of the value.
bool TwNear(double value, double target);
// "auto" near -9999, else the real.
std::wstring TwRealOrAuto(double value);
// A tint: "100" below 0 or above 100 (by more than 1e-8), else the real.
std::wstring TwTintText(double value);

// Splits at every ":" and drops empty fields.
std::vector<std::wstring> TwSplitFields(const std::wstring& value, wchar_t separator = L':');
// Splits at every separator and keeps empty fields, for values whose
// fields are read by their place.
std::vector<std::wstring> TwSplitAllFields(const std::wstring& value, wchar_t separator = L':');
// A name inside a value of several fields: every ":" becomes "_".
std::wstring TwFieldName(const std::wstring& text);

// The fields of a value, taken from the front.
class TwFieldReader {
public:
    explicit TwFieldReader(std::vector<std::wstring> fields) : fFields(std::move(fields)) {}
    bool HasNext() const { return fNext < fFields.size(); }
    size_t Remaining() const { return fFields.size() - fNext; }
    const std::wstring& Next() { return fFields[fNext++]; }
    // The next field, or the empty text when none is left.
    std::wstring NextOr() { return HasNext() ? Next() : std::wstring(); }
    void Skip(size_t count = 1) { fNext = std::min(fFields.size(), fNext + count); }

private:
    std::vector<std::wstring> fFields;
    size_t fNext = 0;
};
