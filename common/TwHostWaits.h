#pragma once

// The host's part in the main thread's long waits (TwMainThreadWait): each
// slice of such a wait lets the host draw its windows and take a request to
// quit (IRunLoop::ServeWhileBusy), and an application that quits ends the
// wait (IRunLoop::IsQuitting). Each plug-in installs it as it loads, on the
// main thread, and takes it away as it unloads.

void TwInstallHostWaits();
void TwUninstallHostWaits();
