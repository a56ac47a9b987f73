/*
 * Sends one download or upload command through a fresh proxy and measures the time from building
 * the request to having the answer. The file work happens in gSOAP's DIME callbacks: a download
 * passes the target path in the proxy's user pointer, an upload passes the source path as the
 * attachment's stream, and the open callback turns the path into the FILE that the other callbacks
 * use. Both functions check the response before they destroy the proxy.
 */
#include "BareTransfers.h"

#include "ArdoServerCall.h"

#include "soapDLSSvrProxy.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace ardobench {

namespace {

constexpr int kSession = 31;
constexpr int kUser = 7;
constexpr int kDownloadDoc = 49;
constexpr int kUploadFile = 277;

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void* OpenTarget(struct soap* soap, const char*, const char*, const char*)
{
    // Opening for writing empties an earlier target, so old content cannot pass for a download.
    FILE* file = std::fopen(static_cast<const char*>(soap->user), "wb");
    if (file == nullptr)
        soap->error = SOAP_EOF;
    return file;
}

int WriteTarget(struct soap* soap, void* handle, const char* data, size_t length)
{
    // A short write counts as a failure; the assignment both records the error and returns it.
    return std::fwrite(data, 1, length, static_cast<FILE*>(handle)) == length ? SOAP_OK : (soap->error = SOAP_EOF);
}

void CloseTarget(struct soap*, void* handle) { std::fclose(static_cast<FILE*>(handle)); }

void* OpenSource(struct soap* soap, void* handle, const char*, const char*, const char*)
{
    // The handle is still the path here; the FILE returned takes its place in the read and close
    // callbacks.
    FILE* file = std::fopen(static_cast<const char*>(handle), "rb");
    if (file == nullptr)
        soap->error = SOAP_EOF;
    return file;
}

size_t ReadSource(struct soap*, void* handle, char* data, size_t length)
{
    return std::fread(data, 1, length, static_cast<FILE*>(handle));
}

void CloseSource(struct soap*, void* handle) { std::fclose(static_cast<FILE*>(handle)); }

tws__CRequest& Prepare(DLSSvrProxy& proxy, tws__CRequest& request, int command, int parameters)
{
    request.mIdSesion = kSession;
    request.mIdUsuario = kUser;
    request.mCommandType = command;
    request.SetClientVersion(ArdoServerCall::kClientVersion);
    request.mParams = new tws__array;
    request.mParams->Resize(parameters);
    proxy.soap_header(kSession, true, kUser);
    return request;
}

}  // namespace

bool BareDownload(const std::string& endpoint, const std::wstring& serverName, const std::string& target,
                  double& seconds)
{
    // The first mode is for input and the second for output, so zlib is asked for only on what is
    // sent.
    DLSSvrProxy proxy(SOAP_IO_CHUNK, SOAP_IO_CHUNK | SOAP_ENC_ZLIB);
    proxy.soap_endpoint = endpoint.c_str();
    // Points into the caller's string, which outlives the call; OpenTarget only reads it.
    proxy.user = const_cast<char*>(target.c_str());
    proxy.fdimewriteopen = OpenTarget;
    proxy.fdimewrite = WriteTarget;
    proxy.fdimewriteclose = CloseTarget;
    const double start = Seconds();
    tws__CRequest request;
    Prepare(proxy, request, kDownloadDoc, 4);
    *request.mParams->GetItemSlot(0) = new xsd__string_(serverName);
    *request.mParams->GetItemSlot(1) = new xsd__int_(1);
    *request.mParams->GetItemSlot(3) = new xsd__int_(2);
    // Slot 2 of the four is not set above, so this has to come after the others.
    request.mParams->FillEmpty();
    nsdl__ExecCommandResponse response{};
    const bool ok = proxy.ExecCommand(&request, response) == SOAP_OK && response.data != nullptr;
    seconds = Seconds() - start;
    proxy.destroy();
    std::error_code error;
    // On failure file_size returns the largest value, which is above 0, so the error code must be
    // checked as well.
    return ok && std::filesystem::file_size(target, error) > 0 && !error;
}

bool BareUpload(const std::string& endpoint, const std::string& source, double& seconds)
{
    DLSSvrProxy proxy(SOAP_IO_CHUNK, SOAP_IO_CHUNK | SOAP_ENC_ZLIB);
    proxy.soap_endpoint = endpoint.c_str();
    proxy.fdimereadopen = OpenSource;
    proxy.fdimeread = ReadSource;
    proxy.fdimereadclose = CloseSource;
    std::error_code error;
    const auto size = std::filesystem::file_size(source, error);
    // Returns before the clock starts and leaves seconds untouched.
    if (error)
        return false;
    const double start = Seconds();
    tws__CRequest request;
    Prepare(proxy, request, kUploadFile, 1);
    auto* attached = new tws__attachedDataFile;
    attached->SetDataType("PaginaInDesign");
    attached->SetStream(const_cast<char*>(source.c_str()));
    attached->SetName(L"bare.indd");
    attached->SetSize(static_cast<int>(size));
    *request.mParams->GetItemSlot(0) = attached;
    nsdl__ExecCommandResponse response{};
    // The server can also answer with an error object inside a successful SOAP reply, so mError is
    // checked too.
    const bool ok = proxy.ExecCommand(&request, response) == SOAP_OK && response.data != nullptr &&
                    response.data->mError == nullptr;
    seconds = Seconds() - start;
    proxy.destroy();
    return ok;
}

}  // namespace ardobench
