#pragma once

// The server's records (SDCE, SDInfoDoc, SDFilter ...): one class per record,
// made from the catalogue in ArdoRecordTable.def. Each class derives from
// SoapData, fixes the number of fields a fresh record has and names the
// typed accessors of its fields; it holds nothing but the field array.
//
// A record made fresh has its full number of empty fields and is filled by
// setters, then handed to a command (which copies its fields into the
// request). A record wrapping an array of a reply (or filled from one by an
// element getter) is valid only as long as that reply. Reading never fails:
// a missing, empty or differently typed field reads as 0, false, 0.0, empty
// text or null.
//
// Lists of records are read by index: construct an element record, then
//     for (int i = 0; i < doc.GetInfoPagesCount(); ++i)
//         if (doc.GetInfoPages(i, page)) ...
// An element getter returns false (and leaves the record as it was) for a
// missing list, an index beyond it or an element that is not a record.

#include "SoapData.h"

#include <string>

class SOAuxData;
class TwFile;

namespace ardorecords {

// Item `index` of the int list in `field` (0 when missing).
int GetListInt(const SoapData& record, uint64_t field, int index);
void AppendListInt(SoapData& record, uint64_t field, int value);
// Two parallel int lists read as pairs: the count is the smaller of the two
// (0 when either is missing); a pair beyond one list reads 0 there.
int GetPairCount(const SoapData& record, uint64_t first, uint64_t second);
bool GetPair(const SoapData& record, uint64_t first, uint64_t second, int index, int& a, int& b);
// Sets the text and renames the attachment in `fileField`, when there is one.
void SetRenamingText(SoapData& record, uint64_t field, uint64_t fileField, const std::wstring& text);
// Attaches the file and writes its own name (last path component) into
// `nameField`.
void SetNamedFile(SoapData& record, uint64_t field, uint64_t nameField, TwFile* file, const std::string& type,
                  const std::wstring& name);

}  // namespace ardorecords

