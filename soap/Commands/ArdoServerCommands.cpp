/*
 * Fills in requests and reads replies for commands whose work goes beyond a single generated
 * setter or getter. A fresh command takes its fixed values from ApplyDefaults, callers then write
 * further slots, and after the call the readers pick entries out of the reply that SoapCommand
 * holds. List readers test the index before using it and report a miss by false, null or empty
 * text; the checkout page getters also throw when the reply has no data. User preferences travel
 * as SOAuxData records, built here for saving and searched here after loading.
 */
#include "ArdoServerCommands.h"
#include "TwException.h"
#include "TwTranslate.h"

#include "TwUTF8Conv.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

namespace ardocommands {

void ApplyDefaults(SoapCommand& command, const std::vector<SlotDefault>& defaults)
{
    for (const SlotDefault& value : defaults) {
        // The value is stored as an int for both types, so a flag is turned back into a bool here
        // to reach its slot as one: 1 becomes true, 0 false.
        if (value.isBool)
            command.SetBoolParam(static_cast<uint64_t>(value.slot), value.value != 0);
        else
            command.SetIntParam(static_cast<uint64_t>(value.slot), value.value);
    }
}

namespace {

// A missing reply and a reply without data both end as null, which leaves callers one pointer to
// test.
const tws__array* ResultList(const SoapCommand& command, uint64_t position)
{
    const tws__CResponseData* reply = command.GetResponse();
    if (reply == nullptr || reply->mData == nullptr)
        return nullptr;
    return reply->mData->GetArray(position);
}

}  // namespace

std::unique_ptr<SOBase> GetResultObject(const SoapCommand& command, uint64_t position, int index)
{
    const tws__array* list = ResultList(command, position);
    // A negative index is turned away before the cast, which would make -1 a huge unsigned
    // position.
    if (list == nullptr || index < 0)
        return nullptr;
    return SOBase::Create(list->GetArray(static_cast<uint64_t>(index)));
}

// Here the results themselves are the records, with no list around them, so the index serves
// directly as the result position.
bool GetFlatRecord(const SoapCommand& command, int index, SoapData& record)
{
    return index >= 0 && command.GetResultRecordAt(static_cast<uint64_t>(index), record);
}

}  // namespace ardocommands

// The reply is one flat run of values, four to an entry: field id, kind, name, value. Entry 2
// therefore occupies results 8 to 11. An index out of range leaves the outputs untouched.
bool SCGetDefAuxDataInstPub::GetEntry(int index, int& fieldId, int& kind, std::wstring& name, int& value) const
{
    if (index < 0 || index >= GetEntryCount())
        return false;
    // Widened before the multiplication, so that the product is formed in 64 bits.
    const uint64_t first = static_cast<uint64_t>(index) * 4;
    fieldId = GetIntResult(first);
    kind = GetIntResult(first + 1);
    name = GetStringResult(first + 2);
    value = GetIntResult(first + 3);
    return true;
}

// The same flat layout with two values to an entry: entry 3 has its id at result 6 and its text at
// result 7.
bool SCGetQueriesBinaryData::GetEntry(int index, int& id, std::wstring& text) const
{
    if (index < 0 || index >= GetEntryCount())
        return false;
    const uint64_t first = static_cast<uint64_t>(index) * 2;
    id = GetIntResult(first);
    text = GetStringResult(first + 1);
    return true;
}

void SCGetPagesToCheckout::AddObject(int objectId, int objectType)
{
    SDObject object;
    object.SetId(objectId);
    object.SetObjectType(objectType);
    AddRecordParam(0, object);
}

namespace {

// Lets the page getters tell a reply without data, which throws, from one that lists no pages,
// which gives a count of 0.
void RequireData(const SoapCommand& command)
{
    if (command.GetResponse() == nullptr || command.GetResponse()->mData == nullptr)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, TwTranslate(L"Response data is null.")));
}

}  // namespace

