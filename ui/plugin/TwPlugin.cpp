#include "TwPlugin.h"

#include "ArdoAsyncError.h"
#include "ArdoClientConfig.h"
#include "ArdoLog.h"
#include "ArdoPluginKind.h"
#include "CAlert.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TwGhostscriptLoader.h"
#include "TwHostWaits.h"
#include "TwJuceRunLoop.h"
#include "TwOxHostUtils.h"
#include "TwTranslate.h"
#include "TwUCSConv.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <Magick++.h>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <boost/filesystem.hpp>

namespace {

TwPlugin gPlugin;

// "(<plug-in file name> Resources)" beside the plug-in file; empty when the
// host cannot name the file.
std::string ResourcesFolder(IPlugInList* plugins, PluginID pluginId)
{
    std::string file;
    if (plugins == nullptr || plugins->GetPluginFile(pluginId, file) != 1 || file.empty())
        return std::string();
    const boost::filesystem::path path(file);
    return (path.parent_path() / ("(" + path.stem().string() + " Resources)")).string();
}

}  // namespace

TwPlugin::TwPlugin() = default;
TwPlugin::~TwPlugin() = default;

bool TwPlugin::Load(IPMUnknown* host)
{
    ARDO_LOG(info) << L"Initializing Ardo Plugin";

    try {
        xercesc::XMLPlatformUtils::Initialize("en_US");
    } catch (const xercesc::XMLException& error) {
        CAlert::StartupErrorAlert(PMString(TwUCSConv::ToWString(error.getMessage())));
    }

    std::string resources;
    InterfacePtr<IPlugInList> plugins(host, IID_IPLUGINLIST);
    if (plugins) {
        resources = ResourcesFolder(plugins.get(), GetPluginID());
        Magick::InitializeMagick(resources.c_str());
    }
    // PostScript, EPS and PDF images render through the Ghostscript library.
    TwRedirectPostscriptDelegate();

    TwSetUILocale(TwGetUILanguageCode(), "ArdoClient", resources);

    juce::initialiseJuce_GUI();
    // JUCE's messages, timers and windows are served by the host's loop.
    TwAttachJuceRunLoop(host);
    // A long wait on the main thread keeps the windows drawn and ends when
    // the application quits.
    TwInstallHostWaits();
    fLookAndFeel = std::make_unique<juce::LookAndFeel_V3>();
    fLookAndFeel->setUsingNativeAlertWindows(true);
    juce::LookAndFeel::setDefaultLookAndFeel(fLookAndFeel.get());
    // Error reports show as the error dialog from now on.
    ArdoUseErrorDialogs();

    // A configuration file that cannot be read or written is logged and left
    // as it is; the plug-in then runs on the defaults.
    ArdoLoadConfiguration();
    return true;
}

bool TwPlugin::Unload()
{
    TwUninstallHostWaits();
    if (fLookAndFeel) {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        fLookAndFeel.reset();
    }
    TwDetachJuceRunLoop();
    juce::shutdownJuce_GUI();
    xercesc::XMLPlatformUtils::Terminate();
    TwRestorePostscriptDelegate();
    return true;
}

extern "C" __attribute__((visibility("default"))) PlugIn* GetPlugIn()
{
    ArdoSetPluginKind(ArdoPluginKind::UI);
    return &gPlugin;
}
