/*
 * Gives a field array typed access and settles who frees it. Getters and setters pass on to
 * tws__array, which checks range and kind; what is added here is the answer for a record with no
 * array. An array in a SOAP context is left to that context, while a heap array made or cloned
 * here is deleted by the record. Nested records are read out by assignment and appended through
 * GetPreparedArray.
 */
#include "SoapData.h"

#include "TwFile.h"

SoapData::SoapData(int fieldCount, struct soap* context) : fContext(context)
{
    fArray = soap_new_tws__array(context);
    // Without a context the array is on the heap and the record must delete it. A failed
    // allocation leaves a record that reads as defaults and ignores writes.
    fOwnsArray = fArray != nullptr && context == nullptr;
    if (fArray != nullptr)
        fArray->Resize(fieldCount);
}

// fOwnsArray keeps its default of false. The array's context is remembered because assignment
// chooses by it between sharing and cloning.
SoapData::SoapData(tws__array* array) : fArray(array), fContext(array != nullptr ? array->soap : nullptr) {}

SoapData::~SoapData()
{
    if (fOwnsArray)
        delete fArray;
}

SoapData& SoapData::operator=(const SoapData& other)
{
    // Without this test a record that owns its array would delete it and then clone from it.
    if (this == &other)
        return *this;
    if (fOwnsArray)
        delete fArray;
    fArray = nullptr;
    fOwnsArray = false;
    fContext = other.fContext;
    if (other.fArray == nullptr)
        return *this;
    // Sharing means that a write through either record is seen by the other. A heap array may be
    // deleted by its owner at any time, hence the independent clone.
    if (other.fContext != nullptr) {
        fArray = other.fArray;
    } else {
        fArray = static_cast<tws__array*>(other.fArray->Clone(nullptr));
        fOwnsArray = fArray != nullptr;
    }
    return *this;
}

tws__array* SoapData::GetPreparedArray()
{
    if (fArray != nullptr)
        fArray->FillEmpty();
    return fArray;
}

xsd__anyType* SoapData::GetValueField(uint64_t field) const
{
    return fArray != nullptr ? fArray->GetItem(field) : nullptr;
}

int SoapData::GetIntField(uint64_t field) const { return fArray != nullptr ? fArray->GetInt(field) : 0; }

bool SoapData::GetBoolField(uint64_t field) const { return fArray != nullptr && fArray->GetBool(field); }

double SoapData::GetDoubleField(uint64_t field) const { return fArray != nullptr ? fArray->GetDouble(field) : 0.0; }

std::wstring SoapData::GetStringField(uint64_t field) const
{
    return fArray != nullptr ? fArray->GetString(field) : std::wstring();
}

std::string SoapData::GetCStringField(uint64_t field) const
{
    return fArray != nullptr ? fArray->GetCString(field) : std::string();
}

std::string SoapData::GetDateTimeField(uint64_t field) const
{
    return fArray != nullptr ? fArray->GetDateTime(field) : std::string();
}

std::string SoapData::GetDateField(uint64_t field) const
{
    return fArray != nullptr ? fArray->GetDate(field) : std::string();
}

std::wstring SoapData::GetAttachedFileNameField(uint64_t field) const
{
    return fArray != nullptr ? fArray->GetAttachedFileName(field) : std::wstring();
}

const unsigned char* SoapData::GetBinaryField(uint64_t field, int& size) const
{
    // Set here because GetBinary is not called without an array. The returned pointer leads into
    // the field's own bytes, so it must not be kept once the field changes or the array is freed.
    size = 0;
    return fArray != nullptr ? fArray->GetBinary(field, size) : nullptr;
}

tws__array* SoapData::GetArrayField(uint64_t field) const
{
    return fArray != nullptr ? fArray->GetArray(field) : nullptr;
}

int SoapData::GetArrayFieldCount(uint64_t field) const
{
    const tws__array* list = GetArrayField(field);
    return list != nullptr ? list->__sizeitem : 0;
}

bool SoapData::GetRecordField(uint64_t field, int index, SoapData& record) const
{
    const tws__array* list = GetArrayField(field);
    if (list == nullptr || index < 0)
        return false;
    tws__array* element = list->GetArray(static_cast<uint64_t>(index));
    if (element == nullptr)
        return false;
    // Writes through record reach the nested item when that lives in a SOAP context; for a heap
    // item they change a separate copy.
    record = SoapData(element);
    return true;
}

void SoapData::SetIntField(uint64_t field, int value)
{
    if (fArray != nullptr)
        fArray->SetInt(field, value);
}

void SoapData::SetBoolField(uint64_t field, bool value)
{
    if (fArray != nullptr)
        fArray->SetBool(field, value);
}

void SoapData::SetDoubleField(uint64_t field, double value)
{
    if (fArray != nullptr)
        fArray->SetDouble(field, value);
}

void SoapData::SetFloatField(uint64_t field, float value)
{
    // The item is stored as a float, which GetDoubleField does not convert: after SetFloatField(3,
    // 1.5f), GetDoubleField(3) gives 0.0.
    if (fArray != nullptr)
        fArray->SetFloat(field, value);
}

void SoapData::SetStringField(uint64_t field, const std::wstring& value)
{
    if (fArray != nullptr)
        fArray->SetString(field, value);
}

void SoapData::SetCStringField(uint64_t field, const std::string& value)
{
    if (fArray != nullptr)
        fArray->SetCString(field, value);
}

void SoapData::SetDateField(uint64_t field, const std::string& value)
{
    if (fArray != nullptr)
        fArray->SetDate(field, value);
}

void SoapData::SetBinaryField(uint64_t field, const unsigned char* bytes, int size)
{
    if (fArray != nullptr)
        fArray->SetBinary(field, bytes, size);
}

void SoapData::SetValueField(uint64_t field, const xsd__anyType* value)
{
    // A null value empties the field and releases the item that stood there.
    if (fArray != nullptr)
        fArray->SetValue(field, value);
}

void SoapData::SetAttachedFileField(uint64_t field, TwFile* file, const std::string& type, const std::wstring& name)
{
    if (fArray != nullptr)
        fArray->SetAttachedFile(field, file, type, name);
    else
        delete file;  // the transfer would have owned it
}

void SoapData::AppendRecordField(uint64_t field, SoapData& record)
{
    if (fArray == nullptr)
        return;
    // An item of another kind in the field is replaced by a new list, which stays there, empty,
    // when record has no array.
    tws__array* list = fArray->GetOrCreateArray(field);
    tws__array* fields = record.GetPreparedArray();
    if (list != nullptr && fields != nullptr)
        list->Add(fields);
}