int SCGetPagesToCheckout::GetPagesToCheckoutCount() const
{
    RequireData(*this);
    return GetResultCount(0);
}

bool SCGetPagesToCheckout::GetPagesToCheckout(int index, SDPagesToCheckout& record) const
{
    RequireData(*this);
    return GetResultRecord(0, index, record);
}

// A raw 0 stands for the default of 72; other values pass unchanged.
int SCGetDocImagesPref::GetResolution() const
{
    const int resolution = GetRawResolution();
    return resolution == 0 ? 72 : resolution;
}

// The raw scale is in thousandths: 1500 gives 1.5 and 250 gives 0.25. Zero and negative values
// fall back to 1.0. The divisor must stay a double, since an integer division would turn 250 into
// 0.
double SCGetDocImagesPref::GetScale() const
{
    const int scale = GetRawScale();
    return scale > 0 ? scale / 1000.0 : 1.0;
}

// Reads back an entry of slot 10 of the request, not of the reply, so it does not depend on the
// command having been sent.
bool SCCheckIn::GetInfoEIParam(int index, SDInfoEI& record) const
{
    const tws__CRequest* request = GetRequest();
    if (request == nullptr || request->mParams == nullptr || index < 0)
        return false;
    const tws__array* list = request->mParams->GetArray(10);
    if (list == nullptr)
        return false;
    tws__array* element = list->GetArray(static_cast<uint64_t>(index));
    if (element == nullptr)
        return false;
    record = SDInfoEI(element);
    return true;
}

// Linear search in which the first exact match, case included, wins. The reads go into a local
// candidate, so `record` changes on a match alone.
bool SCExportGroup::FindExportParam(const std::wstring& name, SDExportParam& record) const
{
    const int count = GetExportParamCount();
    for (int i = 0; i < count; ++i) {
        SDExportParam candidate;
        if (GetExportParam(i, candidate) && candidate.GetName() == name) {
            record = candidate;
            return true;
        }
    }
    return false;
}

// Converts the text to the type that `kind` calls for and hands it to the matching setter. False
// means that a needed number could not be read or an integer was out of range; no setter has been
// called then.
bool SCSetProperty::SetValueOfKind(int kind, const std::wstring& text)
{
    auto readInt = [&text](int& value) {
        const wchar_t* begin = text.c_str();
        wchar_t* end = nullptr;
        // wcstol sets errno on overflow but does not clear it on success, so an older error would
        // otherwise look like a failure here.
        errno = 0;
        const long number = std::wcstol(begin, &end, 10);
        // Where long has 64 bits, 3000000000 parses without error and is stopped by the range
        // test; where it has 32 bits, errno reports it.
        if (end == begin || errno != 0 || number < INT32_MIN || number > INT32_MAX)
            return false;
        value = static_cast<int>(number);
        return true;
    };
    switch (kind) {
    case SOAuxData::kDecimal: {
        const wchar_t* begin = text.c_str();
        wchar_t* end = nullptr;
        const double number = std::wcstod(begin, &end);
        // wcstod leaves `end` at the start when it finds no number, which covers empty text too.
        if (end == begin)
            return false;
        SetDecimalValue(number);
        return true;
    }
    case SOAuxData::kDate:
        SetDateValue(TwUTF8Conv::Narrow(text));
        return true;
    case SOAuxData::kBoolean:
        // The comparison is exact: any text other than these two, "TRUE" included, gives false.
        SetBoolValue(text == L"1" || text == L"true");
        return true;
    case SOAuxData::kInteger:
    case SOAuxData::kList:
    case SOAuxData::kColour: {
        int number = 0;
        if (!readInt(number))
            return false;
        SetIntValue(number);
        return true;
    }
    // Takes plain text, paths and multi-lists, and any kind that has no case above.
    default:
        SetTextValue(text);
        return true;
    }
}

