/*
 * Gives the plug-in a logger whose records end as single lines in a numbered UTF-8 file. The first
 * call of ardologger::get picks the set-up for the plug-in's kind; SetupWith chooses the run
 * number and adds a file sink to the shared Boost.Log core, and the logger is then built with the
 * tag that the sink's filter expects. A record that passes the filter goes through FormatRecord,
 * which escapes and cuts the message with ArdoLogEscape. If the set-up fails, logging calls still
 * work but this plug-in has no sink. The text helpers and the limiter do not depend on the logger.
 */
#include "ArdoLog.h"

#include "ArdoLogText.h"
#include "ArdoPluginKind.h"
#include "TwUserProfile.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem.hpp>
#include <boost/format.hpp>
#include <boost/log/attributes/clock.hpp>
#include <boost/log/attributes/constant.hpp>
#include <boost/log/attributes/counter.hpp>
#include <boost/log/attributes/function.hpp>
#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/core.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/sinks/sync_frontend.hpp>
#include <boost/log/sinks/text_file_backend.hpp>
#include <boost/log/utility/exception_handler.hpp>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <codecvt>
#include <cstdint>
#include <cstdio>
#include <locale>
#include <mutex>
#include <sstream>
#include <utility>

namespace logging = boost::log;
namespace sinks = boost::log::sinks;
namespace attrs = boost::log::attributes;
namespace expr = boost::log::expressions;
namespace fs = boost::filesystem;

namespace ardolog {

namespace {
// Indexed by severity_level, so the order must match the enumeration.
const char* const kLevelNames[] = {"trace", "debug", "info", "warning", "error", "fatal"};
}

std::ostream& operator<<(std::ostream& out, severity_level level)
{
    // As unsigned, a negative level becomes a large number, so one comparison covers both ends; a
    // level outside the table is printed as its number.
    auto index = static_cast<unsigned>(level);
    if (index < sizeof(kLevelNames) / sizeof(kLevelNames[0]))
        out << kLevelNames[index];
    else
        out << static_cast<int>(level);
    return out;
}

BOOST_LOG_ATTRIBUTE_KEYWORD(severity, "Severity", severity_level)

}  // namespace ardolog

namespace {

// Guards gLogFilePath, which one thread may read while another runs the set-up.
std::mutex gPathMutex;
std::string gLogFilePath;

using file_sink_t = sinks::synchronous_sink<sinks::text_file_backend>;

// This plug-in's sink in the shared core. It must leave the core when the
// plug-in is unloaded: its formatter and filter are code of this plug-in.
// The holder keeps the core alive too: at process exit the core's own
// static reference may be gone before this holder.
struct SinkHolder {
    logging::core_ptr core;
    boost::shared_ptr<file_sink_t> sink;
    ~SinkHolder()
    {
        // The sink is empty when the set-up failed. It is removed before the flush so that the
        // core hands it no further records.
        if (core && sink) {
            core->remove_sink(sink);
            sink->flush();
        }
    }
};
SinkHolder gSink;

// One line per record: LineID [date][time] [0xthread] [level] message
void FormatRecord(logging::record_view const& rec, logging::formatting_ostream& strm)
{
    // extract needs the exact type the logger stored, here unsigned int; with another type, or
    // without the attribute, the field stays blank. Changing an attribute's type in get therefore
    // means changing it here too.
    if (auto id = logging::extract<unsigned int>("LineID", rec))
        strm << *id;

    strm << " [";
    if (auto stamp = logging::extract<boost::posix_time::ptime>("TimeStamp", rec)) {
        const auto date = stamp->date();
        const auto time = stamp->time_of_day();
        char buffer[64];
        // The inner "][" closes the date and opens the time: 3 May 2024, 09:07:05 and 42
        // microseconds gives [03-05-2024][09:07:05.000042].
        std::snprintf(buffer, sizeof(buffer), "%02u-%02u-%04u][%02ld:%02ld:%02ld.%06ld",
                      static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.year()), static_cast<long>(time.hours()),
                      static_cast<long>(time.minutes()), static_cast<long>(time.seconds()),
                      static_cast<long>(time.fractional_seconds()));
        strm << buffer;
    }
    strm << "]";

    strm << " [";
    if (auto tid = logging::extract<uint32_t>("ThreadID", rec)) {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "0x%08x", *tid);
        strm << buffer;
    }
    strm << "]";

    strm << " [";
    if (auto level = logging::extract<ardolog::severity_level>("Severity", rec))
        strm << *level;
    strm << "]";

    strm << " ";
    if (auto wide = logging::extract<std::wstring>("Message", rec))
        strm << ArdoLogEscape(*wide);
    else if (auto narrow = logging::extract<std::string>("Message", rec))
        strm << ArdoLogEscape(*narrow);
}

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

// The "Plugin" attribute value of this copy's records: the file prefix.
std::string& PluginTag()
{
    // A local static is constructed on first use, so it is ready even if logging starts during
    // static initialisation.
    static std::string tag;
    return tag;
}

