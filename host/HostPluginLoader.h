#pragma once

#include "PlugIn.h"

#include <memory>
#include <string>
#include <vector>

// Loads plug-in files, hands each its plug-in object's Load and Unload in
// order, and unloads the files in reverse order.
class HostPluginLoader {
public:
    struct Loaded {
        std::string path;
        void* handle = nullptr;
        PlugIn* plugin = nullptr;
    };

    HostPluginLoader() = default;
    ~HostPluginLoader();
    HostPluginLoader(const HostPluginLoader&) = delete;
    HostPluginLoader& operator=(const HostPluginLoader&) = delete;

    // Loads the file and calls its GetPlugIn and Load. Returns false with a
    // message in `error` when the file cannot be loaded or has no entry.
    bool LoadPlugin(const std::string& path, IPMUnknown* host, std::string& error);

    // Calls Unload on every loaded plug-in in reverse order and closes the files.
    void UnloadAll();

    const std::vector<Loaded>& GetLoaded() const { return fLoaded; }

private:
    std::vector<Loaded> fLoaded;
};
