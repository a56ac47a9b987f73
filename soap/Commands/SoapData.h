#pragma once

// The base of the records that travel inside the parameters and results of
// server commands: a field array (tws__array) addressed by index.
//
// A record is either made fresh with its full number of empty fields (in a
// SOAP context, which then owns the array, or on the heap, owned by the
// record), or wraps an array that came in a reply or inside another record
// (not owned: valid only as long as that array).
//
// Field access follows the typed access of tws__array: a missing, empty or
// differently typed field reads as 0, false, 0.0, empty text or null, and
// setters do nothing at a position beyond the record's fields.

#include "soapH.h"

#include <cstdint>
#include <string>

class TwFile;

class SoapData {
public:
    // A fresh record of `fieldCount` empty fields: in `context` (not owned),
    // or on the heap (owned) without one.
    explicit SoapData(int fieldCount, struct soap* context = nullptr);
    // Wraps an existing array (not owned); the context is the array's.
    explicit SoapData(tws__array* array);
    virtual ~SoapData();

    SoapData(const SoapData&) = delete;
    // The only copy: shares the other's array when it lives in a SOAP
    // context, else takes a deep copy of it (owned).
    SoapData& operator=(const SoapData& other);

    // Fills the empty fields with empty items and returns the array (null
    // without one): every field then goes on the wire.
    tws__array* GetPreparedArray();

    tws__array* GetArray() const { return fArray; }
    struct soap* GetContext() const { return fContext; }
    bool OwnsArray() const { return fOwnsArray; }
    int GetFieldCount() const { return fArray != nullptr ? fArray->__sizeitem : 0; }

    // Typed fields by index.
    xsd__anyType* GetValueField(uint64_t field) const;
    int GetIntField(uint64_t field) const;
    bool GetBoolField(uint64_t field) const;
    double GetDoubleField(uint64_t field) const;
    std::wstring GetStringField(uint64_t field) const;
    std::string GetCStringField(uint64_t field) const;
    std::string GetDateTimeField(uint64_t field) const;
    std::string GetDateField(uint64_t field) const;
    std::wstring GetAttachedFileNameField(uint64_t field) const;
    const unsigned char* GetBinaryField(uint64_t field, int& size) const;
    tws__array* GetArrayField(uint64_t field) const;
    // Number of items of the nested array in the field (0 without one).
    int GetArrayFieldCount(uint64_t field) const;
    // Wraps item `index` of the nested array in the field into `record` (by
    // assignment); false when the list or the item is missing or the item
    // is not an array (the record is then unchanged).
    bool GetRecordField(uint64_t field, int index, SoapData& record) const;

    void SetIntField(uint64_t field, int value);
    void SetBoolField(uint64_t field, bool value);
    void SetDoubleField(uint64_t field, double value);
    void SetFloatField(uint64_t field, float value);
    void SetStringField(uint64_t field, const std::wstring& value);
    void SetCStringField(uint64_t field, const std::string& value);
    void SetDateField(uint64_t field, const std::string& value);
    void SetBinaryField(uint64_t field, const unsigned char* bytes, int size);
    // A copy of any value.
    void SetValueField(uint64_t field, const xsd__anyType* value);
    // The file travels as an attachment; the transfer takes the TwFile.
    void SetAttachedFileField(uint64_t field, TwFile* file, const std::string& type, const std::wstring& name);
    // Appends the record's prepared array to the list in the field (made on
    // first use).
    void AppendRecordField(uint64_t field, SoapData& record);

private:
    tws__array* fArray = nullptr;
    struct soap* fContext = nullptr;
    bool fOwnsArray = false;
};
