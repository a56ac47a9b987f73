#pragma once

// What the shell's input lines may hold: the windowed shell's input
// (--input) and the request file of a serving shell (--requests) come from
// other programs, in pieces, as they write them. Each is cut into lines
// here, with bounds: a line longer than kHostMaxInputLine bytes is dropped
// whole (up to its newline), so a writer that never ends a line holds no
// more than that; and the numbers of an input line are read only when
// finite and of a size a page or a count can have.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

constexpr size_t kHostMaxInputLine = 64 * 1024;
// The most steps a "drag" line may ask for.
constexpr int kHostMaxDragSteps = 1000;
// The largest magnitude of a number of an input line (points or counts).
constexpr double kHostMaxInputNumber = 1e7;

class HostInputLines {
public:
    // Takes the next piece; `line` gets every line it completes, in order,
    // without its newline (nor a carriage return before it). A line dropped
    // for its length is reported to `dropped` with the bytes it had.
    void Add(const char* bytes, size_t count, const std::function<void(std::string)>& line,
             const std::function<void(size_t)>& dropped);
    // Bytes of a line not yet complete that are kept.
    size_t Pending() const { return fPending.size(); }

private:
    std::string fPending;
    bool fDropping = false;  // the line under way is too long
    size_t fDropped = 0;     // its bytes so far
};

// True when the text is well-formed UTF-8 (no overlong forms, surrogates or
// code points beyond U+10FFFF): only such a line reaches the toolkit.
bool HostIsUtf8(const std::string& text);

// The first word of an input line and what follows it (blanks before it
// dropped); false for an empty line or a comment ("#...").
bool HostSplitInputLine(const std::string& line, std::string& command, std::string& rest);

// The first `count` numbers of `text`; false unless there are that many,
// each finite and at most kHostMaxInputNumber in magnitude.
bool HostInputNumbers(const std::string& text, size_t count, std::vector<double>& values);

// The points and steps of "drag X Y TO-X TO-Y [STEPS]" (8 steps when not
// given or below 1); false unless the four numbers read, and a fifth word
// reads as a number of at most kHostMaxDragSteps.
bool HostDragLine(const std::string& text, std::vector<double>& values, int& steps);
