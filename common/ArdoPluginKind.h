#pragma once

// Which plug-in this copy of the shared code lives in. The shared static
// libraries are linked into both plug-ins; each plug-in sets its kind first
// thing when the host asks for it, and the few places where ArdoUI and
// ArdoModel differ (the log file series, how errors are reported) ask here.
enum class ArdoPluginKind { UI, Model };

void ArdoSetPluginKind(ArdoPluginKind kind);
ArdoPluginKind ArdoGetPluginKind();
