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

    // Files opened from now on stay mapped after they are closed, until the
    // process ends: code and thread-local data a plug-in leaves behind (a
    // signal handler it chained, a thread-local block of a thread) never
    // point into unmapped memory. A process that loads a plug-in once and
    // runs on after closing it wants this; tests that load a plug-in again
    // and again in one process want a fresh image each time, and do not.
    void KeepFilesMapped() { fKeepMapped = true; }

private:
    std::vector<void*> fHandles;
    bool fKeepMapped = false;
};
