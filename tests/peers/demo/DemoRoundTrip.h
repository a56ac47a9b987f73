#pragma once

// The demo's round trip through two running host shells with both
// plug-ins, each logged in as its own user against the stand-in editorial
// server whose store holds the demo publication (DemoPublication.h):
//
// 1. both clients answer their mini servers (logged in, ready);
// 2. the first user's client checks the demo page out (a "checkout"
//    request of the desktop client): the page document is downloaded,
//    saved in the user's repository and opened in the shell;
// 3. the page is edited in that shell through script requests (its request
//    file, ardo-host --requests): the text of the entity's body is replaced
//    and its frame moved;
// 4. the page is checked in ("checkin"): synchronisation, uploads of the
//    document, its PDFs and content files, and the new version in the
//    server's store;
// 5. the second user's client checks the page out and its body's text is
//    read back through its shell.
//
// Each step says what happened in one line. The run stops at the first step
// that fails, saying why.

#include "DemoPublication.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ardodemo {

// One user's running client.
struct DemoClient {
    std::string user;              // login name (the repository's folder)
    int miniPort = 0;              // its mini server
    std::filesystem::path home;    // the shell's HOME
    std::filesystem::path requests;  // the shell's --requests and --answers files
    std::filesystem::path answers;
};

struct DemoRun {
    std::filesystem::path publication;  // the demo publication's folder
    std::filesystem::path store;        // the server's store (its working folder)
    DemoClient first;
    DemoClient second;
    std::function<void(const std::string&)> say;
    int waitSeconds = 120;  // for readiness and for each answer
    // When set, the first user's check-out and check-in requests run
    // through it (`step` is "check-out" or "check-in"); a line it gives is
    // said after the step's own (the big round trip: time and memory beside
    // a bare transfer of the same bytes).
    std::function<std::string(const std::string& step, const std::function<void()>& request)> measure;
};

// What the round trip found.
struct DemoOutcome {
    bool ok = false;
    std::string failure;
    std::string editedText;            // the body as the first user left it
    std::filesystem::path firstCopy;   // the first user's local copy (version 1)
    std::filesystem::path version1;    // the store's files of the two versions
    std::filesystem::path version2;
    std::filesystem::path secondCopy;  // the second user's local copy
    std::string secondText;            // the body as the second user's shell shows it
};

DemoOutcome RunDemoRoundTrip(const DemoRun& run);

// The store's file of a document's version (empty when it has none).
std::filesystem::path StoredVersion(const std::filesystem::path& store, int document, int version,
                                    const std::string& serverName);

// True when the file holds the text as the stand-in host stores it.
bool FileHoldsText(const std::filesystem::path& file, const std::string& text);

}  // namespace ardodemo
