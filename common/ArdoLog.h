#pragma once

// The process-wide logger of each plug-in. Records go synchronously to a
// UTF-8 text file "ArdoLogs/<prefix>NNNNNN_0.log" in the user's profile
// folder; the file is opened on the first record that passes the filter
// (info and above).

#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/sources/severity_logger.hpp>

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

// Opens a record at `level` (trace ... fatal); records below info are
// dropped before they are made, so they take no line number.
#define ARDO_LOG(level)                                   \
    if (::ardolog::level < ::ardolog::info) {             \
    } else                                                \
        BOOST_LOG_SEV(::ardolog::ardologger::get(), ::ardolog::level)
