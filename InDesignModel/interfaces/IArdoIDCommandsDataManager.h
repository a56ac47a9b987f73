#pragma once

// The data of ArdoModel's commands, kept per document so that a command's
// notification (and the host's copies of it for undo and redo) carries only
// the data's number.

#include "IPMUnknown.h"
#include "TwModelIDs.h"

#include <cstdint>

// The data of one command.
class ArdoIDCommandData {
public:
    virtual ~ArdoIDCommandData() = default;
    // 0 new; 1 after the first broadcast; 2 for a later broadcast on undo,
    // 3 on redo.
    int32_t GetState() const { return fState; }
    void SetState(int32_t state) { fState = state; }

private:
    int32_t fState = 0;
};

class IArdoIDCommandsDataManager : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IARDOIDCOMMANDSDATAMANAGER;
    // Keeps the data (ownership passes) under the next number: 1 for the
    // first data of a document; numbers are never reused.
    virtual int32_t AddCommandData(ArdoIDCommandData* data) = 0;
    // The data of the number; null for a number never handed out.
    virtual ArdoIDCommandData* GetCommandData(int32_t number) const = 0;
};
