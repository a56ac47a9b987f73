/*
 * Owns command data objects and finds them again by the number each was given when added.
 */
#include "ArdoIDCommandsDataManager.h"

#include "ImplementationRegistry.h"

ArdoIDCommandsDataManager::ArdoIDCommandsDataManager(IPMUnknown* boss) : CPMUnknown(boss) {}

ArdoIDCommandsDataManager::~ArdoIDCommandsDataManager() = default;

int32_t ArdoIDCommandsDataManager::AddCommandData(ArdoIDCommandData* data)
{
    // Incremented before use, so numbering starts at 1; the map now owns the object.
    fData[++fLastNumber].reset(data);
    return fLastNumber;
}

ArdoIDCommandData* ArdoIDCommandsDataManager::GetCommandData(int32_t number) const
{
    const auto found = fData.find(number);
    return found == fData.end() ? nullptr : found->second.get();
}

CREATE_PMINTERFACE(ArdoIDCommandsDataManager, kArdoIDCommandsDataManagerImpl.Get());
