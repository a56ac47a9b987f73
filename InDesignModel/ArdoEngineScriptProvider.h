#pragma once

// The engine's document transfer as script properties of a document, so a
// script (or the host shell's requests) can run it on the front document:
// 'Tweb' set to a boolean puts the document back to the server (true keeps
// it open); 'Twev' makes the document's preview PDF and uploads it: a get
// answers the preview's file name, a set to a user id uploads it for that
// user. A failure answers the server's code and text.

#include "IScriptProvider.h"

class ArdoEngineScriptProvider final : public CScriptProvider {
public:
    explicit ArdoEngineScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;
};
