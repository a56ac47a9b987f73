#pragma once

// The text-command hooks of the registered hook services, collected for one
// command: the text commands call them around their edits.

#include "ITextCommandHooks.h"
#include "InterfacePtr.h"

#include <vector>

namespace HostInternal {

struct TextHooks {
    // The hooks of every hook service, in registration order.
    TextHooks();
    std::vector<InterfacePtr<ITextCommandPreProcess>> pre;
    std::vector<InterfacePtr<ITextCommandPostProcess>> post;
    void Begin(ICommand* command) const;
    void End(ICommand* command) const;
};

}  // namespace HostInternal
