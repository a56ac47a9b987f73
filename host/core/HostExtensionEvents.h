#pragma once

// The host's side of the extension-event service (IExtensionEvents on the
// session). The shell plays the extension panels: it watches every event
// dispatched and dispatches events of its own.

#include "IExtensionEvents.h"

#include <functional>
#include <string>

class HostObjectModel;

// Called with every event dispatched (after its listeners); an empty
// function stops watching.
void HostExtensionEventsSetMonitor(std::function<void(const ExtensionEvent&)> monitor);
// Dispatches the event as an extension does (through the session's service);
// false without a session or for an event without a type.
bool HostExtensionEventsDispatch(const ExtensionEvent& event);

// The event on one line: "TYPE SCOPE APP EXTENSION DATA", the data's
// backslashes, line breaks, tabs and other control bytes written as \\, \n,
// \r, \t and \xHH.
std::string HostExtensionEventLine(const ExtensionEvent& event);
// The data of such a line back as bytes.
std::string HostExtensionEventData(const std::string& escaped);

void RegisterHostExtensionEvents(HostObjectModel& model);
