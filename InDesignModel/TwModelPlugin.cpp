#include "TwModelPlugin.h"

#include "ArdoClientConfig.h"
#include "ArdoCrashHandler.h"
#include "ArdoInterruptHandler.h"
#include "TwHostWaits.h"
#include "ArdoLog.h"
#include "ArdoPluginKind.h"
#include "CAlert.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUCSConv.h"
#include "TwUserProfile.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <boost/filesystem.hpp>

namespace {

TwModelPlugin gPlugin;

// "ArdoCrashReports" in the user's profile, made when it is missing.
std::string CrashReportFolder()
{
    const boost::filesystem::path folder = boost::filesystem::path(TwGetUserProfileFolder()) / "ArdoCrashReports";
    boost::system::error_code error;
    if (!boost::filesystem::is_directory(folder, error))
        boost::filesystem::create_directories(folder, error);
    return folder.string();
}

// "(<plug-in file name> Resources)" beside the plug-in file; empty when the
// host cannot name the file.
std::string ResourcesFolder(IPMUnknown* host, PluginID pluginId)
{
    InterfacePtr<IPlugInList> plugins(host, IID_IPLUGINLIST);
    std::string file;
    if (!plugins || plugins->GetPluginFile(pluginId, file) != 1 || file.empty())
        return std::string();
    const boost::filesystem::path path(file);
    return (path.parent_path() / ("(" + path.stem().string() + " Resources)")).string();
}

}  // namespace

bool TwModelPlugin::Load(IPMUnknown* host)
{
    ArdoCrashHandler::Install(CrashReportFolder());
    // An interruption while the start-up or the shutdown waits on a peer
    // ends that wait.
    ArdoInterruptHandler::Install();
    // A long wait on the main thread (a call to a peer) keeps the host's
    // windows drawn and ends when the application quits.
    TwInstallHostWaits();

    try {
        xercesc::XMLPlatformUtils::Initialize("en_US");
    } catch (const xercesc::XMLException& error) {
        CAlert::StartupErrorAlert(PMString(TwUCSConv::ToWString(error.getMessage())));
    }

    TwSetUILocale(TwGetUILanguageCode(), "ArdoClient", ResourcesFolder(host, GetPluginID()));

    // Opens this run's model log, so every run of the host leaves one.
    ARDO_LOG(info) << L"Initializing Ardo Model Plugin";
    // A configuration file that cannot be read or written is logged and left
    // as it is; the plug-in then runs on the defaults.
    ArdoLoadConfiguration();
    return true;
}

bool TwModelPlugin::Unload()
{
    TwUninstallHostWaits();
    xercesc::XMLPlatformUtils::Terminate();
    // The plug-in file is unloaded next: its signal handler goes with it.
    ArdoInterruptHandler::Uninstall();
    ArdoCrashHandler::Uninstall();
    return true;
}

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn()
{
    ArdoSetPluginKind(ArdoPluginKind::Model);
    return &gPlugin;
}
