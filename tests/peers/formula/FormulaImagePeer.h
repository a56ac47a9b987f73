#pragma once

// A stand-in formula image service: answers each GET on a loopback port
// with a picture of the formula the address carries (the EPS the test
// gives), with an error status, or with a head and then silence. It keeps the
// target of every request it received, as it came.

#include "HostilePeer.h"

#include <mutex>
#include <string>
#include <vector>

namespace ardopeer {

class FormulaImagePeer {
public:
    enum class Mode {
        kPicture,  // status 200 and the picture
        kStatus,   // the status set, with a short text
        kStall,    // status 200 and a length, then nothing until the client goes
    };

    FormulaImagePeer();
    bool Start() { return fPeer.Start(); }
    void Stop() { fPeer.Stop(); }
    int Port() const { return fPeer.Port(); }
    // The service's base address: the formula follows it directly.
    std::string BaseAddress() const;

    void SetPicture(const std::string& eps);
    void SetMode(Mode mode, int status = 200);
    // The request targets ("/formula?source=..."), in order.
    std::vector<std::string> Targets() const;

    // A small EPS picture: a red square.
    static std::string RedSquare();

private:
    void Serve(HostileConnection& connection);

    mutable std::mutex fLock;
    std::string fPicture;
    Mode fMode = Mode::kPicture;
    int fStatus = 200;
    std::vector<std::string> fTargets;
    HostilePeer fPeer;
};

}  // namespace ardopeer
