#pragma once

// A document's script property 'Twat': the whole document data blob
// (header and payload) as a byte stream, read and written as it is.

#include "IScriptProvider.h"

class ArdoDocScriptProvider final : public CScriptProvider {
public:
    explicit ArdoDocScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;
};
