/*
 * Puts one handler in front of the present SIGINT and SIGTERM actions and passes each signal on to
 * the action it displaced. Install saves those actions by index in kInterruptSignals, OnInterrupt
 * looks them up by the same index, and Uninstall puts them back.
 */
#include "ArdoInterruptHandler.h"

#include "SoapExchangeGuard.h"

#include <csignal>
#include <iterator>

namespace {

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM};
struct sigaction gInterruptPrevious[std::size(kInterruptSignals)];
bool gInterruptInstalled = false;

void OnInterrupt(int signal, siginfo_t* info, void* context)
{
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
        if (kInterruptSignals[i] != signal)
            continue;
        const struct sigaction& previous = gInterruptPrevious[i];
        // SA_SIGINFO tells which of the two handler forms the saved action holds; calling the
        // other form would pass the wrong arguments.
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
    // A second pass would save OnInterrupt as its own predecessor, and the handler would then call
    // itself without end.
    if (gInterruptInstalled)
        return;
    struct sigaction action {};
    action.sa_sigaction = OnInterrupt;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i)
        sigaction(kInterruptSignals[i], &action, &gInterruptPrevious[i]);
    gInterruptInstalled = true;
}

void ArdoInterruptHandler::Uninstall()
{
    if (!gInterruptInstalled)
        return;
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
        struct sigaction current {};
        sigaction(kInterruptSignals[i], nullptr, &current);
        // An action installed over ours later is left in place; putting the old one back would
        // silently remove it.
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == OnInterrupt)
            sigaction(kInterruptSignals[i], &gInterruptPrevious[i], nullptr);
    }
    gInterruptInstalled = false;
}
