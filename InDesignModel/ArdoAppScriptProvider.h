#pragma once

// The application's script properties: two session settings, read only
// ('Twap': server preference 64, 'Twaq': the math-formula editor's
// address), and 'Twen', set only: an engine request for the command code
// set, answered as the server's would be (the answer goes to the log).

#include "IScriptProvider.h"

class ArdoAppScriptProvider final : public CScriptProvider {
public:
    explicit ArdoAppScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;

private:
    static ErrorCode RequestEngineCommand(ScriptRequest& request);
};
