// A plug-in for the shell's tests: it says on the standard output when the
// host loads it, starts its service, runs its idle task, shuts the service
// down and unloads it; its script provider answers the application's 'Tsth'
// (a number it keeps, 7 at first) and a document's 'Tstd' (its name).

#include "CPMUnknown.h"
#include "IIdleTask.h"
#include "IDocument.h"
#include "IK2ServiceRegistry.h"
#include "IScriptProvider.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "PlugIn.h"

#include <cstdio>

namespace {

constexpr PluginID kTestPlugin{0x7D0000};
constexpr ClassID kTestServiceBoss{0x7D0100};
constexpr PMIID IID_ITESTPLUGINIDLE{0x7D0001};
constexpr ImplementationID kServiceImpl{0x7D0200};
constexpr ImplementationID kIdleImpl{0x7D0201};
constexpr ClassID kTestScriptBoss{0x7D0101};
constexpr ImplementationID kScriptImpl{0x7D0202};

void Say(const char* what)
{
    std::printf("test plug-in: %s\n", what);
    std::fflush(stdout);
}

class TestPluginService final : public CPMUnknown<IStartupShutdownService> {
public:
    using CPMUnknown::CPMUnknown;
    void Startup() override
    {
        Say("startup");
        InterfacePtr<IIdleTask> task(GetExecutionContextSession(), IID_ITESTPLUGINIDLE);
        if (task)
            task->InstallTask(0);
    }
    void Shutdown() override
    {
        InterfacePtr<IIdleTask> task(GetExecutionContextSession(), IID_ITESTPLUGINIDLE);
        if (task)
            task->UninstallTask();
        Say("shutdown");
    }
};
CREATE_PMINTERFACE(TestPluginService, 0x7D0200);

class TestPluginIdleTask final : public CIdleTask {
public:
    using CIdleTask::CIdleTask;
    uint32_t RunTask(uint32_t, IdleTimer*) override
    {
        Say("idle");
        return kNextIdle;
    }
};
CREATE_PMINTERFACE(TestPluginIdleTask, 0x7D0201);

class TestScriptProvider final : public CScriptProvider {
public:
    using CScriptProvider::CScriptProvider;
    void GetScriptElements(std::vector<ScriptElement>& elements) const override
    {
        elements.push_back({ScriptObjectKind::kApplication, MakeScriptID("Tsth")});
        elements.push_back({ScriptObjectKind::kDocument, MakeScriptID("Tstd")});
    }
    ErrorCode AccessProperty(ScriptRequest& request) override
    {
        static int32_t number = 7;
        if (request.GetProperty() == MakeScriptID("Tstd")) {
            InterfacePtr<IDocument> document(request.GetTarget().object, IID_IDOCUMENT);
            if (!document || !request.IsGet())
                return kFailure;
            request.SetReturnData(ScriptData::Text(document->GetName()));
            return kSuccess;
        }
        if (request.IsGet()) {
            request.SetReturnData(ScriptData::Int32(number));
            return kSuccess;
        }
        if (!request.GetValue().GetInt32(number)) {
            request.SetErrorString(PMString("Tsth takes a number", PMString::kDontTranslateDuringCall));
            return kFailure;
        }
        return kSuccess;
    }
};
CREATE_PMINTERFACE(TestScriptProvider, 0x7D0202);

const PluginResources& Resources()
{
    static const PluginResources resources{
        kTestPlugin,
        "HostTestPlugin",
        {{kTestServiceBoss,
          kInvalidClass,
          {{IID_IK2SERVICEPROVIDER, kStartupShutdownProviderImpl}, {IID_ISTARTUPSHUTDOWN, kServiceImpl}},
          "kTestServiceBoss"},
         {kTestScriptBoss, kInvalidClass, {{IID_ISCRIPTPROVIDER, kScriptImpl}}, "kTestScriptBoss"}},
        {{kSessionBoss, {{IID_ITESTPLUGINIDLE, kIdleImpl}}}}};
    return resources;
}
PluginResourcesRegistration gResources(&Resources);

class TestPlugin final : public PlugIn {
public:
    bool Load(IPMUnknown* host) override
    {
        // The host hands the session, on which the plug-in list answers.
        InterfacePtr<IPlugInList> list(host, IID_IPLUGINLIST);
        std::string path;
        Say(list && list->GetPluginFile(GetPluginID(), path) == 1 ? "load" : "load without plug-in list");
        return true;
    }
    bool Unload() override
    {
        Say("unload");
        return true;
    }
};
TestPlugin gPlugin;

}  // namespace

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn() { return &gPlugin; }
