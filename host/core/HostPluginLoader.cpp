/*
 * Opens plug-in files with the dynamic loader, asks each for its plug-in object and keeps the
 * handle for unloading. A pointer from Open must not be used after CloseAll or the loader's
 * destruction.
 */
#include "HostPluginLoader.h"

#include <dlfcn.h>

HostPluginLoader::~HostPluginLoader() { CloseAll(); }

PlugIn* HostPluginLoader::Open(const std::string& path, std::string& error)
{
    // Each plug-in keeps its own symbols: nothing it carries is shared with
    // the other plug-in.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Fetched once, because dlerror clears its message when read.
        const char* message = dlerror();
        error = message != nullptr ? message : "cannot load " + path;
        return nullptr;
    }
    auto entry = reinterpret_cast<GetPlugInFn>(dlsym(handle, "GetPlugIn"));
    if (entry == nullptr) {
        error = path + ": no GetPlugIn entry point";
        dlclose(handle);
        return nullptr;
    }
    PlugIn* plugin = entry();
    if (plugin == nullptr) {
        error = path + ": GetPlugIn returned no plug-in";
        dlclose(handle);
        return nullptr;
    }
    fHandles.push_back(handle);
    return plugin;
}

void HostPluginLoader::CloseAll()
{
    for (auto it = fHandles.rbegin(); it != fHandles.rend(); ++it)
        dlclose(*it);
    // Lets the destructor run after an explicit CloseAll without closing a handle twice.
    fHandles.clear();
}
