#include "TwHostWaits.h"

#include "IRunLoop.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwMainThreadWait.h"

namespace {

// Asked for at each use: the plug-in keeps no reference to the host's
// objects past its shutdown.
InterfacePtr<IRunLoop> QueryRunLoop() { return InterfacePtr<IRunLoop>(GetExecutionContextSession(), IID_IRUNLOOP); }

}  // namespace

void TwInstallHostWaits()
{
    TwMainThreadWait::Host host;
    host.serve = [] {
        if (const InterfacePtr<IRunLoop> loop = QueryRunLoop())
            loop->ServeWhileBusy();
    };
    host.quitting = [] {
        const InterfacePtr<IRunLoop> loop = QueryRunLoop();
        return loop && loop->IsQuitting();
    };
    TwMainThreadWait::Install(std::move(host));
}

void TwUninstallHostWaits() { TwMainThreadWait::Uninstall(); }
