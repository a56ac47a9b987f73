#pragma once

// A responder's service provider: it offers a fixed list of signals, the
// first being its service id (0 when the list is empty), under a name
// (none when empty: the caller's stays as it was).

#include "IK2ServiceRegistry.h"
#include "PMString.h"

#include <vector>

class TwSignalServiceProvider : public CServiceProvider {
public:
    TwSignalServiceProvider(IPMUnknown* boss, std::vector<ServiceID> serviceIds, const char* name = "")
        : CServiceProvider(boss), fServiceIds(std::move(serviceIds)), fName(name)
    {
    }

    void GetName(PMString* name) override
    {
        if (name != nullptr && *fName != '\0')
            *name = PMString(fName, PMString::kDontTranslateDuringCall);
    }
    ServiceID GetServiceID() override { return fServiceIds.empty() ? ServiceID(0) : fServiceIds.front(); }
    bool IsDefaultServiceProvider() override { return false; }
    bool HasMultipleIDs() const override { return true; }
    void GetServiceIDs(std::vector<ServiceID>& serviceIds) override
    {
        serviceIds.insert(serviceIds.end(), fServiceIds.begin(), fServiceIds.end());
    }

private:
    std::vector<ServiceID> fServiceIds;
    const char* fName;
};
