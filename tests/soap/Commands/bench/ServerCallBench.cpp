// Round trips per second of one command exchange with the stand-in editorial
// server, made through ArdoServerCall (command object, pool lease, session
// stamps, attachment bookkeeping, reply release) and made with a bare gSOAP
// proxy (one proxy, the request built by hand), in one run. Not a test: a
// person runs it on an optimised build without sanitizers.
//
//     server-call-bench [--seconds S]     (S seconds of each, default 5)
//
// Both exchanges use chunked transfer, a request compressed with deflate and
// the session header asking for a compressed reply; each opens a new
// loopback connection per call, as the program does. The two alternate in
// slices of 0.1 s and the totals of each give its rate. HOME points at a temporary folder, so no real configuration file
// is read or written.

#include "ArdoServerCall.h"
#include "EditorialPeer.h"
#include "PeerReplies.h"
#include "SoapCommand.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace {

constexpr int kCode = 120;

class BenchCommand : public SoapCommand {
public:
    BenchCommand() : SoapCommand(kCode) { CreateParams(3); }
};

// The reply: an int, a text and a list of three records.
std::shared_ptr<tws__CResponseData> BenchReply()
{
    using namespace ardopeer;
    return Reply(kCode, {Int(42), Text(L"ready"),
                         List({List({Int(1), Text(L"page 1"), Bool(true)}), List({Int(2), Text(L"page 2"), Bool(false)}),
                               List({Int(3), Text(L"page 3"), Bool(true)})})});
}

// Runs `exchange` for about `seconds`, adding the calls and the time taken
// to the totals; false when an exchange fails.
bool Run(const std::function<bool()>& exchange, double seconds, long& calls, double& taken)
{
    using Clock = std::chrono::steady_clock;
    const auto begin = Clock::now();
    double elapsed = 0;
    do {
        if (!exchange())
            return false;
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    } while (elapsed < seconds);
    taken += elapsed;
    return true;
}

int ChooseDeflate(struct soap* soap)
{
    soap->zlib_out = SOAP_ZLIB_DEFLATE;
    return SOAP_OK;
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::cerr << "usage: server-call-bench [--seconds S]\n";
            return 2;
        }
    }

    namespace fs = boost::filesystem;
    const fs::path home = fs::temp_directory_path() / fs::unique_path("server-call-bench-%%%%-%%%%");
    fs::create_directories(home / "uploads");
    setenv("HOME", home.string().c_str(), 1);

    ardopeer::EditorialPeer peer(TwUTF8Conv::Wide((home / "uploads").string()));
    if (!peer.Start()) {
        std::cerr << "server-call-bench: the stand-in server cannot listen\n";
        return 1;
    }
    peer.SetReply(kCode, ardopeer::CannedReply{.data = BenchReply()});
    std::ofstream(home / "ArdoClient.cfg") << "[HOST]\nHost=127.0.0.1\nPort=" << peer.Port() << "\n";
    ArdoServerCall::SetSessionSource([] { return ArdoServerCall::SessionIds{31, 7}; });

    // The bare proxy: the same modes, header and request.
    DLSSvrProxy proxy(SOAP_IO_CHUNK, SOAP_IO_CHUNK | SOAP_ENC_ZLIB);
    const std::string endpoint = peer.Endpoint();
    proxy.soap_endpoint = endpoint.c_str();
    proxy.fprepareinitsend = ChooseDeflate;
    const auto bare = [&proxy] {
        tws__CRequest request;
        request.mIdSesion = 31;
        request.mIdUsuario = 7;
        request.mCommandType = kCode;
        request.SetClientVersion(ArdoServerCall::kClientVersion);
        request.mParams = new tws__array;
        request.mParams->Resize(3);
        *request.mParams->GetItemSlot(0) = new xsd__int_(5);
        *request.mParams->GetItemSlot(1) = new xsd__string_(L"name");
        request.mParams->FillEmpty();
        proxy.soap_header(31, true, 7);
        nsdl__ExecCommandResponse response{};
        const bool ok = proxy.ExecCommand(&request, response) == SOAP_OK && response.data != nullptr &&
                        response.data->mData != nullptr && response.data->mData->GetInt(0) == 42;
        proxy.destroy();
        return ok;
    };
    const auto throughCall = [] {
        BenchCommand command;
        command.SetIntParam(0, 5);
        command.SetStringParam(1, L"name");
        ArdoServerCall call;
        return call.Execute(command, nullptr, false) && command.GetIntResult(0) == 42;
    };

    // Warm up both, then alternate in short slices so that both meet the
    // same load of the machine.
    long bareCalls = 0;
    long callCalls = 0;
    double bareTime = 0;
    double callTime = 0;
    if (!Run(bare, 0.2, bareCalls, bareTime) || !Run(throughCall, 0.2, callCalls, callTime)) {
        std::cerr << "server-call-bench: an exchange failed\n";
        return 1;
    }
    bareCalls = callCalls = 0;
    bareTime = callTime = 0;
    constexpr double kSlice = 0.1;
    for (double done = 0; done < seconds; done += kSlice) {
        if (!Run(bare, kSlice, bareCalls, bareTime) || !Run(throughCall, kSlice, callCalls, callTime)) {
            std::cerr << "server-call-bench: an exchange failed\n";
            return 1;
        }
    }
    const double bareRate = bareCalls / bareTime;
    const double callRate = callCalls / callTime;
    std::printf("bare proxy:     %ld round trips in %.2f s, %.0f/s\n", bareCalls, bareTime, bareRate);
    std::printf("ArdoServerCall: %ld round trips in %.2f s, %.0f/s\n", callCalls, callTime, callRate);
    std::printf("ratio (ArdoServerCall / bare proxy): %.3f\n", callRate / bareRate);
    peer.Stop();
    boost::system::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
