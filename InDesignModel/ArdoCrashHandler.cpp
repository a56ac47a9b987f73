/*
 * Writes a text report when a fatal signal hits the process, then lets that signal end it. Install
 * stores the folder, gives the calling thread an alternate stack if it has none, and points the
 * signals at OnFatalSignal, keeping their previous actions for Uninstall. OnFatalSignal lets one
 * call through to WriteReport, which builds its text in fixed Line buffers and writes it straight
 * to a file descriptor. The state they share sits in globals, since a signal handler is passed no
 * object.
 */
#include "ArdoCrashHandler.h"

#include <boost/stacktrace.hpp>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// gPrevious is sized from this array and matched to it by index. A signal added here also needs a
// case in SignalName, or the report calls it just "signal".
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kMaxFrames = 64;

// The folder, kept where the handler can read it without allocating.
char gFolder[PATH_MAX] = {};
std::atomic<bool> gReporting{false};

// A stack of its own for the installing thread, so that a stack overflow
// can still be reported.
alignas(16) char gAlternateStack[256 * 1024];
bool gInstalled = false;
// True only if Install registered gAlternateStack; a stack the thread already had is left alone by
// Uninstall.
bool gOwnStack = false;
struct sigaction gPrevious[std::size(kSignals)];

// Text assembled without allocation.
class Line {
public:
    Line& Add(const char* text)
    {
        // One byte is kept for the terminator, and text that does not fit is cut off.
        while (*text != '\0' && fLength + 1 < sizeof(fBuffer))
            fBuffer[fLength++] = *text++;
        fBuffer[fLength] = '\0';
        return *this;
    }
    Line& Number(uint64_t value)
    {
        char digits[24];
        size_t count = 0;
        // The digits come out lowest first and are reversed below: 305 is collected as 5, 0, 3.
        // The body runs once even for 0, which gives "0"; the largest 64-bit value has 20 digits
        // and fits.
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        char text[24];
        for (size_t i = 0; i < count; ++i)
            text[i] = digits[count - 1 - i];
        text[count] = '\0';
        return Add(text);
    }
    Line& Hex(uintptr_t value)
    {
        char text[2 + 2 * sizeof(value) + 1] = "0x";
        // Fixed width with leading zeros: for an 8-byte value the shift runs from 60 down to 0, so
        // 255 becomes 14 zeros and ff.
        for (size_t i = 0; i < 2 * sizeof(value); ++i)
            text[2 + i] = "0123456789abcdef"[(value >> (4 * (2 * sizeof(value) - 1 - i))) & 0xF];
        text[sizeof(text) - 1] = '\0';
        return Add(text);
    }
    const char* Text() const { return fBuffer; }
    size_t Length() const { return fLength; }
    void WriteTo(int fd) const
    {
        size_t written = 0;
        while (written < fLength) {
            const ssize_t result = ::write(fd, fBuffer + written, fLength - written);
            if (result <= 0)
                return;
            written += static_cast<size_t>(result);
        }
    }

private:
    char fBuffer[PATH_MAX + 256] = {};
    size_t fLength = 0;
};

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void WriteReport(int signal, const siginfo_t* info)
{
    if (gFolder[0] == '\0')
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    Line path;
    // Second 1700000000 in process 42 gives ArdoModel-1700000000-42.txt.
    path.Add(gFolder).Add("/ArdoModel-").Number(static_cast<uint64_t>(now.tv_sec)).Add("-");
    path.Number(static_cast<uint64_t>(getpid())).Add(".txt");
    // O_EXCL makes the open fail when the name exists, so an earlier report is not overwritten.
    const int fd = ::open(path.Text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    Line header;
    header.Add("Ardo crash report\nSignal: ").Number(static_cast<uint64_t>(signal)).Add(" (").Add(SignalName(signal));
    header.Add(")\nAddress: ").Hex(reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr));
    header.Add("\nProcess: ").Number(static_cast<uint64_t>(getpid()));
    header.Add("\nThread: ").Number(static_cast<uint64_t>(syscall(SYS_gettid)));
    header.Add("\nTime: ").Number(static_cast<uint64_t>(now.tv_sec)).Add("\nFrames:\n");
    header.WriteTo(fd);

    // The frames end with a null one.
    const void* frames[kMaxFrames + 1] = {};
    const size_t count = boost::stacktrace::safe_dump_to(static_cast<void*>(frames), sizeof(frames));
    for (size_t i = 0; i < count && i < kMaxFrames && frames[i] != nullptr; ++i) {
        Line frame;
        frame.Add("  ").Hex(reinterpret_cast<uintptr_t>(frames[i])).Add("\n");
        frame.WriteTo(fd);
    }

    // Not async-signal-safe: last, so that the part above is on disk already.
    Line title;
    title.Add("Back trace:\n");
    title.WriteTo(fd);
    const std::string trace = boost::stacktrace::to_string(boost::stacktrace::stacktrace());
    for (size_t written = 0; written < trace.size();) {
        const ssize_t result = ::write(fd, trace.data() + written, trace.size() - written);
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    ::close(fd);
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // One report per process, even when the report itself crashes.
    if (!gReporting.exchange(true))
        WriteReport(signal, info);
    // Ends the process with the same signal (the action was reset on entry).
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void ArdoCrashHandler::Install(const std::string& folder)
{
    // Comes before the gInstalled check so that a later call still changes the folder.
    std::strncpy(gFolder, folder.c_str(), sizeof(gFolder) - 1);
    gFolder[sizeof(gFolder) - 1] = '\0';

    if (gInstalled)
        return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t stack{};
        stack.ss_sp = gAlternateStack;
        stack.ss_size = sizeof(gAlternateStack);
        gOwnStack = sigaltstack(&stack, nullptr) == 0;
    }
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
}

void ArdoCrashHandler::Uninstall()
{
    if (!gInstalled)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    // sigaltstack acts on the calling thread, so this belongs on the thread that called Install.
    // The actions are put back first, so that no new signal enters the handler on a stack being
    // withdrawn.
    if (gOwnStack) {
        stack_t stack{};
        stack.ss_flags = SS_DISABLE;
        sigaltstack(&stack, nullptr);
        gOwnStack = false;
    }
    gInstalled = false;
}

std::string ArdoCrashHandler::GetFolder() { return gFolder; }
