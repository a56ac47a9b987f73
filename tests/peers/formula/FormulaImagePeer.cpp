/*
 * Answers one HTTP request per connection in the way the test has chosen. HostilePeer runs Serve
 * on a worker thread for each connection while the test calls the setters and Targets, so both
 * sides reach the picture, mode, status and target list under one lock. A change applies to
 * requests whose header is taken up after it.
 */
#include "FormulaImagePeer.h"

namespace ardopeer {

FormulaImagePeer::FormulaImagePeer()
    : fPicture(RedSquare()), fPeer([this](HostileConnection& connection) { Serve(connection); })
{
}

std::string FormulaImagePeer::BaseAddress() const
{
    // The port is picked during Start, so the address is of use only after that.
    return "http://127.0.0.1:" + std::to_string(Port()) + "/formula?source=";
}

void FormulaImagePeer::SetPicture(const std::string& eps)
{
    const std::lock_guard<std::mutex> lock(fLock);
    fPicture = eps;
}

void FormulaImagePeer::SetMode(Mode mode, int status)
{
    const std::lock_guard<std::mutex> lock(fLock);
    fMode = mode;
    fStatus = status;
}

std::vector<std::string> FormulaImagePeer::Targets() const
{
    const std::lock_guard<std::mutex> lock(fLock);
    return fTargets;
}

std::string FormulaImagePeer::RedSquare()
{
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 30 30\n1 0 0 setrgbcolor 0 0 30 30 rectfill\nshowpage\n";
}

void FormulaImagePeer::Serve(HostileConnection& connection)
{
    if (!connection.ReceiveUntil("\r\n\r\n"))
        return;
    // "GET TARGET HTTP/1.1"
    const std::string& request = connection.Received();
    // For "GET /formula?source=x HTTP/1.1" start is 4 and end is 21, which leaves the 17
    // characters of the target. Without a space, npos + 1 wraps to 0 and the whole text is kept.
    const size_t start = request.find(' ') + 1;
    const size_t end = request.find(' ', start);
    std::string picture;
    Mode mode = Mode::kPicture;
    int status = 200;
    {
        // The settings are copied so that the lock is free again before sending, which can take as
        // long as the client is slow to read.
        const std::lock_guard<std::mutex> lock(fLock);
        fTargets.push_back(request.substr(start, end == std::string::npos ? std::string::npos : end - start));
        picture = fPicture, mode = fMode, status = fStatus;
    }
    const auto head = [](int code, const std::string& reason, size_t length) {
        return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Type: application/postscript\r\n" +
               "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    };
    switch (mode) {
    case Mode::kPicture:
        connection.Send(head(200, "OK", picture.size()) + picture);
        break;
    case Mode::kStatus: {
        const std::string text = "no picture for this formula\n";
        connection.Send(head(status, "Failed", text.size()) + text);
        break;
    }
    case Mode::kStall:
        // The head promises the full picture length but no body follows, so the client is left
        // waiting for it.
        connection.Send(head(200, "OK", picture.size()));
        connection.WaitClosed();
        return;
    }
    connection.WaitClosed();
}

}  // namespace ardopeer
