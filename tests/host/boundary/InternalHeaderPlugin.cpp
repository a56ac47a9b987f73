// A plug-in that reaches into the stand-in host's internals. It must not
// build: plug-ins see only the host's public headers.

#include "HostSession.h"
#include "PlugIn.h"

int ReachIntoHost() { return HostSession::Current() != nullptr ? 1 : 0; }
