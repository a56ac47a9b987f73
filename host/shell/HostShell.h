#pragma once

// The shell's command line: the plug-ins to load, then steps done in order
// between start-up and shutdown.

#include <string>
#include <vector>

struct HostShellOptions {
    std::vector<std::string> plugins;  // empty: ArdoModel.so and ArdoUI.so from the plug-in folder
    std::string pluginDir;
    bool noPlugins = false;
    bool help = false;
    std::string requests;  // script requests while serving (empty: none)
    std::string answers;
    // The windows (see HostWindow.h): after the steps, until the user
    // quits; with a screenshot folder, until the pictures are written.
    bool windowed = false;
    std::string input;
    std::string screenshotDir;

    struct Step {
        enum Kind {
            kIdlePasses,
            kIdleFor,
            kServe,
            kNew,
            kDemo,
            kOpen,
            kSave,
            kSaveAs,
            kClose,
            kDump,
            kStructure,
            kListImplementations,
            kScript,
            kDeleteItems,
            kReadImage,
            kMenu,
            kDeleteText
        } kind;
        std::string argument;
        unsigned number = 0;
    };
    std::vector<Step> steps;
};

// False with a message for an unknown option or a missing or bad argument.
bool ParseHostShellOptions(const std::vector<std::string>& args, HostShellOptions& options, std::string& error);

const char* HostShellUsage();

// Runs a session with the options; answers the exit status (0 success, 1
// when a plug-in could not be loaded or a step failed).
int RunHostShell(const HostShellOptions& options);
