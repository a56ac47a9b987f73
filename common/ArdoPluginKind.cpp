/*
 * Holds the kind in one atomic, UI until a plug-in sets another.
 */
#include "ArdoPluginKind.h"

#include <atomic>

namespace {
std::atomic<ArdoPluginKind> gKind{ArdoPluginKind::UI};
}

void ArdoSetPluginKind(ArdoPluginKind kind) { gKind.store(kind); }

ArdoPluginKind ArdoGetPluginKind() { return gKind.load(); }
