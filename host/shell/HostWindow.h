#pragma once

// The shell's windows: the main window with the menu bar, the tool box, the
// layout view of the front document and the panels docked at its side;
// dialogs and alerts as modal windows. Scripted input (lines read from a
// file, a FIFO or the standard input) drives them as a person would; see
// HostWindowInputHelp.

#include <functional>
#include <string>

class HostSession;

struct HostWindowOptions {
    std::string input;          // where the input lines come from ("-": the standard input); empty: none
    std::string screenshotDir;  // pictures written here, then the shell quits; empty: none
    std::function<void()> afterIdle;  // run after each idle pass (the shell's request file)
};

// The input lines the windowed shell understands.
const char* HostWindowInputHelp();

// Runs the windows until the user quits, the input says "quit", the shell
// is interrupted or the pictures are written. False when no window could
// be opened (no display).
bool RunHostWindow(HostSession& session, const HostWindowOptions& options, const volatile int& interrupted);