namespace {

// A single id alone, two or more in parentheses.
std::wstring IdList(const std::vector<int>& ids)
{
    // {7} gives 7 and {7, 9} gives (7,9). An empty vector would give (), so the callers test for
    // that first.
    if (ids.size() == 1)
        return std::to_wstring(ids.front());
    std::wstring text = L"(";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            text += L',';
        text += std::to_wstring(ids[i]);  // locale-independent digits
    }
    return text + L")";
}

}  // namespace

void SCExecuteQuery::SetDocumentId(int id) { SetStringParam(1, std::to_wstring(id)); }

void SCExecuteQuery::SetInstPubId(int id) { SetStringParam(2, std::to_wstring(id)); }

void SCExecuteQuery::SetSelectedItemIds(const std::vector<int>& ids)
{
    // Without ids the slot is left as it was; an empty vector does not clear an earlier selection.
    if (!ids.empty())
        SetStringParam(3, IdList(ids));
}

void SCExecuteQuery::SetFrontPageIds(const std::vector<int>& ids)
{
    if (!ids.empty())
        SetStringParam(5, IdList(ids));
}

bool SCGetUserPref::GetSOAuxData(int index, SOAuxData& preference) const
{
    const tws__CResponseData* reply = GetResponse();
    if (reply == nullptr || reply->mData == nullptr || index < 0)
        return false;
    const tws__array* list = reply->mData->GetArray(0);
    tws__array* element = list != nullptr ? list->GetArray(static_cast<uint64_t>(index)) : nullptr;
    if (element == nullptr)
        return false;
    // The assignment makes a deep copy, so the caller's preference does not depend on the reply's
    // lifetime.
    preference = SOAuxData(element);
    return true;
}

// The first preference that matches `asked` decides, and later ones are not looked at. If its
// value is missing or is not a string item, the cast gives null and the result is empty text, the
// same as for no match.
std::wstring SCGetUserPref::GetStringPref(const SDUserPref& asked) const
{
    const int count = GetSOAuxDataCount();
    for (int i = 0; i < count; ++i) {
        SOAuxData preference;
        if (!GetSOAuxData(i, preference) || !asked.Matches(preference))
            continue;
        const xsd__anyType* value = preference.GetValue();
        const auto* text = dynamic_cast<const xsd__string_*>(value);
        return text != nullptr ? text->__item : std::wstring();
    }
    return std::wstring();
}

namespace {

void AddPreference(SCSetUserPref& command, SOAuxData& preference)
{
    // GetPreparedArray fills the unset fields first, so the record enters the request without
    // gaps.
    SoapData fields(preference.GetPreparedArray());
    command.AddRecordParam(0, fields);
}

}  // namespace

void SCSetUserPref::AddTextPref(int type, const std::wstring& key, const std::wstring& value)
{
    SOAuxData preference;
    preference.SetDefinitionId(type);
    preference.SetTextKey(key);
    preference.SetKind(SOAuxData::kText);
    preference.SetValue(value);
    AddPreference(*this, preference);
}

namespace {

// The type of `value` selects the SetValue overload, so `kind` must agree with it: kInteger with
// an int, kDecimal with a double.
template <class Value>
void AddKeyedPreference(SCSetUserPref& command, int type, int secondKey, int thirdKey, int kind, Value value)
{
    SOAuxData preference;
    preference.SetDefinitionId(type);
    preference.SetSecondKey(secondKey);
    preference.SetThirdKey(thirdKey);
    preference.SetKind(kind);
    preference.SetValue(value);
    AddPreference(command, preference);
}

}  // namespace

void SCSetUserPref::AddNumberPref(int type, int secondKey, int thirdKey, double value)
{
    AddKeyedPreference(*this, type, secondKey, thirdKey, SOAuxData::kDecimal, value);
}

void SCSetUserPref::AddIntPref(int type, int secondKey, int thirdKey, int value)
{
    AddKeyedPreference(*this, type, secondKey, thirdKey, SOAuxData::kInteger, value);
}
