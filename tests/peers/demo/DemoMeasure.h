#pragma once

// What the big round trip (scripts/run.sh --big) says beside the first
// user's check-out and check-in: the time of the request and the client
// shell's memory during it (its resident set before and its peak, the peak
// reset before the step where the system allows it), next to a bare gSOAP
// download or upload of the same bytes (BareTransfers.h) run in a child
// process of this program, with its time and peak.

#include "DemoPublication.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ardodemo {

struct DemoMeasure {
    std::string endpoint;                // the stand-in server's
    std::filesystem::path shellPidFile;  // holds the first user's shell's process id
    std::filesystem::path scratch;       // where the bare download goes (removed after)
    std::filesystem::path store;         // the server's store, with the checked-in version
    DemoFacts facts;

    // The line of a step ("check-out" or "check-in"), after running it.
    std::string Step(const std::string& step, const std::function<void()>& request) const;
};

// The child's side: "--bare-download ENDPOINT NAME TARGET" or
// "--bare-upload ENDPOINT FILE" prints the time; -1 for other arguments.
int RunBareTransferChild(int argc, char** argv);

}  // namespace ardodemo
