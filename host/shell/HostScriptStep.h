#pragma once

// The shell's script step: "get TARGET PROPERTY" or "set TARGET PROPERTY
// VALUE" made into a script request for the front document and handed to
// the script providers; the answer is printed.
//
// TARGET: application | document | page:N (the Nth page, from 1) |
// item:UID (a page item of the front document) | text:UID (a story's whole
// text). PROPERTY: four characters ('Twap' or Twap) or a number. VALUE:
// true or false, an integer, a real, or else text (the rest of the line).

#include "UIDRef.h"

#include <string>

// The front document, the null reference when none is open.
UIDRef ShellFrontDocument();

// Prints the answer (on the standard error with false, when the step is
// malformed or the request fails; nothing when `print` is false) and gives
// its text in `answer`.
bool RunScriptStep(const std::string& step, std::string* answer = nullptr, bool print = true);
