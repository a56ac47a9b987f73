/*
 * Collects the text-command hooks of the registered services once, at construction, into pre and
 * post, and passes Begin and End to both lists. Callers send Begin before their edit and End after
 * it.
 */
#include "HostTextHooks.h"

#include "IDataBase.h"
#include "IK2ServiceRegistry.h"
#include "ISession.h"


namespace HostInternal {

TextHooks::TextHooks()
{
    InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
    const int32_t count = registry ? registry->GetServiceProviderCount(kTextCommandHookService) : 0;
    // One provider may give a pre hook, a post hook, both or neither; without a registry the count
    // is 0 and both lists stay empty.
    for (int32_t i = 0; i < count; ++i) {
        InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kTextCommandHookService, i));
        InterfacePtr<ITextCommandPreProcess> before(provider, IID_ITEXTCOMMANDPREPROCESS);
        InterfacePtr<ITextCommandPostProcess> after(provider, IID_ITEXTCOMMANDPOSTPROCESS);
        if (before)
            pre.push_back(std::move(before));
        if (after)
            post.push_back(std::move(after));
    }
}

void TextHooks::Begin(ICommand* command) const
{
    for (const auto& hook : pre)
        hook->BeginProcessCommand(command);
    for (const auto& hook : post)
        hook->BeginProcessCommand(command);
}

void TextHooks::End(ICommand* command) const
{
    for (const auto& hook : pre)
        hook->EndProcessCommand(command);
    for (const auto& hook : post)
        hook->EndProcessCommand(command);
}

}  // namespace HostInternal
