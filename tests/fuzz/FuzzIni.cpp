// The INI reader of the configuration files: the input is one file, the
// client configuration, the older preferences file (migrated into a new
// client configuration) or the machine configuration, chosen by its first
// byte. The configuration is read, completed and written back, and every
// getter is asked; what was written must read back.

#include "ArdoClientConfig.h"
#include "ArdoMachineConfig.h"
#include "FuzzSupport.h"
#include "TwUTF8Conv.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

void AskEverything(const ArdoClientConfig& config)
{
    (void)config.GetHost();
    (void)config.GetPort();
    (void)config.GetLocalPort1();
    (void)config.GetLocalPort2();
    (void)config.GetLocalPath();
    (void)config.GetDownloadPath();
    (void)config.GetEngineMode();
    (void)config.GetEngineHost();
    (void)config.GetEnginePort();
    (void)config.GetEngineUserName();
    (void)config.GetEnginePassword();
    (void)config.GetCrashReportUrl();
    (void)config.GetAutologinUsername();
    (void)config.GetReimportImages();
    (void)config.GetReimportPath();
    (void)config.GetLastDirForEditFile();
    (void)config.GetDefaultApp(L"indd");
    (void)config.GetMessageChoice(L"1");
    (void)config.GetConnectTimeout();
    (void)config.GetReceiveTimeout();
    (void)config.GetMaxReplySize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const uint8_t mode = input.Byte() % 3;
    const std::string folder = ardofuzz::FreshFolder("config");
    const std::wstring wideFolder = TwUTF8Conv::Wide(folder);
    const char* const names[] = {ArdoClientConfig::kFileName, ArdoClientConfig::kLegacyFileName, "ArdoMachine.cfg"};
    ardofuzz::WriteFile(folder + "/" + names[mode], input.Here(), input.Left());

    try {
        if (mode == 2) {
            ArdoMachineConfig machine(wideFolder);
            const std::wstring uid = machine.GetUID();
            ArdoMachineConfig again(wideFolder);
            if (again.GetUID() != uid) {
                std::fprintf(stderr, "the machine identifier did not read back\n");
                std::abort();
            }
            return 0;
        }
        ArdoClientConfig config(wideFolder);
        AskEverything(config);
        // A value taken from the file goes back in through a setter.
        config.SetDefaultApp(L"pdf", config.GetHost());
        config.SetLastDirForEditFile(config.GetLocalPath());
        ArdoClientConfig again(wideFolder);
        if (again.GetHost() != config.GetHost() || again.GetPort() != config.GetPort()
            || again.GetDefaultApp(L"pdf") != config.GetDefaultApp(L"pdf")
            || again.GetLastDirForEditFile() != config.GetLastDirForEditFile()) {
            std::fprintf(stderr, "the client configuration did not read back\n");
            std::abort();
        }
    } catch (const std::exception&) {
        // A malformed file is refused with an exception: that is the reader's answer.
    }
    return 0;
}
