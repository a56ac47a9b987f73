/*
 * Keeps a list of opened plug-in files, filled by LoadPlugin and emptied by UnloadAll, which the
 * destructor also runs.
 */
#include "HostPluginLoader.h"

#include <dlfcn.h>

HostPluginLoader::~HostPluginLoader() { UnloadAll(); }

bool HostPluginLoader::LoadPlugin(const std::string& path, IPMUnknown* host, std::string& error)
{
    // Each plug-in keeps its own symbols: nothing it carries is shared with
    // the other plug-in.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = dlerror();
        error = message != nullptr ? message : "cannot load " + path;
        return false;
    }
    auto entry = reinterpret_cast<GetPlugInFn>(dlsym(handle, "GetPlugIn"));
    // Failures from here on close the handle themselves, since UnloadAll closes only files that
    // reached fLoaded.
    if (entry == nullptr) {
        error = path + ": no GetPlugIn entry point";
        dlclose(handle);
        return false;
    }
    PlugIn* plugin = entry();
    if (plugin == nullptr) {
        error = path + ": GetPlugIn returned no plug-in";
        dlclose(handle);
        return false;
    }
    fLoaded.push_back({path, handle, plugin});
    plugin->Load(host);
    return true;
}

void HostPluginLoader::UnloadAll()
{
    // Two passes: every Unload runs while all the files are still open, so one plug-in's Unload
    // can still reach another's code.
    for (auto it = fLoaded.rbegin(); it != fLoaded.rend(); ++it)
        it->plugin->Unload();
    for (auto it = fLoaded.rbegin(); it != fLoaded.rend(); ++it)
        dlclose(it->handle);
    // The empty list makes a second call do nothing, as when the destructor follows an explicit
    // UnloadAll.
    fLoaded.clear();
}
