// The check-in of a page whose document (with its images) weighs about
// 200 MB to the stand-in editorial server, against a bare gSOAP DIME upload
// of the same bytes from the file, in one run. Not a test: a person runs it
// on an optimised build without sanitizers.
//
//     checkin-bench [--megabytes M] [--runs R]     (defaults 200 and 3)
//
// The page document is made with the stand-in host (two pages, text frames,
// images whose pixels the document keeps). Each measured step runs in a
// child process of its own, so that its peak memory is its own: the bare
// upload (a proxy, the request built by hand, the attachment read from the
// file as it is sent), the check-in order (the page checked out and opened
// first, untimed; then the whole order: stage information, styles check,
// previews, synchronisation, backup copy, upload and check-in command) and,
// for reference, a child that only starts the host session. The best time
// of the runs and the largest peak of each are printed, with the ratios of
// the check-in to the bare upload. HOME points at a temporary folder, so no
// real configuration or repository is touched.

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "BareTransfers.h"
#include "BenchChild.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLODepositarPagina.h"
#include "DLRepositorioLocal.h"
#include "OxPage.h"
#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "PageDocuments.h"
#include "SoapAttachments.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

#include <algorithm>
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
constexpr int kEi = 90001;
const wchar_t* const kServerName = L"Big page.indd";

// ---- Children ------------------------------------------------------------------------

// The bare upload: the generic command by hand, the file streamed from disk
// as a DIME attachment.
int BareUpload(const std::string& endpoint, const std::string& source)
{
    double seconds = 0;
    if (!ardobench::BareUpload(endpoint, source, seconds))
        return 1;
    std::printf("%.6f\n", seconds);
    return 0;
}

// The check-in order in a host session with ArdoModel's implementations:
// the page checked out and opened as the check-out leaves it (untimed),
// then checked in.
int CheckIn(bool measure)
{
    HostSession session;
    if (!ardobench::StartBenchSession(session, "checkin-bench", measure))
        return 1;
    if (!measure) {
        std::printf("0\n");
        return 0;
    }
    ArdoServerCall call;
    SCCheckOut checkOut;
    checkOut.AddPageId(kPage);
    SCDownloadDoc download;
    download.SetFileName(kServerName);
    const std::wstring folder = TwMakeFolder(DLRepositorioLocal(TwGetLocalFolder(L"bench")).GetPagePath(kDocument));
    SoapUserContext files;
    files.SetTargetFolder(folder);
    DLDocument document;
    if (!call.Execute(checkOut, nullptr, true) || !call.Execute(download, &files, true) ||
        !document.Open(TwJoinPath(folder, kServerName), true)) {
        std::cerr << "checkin-bench: the page cannot be checked out\n";
        return 1;
    }
    document.SetDocumentId(kDocument);
    document.SetDocumentType(kTwDocTypePage);
    {
        TwOxPageData data(document.GetPage(0).GetUIDRef());
        data.SetPageId(kPage);
        data.SetEiId(kEi);
    }
    document.SetEiInfo(kEi, 0, kPage, true, true);
    document.SaveData();
    document.SaveIfModified();

    const double start = Now();
    DLODepositarPagina order(false, false, true, true);
    order.AddPage(kPage);
    order.Ejecutar();
    const double seconds = Now() - start;
    if (order.HasResult() || DLDocument(kDocument, kTwDocTypePage).IsValid()) {
        std::cerr << "checkin-bench: the check-in failed: " << order.GetResultCode() << " "
                  << TwUTF8Conv::Narrow(order.GetResultMessage()) << "\n";
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--make") == 0)
        return ardobench::MakeBenchDocument("checkin-bench", argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "--bare") == 0)
        return BareUpload(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "--checkin") == 0)
        return CheckIn(true);
    if (argc == 2 && std::strcmp(argv[1], "--session") == 0)
        return CheckIn(false);

    ardobench::BenchOptions options;
    if (!ardobench::ParseBenchOptions(argc, argv, "checkin-bench", options))
        return 2;
    ardobench::BenchServer server("checkin-bench", options.megabytes, kDocument, kPage, kServerName, kEi,
                                  "entity|" + std::to_string(kEi) + "|" + std::to_string(kPage) + "|Lead\n");
    if (!server.IsReady())
        return 1;
    const auto bytes = fs::file_size(server.Document());

    Measure session;
    Measure bare{1e300, 0};
    Measure checkIn{1e300, 0};
    if (!RunChild({"--session"}, session)) {
        std::cerr << "checkin-bench: the host session does not start\n";
        return 1;
    }
    for (int run = 0; run < options.runs; ++run) {
        if (!ardobench::RunChildBest({"--bare", server.Peer().Endpoint(), server.Document().string()}, bare)) {
            std::cerr << "checkin-bench: the bare upload failed\n";
            return 1;
        }
        if (!ardobench::RunChildBest({"--checkin"}, checkIn)) {
            std::cerr << "checkin-bench: the check-in failed\n";
            return 1;
        }
    }
    std::printf("page document: %.1f MB\n", bytes / 1048576.0);
    std::printf("bare DIME upload: %.3f s, peak %.1f MB\n", bare.seconds, bare.peakKiB / 1024.0);
    std::printf("check-in order:   %.3f s, peak %.1f MB (host session alone: %.1f MB)\n", checkIn.seconds,
                checkIn.peakKiB / 1024.0, session.peakKiB / 1024.0);
    std::printf("ratios (check-in / bare): time %.2f, peak memory %.2f\n", checkIn.seconds / bare.seconds,
                static_cast<double>(checkIn.peakKiB) / bare.peakKiB);
    return 0;
}
