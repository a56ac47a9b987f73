#pragma once

// The client's server commands (SCCheckOut, SCGetCE, SCImportBinaries ...):
// one class per command, made from the catalogue in
// ArdoServerCommandTable.def. Each class fixes its code and its number of
// parameter slots, writes the fixed values of a fresh request, and names a
// setter per slot and a getter per result; it holds nothing but what
// SoapCommand holds.
//
//     SCCheckOut command;
//     command.SetReadOnly(true);
//     command.AddPageId(pageId);
//     command.SetClientKind(ArdoLoginData::GetClientType());
//     ArdoServerCall call;
//     if (call.Execute(command, nullptr, true)) {
//         SDInfoDoc doc;
//         for (int i = 0; i < command.GetInfoDocCount(); ++i)
//             if (command.GetInfoDoc(i, doc)) ...
//     }
//
// Records read from a reply are valid as long as the ArdoServerCall that
// received it; a server object from GetObject belongs to the caller.

#include "ArdoServerObjects.h"
#include "SoapCommand.h"

#include <memory>
#include <string>
#include <vector>

// The slot count of a command that sends no parameter array at all.
inline constexpr int kArdoNoParams = -1;

namespace ardocommands {

// A value a command writes into a request it makes itself.
struct SlotDefault {
    int slot = 0;
    bool isBool = false;
    int value = 0;
};

// Writes the fixed values into a fresh request.
void ApplyDefaults(SoapCommand& command, const std::vector<SlotDefault>& defaults);
// The server object of item `index` of the list at `position`, or null.
std::unique_ptr<SOBase> GetResultObject(const SoapCommand& command, uint64_t position, int index);
// Flat results: the record at `index` of the results.
bool GetFlatRecord(const SoapCommand& command, int index, SoapData& record);

}  // namespace ardocommands

#define ARDO_INT_DEFAULT(slot, value) ardocommands::SlotDefault{slot, false, value}
#define ARDO_BOOL_DEFAULT(slot, value) ardocommands::SlotDefault{slot, true, (value) ? 1 : 0}

// A fresh request gets its parameter slots (none for kArdoNoParams) and its
// fixed values; a request the command is given stays as it is.
#define ARDO_COMMAND(Class, code, name, slots, ...)                                          \
    class Class : public SoapCommand {                                                     \
    public:                                                                                \
        static constexpr int kCode = code;                                                 \
        static constexpr int kSlotCount = slots;                                           \
        static std::vector<ardocommands::SlotDefault> Defaults() { return {__VA_ARGS__}; } \
        explicit Class(tws__CRequest* request = nullptr) : SoapCommand(code, request)      \
        {                                                                                  \
            if (request == nullptr) {                                                      \
                if (kSlotCount != kArdoNoParams)                                           \
                    CreateParams(kSlotCount);                                              \
                ardocommands::ApplyDefaults(*this, Defaults());                            \
            }                                                                              \
        }                                                                                  \
        ~Class() override = default;
#define ARDO_END_COMMAND \
    }                    \
    ;

#define ARDO_SLOT_PLAIN(Name, k, Type, Setter) \
    void Set##Name(Type value) { Setter(k, value); }
#define ARDO_SLOT_INT(Name, k) ARDO_SLOT_PLAIN(Name, k, int, SetIntParam)
#define ARDO_SLOT_BOOL(Name, k) ARDO_SLOT_PLAIN(Name, k, bool, SetBoolParam)
#define ARDO_SLOT_DOUBLE(Name, k) ARDO_SLOT_PLAIN(Name, k, double, SetDoubleParam)
#define ARDO_SLOT_FLOAT(Name, k) ARDO_SLOT_PLAIN(Name, k, float, SetFloatParam)
#define ARDO_SLOT_TEXT(Name, k) ARDO_SLOT_PLAIN(Name, k, const std::wstring&, SetStringParam)
#define ARDO_SLOT_CTEXT(Name, k) ARDO_SLOT_PLAIN(Name, k, const std::string&, SetCStringParam)
#define ARDO_SLOT_DATE(Name, k) ARDO_SLOT_PLAIN(Name, k, const std::string&, SetDateParam)
#define ARDO_SLOT_BINARY(Name, k) \
    void Set##Name(const unsigned char* bytes, int size) { SetBinaryParam(k, bytes, size); }