void SetupWith(const std::string& prefix, size_t minExtra)
{
    // Set outside the try block so that the logger gets its tag even when no file can be set up.
    PluginTag() = prefix;
    auto core = logging::core::get();

    try {
        fs::path folder(TwGetUserProfileFolder());
        folder /= "ArdoLogs";

        const int run = ArdoLogNextRunNumber(folder.string(), prefix, minExtra);
        // The run number is formatted first and "_%N.log" appended afterwards, because %N is meant
        // for the file backend, which puts its file counter there. Run 7 of ArdoIDPlugin gives
        // ArdoIDPlugin000007_%N.log and then ArdoIDPlugin000007_0.log. The prefix is part of a
        // format string and must not contain a percent sign.
        const std::string pattern = (boost::format(prefix + "%06d") % run).str() + "_%N.log";

        // auto_flush writes out each record at once, so the last lines before a crash are not left
        // in a buffer.
        auto backend = boost::make_shared<sinks::text_file_backend>(
            logging::keywords::file_name = (folder / pattern).string(),
            logging::keywords::open_mode = std::ios_base::out | std::ios_base::app,
            logging::keywords::auto_flush = true);
        auto sink = boost::make_shared<file_sink_t>(backend);
        sink->set_formatter(&FormatRecord);
        // A file that cannot be opened or written must not take the plug-in
        // down: the sink swallows its errors and the plug-in runs without a log.
        sink->set_exception_handler(logging::make_exception_suppressor());
        // The core offers this sink the records of everything in the process that logs through it;
        // those with another tag or without this severity attribute are refused here.
        sink->set_filter(expr::attr<std::string>("Plugin") == prefix && expr::has_attr(ardolog::severity)
                         && ardolog::severity >= ardolog::info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // The locale owns the facet and deletes it, so the new needs no matching delete.
        sink->imbue(std::locale(std::locale(), new std::codecvt_utf8<wchar_t>));
#pragma GCC diagnostic pop
        core->add_sink(sink);
        gSink.core = core;
        gSink.sink = sink;

        {
            std::lock_guard<std::mutex> lock(gPathMutex);
            // No rotation is configured, so the counter stays at 0 and the name can be given
            // before the file is opened.
            gLogFilePath = (folder / ((boost::format(prefix + "%06d") % run).str() + "_0.log")).string();
        }
    } catch (const std::exception&) {
        // No folder, or one that cannot be listed: run without a log (no
        // sink takes this plug-in's records).
    }
}

}  // namespace

// Scans the folder for the highest number in the series: with runs 3 and 7 present the result is
// 8, and gaps are not filled. A missing folder is created and starts at 1. File system errors
// leave as exceptions, which SetupWith catches.
int ArdoLogNextRunNumber(const std::string& folderText, const std::string& prefix, size_t minExtra)
{
    fs::path folder(folderText);
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        return 1;
    }

    int highest = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // ArdoIDPlugin has 12 characters, so with minExtra 6 a name needs at least 19;
        // ArdoIDPlugin000007_0.log has 24. The test also keeps the substr below within the name.
        if (name.size() <= prefix.size() + minExtra)
            continue;
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".log") != 0)
            continue;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;

        // The six characters after the prefix must be a number and nothing else: "000007" gives 7,
        // while "12ab_0" stops at the letter and is skipped.
        std::istringstream digits(name.substr(prefix.size(), 6));
        digits.imbue(std::locale::classic());
        int number = 0;
        if (!(digits >> number))
            continue;
        digits >> std::ws;
        if (!digits.eof())
            continue;
        if (number > highest)
            highest = number;
    }
    return highest + 1;
}

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Writes exactly `digits` digits, highest first: 0x1B with two digits takes 1 at shift 4 and B at
// shift 0.
void AppendHex(std::wstring& out, const wchar_t* prefix, unsigned value, int digits)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

// One character as a record shows it.
void AppendEscaped(std::wstring& out, wchar_t c)
{
    // As unsigned, a negative wchar_t lies above 0x10FFFF and is replaced like other values that
    // are not characters. A backslash passes unchanged, so escaped text cannot be turned back
    // reliably.
    const auto code = static_cast<uint32_t>(c);
    if (c == L'\n')
        out += L"\\n";
    else if (c == L'\r')
        out += L"\\r";
    else if (c == L'\t')
        out += L"\\t";
    else if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0))
        AppendHex(out, L"\\x", code, 2);
    else if (code == 0x2028 || code == 0x2029 || code == 0x85)
        AppendHex(out, L"\\u", code, 4);
    else if ((code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        out += kReplacement;
    else
        out += c;
}

// UTF-8 read leniently: each byte that does not start a valid sequence
// gives one U+FFFD.
std::wstring DecodeUtf8(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            ++i;
            continue;
        }
        // A length of zero marks a byte that cannot start a sequence. For C3 A9 the lead gives 3
        // and the next byte 0x29, so the code is 3 * 64 + 0x29 = 0xE9.
        size_t length = 0;
        uint32_t code = 0;
        uint32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        }
        bool valid = length != 0 && i + length <= size;
        for (size_t k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Refuses codes written with more bytes than needed, such as E0 80 80, as well as
        // surrogates and values beyond Unicode.
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)))
            valid = false;
        if (valid) {
            out += static_cast<wchar_t>(code);
            i += length;
        } else {
            // Advancing by one byte keeps a good character after a broken lead: C3 41 gives U+FFFD
            // and then "A".
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

}  // namespace

