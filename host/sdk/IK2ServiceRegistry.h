#pragma once

// Services: bosses that carry a service provider (IK2ServiceProvider) naming
// the services they offer. The registry (interface 0x120, on the session)
// finds them among every boss class the host and the plug-ins define.
//
// Start-up services (kStartupShutdownService) carry IStartupShutdownService:
// the host starts them in registration order after every plug-in is loaded
// and shuts them down in reverse order when it quits. Responder services
// name the signals they answer as their service ids and carry IResponder.

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "PMString.h"
#include "UIDRef.h"

#include <string>
#include <vector>

class IK2ServiceProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IK2SERVICEPROVIDER;

    virtual void GetName(PMString* name) = 0;
    // The first service offered.
    virtual ServiceID GetServiceID() = 0;
    virtual bool IsDefaultServiceProvider() = 0;
    virtual bool HasMultipleIDs() const = 0;
    // Every service offered.
    virtual void GetServiceIDs(std::vector<ServiceID>& serviceIds) = 0;
};

// The base of service providers: one service, no name.
class CServiceProvider : public CPMUnknown<IK2ServiceProvider> {
public:
    explicit CServiceProvider(IPMUnknown* boss) : CPMUnknown<IK2ServiceProvider>(boss) {}

    void GetName(PMString* name) override
    {
        if (name != nullptr)
            name->Clear();
    }
    bool IsDefaultServiceProvider() override { return false; }
    bool HasMultipleIDs() const override { return false; }
    void GetServiceIDs(std::vector<ServiceID>& serviceIds) override { serviceIds.push_back(GetServiceID()); }
};

class IK2ServiceRegistry : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IK2SERVICEREGISTRY;

    virtual int32_t GetServiceProviderCount(ServiceID service) const = 0;
    // Referenced; null out of range.
    virtual IK2ServiceProvider* QueryNthServiceProvider(ServiceID service, int32_t index) const = 0;
};

class IStartupShutdownService : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTARTUPSHUTDOWN;

    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
};

// What a responder is told: the signal and, as interfaces of the same
// object, its data: the document (0xE1E) on document signals, the file
// (ISysFileData, 0xE03) on open, save, save-as and save-a-copy signals (for
// a copy, the copy's file), the story (0x221) on the new-story signal and
// the stories (0x1001) on the delete-story signal. Responders are called in
// the order their services were registered; the host does not hold the
// signal manager beyond the call.
class ISignalMgr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISIGNALMGR;

    virtual ServiceID GetSignal() const = 0;
};

class IDocumentSignalData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IDOCUMENTSIGNALDATA;

    // The null reference when the document is gone (after a close).
    virtual UIDRef GetDocument() const = 0;
    virtual std::string GetFile() const = 0;
};

class IStorySignalData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTORYSIGNALDATA;

    virtual UIDRef GetStory() const = 0;
};

class IStoryListSignalData : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISTORYLISTSIGNALDATA;

    virtual const UIDList& GetStories() const = 0;
};

class IResponder : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IRESPONDER;

    virtual void Respond(ISignalMgr* signalMgr) = 0;
};

class CResponder : public CPMUnknown<IResponder> {
public:
    explicit CResponder(IPMUnknown* boss) : CPMUnknown<IResponder>(boss) {}
};
