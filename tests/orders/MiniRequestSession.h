#pragma once

// What the tests of the mini server's requests share: the user "ana"
// logged in, the questions and messages of the orders answered and noted
// by the test, the request handlers installed and the mini server on a
// free loopback port. Ask sends a command line as the desktop client does
// and runs the orders it queues on the calling (main) thread.

#include "DLMiniSSvrImpl.h"
#include "MiniServerClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DLOrden;

namespace orderstest {

class MiniRequestSession {
public:
    MiniRequestSession(int userId, int sessionId);
    ~MiniRequestSession();
    MiniRequestSession(const MiniRequestSession&) = delete;
    MiniRequestSession& operator=(const MiniRequestSession&) = delete;

    // `before` sees each order before it runs.
    ardopeer::MiniAnswer Ask(const std::string& line, const std::function<void(DLOrden*)>& before = {});
    int Port() const { return fServer->GetListeningPort(); }

    std::vector<std::wstring> questions;
    std::vector<std::wstring> messages;
    int answer = 1;  // to every question

private:
    std::unique_ptr<DLMiniSSvrImpl> fServer;
};

}  // namespace orderstest
