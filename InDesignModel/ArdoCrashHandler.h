#pragma once

// ArdoModel's crash reports. Once installed, a fatal signal (segmentation
// fault, bus error, illegal instruction, arithmetic error, abort) writes one
// text report into the report folder before the process ends with that
// signal: the signal, the faulting address, the process and thread, the raw
// frame addresses and then the symbolised back trace. The handler stays
// installed for the life of the process.
//
// The report's first part is written with async-signal-safe calls only; the
// symbolised back trace, which is not, comes last, so a crash while it is
// made still leaves the first part on disk.

#include <string>

class ArdoCrashHandler {
public:
    // Installs the handler for every fatal signal; reports go into `folder`
    // (which should exist; a report that cannot be created is skipped). A
    // later call replaces the folder.
    static void Install(const std::string& folder);
    // Puts back the actions the signals had before Install. For a plug-in
    // file that is unloaded: its handler must not outlive its code.
    static void Uninstall();
    // The folder of the installed handler (empty before Install).
    static std::string GetFolder();
};
