// The stand-in host's shell: loads the plug-ins, lets each initialise, and
// shuts them down in order.

#include "HostPluginLoader.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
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

void Usage()
{
    std::puts("usage: ardo-host [--plugin-dir DIR] [--plugin FILE]...\n"
              "Loads ArdoModel.so and ArdoUI.so (or the given plug-in files), lets each\n"
              "initialise and shuts them down again.");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string pluginDir = ExecutableFolder();
    std::vector<std::string> plugins;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin-dir") == 0 && i + 1 < argc) {
            pluginDir = argv[++i];
        } else if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc) {
            plugins.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--help") == 0) {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "ardo-host: unknown argument %s\n", argv[i]);
            Usage();
            return 2;
        }
    }
    if (plugins.empty()) {
        plugins.push_back(pluginDir + "/ArdoModel.so");
        plugins.push_back(pluginDir + "/ArdoUI.so");
    }

    HostPluginLoader loader;
    int status = 0;
    for (const auto& path : plugins) {
        std::string error;
        if (loader.LoadPlugin(path, nullptr, error)) {
            std::printf("ardo-host: loaded %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "ardo-host: %s\n", error.c_str());
            status = 1;
        }
    }
    loader.UnloadAll();
    std::printf("ardo-host: shut down\n");
    return status;
}
