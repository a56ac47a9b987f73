/*
 * Carries the data of one server command in both directions. The constructor takes or makes the
 * request, CreateParams sizes its slot array and the setters write into those slots;
 * PrepareRequest comes after them, before the request is sent. SetResponse brings in the reply,
 * which the error, information and result getters read by position through tws__array. Two
 * ownership flags, settled when request and reply arrive, decide what the destructor frees.
 */
#include "SoapCommand.h"

#include "ArdoCommandNames.h"
#include "SoapData.h"
#include "TwFile.h"

namespace {

enum Transaction { kBegin = 1, kContinue = 2, kEnd = 3 };

int Count(const tws__array* array) { return array != nullptr ? array->__sizeitem : 0; }

}  // namespace

SoapCommand::SoapCommand(int code, tws__CRequest* request) : fRequest(request), fCode(code)
{
    // A request that was passed in keeps its own mCommandType, even when it differs from code;
    // fCode still decides the name and the code stamped on the reply.
    if (fRequest == nullptr) {
        fRequest = new tws__CRequest;
        fRequest->mCommandType = code;
        fOwnsRequest = true;
    }
}

SoapCommand::~SoapCommand()
{
    if (fOwnsResponse)
        delete fResponse;
    if (fOwnsRequest)
        delete fRequest;
}

std::wstring SoapCommand::GetName() const { return ArdoGetCommandName(fCode); }

void SoapCommand::CreateParams(int count)
{
    // Slots are created once: a second call, even with another count, leaves the array and the
    // values already in it alone.
    if (!fOwnsRequest || fRequest->mParams != nullptr)
        return;
    fRequest->mParams = new tws__array;
    fRequest->mParams->Resize(count);
}

tws__CRequest* SoapCommand::PrepareRequest()
{
    if (fRequest->mParams != nullptr)
        fRequest->mParams->FillEmpty();
    if (fRequest->mExtraData != nullptr)
        fRequest->mExtraData->FillEmpty();
    return fRequest;
}

void SoapCommand::SetResponse(tws__CResponseData* response)
{
    // Whether the reply is ours is decided now: a reply of a connection's
    // context may be gone by the time the command is destroyed.
    if (fOwnsResponse && fResponse != response)
        delete fResponse;
    fResponse = response;
    // A null soap pointer marks a reply made on the heap, which the command must delete; any other
    // is left to its context. Passing null drops the earlier reply and leaves nothing owned.
    fOwnsResponse = response != nullptr && response->soap == nullptr;
    if (response != nullptr)
        response->mCommandType = fCode;
}

// An error list that is present but empty still counts as an error, with code 0 and no text, so
// test this rather than the code.
bool SoapCommand::HasError() const { return fResponse != nullptr && fResponse->mError != nullptr; }

int SoapCommand::GetErrorCode() const { return HasError() ? fResponse->mError->GetInt(0) : 0; }

std::wstring SoapCommand::GetErrorMessage() const
{
    return HasError() ? fResponse->mError->GetString(1) : std::wstring();
}

// The pairs lie flat in mInfo, so pair 1 is items 2 (code) and 3 (text). With 5 items the division
// gives 2 pairs and ignores the last item.
int SoapCommand::GetInfoCount() const { return fResponse != nullptr ? Count(fResponse->mInfo) / 2 : 0; }

int SoapCommand::GetInfoCode(int index) const
{
    if (index < 0 || fResponse == nullptr || fResponse->mInfo == nullptr)
        return 0;
    // Widening index before doubling keeps the product from overflowing an int. An index past the
    // last pair gives 0, because GetInt checks the range.
    return fResponse->mInfo->GetInt(2 * static_cast<uint64_t>(index));
}

std::wstring SoapCommand::GetInfoText(int index) const
{
    if (index < 0 || fResponse == nullptr || fResponse->mInfo == nullptr)
        return std::wstring();
    return fResponse->mInfo->GetString(2 * static_cast<uint64_t>(index) + 1);
}

tws__array* SoapCommand::GetUpdateGroup() const { return fResponse != nullptr ? fResponse->mUpdateGroup : nullptr; }

void SoapCommand::BeginTransaction() { fRequest->mTransaction = kBegin; }

void SoapCommand::ContinueTransaction(int transactionId)
{
    fRequest->mTransaction = kContinue;
    fRequest->mTransactionId = transactionId;
}

void SoapCommand::EndTransaction(int transactionId)
{
    fRequest->mTransaction = kEnd;
    fRequest->mTransactionId = transactionId;
}

void SoapCommand::SetNonOwnedTransaction(bool nonOwned) { fRequest->mNonOwnedTransaction = nonOwned; }

void SoapCommand::SetSessionNeeded(bool needed) { fRequest->mSessionNeeded = needed; }

// Parameter slots ------------------------------------------------------------------

void SoapCommand::SetIntParam(uint64_t slot, int value)
{
    if (tws__array* params = Params())
        params->SetInt(slot, value);
}

void SoapCommand::SetBoolParam(uint64_t slot, bool value)
{
    if (tws__array* params = Params())
        params->SetBool(slot, value);
}

