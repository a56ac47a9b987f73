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
// hand, the attachment written to a file as it arrives), the same download
// as the check-out makes it (the command through the server call, the
// attachment into the target folder), the check-out order (read-only, so that every run downloads: the command, the download,
// the move into the repository and the opening of the document in the
// host) and, for reference, a child that only starts the host session. The
// best time of the runs and the largest peak of each are printed, with the
// ratios of the check-out to the bare download. HOME points at a temporary
// folder, so no real configuration or repository is touched.

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "SoapAttachments.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLORetirarPagina.h"
#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "PageDocuments.h"
#include "BareTransfers.h"
#include "BenchChild.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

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

namespace {

namespace fs = boost::filesystem;
using ardobench::Measure;
using ardobench::Now;
using ardobench::RunChild;

constexpr int kDocument = 900;
constexpr int kPage = 9001;
const wchar_t* const kServerName = L"Big page.indd";

// The process's peak resident set in KiB (VmHWM: this program's own, which
// the parent's resource usage would not give after a spawn).
long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// What a child prints: its time and its peak.
int Print(double seconds)
{
    std::printf("%.6f %ld\n", seconds, PeakKiB());
    return 0;
}

// ---- Children ------------------------------------------------------------------------

// The bare download: the generic command by hand, the attachment streamed
// into a file.
int BareDownload(const std::string& endpoint, const std::string& target)
{
    double seconds = 0;
    if (!ardobench::BareDownload(endpoint, kServerName, target, seconds))
        return 1;
    return Print(seconds);
}

void Login()
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    login.SetUserName(L"bench");
    login.SetUserId(7);
    login.SetClientType(2);
    ArdoServerCall::SetSessionSource([] { return ArdoServerCall::SessionIds{31, 7}; });
}

// The download alone as the check-out makes it: the command through the
// server call, the attachment into the target folder.
int ClientDownload(const std::string& folder)
{
    Login();
    fs::create_directories(folder);
    const double start = Now();
    SCDownloadDoc command;
    command.SetFileName(kServerName);
    command.SetDocumentType(1);
    command.SetClientKind(2);
    SoapUserContext files(TwUTF8Conv::Wide(folder));
    ArdoServerCall call;
    if (!call.Execute(command, &files, false))
        return 1;
    return Print(Now() - start);
}

void Report(int, const std::wstring& title, const std::wstring& text)
{
    std::cerr << "checkout-bench: " << TwUTF8Conv::Narrow(title) << ": " << TwUTF8Conv::Narrow(text) << "\n";
}

// The check-out order in a host session with ArdoModel's implementations.
int CheckOut(bool measure)
{
    HostSession session;
    std::string error;
    if (!session.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) {
        std::cerr << "checkout-bench: " << error << "\n";
        return 1;
    }
    if (!measure)
        return Print(0);
    Login();
    DLUIPrompts prompts;
    prompts.showMessage = Report;
    prompts.askYesNo = [](int icon, const std::wstring& title, const std::wstring& text) {
        Report(icon, title, text);
        return 2;
    };
    SetDLUIPrompts(prompts);
    DLInstallOrderUISteps(true);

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
    return Print(seconds);
}

}  // namespace

