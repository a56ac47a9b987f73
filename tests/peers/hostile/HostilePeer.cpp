/*
 * Plays scripts to clients on a loopback port: one thread accepts, and each accepted socket gets a
 * worker thread that runs the script on a HostileConnection. What arrives is gathered in one text
 * per connection, which ReceiveMessage consumes message by message and ReceiveUntil searches as a
 * whole. Waiting loops poll with a time limit and look at the shared stop flag, which is what lets
 * Stop join the threads. The counters change under the lock, and each change wakes the test
 * waiting on them. The static functions at the end compose HTTP and SOAP text for the scripts.
 */
#include "HostilePeer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ardopeer {

namespace {

// Waits up to 100 ms for the socket to be ready for `events`.
bool Ready(int socket, short events)
{
    pollfd descriptor{socket, events, 0};
    return ::poll(&descriptor, 1, 100) > 0;
}

std::string Lower(std::string text)
{
    // tolower needs a value in the range of unsigned char; a plain char above 127 may be negative.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The length of the first whole HTTP message of `bytes`, or npos.
size_t MessageLength(const std::string& bytes)
{
    const size_t headerEnd = bytes.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return std::string::npos;
    // Only the header is lowered and searched, so a field name that occurs in the body is not
    // mistaken for a header line.
    const std::string header = Lower(bytes.substr(0, headerEnd + 2));
    size_t at = headerEnd + 4;
    if (header.find("transfer-encoding: chunked") != std::string::npos) {
        // Steps from chunk to chunk. For the body "5\r\nhello\r\n0\r\n\r\n", counted from its
        // start, the size line ends at 3, the data and its line break at 10, the zero line at 13,
        // and the message at 15.
        for (;;) {
            const size_t lineEnd = bytes.find("\r\n", at);
            if (lineEnd == std::string::npos)
                return std::string::npos;
            const unsigned long size = std::strtoul(bytes.c_str() + at, nullptr, 16);
            at = lineEnd + 2;
            if (size == 0)
                return bytes.find("\r\n", at) == at ? at + 2 : std::string::npos;
            at += size + 2;
            if (at > bytes.size())
                return std::string::npos;
        }
    }
    // The digits start 15 characters on, after the field name and colon. Without the field the
    // body counts as empty and the message ends with its header.
    const size_t field = header.find("content-length:");
    const unsigned long length = field == std::string::npos ? 0 : std::strtoul(header.c_str() + field + 15, nullptr, 10);
    return at + length <= bytes.size() ? at + length : std::string::npos;
}

}  // namespace

bool HostileConnection::ReadMore()
{
    while (!fStopping) {
        if (!Ready(fSocket, POLLIN))
            continue;
        char buffer[65536];
        const ssize_t count = ::recv(fSocket, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (count > 0) {
            fReceived.append(buffer, static_cast<size_t>(count));
            return true;
        }
        // A count of 0 means that the other side closed. EAGAIN and EINTR only mean that nothing
        // was read this time, so the loop polls again.
        if (count == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
    }
    return false;
}

std::string HostileConnection::ReceiveMessage()
{
    for (;;) {
        // One read may bring several messages or part of one: bytes past the first whole message
        // stay for the next call. An empty result means that the connection ended or the peer is
        // stopping.
        const std::string rest = fReceived.substr(fConsumed);
        const size_t length = MessageLength(rest);
        if (length != std::string::npos) {
            fConsumed += length;
            return rest.substr(0, length);
        }
        if (!ReadMore())
            return std::string();
    }
}

bool HostileConnection::ReceiveUntil(const std::string& text, size_t times)
{
    for (;;) {
        // Counted afresh over everything received so far, including messages already consumed, and
        // without overlaps.
        size_t count = 0;
        for (size_t at = fReceived.find(text); at != std::string::npos; at = fReceived.find(text, at + text.size()))
            ++count;
        if (count >= times)
            return true;
        if (!ReadMore())
            return false;
    }
}

bool HostileConnection::Send(const std::string& bytes) { return Send(bytes.data(), bytes.size()); }

bool HostileConnection::Send(const char* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        if (fStopping)
            return false;
        // What the other side sends meanwhile is read, so that neither side
        // waits for the other to read.
        pollfd descriptor{fSocket, POLLOUT | POLLIN, 0};
        if (::poll(&descriptor, 1, 100) <= 0)
            continue;
        if ((descriptor.revents & POLLIN) != 0) {
            char buffer[65536];
            const ssize_t count = ::recv(fSocket, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (count > 0)
                fReceived.append(buffer, static_cast<size_t>(count));
        }
        if ((descriptor.revents & POLLOUT) == 0)
            continue;
        // The socket may take only part of the bytes; the loop goes on from what was accepted.
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the program.
        const ssize_t count = ::send(fSocket, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (count > 0)
            done += static_cast<size_t>(count);
    }
    return true;
}

uint64_t HostileConnection::Drip(char fill, int intervalMs)
{
    uint64_t sent = 0;
    while (!fStopping) {
        if (!Send(std::string(1, fill)))
            break;
        ++sent;
        // Waits the interval, or less when the other side closes.
        pollfd descriptor{fSocket, POLLIN, 0};
        if (::poll(&descriptor, 1, intervalMs) > 0) {
            char byte;
            // Peeks, so that waiting data stays for the next Send to collect; a result of 0 is the
            // other side's close.
            if (::recv(fSocket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0)
                break;
        }
    }
    return sent;
}

uint64_t HostileConnection::SendDeflated(const std::string& prefix, char fill, uint64_t inflatedBytes, bool gzip)
{
    z_stream stream{};
    // Window bits of 15 give a zlib stream; the 16 added in 31 asks for a gzip wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    const std::string block(1 << 20, fill);
    std::string output(1 << 16, '\0');
    uint64_t sent = 0;
    bool open = true;
    // Compresses one input completely. A full output buffer may mean that more is pending, so
    // deflate is called again until it leaves room.
    auto pump = [&](const char* input, size_t size, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
        stream.avail_in = static_cast<uInt>(size);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(output.data());
            stream.avail_out = static_cast<uInt>(output.size());
            deflate(&stream, flush);
            const size_t produced = output.size() - stream.avail_out;
            if (produced > 0 && !Send(output.data(), produced))
                open = false;
        } while (open && stream.avail_out == 0);
    };
    pump(prefix.data(), prefix.size(), Z_NO_FLUSH);
    while (open && sent < inflatedBytes) {
        // With 2.5 MiB to go, the blocks are 1 MiB, 1 MiB and 0.5 MiB. The count is of fill bytes
        // before compression, without the prefix.
        const uint64_t size = std::min<uint64_t>(block.size(), inflatedBytes - sent);
        pump(block.data(), size, Z_NO_FLUSH);
        sent += size;
    }
    // Writes out what deflate still holds and the stream's trailer, without which the client would
    // see a truncated stream.
    if (open)
        pump(nullptr, 0, Z_FINISH);
    deflateEnd(&stream);
    return sent;
}

uint64_t HostileConnection::SendPlain(const std::string& prefix, char fill, uint64_t bytes)
{
    if (!Send(prefix))
        return 0;
    const std::string block(1 << 20, fill);
    uint64_t sent = 0;
    // A block counts only once it was sent whole, so the result leaves out a partly sent last one.
    while (sent < bytes && Send(block.data(), std::min<uint64_t>(block.size(), bytes - sent)))
        sent += std::min<uint64_t>(block.size(), bytes - sent);
    return sent;
}

void HostileConnection::WaitClosed()
{
    while (ReadMore()) {
    }
}

HostilePeer::HostilePeer(HostileScript script) : fScript(std::move(script)) {}

HostilePeer::~HostilePeer() { Stop(); }

bool HostilePeer::Start()
{
    fListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fListener < 0 || ::bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fListener, 16) != 0)
        return false;
    // The bind address has port 0, for which the system picks a free port; it is read back here.
    socklen_t length = sizeof(address);
    ::getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length);
    fPort = ntohs(address.sin_port);
    fAcceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void HostilePeer::AcceptLoop()
{
    while (!fStopping) {
        if (!Ready(fListener, POLLIN))
            continue;
        const int socket = ::accept(fListener, nullptr, nullptr);
        if (socket < 0)
            continue;
        std::lock_guard<std::mutex> guard(fLock);
        ++fAccepted;
        fSockets.push_back(socket);
        fChanged.notify_all();
        fWorkers.emplace_back([this, socket] {
            HostileConnection connection(socket, fStopping);
            fScript(connection);
            ::shutdown(socket, SHUT_RDWR);
            // Counted after the script has ended, so WaitForFinished wakes when the connection is
            // done with.
            std::lock_guard<std::mutex> done(fLock);
            ++fFinished;
            fChanged.notify_all();
        });
    }
}

void HostilePeer::Stop()
{
    if (fListener < 0)
        return;
    fStopping = true;
    // The accept thread goes first: after that no worker or socket can be added.
    if (fAcceptThread.joinable())
        fAcceptThread.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> guard(fLock);
        // Taken out under the lock but joined without it, because each worker needs the lock to
        // count itself as finished; joining while holding it would deadlock.
        workers.swap(fWorkers);
    }
    for (std::thread& worker : workers)
        worker.join();
    // Closed only after the workers have ended, so none of them still uses a descriptor.
    for (int socket : fSockets)
        ::close(socket);
    fSockets.clear();
    ::close(fListener);
    fListener = -1;
}

int HostilePeer::Accepted() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fAccepted;
}

