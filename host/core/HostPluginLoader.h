#pragma once

#include "PlugIn.h"

#include <string>
#include <vector>

// Loads plug-in files and finds each one's plug-in object; unloads the files
// in reverse order. The session (HostSession) drives the plug-ins' life.
class HostPluginLoader {
public:
    HostPluginLoader() = default;
    ~HostPluginLoader();
    HostPluginLoader(const HostPluginLoader&) = delete;
    HostPluginLoader& operator=(const HostPluginLoader&) = delete;

    // Loads the file and calls its GetPlugIn. Null with a message in `error`
    // when the file cannot be loaded or has no entry point.
    PlugIn* Open(const std::string& path, std::string& error);

    // Unloads every file, last loaded first.
    void CloseAll();

private:
    std::vector<void*> fHandles;
};
