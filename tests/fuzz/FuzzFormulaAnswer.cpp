// The formula image service's answer: the manager asks the service for a
// formula's picture, and a stand-in service on a loopback port answers with
// the input (status line, headers and body, then it closes), whatever it
// is. The download ends within the manager's limit with its answer taken
// or refused. An answer that sends the client elsewhere (a Location header)
// is left out: the toolkit would follow it to other hosts.

#include "ArdoMathManager.h"
#include "FuzzContent.h"
#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Answers every connection with the current answer, on a thread of its own
// that the process's end stops and joins.
class Service {
public:
    Service()
    {
        fListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fListener < 0 || ::bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(fListener, 16) != 0 ||
            ::getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ardofuzz::Fail("the stand-in formula service cannot listen");
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }

    ~Service()
    {
        fStop = true;
        fThread.join();
        ::close(fListener);
    }

    int Port() const { return fPort; }

    void SetAnswer(std::string answer)
    {
        const std::lock_guard<std::mutex> lock(fLock);
        fAnswer = std::move(answer);
    }

private:
    // Waits for the descriptor for at most a tenth of a second.
    static bool Ready(int descriptor, short events)
    {
        pollfd polled{descriptor, events, 0};
        return ::poll(&polled, 1, 100) > 0;
    }

    void Serve()
    {
        while (!fStop) {
            if (!Ready(fListener, POLLIN))
                continue;
            const int connection = ::accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            Answer(connection);
            ::close(connection);
        }
    }

    // Reads the request's head (for at most a second), then sends the
    // answer as far as the client takes it.
    void Answer(int connection)
    {
        std::string request;
        char buffer[4096];
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < limit &&
               !fStop) {
            if (!Ready(connection, POLLIN))
                continue;
            const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0)
                return;
            request.append(buffer, static_cast<size_t>(count));
        }
        std::string answer;
        {
            const std::lock_guard<std::mutex> lock(fLock);
            answer = fAnswer;
        }
        size_t sent = 0;
        while (sent < answer.size() && std::chrono::steady_clock::now() < limit + std::chrono::seconds(1) && !fStop) {
            if (!Ready(connection, POLLOUT))
                continue;
            const ssize_t count = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                return;
            sent += static_cast<size_t>(count);
        }
        ::shutdown(connection, SHUT_WR);
    }

    int fListener = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::mutex fLock;
    std::string fAnswer;
    std::thread fThread;
};

bool SendsElsewhere(const std::string& answer)
{
    std::string lower(answer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("location") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ardofuzz::InitContent();
    static Service service;
    static const juce::File picture(juce::String(ardofuzz::ProcessFolder()) + "/formula.eps");
    static ArdoMathManager& manager = [] () -> ArdoMathManager& {
        static juce::ScopedJuceInitialiser_GUI gui;
        ArdoMathManager& made = ArdoMathManager::GetInstance();
        made.SetDownloadLimit(std::chrono::seconds(5));
        return made;
    }();
    const std::string answer(reinterpret_cast<const char*>(data), size);
    if (SendsElsewhere(answer))
        return 0;
    service.SetAnswer(answer);
    const auto start = std::chrono::steady_clock::now();
    (void)manager.Download("http://127.0.0.1:" + std::to_string(service.Port()) + "/formula?source=x", picture);
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(15))
        ardofuzz::Fail("the download outlived its limit");
    picture.deleteFile();
    return 0;
}
