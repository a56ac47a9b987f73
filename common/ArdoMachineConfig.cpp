/*
 * Keeps an identifier for the machine in ArdoMachine.cfg, creating and saving one when the file
 * has none. Both constructors go through Load and leave a value under UidKey, which GetUID relies
 * on. UseDefaultsOnError supplies a second way to build the object that does not write the file.
 */
#include "ArdoMachineConfig.h"

#include "ArdoConfigInstance.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <boost/filesystem/operations.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace {

const ArdoIniTree::path_type& UidKey()
{
    static const ArdoIniTree::path_type key = ArdoIniKey(L"MACHINE", L"UID");
    return key;
}

ArdoConfigInstance<ArdoMachineConfig> gMachineConfig;

std::wstring MachineConfigFolder() { return TwBytesToWidePath(TwGetConfigFolder()); }

}  // namespace

ArdoMachineConfig& ArdoMachineConfig::GetInstance()
{
    return gMachineConfig.Get([] { return new ArdoMachineConfig(MachineConfigFolder()); });
}

bool ArdoMachineConfig::UseDefaultsOnError()
{
    // The second factory passes KeepFile and so selects the constructor that tolerates a file it
    // cannot read.
    return gMachineConfig.GetOrFallback([] { return new ArdoMachineConfig(MachineConfigFolder()); },
                                   [] { return new ArdoMachineConfig(MachineConfigFolder(), KeepFile{}); },
                                   L"The machine configuration",
                                   L"the file is left as it is and this run uses a temporary identifier.");
}

ArdoMachineConfig::ArdoMachineConfig(const std::wstring& folder)
    : fFilePath(TwWidePath(folder) / "ArdoMachine.cfg")
{
    Load();
}

// fSaves is cleared before the body calls Load, so an identifier made there stays in memory. A
// readable file with an identifier is still used.
ArdoMachineConfig::ArdoMachineConfig(const std::wstring& folder, KeepFile)
    : fFilePath(TwWidePath(folder) / "ArdoMachine.cfg"), fSaves(false)
{
    try {
        Load();
    } catch (const std::exception&) {
        // What could not be read is left alone; this run has its own identifier.
        fTree.clear();
        fTree.put(UidKey(), MakeIdentifier());
    }
}

void ArdoMachineConfig::Load()
{
    if (boost::filesystem::exists(fFilePath))
        ArdoReadIniFile(fFilePath, fTree);
    // A missing file, a missing key and an empty value all lead to a new identifier.
    if (!ArdoIniGetText(fTree, UidKey(), L"").empty())
        return;
    ArdoIniPutText(fTree, UidKey(), MakeIdentifier());
    // Writes the whole tree, so other keys read from the file are kept. A failure here throws out
    // of Load.
    if (fSaves)
        ArdoWriteIniFile(fFilePath, fTree);
}

std::wstring ArdoMachineConfig::GetUID() const
{
    // get throws when the key is missing, so a change to the constructors must keep it filled.
    return fTree.get<std::wstring>(UidKey());
}

std::wstring ArdoMachineConfig::MakeIdentifier()
{
    boost::uuids::random_generator generator;
    return boost::uuids::to_wstring(generator());
}
