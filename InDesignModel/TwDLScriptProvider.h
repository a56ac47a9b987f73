#pragma once

// The script properties of text: the insertion-point id of the text's
// first character ('Twav') and its tag ('Twtg', five texts: name, object
// type, object id, tag index and "0").

#include "IScriptProvider.h"

#include <string>

class TwDLScriptProvider final : public CScriptProvider {
public:
    explicit TwDLScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}
    void GetScriptElements(std::vector<ScriptElement>& elements) const override;
    ErrorCode AccessProperty(ScriptRequest& request) override;

    // What the last tag set stored (read by nothing else).
    const std::wstring& GetStoredText() const { return fText; }
    int32_t GetStoredValue(int index) const { return fValues[index]; }

private:
    ErrorCode AccessInsPoint(ScriptRequest& request);
    ErrorCode AccessTag(ScriptRequest& request);

    std::wstring fText;
    int32_t fValues[4] = {0, 0, 0, 0};
};
