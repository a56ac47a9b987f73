#pragma once

// Script requests handed to a serving shell through a file: another program
// appends lines ("get TARGET PROPERTY" or "set TARGET PROPERTY VALUE", as
// for --script) to the request file; the shell reads what was added between
// idle passes and runs each complete line in order on its main thread. Each
// answer is printed and appended as one line to the answer file: "ok: " or
// "error: " and the answer's text. A line longer than kHostMaxInputLine is
// not run: its answer is an error.

#include "HostInputLines.h"

#include <string>

class ShellRequestFile {
public:
    ShellRequestFile(std::string requests, std::string answers);
    // Runs the complete lines added since the last call.
    void Poll();

private:
    std::string fRequests;
    std::string fAnswers;
    long long fOffset = 0;
    HostInputLines fLines;  // the start of a line not yet complete
};
