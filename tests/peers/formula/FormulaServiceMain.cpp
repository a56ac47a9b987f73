// The stand-in formula image service as a program, for the demo: answers
// every GET on a free loopback port with a small EPS picture (a red
// square), until it is interrupted.
//
//     formula-service
//
// The service's base address, the editorial server's preference that the
// client asks the picture of a formula from, is printed first
// ("formula-service listening on http://127.0.0.1:PORT/formula?source="),
// and the requests it received when it stops.

#include "FormulaImagePeer.h"

#include <csignal>
#include <iostream>
#include <string>

int main(int argc, char**)
{
    if (argc != 1) {
        std::cerr << "usage: formula-service\n";
        return 2;
    }
    // Ctrl-C and SIGTERM are waited for below.
    sigset_t signals;
    sigemptyset(&signals);
    for (const int stop : {SIGINT, SIGTERM})
        sigaddset(&signals, stop);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ardopeer::FormulaImagePeer service;
    if (!service.Start()) {
        std::cerr << "formula-service: cannot listen on a loopback port\n";
        return 1;
    }
    std::cout << "formula-service listening on " << service.BaseAddress() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    service.Stop();
    for (const std::string& target : service.Targets())
        std::cout << "request: " << target << "\n";
    std::cout << "formula-service stopped" << std::endl;
    return 0;
}
