#pragma once

// The process-wide logger of each plug-in. Records go synchronously to a
// UTF-8 text file "ArdoLogs/<prefix>NNNNNN_0.log" in the user's profile
// folder; the file is opened on the first record that passes the filter
// (info and above).

#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <ostream>
#include <string>

namespace ardolog {

enum severity_level { trace, debug, info, warning, error, fatal };

std::ostream& operator<<(std::ostream& out, severity_level level);

using ardo_logger_t = boost::log::sources::wseverity_logger_mt<severity_level>;

// The plug-in's logger. Boost.Log's core is one per process and shared by
// both plug-ins, so each plug-in's logger carries its own record counter and
// a "Plugin" attribute, and its file sink takes only records carrying its
// own. The first get() runs the set-up of this plug-in's kind.
struct ardologger {
    static ardo_logger_t& get();
};

}  // namespace ardolog

// ArdoUI's set-up: prefix "ArdoIDPlugin".
void ArdoLogSetup();
// ArdoModel's set-up: prefix "ArdoIDModelPlugin", its own length rule.
void ArdoModelLogSetup();

// The run number the set-up would pick in `folder` for `prefix`: one more
// than the highest number among the names of that series. `minExtra` is the
// length rule: a name counts only when it is longer than the prefix plus
// minExtra characters.
int ArdoLogNextRunNumber(const std::string& folder, const std::string& prefix, size_t minExtra);

// The file the logger writes to in this run (empty before the set-up ran or
// when the log could not be set up).
std::string ArdoLogFilePath();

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

// Opens a record at `level` (trace ... fatal); records below info are
// dropped before they are made, so they take no line number.
#define ARDO_LOG(level)                                   \
    if (::ardolog::level < ::ardolog::info) {             \
    } else                                                \
        BOOST_LOG_SEV(::ardolog::ardologger::get(), ::ardolog::level)