bool HostilePeer::WaitForAccepted(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(fLock);
    return fChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return fAccepted >= count; });
}

int HostilePeer::Finished() const
{
    std::lock_guard<std::mutex> guard(fLock);
    return fFinished;
}

bool HostilePeer::WaitForFinished(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(fLock);
    return fChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return fFinished >= count; });
}

std::string HostilePeer::AnswerHead(const std::string& headerLines)
{
    // Each line passed in must bring its own line break; the last one here makes the blank line
    // that ends the header.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n" + headerLines + "\r\n";
}

std::string HostilePeer::EnvelopeStart()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:nsdl=\"urn:desk-loom\"><SOAP-ENV:Body>";
}

std::string HostilePeer::EnvelopeEnd() { return "</SOAP-ENV:Body></SOAP-ENV:Envelope>"; }

std::string HostilePeer::Post(const std::string& body)
{
    const std::string message = EnvelopeStart() + body + EnvelopeEnd();
    return "POST / HTTP/1.1\r\nHost: client\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(message.size()) + "\r\nConnection: keep-alive\r\n\r\n" + message;
}

std::string HostilePeer::ChunkedAnswer(const std::string& xml)
{
    char size[24];
    // Chunk sizes are hexadecimal: 300 bytes are announced as 12C. The whole text goes out as one
    // chunk, followed by the zero chunk that ends the body.
    std::snprintf(size, sizeof(size), "%zX", xml.size());
    return AnswerHead("Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n") + size + "\r\n" + xml +
           "\r\n0\r\n\r\n";
}

}  // namespace ardopeer
