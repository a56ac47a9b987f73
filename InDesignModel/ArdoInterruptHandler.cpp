#include "ArdoInterruptHandler.h"

#include "SoapExchangeGuard.h"

#include <csignal>
#include <iterator>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction gPrevious[std::size(kSignals)];
bool gInstalled = false;

void OnInterrupt(int signal, siginfo_t* info, void* context)
{
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != signal)
            continue;
        const struct sigaction& previous = gPrevious[i];
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            ArdoInterruptExchanges();
            if (previous.sa_sigaction != nullptr)
                previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler == SIG_IGN) {
            // ignored before us: still ignored
        } else if (previous.sa_handler == SIG_DFL) {
            // The default action: the process ends, as it would have.
            ArdoInterruptExchanges();
            ::signal(signal, SIG_DFL);
            ::raise(signal);
        } else {
            ArdoInterruptExchanges();
            previous.sa_handler(signal);
        }
    }
}

}  // namespace

void ArdoInterruptHandler::Install()
{
    if (gInstalled)
        return;
    struct sigaction action {};
    action.sa_sigaction = OnInterrupt;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
}

void ArdoInterruptHandler::Uninstall()
{
    if (!gInstalled)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current {};
        sigaction(kSignals[i], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnInterrupt)
            sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
    gInstalled = false;
}