// ---- Parent --------------------------------------------------------------------------

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--bare") == 0)
        return BareDownload(argv[2], (fs::path(getenv("HOME")) / "bare-download.indd").string());
    if (argc == 2 && std::strcmp(argv[1], "--download") == 0)
        return ClientDownload((fs::path(getenv("HOME")) / "client-download").string());
    if (argc == 2 && std::strcmp(argv[1], "--checkout") == 0)
        return CheckOut(true);
    if (argc == 2 && std::strcmp(argv[1], "--session") == 0)
        return CheckOut(false);

    int megabytes = 200;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0) {
            megabytes = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            runs = std::atoi(argv[i + 1]);
        } else {
            std::cerr << "usage: checkout-bench [--megabytes M] [--runs R]\n";
            return 2;
        }
    }

    const fs::path home = fs::temp_directory_path() / fs::unique_path("checkout-bench-%%%%-%%%%");
    fs::create_directories(home / "fixture");
    fs::create_directories(home / "uploads");
    setenv("HOME", home.string().c_str(), 1);

    // The page document: 2 pages of 4 images each, their side chosen so that
    // the pixels make up the size asked for.
    PageDocumentPlan plan;
    plan.pages = 2;
    plan.imagesPerPage = 4;
    plan.boxes = {{0, L"Lead story", 90001, 1}, {1, L"Second story", 90002, 2}};
    plan.imageSide = static_cast<uint32_t>(std::sqrt(megabytes * 1024.0 * 1024.0 / (8 * 3)));
    {
        HostSession session;
        std::string error;
        if (!session.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error) ||
            !MakePageDocument((home / "fixture/big.indd").string(), plan)) {
            std::cerr << "checkout-bench: the page document cannot be made " << error << "\n";
            return 1;
        }
    }
    const auto bytes = fs::file_size(home / "fixture/big.indd");
    std::ofstream(home / "fixture/store.txt")
        << "publication|1|Bench\nissue|10|1|Monday\ndocument|" << kDocument << "|1|"
        << TwUTF8Conv::Narrow(kServerName) << "|big.indd\npage|" << kPage << "|10|1|" << kDocument << "\n";

    ardopeer::EditorialPeer peer(TwUTF8Conv::Wide((home / "uploads").string()));
    if (!peer.Start()) {
        std::cerr << "checkout-bench: the stand-in server cannot listen\n";
        return 1;
    }
    ardopeer::EditorialStore store(std::filesystem::path((home / "fixture").string()),
                                   std::filesystem::path((home / "store").string()));
    store.Install(peer);
    std::ofstream(home / "ArdoClient.cfg") << "[HOST]\nHost=127.0.0.1\nPort=" << peer.Port()
                                           << "\nReceiveTimeout=600\n";

    Measure session;
    Measure bare{1e300, 0};
    Measure download{1e300, 0};
    Measure checkOut{1e300, 0};
    if (!RunChild({"--session"}, session)) {
        std::cerr << "checkout-bench: the host session does not start\n";
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        Measure once;
        if (!RunChild({"--bare", peer.Endpoint()}, once)) {
            std::cerr << "checkout-bench: the bare download failed\n";
            return 1;
        }
        bare.seconds = std::min(bare.seconds, once.seconds);
        bare.peakKiB = std::max(bare.peakKiB, once.peakKiB);
        if (!RunChild({"--download"}, once)) {
            std::cerr << "checkout-bench: the client's download failed\n";
            return 1;
        }
        download.seconds = std::min(download.seconds, once.seconds);
        download.peakKiB = std::max(download.peakKiB, once.peakKiB);
        if (!RunChild({"--checkout"}, once)) {
            std::cerr << "checkout-bench: the check-out failed\n";
            return 1;
        }
        checkOut.seconds = std::min(checkOut.seconds, once.seconds);
        checkOut.peakKiB = std::max(checkOut.peakKiB, once.peakKiB);
    }
    std::printf("page document: %.1f MB\n", bytes / 1048576.0);
    std::printf("bare DIME download: %.3f s, peak %.1f MB\n", bare.seconds, bare.peakKiB / 1024.0);
    std::printf("client download:    %.3f s, peak %.1f MB\n", download.seconds, download.peakKiB / 1024.0);
    std::printf("check-out order:    %.3f s, peak %.1f MB (host session alone: %.1f MB)\n", checkOut.seconds,
                checkOut.peakKiB / 1024.0, session.peakKiB / 1024.0);
    std::printf("ratios to the bare download: client download time %.2f, peak %.2f; check-out time %.2f, peak %.2f\n",
                download.seconds / bare.seconds, static_cast<double>(download.peakKiB) / bare.peakKiB,
                checkOut.seconds / bare.seconds, static_cast<double>(checkOut.peakKiB) / bare.peakKiB);
    peer.Stop();
    boost::system::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
