#pragma once

// The machine identifier, kept in "ArdoMachine.cfg" in the profile folder
// (section MACHINE, key UID): a random version-4 UUID in lower-case text,
// made once per profile and then read at every start. Other keys of the file
// are kept.

#include "ArdoIniFile.h"

#include <boost/filesystem/path.hpp>

#include <string>

class ArdoMachineConfig {
public:
    // The plug-in's instance over the profile folder, made and loaded on the
    // first call. A failure (a malformed file, a file that cannot be written,
    // no random source) leaves the call with its exception and no instance;
    // the next call tries again, unless UseDefaultsOnError has run.
    static ArdoMachineConfig& GetInstance();

    // For the plug-in's start: makes the instance; when that fails, logs the
    // error and makes an instance that keeps the file as it is on disk (it
    // reads what it can and never writes), with a new identifier for this run
    // when the file holds none. Returns false in that case.
    static bool UseDefaultsOnError();

    // The configuration in `folder` (the profile folder for the instance):
    // loads it at once.
    explicit ArdoMachineConfig(const std::wstring& folder);
    virtual ~ArdoMachineConfig() = default;

    ArdoMachineConfig(const ArdoMachineConfig&) = delete;
    ArdoMachineConfig& operator=(const ArdoMachineConfig&) = delete;

    // Reads the file when it exists; when the identifier is missing or empty,
    // makes a new one and writes the file.
    void Load();

    // The identifier; Boost.PropertyTree's ptree_bad_path ("No such node")
    // when the key is missing.
    std::wstring GetUID() const;

    // A new random version-4 UUID in its 36-character lower-case form.
    static std::wstring MakeIdentifier();

private:
    struct KeepFile {};
    ArdoMachineConfig(const std::wstring& folder, KeepFile);

    boost::filesystem::path fFilePath;
    ArdoIniTree fTree;
    bool fSaves = true;  // false: the file on disk is never written
};