void SoapCommand::SetStringParam(uint64_t slot, const std::wstring& value)
{
    if (tws__array* params = Params())
        params->SetString(slot, value);
}

void SoapCommand::SetCStringParam(uint64_t slot, const std::string& value)
{
    if (tws__array* params = Params())
        params->SetCString(slot, value);
}

void SoapCommand::SetDoubleParam(uint64_t slot, double value)
{
    if (tws__array* params = Params())
        params->SetDouble(slot, value);
}

void SoapCommand::SetFloatParam(uint64_t slot, float value)
{
    if (tws__array* params = Params())
        params->SetFloat(slot, value);
}

void SoapCommand::SetDateParam(uint64_t slot, const std::string& date)
{
    if (tws__array* params = Params())
        params->SetDate(slot, date);
}

void SoapCommand::SetBinaryParam(uint64_t slot, const unsigned char* bytes, int size)
{
    if (tws__array* params = Params())
        params->SetBinary(slot, bytes, size);
}

void SoapCommand::AppendIntParam(uint64_t slot, int value)
{
    // A slot that holds something other than a list loses it: SetIntParam(2, 5) followed by
    // AppendIntParam(2, 7) leaves a list with just 7.
    if (tws__array* params = Params())
        params->AppendIntToList(slot, value);
}

void SoapCommand::AddRecordParam(uint64_t slot, SoapData& record)
{
    tws__array* params = Params();
    tws__array* list = params != nullptr ? params->GetOrCreateArray(slot) : nullptr;
    tws__array* fields = record.GetPreparedArray();
    if (list != nullptr && fields != nullptr)
        list->Add(fields);  // a copy unless the record lives in the request's context
}

void SoapCommand::SetRecordParam(uint64_t slot, SoapData& record)
{
    tws__array* fields = record.GetPreparedArray();
    // SetArray copies the fields unless both arrays live in the same SOAP context; then slot and
    // record share one array, and later changes to the record show in the request.
    if (tws__array* params = Params(); params != nullptr && fields != nullptr)
        params->SetArray(slot, fields);
}

void SoapCommand::SetAttachedFileParam(uint64_t slot, TwFile* file, const std::string& fileKind,
                                       const std::wstring& name)
{
    // Ownership passes on every path, so the caller must not use file afterwards, even when the
    // slot is out of range and nothing was stored.
    if (tws__array* params = Params())
        params->SetAttachedFile(slot, file, fileKind, name);
    else
        delete file;  // the transfer would have owned it
}

int SoapCommand::GetIntParam(uint64_t slot) const
{
    const tws__array* params = Params();
    return params != nullptr ? params->GetInt(slot) : 0;
}

int SoapCommand::GetParamListCount(uint64_t slot) const
{
    const tws__array* params = Params();
    return params != nullptr ? Count(params->GetArray(slot)) : 0;
}

// Results --------------------------------------------------------------------------

int SoapCommand::GetIntResult(uint64_t position) const
{
    const tws__array* data = Data();
    return data != nullptr ? data->GetInt(position) : 0;
}

bool SoapCommand::GetBoolResult(uint64_t position) const
{
    const tws__array* data = Data();
    return data != nullptr && data->GetBool(position);
}

std::wstring SoapCommand::GetStringResult(uint64_t position) const
{
    const tws__array* data = Data();
    return data != nullptr ? data->GetString(position) : std::wstring();
}

std::wstring SoapCommand::GetAttachedFileNameResult(uint64_t position) const
{
    const tws__array* data = Data();
    return data != nullptr ? data->GetAttachedFileName(position) : std::wstring();
}

int SoapCommand::GetResultItemCount() const { return Count(Data()); }

int SoapCommand::GetResultCount(uint64_t position) const
{
    const tws__array* data = Data();
    return data != nullptr ? Count(data->GetArray(position)) : 0;
}

int SoapCommand::GetResultListInt(int index) const
{
    const tws__array* data = Data();
    const tws__array* list = data != nullptr ? data->GetArray(0) : nullptr;
    return list != nullptr && index >= 0 ? list->GetInt(static_cast<uint64_t>(index)) : 0;
}

// Incomplete groups are dropped: 7 items make 3 pairs, or 1 group of four.
int SoapCommand::GetResultPairCount() const { return GetResultItemCount() / 2; }

int SoapCommand::GetResultQuadCount() const { return GetResultItemCount() / 4; }

bool SoapCommand::GetResultRecord(uint64_t listPosition, int index, SoapData& record) const
{
    tws__array* data = Data();
    // The temporary SoapData only wraps the result data and owns nothing, so its destruction
    // leaves the reply intact.
    return data != nullptr && SoapData(data).GetRecordField(listPosition, index, record);
}

bool SoapCommand::GetResultRecordAt(uint64_t position, SoapData& record) const
{
    const tws__array* data = Data();
    tws__array* fields = data != nullptr ? data->GetArray(position) : nullptr;
    if (fields == nullptr)
        return false;
    // From a reply in a SOAP context, record shares the array and is valid only as long as it;
    // from a heap reply it gets a deep copy that outlives the reply.
    record = SoapData(fields);
    return true;
}
