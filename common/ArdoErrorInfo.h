#pragma once

// One (code, text) entry of a server reply's information list. The error
// dialog lists the texts of a report's entries for the developer.

#include <string>

class ArdoErrorInfo {
public:
    ArdoErrorInfo(int code = 0, std::wstring text = std::wstring());
    virtual ~ArdoErrorInfo();

    ArdoErrorInfo(const ArdoErrorInfo&) = default;
    ArdoErrorInfo& operator=(const ArdoErrorInfo&) = default;

    int GetCode() const { return fCode; }
    const std::wstring& GetText() const { return fText; }

private:
    int fCode;
    std::wstring fText;
};
