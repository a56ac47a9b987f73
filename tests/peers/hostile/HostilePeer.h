#pragma once

// A stand-in peer that misbehaves on purpose: a plain TCP server on a
// loopback port that speaks HTTP by hand, so it can do what a well-made SOAP
// peer never does. Each accepted connection runs the test's script on a
// thread of its own; the scripts below read the request and then answer with
// a deflate bomb, trickle bytes, never answer, or send several requests of
// their own at once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ardopeer {

// One accepted connection, as a script sees it.
class HostileConnection {
public:
    HostileConnection(int socket, const std::atomic<bool>& stopping) : fSocket(socket), fStopping(stopping) {}

    // Reads one whole HTTP message (with a content length or chunked) and
    // returns it; empty when the connection ended first.
    std::string ReceiveMessage();
    // Reads until `text` has come `times` times in what this connection
    // received (kept in Received()); false when the connection ended first.
    bool ReceiveUntil(const std::string& text, size_t times = 1);
    const std::string& Received() const { return fReceived; }
    // Sends all of it, reading what comes meanwhile; false when the other
    // side is gone.
    bool Send(const std::string& bytes);
    bool Send(const char* bytes, size_t size);
    // Sends `fill` one byte each `intervalMs` until the other side closes or
    // the peer stops; answers the number of bytes sent.
    uint64_t Drip(char fill, int intervalMs);
    // Sends a deflate (zlib) stream, or with `gzip` a gzip stream, of
    // `prefix` followed by `inflatedBytes` bytes of `fill`, compressed as it
    // goes, until done or the other side closes; answers the number of
    // inflated bytes sent.
    uint64_t SendDeflated(const std::string& prefix, char fill, uint64_t inflatedBytes, bool gzip = false);
    // Sends `fill` uncompressed, as above.
    uint64_t SendPlain(const std::string& prefix, char fill, uint64_t bytes);
    // Waits until the other side closes or the peer stops.
    void WaitClosed();

private:
    bool ReadMore();

    int fSocket;
    const std::atomic<bool>& fStopping;
    std::string fReceived;
    size_t fConsumed = 0;
};

using HostileScript = std::function<void(HostileConnection&)>;

class HostilePeer {
public:
    explicit HostilePeer(HostileScript script);
    ~HostilePeer();

    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    // Binds 127.0.0.1 on a free port and accepts on a thread of its own.
    bool Start();
    // Stops accepting, ends every script's waiting and joins the threads.
    void Stop();
    int Port() const { return fPort; }

    // Connections accepted so far; waits until `count` have been (false
    // after `timeoutMs`).
    int Accepted() const;
    bool WaitForAccepted(int count, int timeoutMs = 10000) const;
    // Scripts finished so far (the connection handled to its end).
    int Finished() const;
    bool WaitForFinished(int count, int timeoutMs = 10000) const;

    // The head of an HTTP answer: status 200, SOAP 1.2 content, and these
    // extra header lines (each ending with "\r\n").
    static std::string AnswerHead(const std::string& headerLines);
    // The start of a SOAP 1.2 envelope of the editorial namespace, up to
    // and with the opening body element.
    static std::string EnvelopeStart();
    static std::string EnvelopeEnd();
    // A POST of `body` inside an envelope, with its content length.
    static std::string Post(const std::string& body);
    // A chunked HTTP answer of `xml`.
    static std::string ChunkedAnswer(const std::string& xml);

private:
    void AcceptLoop();

    HostileScript fScript;
    int fListener = -1;
    int fPort = 0;
    std::atomic<bool> fStopping{false};
    std::thread fAcceptThread;
    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    std::vector<std::thread> fWorkers;
    std::vector<int> fSockets;
    int fAccepted = 0;
    int fFinished = 0;
};

}  // namespace ardopeer
