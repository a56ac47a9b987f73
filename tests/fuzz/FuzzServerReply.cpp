// The editorial server's reply to a command, as the server call reads it:
// the input is what the connection delivers after the request was sent
// (HTTP, possibly chunked or compressed, the SOAP message, DIME attachments
// saved into the call's target folder). Every value of the reply is then
// read through the records' typed access, as the commands read them.

#include "ArdoServerCall.h"
#include "ArdoServerObjects.h"
#include "FuzzSoapWire.h"
#include "FuzzSupport.h"
#include "SoapCommand.h"
#include "SoapConnection.h"
#include "SoapData.h"
#include "SoapExchangeGuard.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

// Every field of a record, nested records included (to a depth: shared
// objects of a message may form cycles).
void ReadRecord(const SoapData& record, int depth)
{
    for (int field = 0; field < record.GetFieldCount(); ++field) {
        (void)record.GetIntField(field);
        (void)record.GetBoolField(field);
        (void)record.GetDoubleField(field);
        (void)record.GetStringField(field);
        (void)record.GetCStringField(field);
        (void)record.GetDateTimeField(field);
        (void)record.GetDateField(field);
        (void)record.GetAttachedFileNameField(field);
        int size = 0;
        if (const unsigned char* bytes = record.GetBinaryField(field, size)) {
            unsigned sum = 0;
            for (int i = 0; i < size; ++i)
                sum += bytes[i];
            (void)sum;
        }
        if (tws__array* nested = record.GetArrayField(field); nested != nullptr && depth < 6) {
            ReadRecord(SoapData(nested), depth + 1);
            if (auto object = SOBase::Create(nested))
                (void)object->GetId();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::Init();
    ardofuzz::Input input(data, size);
    const int code = input.Byte();
    const std::string folder = ardofuzz::FreshFolder("reply");
    {
        ArdoServerCall call;
        ardofuzz::AttachWire(call.GetConnection(), input.Rest());
        // A small compressed reply may not inflate beyond what a fuzzer's
        // memory allows.
        ArdoSetMaxXmlMessage(call.GetConnection(), uint64_t(16) << 20);
        SoapCommand command(code);
        command.SetIntParam(0, 1);
        SoapUserContext files(TwUTF8Conv::Wide(folder));
        call.Execute(command, &files, false);

        (void)command.GetErrorCode();
        (void)command.GetErrorMessage();
        for (int i = 0; i < command.GetInfoCount(); ++i) {
            (void)command.GetInfoCode(i);
            (void)command.GetInfoText(i);
        }
        for (int i = 0; i < command.GetResultItemCount(); ++i) {
            (void)command.GetIntResult(i);
            (void)command.GetStringResult(i);
            (void)command.GetAttachedFileNameResult(i);
            (void)command.GetResultCount(i);
            SoapData record(static_cast<tws__array*>(nullptr));
            if (command.GetResultRecordAt(i, record))
                ReadRecord(record, 0);
        }
        (void)command.GetResultPairCount();
        (void)command.GetResultQuadCount();
        if (tws__array* updates = command.GetUpdateGroup())
            ReadRecord(SoapData(updates), 0);

        // Files of the reply land in the target folder and nowhere else.
        for (const std::wstring& received : files.fReceivedFiles) {
            if (boost::filesystem::path(TwUTF8Conv::Narrow(received)).parent_path() != folder) {
                std::fprintf(stderr, "an attachment was saved outside the target folder: %s\n",
                             TwUTF8Conv::Narrow(received).c_str());
                std::abort();
            }
        }
    }
    return 0;
}
