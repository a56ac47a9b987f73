#pragma once

// The English texts of the server's error codes, indexed by code (index 0
// and the unused codes 44 and 45 are empty). They are message ids of the
// user-interface catalogue and are translated where they are shown.

#include <string>

constexpr int kArdoErrorTextCount = 69;

extern const std::wstring ArdoErrorTexts[kArdoErrorTextCount];
