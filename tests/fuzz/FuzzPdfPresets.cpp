// A PDF export preset's ".joboptions" bytes from the server, as the preset
// synchronisation hands them to the host: read into the settings of the
// host's add-preset command, added to the host's presets, the version read
// back from the description, and the settings written and read again,
// which must give the same settings.

#include "ArdoPdfPresets.h"
#include "FuzzHostDocument.h"
#include "FuzzSupport.h"
#include "ICommand.h"
#include "IPDFExport.h"
#include "ISession.h"
#include "InterfacePtr.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    (void)ardofuzz::TheHostDocument();  // the session
    const std::string folder = ardofuzz::FreshFolder("presets");
    const std::string path = folder + "/server.joboptions";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kAddPDFExportStyleCmdBoss));
    InterfacePtr<IPDFExportPrefs> prefs(command, IID_IPDFEXPORTPREFS);
    if (!prefs->ReadJobOptionsFile(path))
        return 0;
    const std::string written = prefs->GetJobOptions();
    prefs->SetJobOptions(written);
    if (prefs->GetJobOptions() != written) {
        std::fprintf(stderr, "settings read back differ from the settings written\n");
        std::abort();
    }

    InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<IPDFExportStyleList> list(workspace, IID_IPDFEXPORTSTYLELIST);
    const PMString name("Fuzzed preset");
    if (list->AddStyle(name, prefs.get()) == UIDRef::gNull)
        return 0;
    ArdoPdfPresets presets(L"Fuzzed preset");
    const int32_t version = presets.GetInDesignVersion();
    if (version < -1) {
        std::fprintf(stderr, "a version below -1 was read\n");
        std::abort();
    }
    list->DeleteStyle(name);
    return 0;
}