std::wstring ArdoLogEscape(const std::wstring& message, size_t limit)
{
    std::wstring out;
    // The limit counts characters before escaping, so the result can be longer: ten line breaks
    // under a limit of 10 give twenty characters.
    const size_t kept = std::min(message.size(), limit);
    out.reserve(kept + 64);
    for (size_t i = 0; i < kept; ++i)
        AppendEscaped(out, message[i]);
    if (kept < message.size())
        out += L"... [cut: " + std::to_wstring(message.size()) + L" characters]";
    return out;
}

// A UTF-8 character has at most four bytes, so limit * 4 bytes hold at least `limit` characters
// and the rest of a huge message need not be decoded. The marker gives bytes here because the full
// character count is unknown.
std::wstring ArdoLogEscape(const std::string& utf8Message, size_t limit)
{
    // Enough bytes for `limit` characters, and the length for the marker.
    if (utf8Message.size() <= limit * 4)
        return ArdoLogEscape(DecodeUtf8(utf8Message), limit);
    std::wstring head = DecodeUtf8(utf8Message.substr(0, limit * 4));
    // Drops what a sequence split at the cut left behind, and keeps the wide overload from adding
    // a marker of its own.
    head.resize(std::min(head.size(), limit));
    std::wstring out = ArdoLogEscape(head, limit);
    out += L"... [cut: " + std::to_wstring(utf8Message.size()) + L" bytes]";
    return out;
}

// The result holds no more control characters, so the formatter's later pass finds nothing left to
// escape.
std::wstring ArdoLogText(const std::wstring& text, size_t limit) { return ArdoLogEscape(text, limit); }

std::wstring ArdoLogText(const std::string& utf8Text, size_t limit) { return ArdoLogEscape(utf8Text, limit); }

bool ArdoLogLimiter::Allow(unsigned& heldBack)
{
    std::lock_guard<std::mutex> guard(fLock);
    const auto now = std::chrono::steady_clock::now();
    // fAny lets the first record through whatever fLast holds. With a period of one minute, calls
    // at 0, 10, 20 and 61 seconds give true, false, false and true, the last with heldBack 2.
    // Refused calls leave fLast and the caller's heldBack alone, so a steady stream still gets a
    // record through per period.
    if (fAny && now - fLast < fPeriod) {
        ++fHeldBack;
        return false;
    }
    fAny = true;
    fLast = now;
    heldBack = std::exchange(fHeldBack, 0u);
    return true;
}

std::wstring ArdoLogHeldBack(unsigned heldBack)
{
    // Empty for zero, so a caller can append the result without a test.
    if (heldBack == 0)
        return std::wstring();
    return L" (" + std::to_wstring(heldBack) + L" similar records held back)";
}

std::string ArdoLogFilePath()
{
    std::lock_guard<std::mutex> lock(gPathMutex);
    return gLogFilePath;
}

void ArdoLogSetup() { SetupWith("ArdoIDPlugin", 6); }

void ArdoModelLogSetup() { SetupWith("ArdoIDModelPlugin", 10); }

namespace ardolog {

ardo_logger_t& ardologger::get()
{
    // Every attribute lives on the logger, none in the shared core, so nothing
    // of this plug-in stays behind in the core when it is unloaded.
    static ardo_logger_t logger = [] {
        // The set-up must run before the attributes are made, because it fills PluginTag. Nothing
        // called from here may log through get: entering the initialisation of the same static
        // again is undefined behaviour.
        if (ArdoGetPluginKind() == ArdoPluginKind::Model)
            ArdoModelLogSetup();
        else
            ArdoLogSetup();
        ardo_logger_t made(boost::log::keywords::severity = info);
        made.add_attribute("Plugin", attrs::make_constant(PluginTag()));
        made.add_attribute("LineID", attrs::counter<unsigned int>(1));
        made.add_attribute("TimeStamp", attrs::local_clock());
        made.add_attribute("ProcessID", attrs::make_constant(static_cast<uint32_t>(::getpid())));
        // Evaluated for each record on the thread that logs, unlike the constants, which are fixed
        // when the logger is made.
        made.add_attribute("ThreadID", attrs::make_function(&CurrentThreadId));
        return made;
    }();
    return logger;
}

}  // namespace ardolog
