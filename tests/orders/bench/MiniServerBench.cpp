// Requests per second and latency of "mdl:InicioCliente" on loopback,
// answered by the mini server (DLMiniSSvrImpl: accept thread, one worker
// thread per connection, loopback bind) and by a bare gSOAP service built
// from the same catalogue (a thread per connection, nothing else), in one
// run. Not a test: a person runs it on an optimised build without
// sanitizers.
//
//     mini-server-bench [--seconds S]    (S seconds of each case, default 3)
//
// Each server is asked in two ways: by a proxy that asks for keep-alive (it
// reuses its connection while the server keeps it open; the mini server
// answers one request per connection, so its proxy reconnects each time)
// and by a proxy that opens a fresh connection for every request. The four
// cases alternate in slices of 0.1 s; the totals of each give its rate and
// its latency percentiles. HOME points at a temporary folder.

#include "DLMiniSSvrImpl.h"

#include "soapDLMiniSSvrProxy.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The bare service: answers "mdl:InicioCliente" and nothing else, keeps
// connections open when the client asks, and serves each connection on a
// thread of its own (copy, serve, delete), gSOAP's plain threaded server.
class BareService : public DLMiniSSvrService {
public:
    BareService() : DLMiniSSvrService(SOAP_IO_KEEPALIVE, SOAP_IO_KEEPALIVE) {}
    explicit BareService(const struct soap& context) : DLMiniSSvrService(context) {}
    DLMiniSSvrService* copy() override { return new BareService(static_cast<const struct soap&>(*this)); }
    int InicioCliente(mdl__dummy&) override { return SOAP_OK; }

    bool Start()
    {
        bind_flags = SO_REUSEADDR;
        socket_flags = MSG_NOSIGNAL;
        max_keep_alive = 1000000;
        accept_timeout = -100000;  // 100 ms, to notice the end
        if (!soap_valid_socket(bind("127.0.0.1", 0, 100)))
            return false;
        sockaddr_in address{};
        socklen_t length = sizeof(address);
        getsockname(master, reinterpret_cast<sockaddr*>(&address), &length);
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] {
            while (!fStop) {
                if (!soap_valid_socket(accept()))
                    continue;
                DLMiniSSvrService* connection = copy();
                socket = SOAP_INVALID_SOCKET;
                ++fServing;
                std::thread([this, connection] {
                    connection->serve();
                    connection->destroy();
                    delete connection;
                    --fServing;
                }).detach();
            }
            while (fServing > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        return true;
    }

    void Stop()
    {
        fStop = true;
        fThread.join();
    }

    int Port() const { return fPort; }

private:
    std::atomic<bool> fStop{false};
    std::atomic<int> fServing{0};
    std::thread fThread;
    int fPort = 0;
};

struct Case {
    const char* name = "";
    int port = 0;
    bool keepAlive = false;
    std::unique_ptr<DLMiniSSvrProxy> proxy;
    std::string endpoint;
    std::vector<double> latencies;  // microseconds
    double seconds = 0;
    long failures = 0;
};

void MakeProxy(Case& c)
{
    c.endpoint = "http://127.0.0.1:" + std::to_string(c.port);
    c.proxy = std::make_unique<DLMiniSSvrProxy>(c.keepAlive ? SOAP_IO_KEEPALIVE : SOAP_IO_DEFAULT);
    c.proxy->soap_endpoint = c.endpoint.c_str();
    c.proxy->socket_flags = MSG_NOSIGNAL;
}

// Asks for `slice` seconds, recording each request's latency.
void RunSlice(Case& c, double slice)
{
    const auto begin = Clock::now();
    double elapsed = 0;
    do {
        const auto start = Clock::now();
        mdl__dummy answer;
        const int status = c.proxy->InicioCliente(answer);
        const auto end = Clock::now();
        c.proxy->destroy();
        if (status != SOAP_OK) {
            ++c.failures;
            c.proxy->soap_close_socket();
        } else {
            c.latencies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        elapsed = std::chrono::duration<double>(end - begin).count();
    } while (elapsed < slice);
    c.seconds += elapsed;
}

double Percentile(std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * sorted.size()));
    return sorted[index];
}

}  // namespace

int main(int argc, char** argv)
{
    double seconds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(0.5, std::atof(argv[i + 1]));

    // Nothing of the real profile is read or written.
    const boost::filesystem::path home =
        boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("mini-bench-%%%%%%");
    boost::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);

    DLMiniSSvrImpl mini("localhost", 0, 100);
    BareService bare;
    if (!mini.Start() || !bare.Start()) {
        std::fprintf(stderr, "cannot start the servers\n");
        return 1;
    }
    Case cases[4];
    const char* names[] = {"mini server, keep-alive", "bare gSOAP,  keep-alive", "mini server, fresh",
                           "bare gSOAP,  fresh"};
    for (int i = 0; i < 4; ++i) {
        cases[i].name = names[i];
        cases[i].port = i % 2 == 0 ? mini.GetListeningPort() : bare.Port();
        cases[i].keepAlive = i < 2;
    }
    for (Case& c : cases) {
        MakeProxy(c);
        RunSlice(c, 0.2);  // warm-up
        c.latencies.clear();
        c.seconds = 0;
        c.failures = 0;
    }
    const double slice = 0.1;
    for (double done = 0; done < seconds; done += slice)
        for (Case& c : cases)
            RunSlice(c, slice);

    std::printf("%-24s %10s %9s %9s %9s %9s %8s\n", "case", "req/s", "p50 us", "p90 us", "p99 us", "max us",
                "failed");
    double rate[4] = {};
    for (int i = 0; i < 4; ++i) {
        Case& c = cases[i];
        std::sort(c.latencies.begin(), c.latencies.end());
        rate[i] = c.latencies.size() / c.seconds;
        std::printf("%-24s %10.0f %9.1f %9.1f %9.1f %9.1f %8ld\n", c.name, rate[i], Percentile(c.latencies, 50),
                    Percentile(c.latencies, 90), Percentile(c.latencies, 99),
                    c.latencies.empty() ? 0.0 : c.latencies.back(), c.failures);
    }
    std::printf("mini / bare requests per second: keep-alive %.2f, fresh connections %.2f\n", rate[0] / rate[1],
                rate[2] / rate[3]);

    for (Case& c : cases)
        c.proxy.reset();
    mini.Stop();
    bare.Stop();
    boost::system::error_code ignored;
    boost::filesystem::remove_all(home, ignored);
    return 0;
}
