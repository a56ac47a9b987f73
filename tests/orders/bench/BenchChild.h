#pragma once

// What the check-out and check-in benchmarks share: each measured step runs
// in a child process of this program (ChildMeasure.h); a child's host
// session with the bench user logged in; the options; and the parent's
// stand-in server whose store serves a page document of the size asked for.

#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "ChildMeasure.h"
#include "DLActionHelpers.h"
#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "PageDocuments.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace ardobench {

constexpr int kBenchUser = 7;
constexpr int kBenchSession = 31;

// A child's host session with ArdoModel's implementations; with `login`,
// the bench user logged in and the questions answered "No" (reported on
// the error output under the program's name). False when the host refuses.
inline bool StartBenchSession(HostSession& session, const char* program, bool login)
{
    std::string error;
    if (!session.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) {
        std::cerr << program << ": " << error << "\n";
        return false;
    }
    if (!login)
        return true;
    ArdoLoginData& data = ArdoLoginData::GetInstance();
    data.Connect();
    data.SetUserName(L"bench");
    data.SetUserId(kBenchUser);
    data.SetClientType(2);
    ArdoServerCall::SetSessionSource([] { return ArdoServerCall::SessionIds{kBenchSession, kBenchUser}; });
    static const char* name = program;
    const auto report = [](int, const std::wstring& title, const std::wstring& text) {
        std::cerr << name << ": " << TwUTF8Conv::Narrow(title) << ": " << TwUTF8Conv::Narrow(text) << "\n";
    };
    DLUIPrompts prompts;
    prompts.showMessage = report;
    prompts.askYesNo = [report](int icon, const std::wstring& title, const std::wstring& text) {
        report(icon, title, text);
        return 2;
    };
    SetDLUIPrompts(prompts);
    return true;
}

// The child that makes the page document ("--make path megabytes firstEi"):
// 2 pages of 4 images each, their side chosen so that the pixels make up
// the size asked for, and text frames of the EI and the next.
inline int MakeBenchDocument(const char* program, const char* path, int megabytes, int firstEi)
{
    PageDocumentPlan plan;
    plan.pages = 2;
    plan.imagesPerPage = 4;
    plan.boxes = {{0, L"Lead story", firstEi, 1}, {1, L"Second story", firstEi + 1, 2}};
    plan.imageSide = static_cast<uint32_t>(std::sqrt(megabytes * 1024.0 * 1024.0 / (8 * 3)));
    HostSession session;
    if (!StartBenchSession(session, program, false) || !MakePageDocument(path, plan))
        return 1;
    std::printf("0\n");
    return 0;
}

struct BenchOptions {
    int megabytes = 200;
    int runs = 3;
};

// "--megabytes M" and "--runs R"; false (usage printed) for anything else.
inline bool ParseBenchOptions(int argc, char** argv, const char* program, BenchOptions& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0) {
            options.megabytes = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--runs") == 0) {
            options.runs = std::atoi(argv[i + 1]);
        } else {
            std::cerr << "usage: " << program << " [--megabytes M] [--runs R]\n";
            return false;
        }
    }
    return true;
}

// The parent's side: HOME in a temporary folder of its own; the page
// document (2 pages of 4 images each, their side chosen so that the pixels
// make up the size asked for, text frames of EIs `firstEi` and the next)
// (made by the child "--make", see MakeBenchDocument) served as document
// `documentId` with page `pageId` by a stand-in server
// and its store; the client configuration pointing at it. The folder goes
// with the object.
class BenchServer {
public:
    BenchServer(const char* program, int megabytes, int documentId, int pageId, const std::wstring& serverName,
                int firstEi, const std::string& extraStoreLines)
    {
        namespace fs = boost::filesystem;
        fHome = fs::temp_directory_path() / fs::unique_path(std::string(program) + "-%%%%-%%%%");
        fs::create_directories(fHome / "fixture");
        fs::create_directories(fHome / "uploads");
        setenv("HOME", fHome.string().c_str(), 1);
        // Made by a child, so that this process stays small: a child's peak
        // counts what its parent held when it was started.
        Measure made;
        if (!RunChild({"--make", Document().string(), std::to_string(megabytes), std::to_string(firstEi)}, made)) {
            std::cerr << program << ": the page document cannot be made\n";
            return;
        }
        std::ofstream(fHome / "fixture/store.txt")
            << "publication|1|Bench\nissue|10|1|Monday\ndocument|" << documentId << "|1|"
            << TwUTF8Conv::Narrow(serverName) << "|big.indd\npage|" << pageId << "|10|1|" << documentId << "\n"
            << extraStoreLines;
        fPeer = std::make_unique<ardopeer::EditorialPeer>(TwUTF8Conv::Wide((fHome / "uploads").string()));
        if (!fPeer->Start()) {
            std::cerr << program << ": the stand-in server cannot listen\n";
            return;
        }
        fStore = std::make_unique<ardopeer::EditorialStore>(std::filesystem::path((fHome / "fixture").string()),
                                                            std::filesystem::path((fHome / "store").string()));
        fStore->Install(*fPeer);
        std::ofstream(fHome / "ArdoClient.cfg") << "[HOST]\nHost=127.0.0.1\nPort=" << fPeer->Port()
                                                << "\nReceiveTimeout=600\n";
        fReady = true;
    }
    ~BenchServer()
    {
        if (fPeer)
            fPeer->Stop();
        boost::system::error_code ignored;
        boost::filesystem::remove_all(fHome, ignored);
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    bool IsReady() const { return fReady; }
    boost::filesystem::path Document() const { return fHome / "fixture/big.indd"; }
    const boost::filesystem::path& Home() const { return fHome; }
    ardopeer::EditorialPeer& Peer() { return *fPeer; }

private:
    boost::filesystem::path fHome;
    std::unique_ptr<ardopeer::EditorialPeer> fPeer;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    bool fReady = false;
};

}  // namespace ardobench
