#pragma once

// ArdoUI's copy of JUCE runs in the host's loop, as a plug-in's toolkit does
// in a Linux host: the descriptors JUCE waits on (its message queue, its X
// connection, opened later) are handed to the host's run loop (IRunLoop on
// the session), kept in step as JUCE adds or drops them, and the host calls
// JUCE back when one is readable. So ArdoUI's timers, asynchronous calls and
// windows work inside the shell.

class IPMUnknown;

// After initialiseJuce_GUI; nothing when the host offers no run loop.
void TwAttachJuceRunLoop(IPMUnknown* session);
// Every descriptor is withdrawn (at the plug-in's shutdown, while the
// host's session is there; again before shutdownJuce_GUI).
void TwDetachJuceRunLoop();
