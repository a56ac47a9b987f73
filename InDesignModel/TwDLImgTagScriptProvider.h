#pragma once

// A page item's script properties: the fields of its editorial record
// ('Twaa' to 'Twao' but 'Twak'). Each access loads the record and lets it
// go at the end, so that a set is written back once; the EI id is written
// at once. Setting 'Twaj' places the item as a new EI taken from a library.

#include "IScriptProvider.h"

class TwDLImgTagScriptProvider final : public CScriptProvider {
public:
    explicit TwDLImgTagScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;
};
