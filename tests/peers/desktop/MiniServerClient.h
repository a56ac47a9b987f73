#pragma once

// The desktop client's side of the mini server: the requests the editorial
// system's own desktop client sends to the InDesign client on the same
// machine, made from a command line such as
//
//     ready
//     info
//     checkout pages=12,13 eis=40 layout content [read-only] [all-eis] [stage=N]
//     checkin page=12 [pages=13,14] [revision] [layout] [content]
//     docstyles [read-only] documents=5,6
//     import "Week 12.indd" instpub=3 objfunc=4 [template] [editor] [page=NUMBER:ID:POSITION ...]
//     versions DOCUMENT:VERSION ... [local=DOCUMENT:FILE ...]
//     book "Week 12" DOCUMENT:PAGE,PAGE ...
//     close-session
//
// and sent to the mini server on 127.0.0.1 at the given port. Every command
// gets an answer: the request's error (code and text) when the client
// refused or failed, else what the answer carries.

#include <string>
#include <vector>

namespace ardopeer {

struct MiniAnswer {
    bool sent = false;          // a SOAP answer came back
    std::string fault;          // the SOAP fault or the command line's problem
    bool hasError = false;      // the answer's "m-Error"
    int errorCode = 0;
    std::wstring errorText;
    bool ready = false;         // readiness
    long long hwnd = 0;         // readiness
    std::wstring documentName;  // current document
    int pageCount = 0;          // current document

    // One line for a person: "error 8: ...", "ready (window 12)", "ok", ...
    std::string Describe() const;
};

// Splits a command line into words; a word in double quotes may hold spaces.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Sends the command to the mini server at 127.0.0.1:port (waiting for the
// answer at most `timeoutSeconds`).
MiniAnswer SendMiniCommand(int port, const std::string& line, int timeoutSeconds = 120);

}  // namespace ardopeer
