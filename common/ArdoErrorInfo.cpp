/*
 * Moves the by-value text into the entry, sparing a second copy.
 */
#include "ArdoErrorInfo.h"

#include <utility>

ArdoErrorInfo::ArdoErrorInfo(int code, std::wstring text) : fCode(code), fText(std::move(text)) {}

ArdoErrorInfo::~ArdoErrorInfo() = default;