#define ARDO_RECORD_BODY(Class, count)                                                                  \
    class Class : public SoapData {                                                                     \
    public:                                                                                             \
        static constexpr int kFieldCount = count;
#define ARDO_RECORD_FRESH(Class) \
    explicit Class(struct soap* context = nullptr) : SoapData(kFieldCount, context) {}
#define ARDO_RECORD_WRAP(Class) \
    explicit Class(tws__array* array) : SoapData(array) {}

#define ARDO_RECORD(Class, count) ARDO_RECORD_BODY(Class, count) ARDO_RECORD_FRESH(Class) ARDO_RECORD_WRAP(Class)
#define ARDO_REQUEST_RECORD(Class, count) ARDO_RECORD_BODY(Class, count) ARDO_RECORD_FRESH(Class)
#define ARDO_REPLY_RECORD(Class)   \
    class Class : public SoapData { \
    public:                         \
        ARDO_RECORD_WRAP(Class)
#define ARDO_PRESET_RECORD(Class, count, field, value)                                                  \
    ARDO_RECORD_BODY(Class, count)                                                                      \
    explicit Class(struct soap* context = nullptr) : SoapData(kFieldCount, context) { SetIntField(field, value); } \
    ARDO_RECORD_WRAP(Class)
#define ARDO_END_RECORD \
    }                   \
    ;

#define ARDO_PLAIN_FIELD(Name, k, Type, Getter, Setter) \
    Type Get##Name() const { return Getter(k); }         \
    void Set##Name(const Type& value) { Setter(k, value); }
#define ARDO_INT(Name, k) ARDO_PLAIN_FIELD(Name, k, int, GetIntField, SetIntField)
#define ARDO_BOOL(Name, k) ARDO_PLAIN_FIELD(Name, k, bool, GetBoolField, SetBoolField)
#define ARDO_DOUBLE(Name, k) ARDO_PLAIN_FIELD(Name, k, double, GetDoubleField, SetDoubleField)
#define ARDO_TEXT(Name, k) ARDO_PLAIN_FIELD(Name, k, std::wstring, GetStringField, SetStringField)
#define ARDO_CTEXT(Name, k) ARDO_PLAIN_FIELD(Name, k, std::string, GetCStringField, SetCStringField)
#define ARDO_DATE(Name, k) ARDO_PLAIN_FIELD(Name, k, std::string, GetDateField, SetDateField)
#define ARDO_INT_AS_BOOL(Name, k)                               \
    bool Get##Name() const { return GetIntField(k) != 0; }      \
    void Set##Name(int value) { SetIntField(k, value); }
#define ARDO_INT_AS_DOUBLE(Name, k)                                        \
    double Get##Name() const { return static_cast<double>(GetIntField(k)); } \
    void Set##Name(int value) { SetIntField(k, value); }
#define ARDO_VALUE(Name, k)                                          \
    xsd__anyType* Get##Name() const { return GetValueField(k); }     \
    void Set##Name(const xsd__anyType* value) { SetValueField(k, value); }
#define ARDO_BINARY(Name, k)                                                                   \
    const unsigned char* Get##Name(int& size) const { return GetBinaryField(k, size); }       \
    void Set##Name(const unsigned char* bytes, int size) { SetBinaryField(k, bytes, size); }
// The transfer takes the file (and deletes it).
#define ARDO_FILE_NAME_GETTER(Name, k) \
    std::wstring Get##Name##AttachedName() const { return GetAttachedFileNameField(k); }
#define ARDO_FILE(Name, k, label)                                                     \
    ARDO_FILE_NAME_GETTER(Name, k)                                                    \
    void Set##Name(TwFile* file, const std::wstring& name = std::wstring())           \
    {                                                                                 \
        SetAttachedFileField(k, file, label, name);                                   \
    }
#define ARDO_FILE_TYPED(Name, k)                                                                  \
    ARDO_FILE_NAME_GETTER(Name, k)                                                                \
    void Set##Name(TwFile* file, const std::string& type, const std::wstring& name = std::wstring()) \
    {                                                                                             \
        SetAttachedFileField(k, file, type, name);                                                \
    }
#define ARDO_FILE_NAMED(Name, k, label, nameField)                                    \
    ARDO_FILE_NAME_GETTER(Name, k)                                                    \
    void Set##Name(TwFile* file, const std::wstring& name = std::wstring())           \
    {                                                                                 \
        ardorecords::SetNamedFile(*this, k, nameField, file, label, name);            \
    }
#define ARDO_TEXT_RENAMING(Name, k, fileField)                                                      \
    std::wstring Get##Name() const { return GetStringField(k); }                                   \
    void Set##Name(const std::wstring& value) { ardorecords::SetRenamingText(*this, k, fileField, value); }
#define ARDO_LIST(Name, k, Element)                                                          \
    int Get##Name##Count() const { return GetArrayFieldCount(k); }                           \
    bool Get##Name(int index, Element& record) const { return GetRecordField(k, index, record); } \
    void Add##Name(Element& record) { AppendRecordField(k, record); }
#define ARDO_INT_PAIRS(Name, k1, k2)                                                        \
    int Get##Name##Count() const { return ardorecords::GetPairCount(*this, k1, k2); }       \
    bool Get##Name(int index, int& first, int& second) const                                \
    {                                                                                       \
        return ardorecords::GetPair(*this, k1, k2, index, first, second);                   \
    }                                                                                       \
    void Add##Name(int first, int second)                                                   \
    {                                                                                       \
        ardorecords::AppendListInt(*this, k1, first);                                       \
        ardorecords::AppendListInt(*this, k2, second);                                      \
    }
#define ARDO_EXTRA(...) __VA_ARGS__

#include "ArdoRecordTable.def"
#include "ArdoRecordTableUndef.h"
#undef ARDO_RECORD_BODY
#undef ARDO_RECORD_FRESH
#undef ARDO_RECORD_WRAP
#undef ARDO_PLAIN_FIELD
#undef ARDO_FILE_NAME_GETTER
