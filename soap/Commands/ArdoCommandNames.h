#pragma once

#include <string>

// Number of server command codes (0 .. 314).
constexpr int kArdoCommandCount = 315;

// The English name of a server command code, for logs and messages. Codes
// without a name, and codes outside 0 .. 314, give the empty text.
const std::wstring& ArdoGetCommandName(int code);
