#pragma once

// ArdoUI's error-string service: the host asks it for the texts of the
// error codes of ArdoUI's prefix (its table 650).

#include "IErrorStringService.h"

class TwDLStringService final : public CErrorStringService {
public:
    explicit TwDLStringService(IPMUnknown* boss);
    ~TwDLStringService() override;
};
