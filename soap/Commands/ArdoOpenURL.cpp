/*
 * Checks a link and hands it to a launcher program running as a child process. ArdoOpenWebURL
 * passes a link on only when ArdoIsWebURL accepts it, narrows it and calls ArdoStartProgram, which
 * spawns the child and leaves the waiting to a detached thread. ArdoOpenWebURL logs both kinds of
 * failure; ArdoStartProgram just returns false.
 */
#include "ArdoOpenURL.h"

#include "ArdoLog.h"
#include "TwUTF8Conv.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cwctype>
#include <thread>

extern char** environ;

namespace {

constexpr size_t kMaxURLLength = 8192;

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(prefix[i]))
            return false;
    return true;
}

}  // namespace

bool ArdoIsWebURL(const std::wstring& url)
{
    if (url.empty() || url.size() > kMaxURLLength)
        return false;
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, L"http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, L"https://"))
        schemeLength = 8;
    else
        return false;
    if (url.size() == schemeLength)
        return false;  // no host
    for (wchar_t c : url)
        if (c <= 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return false;
    return true;
}

bool ArdoOpenWebURL(const std::wstring& url, const std::string& launcher)
{
    if (!ArdoIsWebURL(url)) {
        ARDO_LOG(error) << L"Not opening a link that is not an http or https address: \"" << url << L"\"";
        return false;
    }
    if (!ArdoStartProgram(launcher, {TwUTF8Conv::Narrow(url)}, true)) {
        ARDO_LOG(error) << L"Cannot start " << TwUTF8Conv::Wide(launcher) << L" to open \"" << url << L"\"";
        return false;
    }
    return true;
}

bool ArdoStartProgram(const std::string& program, const std::vector<std::string>& arguments, bool searchPath)
{
    // The spawn calls take pointers to writable characters, so argv points into these local
    // copies. They must not change between here and the spawn, or the pointers would dangle.
    std::string name = program;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{name.data()};
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // Both calls return an error number, 0 for success, instead of setting errno.
    const int result = searchPath ? posix_spawnp(&child, name.c_str(), nullptr, nullptr, argv.data(), environ)
                                  : posix_spawn(&child, name.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0)
        return false;
    // The program's end is collected in the background, so it leaves no
    // zombie behind.
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait (EINTR), which is then repeated; any other outcome ends
        // the thread.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
