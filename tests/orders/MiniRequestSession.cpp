/*
 * Wires a test session into process-wide singletons and hooks, then starts the server; the
 * destructor stops the server before resetting prompts and login. Two sessions alive at once would
 * overwrite each other's prompts and user. Requests travel on a helper thread while the caller's
 * thread runs the orders.
 */
#include "MiniRequestSession.h"

#include "ArdoLoginData.h"
#include "DLActionHelpers.h"
#include "DLMiniRequestHandlers.h"
#include "DLOrdenManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace orderstest {

MiniRequestSession::MiniRequestSession(int userId, int sessionId)
{
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    login.Connect();
    login.SetUserName(L"ana");
    login.SetUserId(userId);
    login.SetSessionId(sessionId);
    DLUIPrompts prompts;
    prompts.askYesNo = [this](int, const std::wstring&, const std::wstring& text) {
        questions.push_back(text);
        return answer;
    };
    prompts.showMessage = [this](int, const std::wstring&, const std::wstring& text) { messages.push_back(text); };
    SetDLUIPrompts(prompts);
    DLInstallOrderUISteps(true);
    DLInstallMiniRequestHandlers();
    DLOrdenManager::GetInstance().Open();
    fServer = std::make_unique<DLMiniSSvrImpl>("127.0.0.1", 0, 10);
    EXPECT_TRUE(fServer->Start());
}

MiniRequestSession::~MiniRequestSession()
{
    fServer->Stop();
    fServer.reset();
    // The installed lambdas capture this object, so they are replaced before its vectors are
    // destroyed.
    SetDLUIPrompts({});
    DLInstallOrderUISteps(false);
    SetDLCheckInRunner(nullptr);
    DLSetMainWindowHandle(0);
    ArdoLoginData::GetInstance().Disconnect();
}

ardopeer::MiniAnswer MiniRequestSession::Ask(const std::string& line, const std::function<void(DLOrden*)>& before)
{
    // Sending blocks until the answer comes, which may depend on an order run below, so it needs
    // its own thread.
    auto answer = std::async(std::launch::async, [this, line] { return ardopeer::SendMiniCommand(Port(), line, 60); });
    // The 2 ms wait also paces the polling; each pass runs at most one order.
    while (answer.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        if (DLOrden* order = DLOrdenManager::GetInstance().Front()) {
            if (before)
                before(order);
            DLOrdenManager::GetInstance().RunNext();
        }
    }
    return answer.get();
}

}  // namespace orderstest
