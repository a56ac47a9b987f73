#pragma once

// A math item's script properties: whether it holds a formula ('Twar') and
// the formula's source ('Twas').

#include "IScriptProvider.h"

class ArdoMathmlScriptProvider final : public CScriptProvider {
public:
    explicit ArdoMathmlScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;
};
