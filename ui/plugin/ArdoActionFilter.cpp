// The host's action that applies a master to pages goes to ArdoUI's action
// component first (which copies the masters' autotag shapes and then hands
// the action back to the host's component); every other action passes.

#include "IActionComponent.h"
#include "ImplementationRegistry.h"
#include "TwUIIDs.h"

class ArdoActionFilter final : public CPMUnknown<IActionFilter> {
public:
    explicit ArdoActionFilter(IPMUnknown* boss) : CPMUnknown<IActionFilter>(boss) {}

    void FilterAction(ClassID* componentClass, ActionID* action, PMString*, PMString*) override
    {
        if (componentClass != nullptr && action != nullptr && *action == kHostMasterPagesAction)
            *componentClass = kDLActionComponentBoss;
    }
};

CREATE_PMINTERFACE(ArdoActionFilter, kArdoActionFilterImpl.Get());
