// The stand-in host's shell: loads the plug-ins, starts them, runs the idle
// loop and the document steps asked for on the command line, and shuts
// everything down in order (see --help).

#include "HostProgress.h"
#include "HostShell.h"
#include "HostWindow.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string ExecutableFolder()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(length));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv)
{
    HostShellOptions options;
    options.pluginDir = ExecutableFolder();
    std::string error;
    if (!ParseHostShellOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "ardo-host: %s\n", error.c_str());
        std::fputs(HostShellUsage(), stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(HostShellUsage(), stdout);
        std::fputs("\n", stdout);
        std::fputs(HostWindowInputHelp(), stdout);
        return 0;
    }
    // Progress bars show as a progress line on the terminal.
    HostProgressSetDisplay(stdout);
    return RunHostShell(options);
}
