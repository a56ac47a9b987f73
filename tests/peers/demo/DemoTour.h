#pragma once

// The demo tour: after the round trip (DemoRoundTrip.h), every walk-through
// of the README done in the demo user's window, as input lines a person
// could type (the windowed shell's --input), with the desktop client's and
// the script requests a person sends from a second terminal. Each step
// writes the picture of the window as it then shows ("NN-STEP.png" in the
// tour's folder) and says in one line what it checked; the tour stops at the
// first step that is refused or shows nothing, naming it.
//
// The running demo (scripts/run.sh --tour) is described by "run.txt" in its
// home folder: key=value lines (server-port, mini-port, reader-mini-port,
// reader-home, bin); the shell's input FIFO is "shell-input", its output
// "shell.log", its script requests "shell-requests" and "shell-answers".

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ardodemo {

struct TourRun {
    std::filesystem::path home;  // the run's home folder
    std::filesystem::path out;   // where the pictures go
    bool skipPending = false;    // leave out the steps pending a fix elsewhere
    std::set<std::string> only;  // when not empty, the steps to run (the others are left out)
    std::function<void(const std::string&)> say;
};

// The steps, in order, and those pending a fix elsewhere (with the reason).
std::vector<std::string> TourStepNames();
const std::vector<std::pair<std::string, std::string>>& PendingTourSteps();

// A loopback port nobody listens on now (the kernel's pick), -1 when none.
int FreeLoopbackPort();

// Runs the tour; false when a step stopped it (said as "tour: stopped at
// step NN NAME: why").
bool RunDemoTour(const TourRun& run);

}  // namespace ardodemo