#define ARDO_SLOT_INT_LIST(Name, k) \
    void Add##Name(int value) { AppendIntParam(k, value); }
#define ARDO_SLOT_RECORDS(Name, k, Record) \
    void Add##Name(Record& record) { AddRecordParam(k, record); }
#define ARDO_SLOT_RECORD(Name, k, Record) \
    void Set##Name(Record& record) { SetRecordParam(k, record); }
#define ARDO_SLOT_FILE(Name, k, kind)                                                                     \
    void Set##Name(TwFile* file, const std::wstring& name = std::wstring()) { SetAttachedFileParam(k, file, kind, name); }
#define ARDO_SLOT_FILE_TYPED(Name, k)                                                 \
    void Set##Name(TwFile* file, const std::string& kind, const std::wstring& name = std::wstring()) \
    {                                                                                 \
        SetAttachedFileParam(k, file, kind, name);                                    \
    }

#define ARDO_RESULT_INT(Name, p) \
    int Get##Name() const { return GetIntResult(p); }
#define ARDO_RESULT_BOOL(Name, p) \
    bool Get##Name() const { return GetBoolResult(p); }
#define ARDO_RESULT_TEXT(Name, p) \
    std::wstring Get##Name() const { return GetStringResult(p); }
#define ARDO_RESULT_FILE(Name, p) \
    std::wstring Get##Name() const { return GetAttachedFileNameResult(p); }
#define ARDO_RESULT_LIST(Name, p, Record)                      \
    int Get##Name##Count() const { return GetResultCount(p); } \
    bool Get##Name(int index, Record& record) const { return GetResultRecord(p, index, record); }
#define ARDO_RESULT_FLAT(Name, Record)                            \
    int Get##Name##Count() const { return GetResultItemCount(); } \
    bool Get##Name(int index, Record& record) const { return ardocommands::GetFlatRecord(*this, index, record); }
#define ARDO_RESULT_AT(Name, p, Record) \
    bool Get##Name(Record& record) const { return GetResultRecordAt(p, record); }
#define ARDO_RESULT_OBJECTS(Name, p)                           \
    int Get##Name##Count() const { return GetResultCount(p); } \
    std::unique_ptr<SOBase> Get##Name(int index) const { return ardocommands::GetResultObject(*this, p, index); }
#define ARDO_RESULT_INT_LIST(Name)                             \
    int Get##Name##Count() const { return GetResultCount(0); } \
    int Get##Name(int index) const { return GetResultListInt(index); }
#define ARDO_EXTRA(...) __VA_ARGS__

#include "ArdoServerCommandTable.def"

#undef ARDO_COMMAND
#undef ARDO_END_COMMAND
#undef ARDO_SLOT_PLAIN
#undef ARDO_SLOT_INT
#undef ARDO_SLOT_BOOL
#undef ARDO_SLOT_DOUBLE
#undef ARDO_SLOT_FLOAT
#undef ARDO_SLOT_TEXT
#undef ARDO_SLOT_CTEXT
#undef ARDO_SLOT_DATE
#undef ARDO_SLOT_BINARY
#undef ARDO_SLOT_INT_LIST
#undef ARDO_SLOT_RECORDS
#undef ARDO_SLOT_RECORD
#undef ARDO_SLOT_FILE
#undef ARDO_SLOT_FILE_TYPED
#undef ARDO_RESULT_INT
#undef ARDO_RESULT_BOOL
#undef ARDO_RESULT_TEXT
#undef ARDO_RESULT_FILE
#undef ARDO_RESULT_LIST
#undef ARDO_RESULT_FLAT
#undef ARDO_RESULT_AT
#undef ARDO_RESULT_OBJECTS
#undef ARDO_RESULT_INT_LIST
#undef ARDO_EXTRA
