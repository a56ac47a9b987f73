#pragma once

// Ghostscript inside the process. The image library renders PostScript, EPS
// and PDF by handing a Ghostscript command line to its PostScript-delegate
// entry point; each plug-in points that entry point at
// TwInvokePostscriptDelegate, which runs the command line through the
// interpreter library's published API instead of starting a program.

// The image library's C interface, in the namespace its C++ interface gives
// it (a file may include both).
#include <Magick++/Include.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Runs `command` (the image library's quoting; its first word names the
// interpreter) in a fresh interpreter instance. 1 when the interpreter ended
// normally or was told to quit early, 0 otherwise; failures are recorded in
// `exception` as delegate errors and logged in the image library's event log.
// While the interpreter library cannot be loaded every call answers 0 and
// records nothing; a later call tries again.
int TwInvokePostscriptDelegate(unsigned int verbose, const char* command, MagickLib::ExceptionInfo* exception);

// Points the image library's PostScript-delegate entry point at
// TwInvokePostscriptDelegate. The first module to do so in the process owns
// the redirection; true when this module owns it. Restoring gives the entry
// point back to the image library when this module owns it.
bool TwRedirectPostscriptDelegate();
void TwRestorePostscriptDelegate();

// One loaded interpreter library: the library file and its five entry points
// are looked up on the first call that finds them and kept from then on.
class TwGhostscriptLoader {
public:
    // `paths` gives the library files to try, in order, at each load attempt.
    explicit TwGhostscriptLoader(std::function<std::vector<std::string>()> paths);
    TwGhostscriptLoader(const TwGhostscriptLoader&) = delete;
    TwGhostscriptLoader& operator=(const TwGhostscriptLoader&) = delete;
    // The library stays loaded.
    ~TwGhostscriptLoader() = default;

    int Invoke(unsigned int verbose, const char* command, MagickLib::ExceptionInfo* exception);

private:
    bool Load();

    using NewInstance = int (*)(void** instance, void* callerHandle);
    using InitWithArgs = int (*)(void* instance, int argc, char** argv);
    using RunString = int (*)(void* instance, const char* text, int userErrors, int* exitCode);
    using Exit = int (*)(void* instance);
    using DeleteInstance = void (*)(void* instance);

    std::function<std::vector<std::string>()> fPaths;
    std::mutex fLoading;
    void* fModule = nullptr;
    Exit fExit = nullptr;
    InitWithArgs fInitWithArgs = nullptr;
    NewInstance fNewInstance = nullptr;
    RunString fRunString = nullptr;
    DeleteInstance fDeleteInstance = nullptr;
};
