#pragma once

// A page's script property 'Twau': the page's whole data blob (header and
// payload) as a byte stream, read and written as it is.

#include "IScriptProvider.h"

class ArdoPageScriptProvider final : public CScriptProvider {
public:
    explicit ArdoPageScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;
};
