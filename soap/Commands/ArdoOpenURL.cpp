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
    const std::string link = TwUTF8Conv::Narrow(url);
    std::string program = launcher;
    char* argv[] = {program.data(), const_cast<char*>(link.c_str()), nullptr};
    pid_t child = 0;
    const int result = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (result != 0) {
        ARDO_LOG(error) << L"Cannot start " << TwUTF8Conv::Wide(launcher) << L" to open \"" << url << L"\"";
        return false;
    }
    // The launcher's end is collected in the background, so it leaves no
    // zombie behind.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
