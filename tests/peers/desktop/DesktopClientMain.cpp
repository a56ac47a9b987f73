// The stand-in desktop client as a program: serves the session service of
// "urn:desk-loom-client" on 127.0.0.1 until it is interrupted, answering
// every request with the session given on the command line.
//
//     desktop-client [--port N] --user-id ID --user NAME [--session N] [--action-checkin N]
//
// The port defaults to the client configuration's default ("HOST.LocalPort2",
// 10358); 0 picks a free one. The endpoint is printed first.

#include "DesktopClientPeer.h"
#include "TwUTF8Conv.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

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

int Usage()
{
    std::cerr << "usage: desktop-client [--port N] --user-id ID --user NAME [--session N] [--action-checkin N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = 10358;
    ardopeer::DesktopSession session;
    session.sessionId = 1;
    bool hasUser = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--port" && hasValue) {
            if (!ParseInt(argv[++i], port))
                return Usage();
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
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ardopeer::DesktopClientPeer peer(session);
    if (!peer.Start(port)) {
        std::cerr << "desktop-client: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "desktop-client listening on http://127.0.0.1:" << peer.Port() << " for user " << session.userId
              << " (" << TwUTF8Conv::Narrow(session.userName) << ")" << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    peer.Stop();
    std::cout << "desktop-client stopped (" << peer.RequestCount() << " requests)" << std::endl;
    return 0;
}
