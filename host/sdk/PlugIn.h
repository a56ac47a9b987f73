#pragma once

#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

// The base of a plug-in's single plug-in object. The host loads the plug-in
// file, calls its exported GetPlugIn() for this object, gives it its id from
// its resources, has it register its implementations, then calls Load; at
// the end Unload, then unloads the file.
//
// Everything here is inline, so that the object reaches the registration
// list and resources of the module it is built in (the plug-in support
// library, ardo_host_plugin, that every plug-in links).
class PlugIn {
public:
    PlugIn() : fModuleResources(&GetModuleResources), fModuleRecords(&GetModuleImplementationList) {}

    // `host` is the object through which the plug-in reaches the host (the
    // session; the plug-in list, interface 0x10E, is queried on it).
    virtual bool Load(IPMUnknown* host) { return true; }
    virtual bool Unload() { return true; }

    virtual PluginID GetPluginID() const { return fPluginId; }
    virtual void SetPluginID(PluginID id) { fPluginId = id; }

    // The plug-in's resources (its id, name and boss classes); null when it
    // has none.
    virtual const PluginResources* GetResources() const { return fModuleResources(); }

    // Hands every implementation record of the plug-in to the session's
    // implementation registry (interface 0x104), under the plug-in's id.
    virtual void RegisterImplementations()
    {
        ISession* session = GetExecutionContextSession();
        InterfacePtr<IObjectModel> model(session, IID_IOBJECTMODEL);
        if (!model)
            return;
        for (const ImplementationRecord* record = fModuleRecords(); record != nullptr; record = record->next)
            model->RegisterImplementation(record, GetPluginID());
    }

    virtual ~PlugIn() = default;

private:
    PluginID fPluginId;
    const PluginResources* (*fModuleResources)();
    ImplementationRecord* (*fModuleRecords)();
};

// The signature of the exported entry point.
extern "C" {
using GetPlugInFn = PlugIn* (*)();
}
