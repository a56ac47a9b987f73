#pragma once

// The base of the server commands. The editorial server has one generic
// operation: a request with a command code and an array of parameter slots,
// and a reply with result data, an update group, an error and information
// pairs. A command owns its request (or uses one it is given), fills the
// slots through typed setters and, once ArdoServerCall::Execute has run,
// holds the reply and answers questions about it.
//
// Each server command is a small subclass that fixes the code and the
// number of slots (CreateParams) and names its slots and results.
//
// A reply that came through a connection lives in the connection's SOAP
// context: it, and every record read from it, is valid only until the
// ArdoServerCall that received it is destroyed. Getters never fail: without
// a reply, or for a missing or differently typed item, they give 0, false,
// empty text or null.

#include "soapH.h"

#include <cstdint>
#include <string>

class SoapData;
class TwFile;

class SoapCommand {
public:
    // With `request` the command uses it (not owned) as it is; without one
    // it makes its own request carrying `code`.
    explicit SoapCommand(int code, tws__CRequest* request = nullptr);
    virtual ~SoapCommand();

    SoapCommand(const SoapCommand&) = delete;
    SoapCommand& operator=(const SoapCommand&) = delete;

    // The command's English name (the name of its code).
    virtual std::wstring GetName() const;

    int GetCode() const { return fCode; }
    tws__CRequest* GetRequest() const { return fRequest; }
    tws__CResponseData* GetResponse() const { return fResponse; }

    // Fills every empty slot of the parameters and the extra data with an
    // empty item, so every slot goes on the wire, and returns the request.
    tws__CRequest* PrepareRequest();
    // Stores the reply (replacing an earlier one) and gives it the
    // command's code.
    void SetResponse(tws__CResponseData* response);

    // The reply's error: true when it carries an error list.
    bool HasError() const;
    int GetErrorCode() const;
    std::wstring GetErrorMessage() const;
    // The reply's information pairs (code, text).
    int GetInfoCount() const;
    int GetInfoCode(int index) const;
    std::wstring GetInfoText(int index) const;
    // The objects the command created, deleted and changed; null without a
    // reply.
    tws__array* GetUpdateGroup() const;

    // Server transactions: 1 begin, 2 continue, 3 end.
    void BeginTransaction();
    void ContinueTransaction(int transactionId);
    void EndTransaction(int transactionId);
    void SetNonOwnedTransaction(bool nonOwned);
    // Every command needs a session but login and logout.
    void SetSessionNeeded(bool needed);
    // The request's transaction (0 without a request); setting the id
    // leaves the transaction mode as it is.
    int GetTransactionId() const;
    void SetTransactionId(int transactionId);
    bool IsNonOwnedTransaction() const;
    // The request goes as this user's instead of the session's (0: the
    // session's user).
    void SetUserId(int userId) { fUserId = userId; }
    int GetUserId() const { return fUserId; }

    // Answering a received request (ArdoModel's engine; defined with its
    // commands in ArdoIDEngine). CreateResponse makes the reply, in the
    // request's SOAP context or on the heap (then deleted with the
    // command); AllocateResMembers sizes its result data (TwSoapException
    // 36 "Response data is null" without a reply); SetError replaces the
    // reply's error by (code, text); AddInfo appends an information pair.
    void CreateResponse();
    void AllocateResMembers(int count);
    void SetError(int code, const std::wstring& text);
    void AddInfo(int code, const std::wstring& text);

    // Parameter slots (the request's "mParams"). Nothing happens for a
    // command without parameters or a slot beyond its count.
    void SetIntParam(uint64_t slot, int value);
    void SetBoolParam(uint64_t slot, bool value);
    void SetStringParam(uint64_t slot, const std::wstring& value);
    void SetCStringParam(uint64_t slot, const std::string& value);
    void SetDoubleParam(uint64_t slot, double value);
    void SetFloatParam(uint64_t slot, float value);
    void SetDateParam(uint64_t slot, const std::string& date);
    void SetBinaryParam(uint64_t slot, const unsigned char* bytes, int size);
    // The slot holds a list of ints (made on first use) to which the value
    // is appended.
    void AppendIntParam(uint64_t slot, int value);
    // The slot holds a list of records to which a copy of the record's
    // fields (empty ones filled) is appended.
    void AddRecordParam(uint64_t slot, SoapData& record);
    // The slot becomes a copy of the record's fields (empty ones filled).
    void SetRecordParam(uint64_t slot, SoapData& record);
    // The file travels as an attachment of kind `fileKind` under `name` (its
    // own file name when empty); the transfer takes the TwFile and deletes
    // it.
    void SetAttachedFileParam(uint64_t slot, TwFile* file, const std::string& fileKind, const std::wstring& name);
    int GetIntParam(uint64_t slot) const;
    int GetParamListCount(uint64_t slot) const;

    // Results (the reply's "mData").
    int GetIntResult(uint64_t position) const;
    bool GetBoolResult(uint64_t position) const;
    std::wstring GetStringResult(uint64_t position) const;
    // The name of the file that an attached-file result delivered into the
    // call's target folder.
    std::wstring GetAttachedFileNameResult(uint64_t position) const;
    int GetResultItemCount() const;
    // Number of items of the list at the position.
    int GetResultCount(uint64_t position = 0) const;
    // Int `index` of the list at position 0.
    int GetResultListInt(int index) const;
    // For results stored flat as pairs or groups of four.
    int GetResultPairCount() const;
    int GetResultQuadCount() const;
    // Item `index` of the list at `listPosition` into `record`; false (the
    // record unchanged) when the list or the item is missing or the item is
    // not a record.
    bool GetResultRecord(uint64_t listPosition, int index, SoapData& record) const;
    // The record at `position` of the results into `record`.
    bool GetResultRecordAt(uint64_t position, SoapData& record) const;

protected:
    // Gives a request the command made itself its `count` parameter slots,
    // all empty (no effect on a request the command was given).
    void CreateParams(int count);

private:
    tws__array* Params() const { return fRequest != nullptr ? fRequest->mParams : nullptr; }
    tws__array* Data() const { return fResponse != nullptr ? fResponse->mData : nullptr; }

    tws__CRequest* fRequest = nullptr;
    int fCode = 0;
    bool fOwnsRequest = false;
    tws__CResponseData* fResponse = nullptr;
    bool fOwnsResponse = false;
    int fUserId = 0;
};
