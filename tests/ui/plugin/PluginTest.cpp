// ArdoUI loaded by the stand-in host beside ArdoModel: the implementations
// it registers, its menus in the host's menu bar with the names its
// catalogue gives (Spanish for language 6, from the resources folder beside
// the plug-in file), its filter that hands the host's action 6164 to
// ArdoUI's action component and its suppressed UI; and its start-up without
// a session or in engine mode.

#include "HostSession.h"
#include "HostUI.h"
#include "IActionComponent.h"
#include "IDocument.h"
#include "IErrorStringService.h"
#include "IK2ServiceRegistry.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TestSupport.h"
#include "TwUIIDs.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// ArdoUI's implementation ids: every one of its classes.
const std::set<uint32_t> kArdoUIImplementations{
    0x186200, 0x186202, 0x186203, 0x186204, 0x18620c, 0x18620d, 0x18620e, 0x186210, 0x186211, 0x186217, 0x186219,
    0x18621e, 0x186220, 0x186221, 0x186236, 0x18623d, 0x18623e, 0x186244, 0x186246, 0x186247, 0x18624c, 0x18624d,
    0x18624f, 0x186250, 0x186251, 0x186252, 0x186254, 0x186255, 0x186256, 0x186257, 0x186258, 0x186259, 0x18625c,
    0x18625f, 0x18626b, 0x18626c, 0x18626d, 0x186274, 0x186275, 0x186277, 0x186278, 0x186279, 0x18627a, 0x18627b,
    0x18627c, 0x18627d, 0x18627e, 0x186280, 0x186281, 0x186282, 0x186283, 0x186284, 0x186285, 0x186286};

std::string HexList(const std::set<uint32_t>& ids)
{
    std::ostringstream text;
    for (uint32_t id : ids)
        text << std::hex << "0x" << id << ' ';
    return text.str();
}

std::string UILog()
{
    std::string text;
    const fs::path logs = fs::path(TwGetUserProfileFolder()) / "ArdoLogs";
    if (fs::exists(logs))
        for (const auto& entry : fs::directory_iterator(logs))
            if (entry.path().filename().string().rfind("ArdoIDPlugin", 0) == 0)
                text += ardotest::ReadFile(entry.path());
    return text;
}

