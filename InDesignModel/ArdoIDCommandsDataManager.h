#pragma once

// The per-document store of ArdoModel's command data (not saved: the data
// lives as long as the document is open).

#include "CPMUnknown.h"
#include "IArdoIDCommandsDataManager.h"

#include <map>
#include <memory>

class ArdoIDCommandsDataManager : public CPMUnknown<IArdoIDCommandsDataManager> {
public:
    explicit ArdoIDCommandsDataManager(IPMUnknown* boss);
    ~ArdoIDCommandsDataManager() override;

    int32_t AddCommandData(ArdoIDCommandData* data) override;
    ArdoIDCommandData* GetCommandData(int32_t number) const override;

private:
    std::map<int32_t, std::unique_ptr<ArdoIDCommandData>> fData;
    int32_t fLastNumber = 0;
};
