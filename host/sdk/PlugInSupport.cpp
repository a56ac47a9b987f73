// The part of the host's plug-in base that lives in each plug-in: the
// plug-in's own list of implementation records and its resources, and the
// registration walk. Linked into every plug-in (and into test programs that
// carry implementations), never into the host library, so that each module
// keeps its own list (PlugIn reaches them from its inline constructor).

#include "ImplementationRegistry.h"

namespace {

ImplementationRecord*& ListHead()
{
    static ImplementationRecord* head = nullptr;
    return head;
}

const PluginResources& (*gResources)() = nullptr;

}  // namespace

ImplementationRegistration::ImplementationRegistration(ImplementationRecord& record)
{
    record.next = ListHead();
    ListHead() = &record;
}

ImplementationRecord* GetModuleImplementationList() { return ListHead(); }

PluginResourcesRegistration::PluginResourcesRegistration(const PluginResources& (*resources)())
{
    gResources = resources;
}

const PluginResources* GetModuleResources() { return gResources != nullptr ? &gResources() : nullptr; }
