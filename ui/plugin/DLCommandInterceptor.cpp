// ArdoUI sees every command the host processes and lets each one run as
// usual.

#include "IActionComponent.h"
#include "ICommand.h"
#include "ImplementationRegistry.h"
#include "TwUIIDs.h"

class DLCommandInterceptor final : public CPMUnknown<ICommandInterceptor> {
public:
    explicit DLCommandInterceptor(IPMUnknown* boss) : CPMUnknown<ICommandInterceptor>(boss) {}

    // 0: not handled, the host runs the command.
    int32_t InterceptProcessCommand(ICommand*) override { return 0; }
};

CREATE_PMINTERFACE(DLCommandInterceptor, kDLCommandInterceptorImpl.Get());