TEST(ArdoUIPlugin, RegistersItsImplementationsMenusAndFilterWithTheHost)
{
    ASSERT_EQ(kArdoUIImplementations.size(), 54u);
    HostSession host;
    host.SetUILanguage(6);
    std::string error;
    ASSERT_TRUE(host.LoadPlugin(ardotest::RuntimeDir() + "/ArdoModel.so", error)) << error;
    ASSERT_TRUE(host.LoadPlugin(ardotest::RuntimeDir() + "/ArdoUI.so", error)) << error;
    EXPECT_NE(UILog().find("Initializing Ardo Plugin"), std::string::npos);

    std::set<uint32_t> registered;
    {
        InterfacePtr<IObjectModel> model(GetExecutionContextSession(), IObjectModel::kDefaultIID);
        ASSERT_TRUE(model);
        for (ImplementationID id : model->GetRegisteredImplementations(kArdoUIPluginID))
            registered.insert(id.Get());
    }
    // Each registered once (the registry's list holds no id twice), and
    // every class of the plug-in is there.
    const std::vector<ImplementationID> listed = [] {
        InterfacePtr<IObjectModel> model(GetExecutionContextSession(), IObjectModel::kDefaultIID);
        return model->GetRegisteredImplementations(kArdoUIPluginID);
    }();
    EXPECT_EQ(listed.size(), registered.size());
    std::set<uint32_t> missing, foreign;
    std::set_difference(kArdoUIImplementations.begin(), kArdoUIImplementations.end(), registered.begin(),
                        registered.end(), std::inserter(missing, missing.end()));
    std::set_difference(registered.begin(), registered.end(), kArdoUIImplementations.begin(),
                        kArdoUIImplementations.end(), std::inserter(foreign, foreign.end()));
    EXPECT_TRUE(foreign.empty());
    EXPECT_TRUE(missing.empty()) << "not registered: " << HexList(missing);

    // Its error-string service answers the codes of its prefix.
    {
        InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
        bool ownsPrefix = false;
        for (int32_t i = 0; i < registry->GetServiceProviderCount(kErrorStringService); ++i) {
            InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(kErrorStringService, i));
            InterfacePtr<IErrorStringService> service(provider, IID_IERRORSTRINGSERVICE);
            ownsPrefix = ownsPrefix || (service && service->GetPrefix() == kArdoUIPluginID &&
                                        service->OwnsError(0x186201) && !service->OwnsError(0x186300));
        }
        EXPECT_TRUE(ownsPrefix);
    }

    // The tag-marks item is named in Spanish after the preference's state.
    std::string tagMarks;
    for (const HostUI::MenuItem& item : HostUI::GetMenuItems())
        if (item.action == TwAction(0x15))
            tagMarks = item.menuPath + ":" + item.name;
    EXPECT_TRUE(tagMarks == "Main:&Ardo:View:Ocultar marcas de etiqueta" ||
                tagMarks == "Main:&Ardo:View:Mostrar marcas de etiqueta")
        << tagMarks;

    // ArdoUI's filter hands the host's master-pages action to ArdoUI's
    // component; its suppressed UI answers for the menu item.
    {
        InterfacePtr<IK2ServiceRegistry> registry(GetExecutionContextSession(), IID_IK2SERVICEREGISTRY);
        std::set<uint32_t> redirected;
        bool alwaysSuppressed = false;
        for (ServiceID service : {kActionFilterService, kSuppressedUIService})
            for (int32_t i = 0; i < registry->GetServiceProviderCount(service); ++i) {
                InterfacePtr<IK2ServiceProvider> provider(registry->QueryNthServiceProvider(service, i));
                InterfacePtr<IActionFilter> filter(provider, IID_IACTIONFILTER);
                InterfacePtr<ISuppressedUI> suppressed(provider, IID_ISUPPRESSEDUI);
                for (uint32_t id : {6164u, 6165u}) {
                    ClassID component = kHostActionComponentBoss;
                    ActionID action(id);
                    if (filter)
                        filter->FilterAction(&component, &action, nullptr, nullptr);
                    if (component == kDLActionComponentBoss)
                        redirected.insert(id);
                }
                alwaysSuppressed = alwaysSuppressed || (suppressed && suppressed->IsActionDisabled(TwAction(0x3B)));
            }
        EXPECT_EQ(redirected, std::set<uint32_t>{6164});
        EXPECT_TRUE(alwaysSuppressed);
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
        files->NewDocument(PMString("Pages"));
    }
    // A new document's page has no entity checked out: the suppressed UI
    // locks the master pages.
    EXPECT_FALSE(HostUI::PerformMenuItem("Layout:Apply Master to Pages"));
    const auto& messages = host.GetMessages();
    EXPECT_EQ(std::find(messages.begin(), messages.end(), "apply master to pages: the pages keep their masters"),
              messages.end());
    host.Shutdown();
}

// Whether this process listens on the TCP port. Other tests running at
// the same time may take the port once it is free, so only this process's
// own sockets count: those of its descriptors that /proc/net lists as
// listening on the port.
bool ThisProcessListensOn(int port)
{
    std::set<std::string> listening;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const auto colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                listening.insert("socket:[" + inode + "]");
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (listening.count(std::filesystem::read_symlink(entry.path(), ec).string()) != 0)
            return true;
    }
    return false;
}

// Without a session (no desktop client answers) or in engine mode ArdoUI
// installs no idle task and starts no mini server; it still starts and
// shuts down in order.
void StartsWithoutClient(bool engineMode)
{
    const int miniPort = ardotest::ClosedLoopbackPort();
    std::string config = "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                         "\nLocalPort1=" + std::to_string(miniPort) +
                         "\nLocalPort2=" + std::to_string(ardotest::ClosedLoopbackPort()) + "\nConnectTimeout=2\n";
    if (engineMode)
        config += "[ArdoENGINE]\nEngineMode=true\nHost=127.0.0.1\nPort=0\nUsername=engine\nPassword=wrong\n";
    fs::create_directories(TwGetConfigFolder());
    ardotest::WriteFile(TwGetConfigFolder() + "/ArdoClient.cfg", config);

    HostSession host;
    std::string error;
    ASSERT_TRUE(host.LoadPlugin(ardotest::RuntimeDir() + "/ArdoModel.so", error)) << error;
    ASSERT_TRUE(host.LoadPlugin(ardotest::RuntimeDir() + "/ArdoUI.so", error)) << error;
    host.Startup();
    const auto tasks = host.GetInstalledIdleTasks();
    EXPECT_EQ(std::find(tasks.begin(), tasks.end(), "0x186200kTwIdleTaskKey"), tasks.end());
    EXPECT_FALSE(ThisProcessListensOn(miniPort));
    host.Shutdown();
}

TEST(ArdoUIPlugin, WithoutASessionStartsNoIdleTaskAndNoMiniServer) { StartsWithoutClient(false); }

TEST(ArdoUIPlugin, InEngineModeStartsNoIdleTaskAndNoMiniServer) { StartsWithoutClient(true); }

}  // namespace
