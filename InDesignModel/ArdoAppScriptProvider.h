#pragma once

// The application's script properties: two session settings, read only
// ('Twap': server preference 64, 'Twaq': the math-formula editor's
// address).

#include "IScriptProvider.h"

class ArdoAppScriptProvider final : public CScriptProvider {
public:
    explicit ArdoAppScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;
};
