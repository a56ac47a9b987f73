// The reply side of a command, which only ArdoModel's engine writes: it
// answers a request that the server sent with the same message type.

#include "SoapAlloc.h"
#include "SoapCommand.h"
#include "TwException.h"

namespace {

// A fresh array beside the response: in its context, or on the heap.
tws__array* NewArray(const tws__CResponseData& response) { return soap_new_tws__array(response.soap); }

void AppendPair(tws__array& list, int code, const std::wstring& text)
{
    const int position = list.__sizeitem;
    list.Resize(position + 2);
    if (list.__sizeitem != position + 2)
        return;
    list.SetInt(static_cast<uint64_t>(position), code);
    list.SetString(static_cast<uint64_t>(position) + 1, text);
}

}  // namespace

void SoapCommand::CreateResponse()
{
    tws__CRequest* request = GetRequest();
    tws__CResponseData* response = soap_new_tws__CResponseData(request != nullptr ? request->soap : nullptr);
    if (response == nullptr)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Response data is null"));
    SetResponse(response);  // its command type becomes the code; a heap response is the command's
}

void SoapCommand::AllocateResMembers(int count)
{
    tws__CResponseData* response = GetResponse();
    if (response == nullptr)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Response data is null"));
    if (response->mData == nullptr)
        response->mData = NewArray(*response);
    if (response->mData == nullptr)
        BOOST_THROW_EXCEPTION(TwSoapException(SCErrInternal, L"Response data is null"));
    response->mData->Resize(count);
}

void SoapCommand::SetError(int code, const std::wstring& text)
{
    tws__CResponseData* response = GetResponse();
    if (response == nullptr)
        return;
    tws__array* error = NewArray(*response);
    if (error == nullptr)
        return;
    AppendPair(*error, code, text);
    ardosoap::DeleteObject(response->soap, response->mError);
    response->mError = error;
}

void SoapCommand::AddInfo(int code, const std::wstring& text)
{
    tws__CResponseData* response = GetResponse();
    if (response == nullptr)
        return;
    if (response->mInfo == nullptr)
        response->mInfo = NewArray(*response);
    if (response->mInfo != nullptr)
        AppendPair(*response->mInfo, code, text);
}

int SoapCommand::GetTransactionId() const { return GetRequest() != nullptr ? GetRequest()->mTransactionId : 0; }

bool SoapCommand::IsNonOwnedTransaction() const
{
    return GetRequest() != nullptr && GetRequest()->mNonOwnedTransaction;
}

void SoapCommand::SetTransactionId(int transactionId)
{
    if (GetRequest() != nullptr)
        GetRequest()->mTransactionId = transactionId;
}
