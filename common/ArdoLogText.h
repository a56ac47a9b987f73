#pragma once

// What the log makes of the texts it writes, and a limit on repeated
// records (see ArdoLog.h for the logger itself).

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

// Every record is one line: the formatter escapes line breaks and other
// control characters in the message (as \n, \r, \t, \xNN, \u2028),
// replaces what is not a character (invalid UTF-8 of a narrow message, a
// lone surrogate) by U+FFFD and cuts a message longer than
// kArdoLogMaxMessage characters, ending it with a marker that says how
// long it was.
constexpr size_t kArdoLogMaxMessage = 8192;

// The message as the formatter writes it (see above), for `limit` characters.
std::wstring ArdoLogEscape(const std::wstring& message, size_t limit = kArdoLogMaxMessage);
std::wstring ArdoLogEscape(const std::string& utf8Message, size_t limit = kArdoLogMaxMessage);

// Text from outside (a server's error, a fault, a name) for a record: cut to
// `limit` characters with a marker, and escaped as above.
constexpr size_t kArdoLogMaxOutsideText = 1024;
std::wstring ArdoLogText(const std::wstring& text, size_t limit = kArdoLogMaxOutsideText);
std::wstring ArdoLogText(const std::string& utf8Text, size_t limit = kArdoLogMaxOutsideText);

// Lets one record of a kind through per period; the ones in between are
// counted, and the next one let through says how many were held back
// (ArdoLogHeldBack). Thread-safe.
class ArdoLogLimiter {
public:
    explicit ArdoLogLimiter(std::chrono::steady_clock::duration period = std::chrono::minutes(1))
        : fPeriod(period)
    {
    }
    // True when a record may be written now; `heldBack` receives the number
    // of records held back since the last one written.
    bool Allow(unsigned& heldBack);

private:
    std::mutex fLock;
    std::chrono::steady_clock::duration fPeriod;
    std::chrono::steady_clock::time_point fLast{};
    bool fAny = false;
    unsigned fHeldBack = 0;
};

// " (N similar records held back)" when N > 0, else nothing.
std::wstring ArdoLogHeldBack(unsigned heldBack);
