#pragma once

// Error strings. A plug-in owns the error codes of its prefix (its plug-in
// id and the 255 codes after it) and names them through an error-string
// service: a boss offering kErrorStringService (the host's provider,
// kErrorStringProviderImpl) with an IErrorStringService. When an error code
// is set without a text (ErrorUtils::PMSetGlobalErrorCode), the host asks
// the service that owns the code for the text that
// ErrorUtils::PMGetGlobalErrorString answers.
//
// CErrorStringService is the usual service: constructed with the plug-in's
// prefix and the id of one of its error-string tables, it answers the texts
// of that table. A plug-in lists its tables with ErrorStringTableRegistration
// at namespace scope.

#include "CPMUnknown.h"
#include "HostIds.h"
#include "PMString.h"

#include <string>
#include <utility>
#include <vector>

inline constexpr PMIID IID_IERRORSTRINGSERVICE{0x7F00F7};
inline constexpr ServiceID kErrorStringService{0x7F03F7};
inline constexpr ImplementationID kErrorStringProviderImpl{0x7F02F7};

class IErrorStringService : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_IERRORSTRINGSERVICE;

    // The first code of the service's range.
    virtual PluginID GetPrefix() const = 0;
    // True when the code lies in the service's range.
    virtual bool OwnsError(ErrorCode code) const = 0;
    // The code's text; false when the service has none.
    virtual bool GetErrorString(ErrorCode code, PMString& text) const = 0;
};

// One error-string table of a plug-in: its prefix, its id and the texts of
// its codes.
struct ErrorStringTable {
    PluginID prefix;
    int32_t tableId = 0;
    std::vector<std::pair<ErrorCode, std::string>> texts;  // UTF-8
};

// Lists a table with the host while the module is loaded.
class ErrorStringTableRegistration {
public:
    explicit ErrorStringTableRegistration(const ErrorStringTable& table);
    ~ErrorStringTableRegistration();
    ErrorStringTableRegistration(const ErrorStringTableRegistration&) = delete;
    ErrorStringTableRegistration& operator=(const ErrorStringTableRegistration&) = delete;

private:
    const ErrorStringTable* fTable;
};

// The text of a code in the listed table (prefix, table id); false when the
// table or the code is not listed.
bool HostFindErrorString(PluginID prefix, int32_t tableId, ErrorCode code, std::string& text);

class CErrorStringService : public CPMUnknown<IErrorStringService> {
public:
    CErrorStringService(IPMUnknown* boss, PluginID prefix, int32_t tableId)
        : CPMUnknown<IErrorStringService>(boss), fPrefix(prefix), fTableId(tableId)
    {
    }

    PluginID GetPrefix() const override { return fPrefix; }
    bool OwnsError(ErrorCode code) const override
    {
        const int64_t first = static_cast<int64_t>(fPrefix.Get());
        return code >= first && code <= first + 0xFF;
    }
    bool GetErrorString(ErrorCode code, PMString& text) const override
    {
        std::string found;
        if (!OwnsError(code) || !HostFindErrorString(fPrefix, fTableId, code, found))
            return false;
        text = PMString(found.c_str(), PMString::kDontTranslateDuringCall);
        return true;
    }

private:
    PluginID fPrefix;
    int32_t fTableId;
};
