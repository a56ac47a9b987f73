// The stand-in editorial server as a program: serves "urn:desk-loom" on
// 127.0.0.1 until it is interrupted, answering every command with an empty
// reply and keeping the files sent to it in the upload folder.
//
//     editorial-server [--port N] [--uploads FOLDER]
//
// The port defaults to the client configuration's default server port
// ("HOST.Port", 10350); 0 picks a free one. The endpoint is printed first.

#include "EditorialPeer.h"
#include "TwUTF8Conv.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    int port = 10350;
    std::string uploads = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (argument == "--uploads" && i + 1 < argc) {
            uploads = argv[++i];
        } else {
            std::cerr << "usage: editorial-server [--port N] [--uploads FOLDER]\n";
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ardopeer::EditorialPeer peer(TwUTF8Conv::Wide(uploads));
    if (!peer.Start(port)) {
        std::cerr << "editorial-server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "editorial-server listening on " << peer.Endpoint() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    peer.Stop();
    std::cout << "editorial-server stopped (" << peer.Requests().size() << " requests)" << std::endl;
    return 0;
}
