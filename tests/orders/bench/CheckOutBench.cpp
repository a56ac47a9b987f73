// The check-out of a page whose document (with its images) weighs about
// 200 MB, from the stand-in editorial server, against a bare gSOAP DIME
// download of the same bytes into a file, in one run. Not a test: a person
// runs it on an optimised build without sanitizers.
//
//     checkout-bench [--megabytes M] [--runs R]     (defaults 200 and 3)
//
// The page document is made with the stand-in host (two pages, text frames,
// images whose pixels the document keeps). Each measured step runs in a
// child process of its own, so that its peak memory (the child's maximum
// resident set) is its own: the bare download (a proxy, the request built by
// hand, the attachment written to a file as it arrives), the check-out
// order (read-only, so that every run downloads: the command, the download,
// the move into the repository and the opening of the document in the
// host) and, for reference, a child that only starts the host session. The
// best time of the runs and the largest peak of each are printed, with the
// ratios of the check-out to the bare download. HOME points at a temporary
// folder, so no real configuration or repository is touched.

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLORetirarPagina.h"
#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "PageDocuments.h"
#include "TwUTF8Conv.h"
#include "BenchChild.h"

#include "soapDLSSvrProxy.h"

#include <boost/filesystem.hpp>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = boost::filesystem;
using ardobench::Measure;
using ardobench::Now;
using ardobench::RunChild;

constexpr int kDocument = 900;
constexpr int kPage = 9001;
constexpr int kDownloadDoc = 49;
const wchar_t* const kServerName = L"Big page.indd";


// ---- Children ------------------------------------------------------------------------

void* OpenTarget(struct soap* soap, const char*, const char*, const char*)
{
    FILE* file = std::fopen(static_cast<const char*>(soap->user), "wb");
    if (file == nullptr)
        soap->error = SOAP_EOF;
    return file;
}

int WriteTarget(struct soap* soap, void* handle, const char* data, size_t length)
{
    return std::fwrite(data, 1, length, static_cast<FILE*>(handle)) == length ? SOAP_OK : (soap->error = SOAP_EOF);
}

void CloseTarget(struct soap*, void* handle) { std::fclose(static_cast<FILE*>(handle)); }

// The bare download: the generic command by hand, the attachment streamed
// into a file.
int BareDownload(const std::string& endpoint, const std::string& target)
{
    DLSSvrProxy proxy(SOAP_IO_CHUNK, SOAP_IO_CHUNK | SOAP_ENC_ZLIB);
    proxy.soap_endpoint = endpoint.c_str();
    proxy.user = const_cast<char*>(target.c_str());
    proxy.fdimewriteopen = OpenTarget;
    proxy.fdimewrite = WriteTarget;
    proxy.fdimewriteclose = CloseTarget;
    const double start = Now();
    tws__CRequest request;
    request.mIdSesion = 31;
    request.mIdUsuario = 7;
    request.mCommandType = kDownloadDoc;
    request.SetClientVersion(ArdoServerCall::kClientVersion);
    request.mParams = new tws__array;
    request.mParams->Resize(4);
    *request.mParams->GetItemSlot(0) = new xsd__string_(kServerName);
    *request.mParams->GetItemSlot(1) = new xsd__int_(1);
    *request.mParams->GetItemSlot(3) = new xsd__int_(2);
    request.mParams->FillEmpty();
    proxy.soap_header(31, true, 7);
    nsdl__ExecCommandResponse response{};
    const bool ok = proxy.ExecCommand(&request, response) == SOAP_OK && response.data != nullptr;
    const double seconds = Now() - start;
    proxy.destroy();
    if (!ok || fs::file_size(target) == 0)
        return 1;
    std::printf("%.6f\n", seconds);
    return 0;
}

// The check-out order in a host session with ArdoModel's implementations.
int CheckOut(bool measure)
{
    HostSession session;
    if (!ardobench::StartBenchSession(session, "checkout-bench", measure))
        return 1;
    if (!measure) {
        std::printf("0\n");
        return 0;
    }

    const double start = Now();
    DLORetirarPagina order;
    order.SetReadOnly(true);
    order.AddPage(kPage);
    order.Ejecutar();
    const double seconds = Now() - start;
    std::vector<OxDocument> open;
    OxDocument::GetOpenDocuments(open);
    if (order.HasResult() || open.size() != 1) {
        std::cerr << "checkout-bench: the check-out failed: " << TwUTF8Conv::Narrow(order.GetResultMessage()) << "\n";
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

// ---- Parent --------------------------------------------------------------------------

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--make") == 0)
        return ardobench::MakeBenchDocument("checkout-bench", argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0)
        return BareDownload(argv[2], (fs::path(getenv("HOME")) / "bare-download.indd").string());
    if (argc == 2 && std::strcmp(argv[1], "--checkout") == 0)
        return CheckOut(true);
    if (argc == 2 && std::strcmp(argv[1], "--session") == 0)
        return CheckOut(false);

    ardobench::BenchOptions options;
    if (!ardobench::ParseBenchOptions(argc, argv, "checkout-bench", options))
        return 2;
    ardobench::BenchServer server("checkout-bench", options.megabytes, kDocument, kPage, kServerName, 90001, "");
    if (!server.IsReady())
        return 1;
    const auto bytes = fs::file_size(server.Document());

    Measure session;
    Measure bare{1e300, 0};
    Measure checkOut{1e300, 0};
    if (!RunChild({"--session"}, session)) {
        std::cerr << "checkout-bench: the host session does not start\n";
        return 1;
    }
    for (int run = 0; run < options.runs; ++run) {
        if (!ardobench::RunChildBest({"--bare", server.Peer().Endpoint()}, bare)) {
            std::cerr << "checkout-bench: the bare download failed\n";
            return 1;
        }
        if (!ardobench::RunChildBest({"--checkout"}, checkOut)) {
            std::cerr << "checkout-bench: the check-out failed\n";
            return 1;
        }
    }
    std::printf("page document: %.1f MB\n", bytes / 1048576.0);
    std::printf("bare DIME download: %.3f s, peak %.1f MB\n", bare.seconds, bare.peakKiB / 1024.0);
    std::printf("check-out order:    %.3f s, peak %.1f MB (host session alone: %.1f MB)\n", checkOut.seconds,
                checkOut.peakKiB / 1024.0, session.peakKiB / 1024.0);
    std::printf("ratios (check-out / bare): time %.2f, peak memory %.2f\n", checkOut.seconds / bare.seconds,
                static_cast<double>(checkOut.peakKiB) / bare.peakKiB);
    return 0;
}
