// The stand-in desktop client as a program: serves the session service of
// "urn:desk-loom-client" on 127.0.0.1, answering every request with the
// session given on the command line, and drives the running InDesign client
// through its mini server as the editorial system's desktop client does.
//
//     desktop-client [--port N] --user-id ID --user NAME [--session N] [--action-checkin N]
//                    [--mini-port N] [--wait-ready SECONDS] [--send COMMAND]... [--stdin]
//
// The port defaults to the client configuration's default ("HOST.LocalPort2",
// 10358); 0 picks a free one. The endpoint is printed first. --mini-port is
// the InDesign client's mini server ("HOST.LocalPort1", 10357). With
// --wait-ready the program first asks the mini server whether it is ready
// until it answers (at most that many seconds). Each --send COMMAND is sent
// in order, then with --stdin each line typed (or piped) on the input, until
// its end or "quit"; the answer to each is printed. Without --stdin the
// program serves until it is interrupted. The commands are listed by
// "desktop-client --help".

#include "DesktopClientPeer.h"
#include "MiniServerClient.h"
#include "TwUTF8Conv.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 0x7FFFFFFF)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

const char* kUsage =
    "usage: desktop-client [--port N] --user-id ID --user NAME [--session N] [--action-checkin N]\n"
    "                      [--mini-port N] [--wait-ready SECONDS] [--send COMMAND]... [--stdin]\n"
    "Commands for the InDesign client's mini server:\n"
    "  ready\n"
    "  info\n"
    "  checkout pages=12,13 [eis=40] [layout] [content] [read-only] [all-eis] [stage=N]\n"
    "  checkin page=12 [pages=13,14] [revision] [layout] [content]\n"
    "  docstyles [read-only] documents=5,6\n"
    "  import \"NAME.indd\" instpub=N objfunc=N [template] [editor] [page=NUMBER:ID:POSITION]...\n"
    "  versions DOCUMENT:VERSION... [local=DOCUMENT:FILE]...\n"
    "  book \"NAME\" DOCUMENT:PAGE,PAGE...\n"
    "  close-session\n";

int Usage()
{
    std::cerr << kUsage;
    return 2;
}

void Send(int miniPort, const std::string& command)
{
    std::cout << "> " << command << std::endl;
    std::cout << "  " << ardopeer::SendMiniCommand(miniPort, command).Describe() << std::endl;
}

// Asks for readiness until the client answers, at most `seconds`.
bool WaitReady(int miniPort, int seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < limit) {
        if (ardopeer::SendMiniCommand(miniPort, "ready", 5).ready)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 10358;
    int miniPort = 10357;
    int waitReady = 0;
    bool readInput = false;
    std::vector<std::string> sends;
    ardopeer::DesktopSession session;
    session.sessionId = 1;
    bool hasUser = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (argument == "--port" && hasValue) {
            if (!ParseInt(argv[++i], port))
                return Usage();
        } else if (argument == "--mini-port" && hasValue) {
            if (!ParseInt(argv[++i], miniPort))
                return Usage();
        } else if (argument == "--wait-ready" && hasValue) {
            if (!ParseInt(argv[++i], waitReady))
                return Usage();
        } else if (argument == "--send" && hasValue) {
            sends.emplace_back(argv[++i]);
        } else if (argument == "--stdin") {
            readInput = true;
        } else if (argument == "--user-id" && hasValue) {
            if (!ParseInt(argv[++i], session.userId))
                return Usage();
            hasUser = true;
        } else if (argument == "--user" && hasValue) {
            session.userName = TwUTF8Conv::Wide(argv[++i]);
        } else if (argument == "--session" && hasValue) {
            if (!ParseInt(argv[++i], session.sessionId))
                return Usage();
        } else if (argument == "--action-checkin" && hasValue) {
            if (!ParseInt(argv[++i], session.actionCheckin))
                return Usage();
        } else {
            return Usage();
        }
    }
    if (!hasUser)
        return Usage();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    if (!readInput)
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ardopeer::DesktopClientPeer peer(session);
    if (!peer.Start(port)) {
        std::cerr << "desktop-client: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "desktop-client listening on http://127.0.0.1:" << peer.Port() << " for user " << session.userId
              << " (" << TwUTF8Conv::Narrow(session.userName) << ")" << std::endl;

    if (waitReady > 0 && !WaitReady(miniPort, waitReady))
        std::cout << "desktop-client: the InDesign client on port " << miniPort << " is not ready" << std::endl;
    for (const std::string& command : sends)
        Send(miniPort, command);
    if (readInput) {
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "quit")
                break;
            if (ardopeer::SplitCommandLine(line).empty())
                continue;
            Send(miniPort, line);
        }
    } else {
        int received = 0;
        sigwait(&signals, &received);
    }
    peer.Stop();
    std::cout << "desktop-client stopped (" << peer.RequestCount() << " requests)" << std::endl;
    return 0;
}
