#pragma once

// The extension-event service (interface 134401 on the session): the bus
// through which plug-ins and the host's extension panels (HTML panels that
// are no part of any plug-in) exchange events. A listener registers a plain
// function for one event type; an event dispatched is handed, on the
// dispatching thread, to every function registered for its type, in the
// order they registered.

#include "IPMUnknown.h"

#include <cstdint>
#include <string>

inline constexpr PMIID IID_IEXTENSIONEVENTS{134401};

// One event, in the order its fields travel.
struct ExtensionEvent {
    std::string type;
    // 1: the whole application.
    int32_t scope = 1;
    std::string appId;
    std::string extensionId;
    // UTF-8.
    std::string data;
};

class IExtensionEvents : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IEXTENSIONEVENTS;
    using Listener = void (*)(const ExtensionEvent& event);

    // False for an empty type or a null function, or when the function is
    // registered for the type already.
    virtual bool AddEventListener(const std::string& type, Listener listener) = 0;
    // False when the function was not registered for the type.
    virtual bool RemoveEventListener(const std::string& type, Listener listener) = 0;
    // False for an event without a type.
    virtual bool DispatchEvent(const ExtensionEvent& event) = 0;
};
