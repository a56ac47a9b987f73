#pragma once

// The query tests' world: one stand-in server for the whole program,
// answering the stored queries and the lists of fixtures/lists, JUCE without a display (a dialog ends as closed, that is
// cancelled), and the errors the server calls report counted.

#include "ArdoErrorManager.h"
#include "ArdoLoginData.h"
#include "EditorialPeer.h"
#include "OxTestDocument.h"
#include "StoreServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace querytest {

constexpr int kUserId = 7;

inline ardopeer::StoreServer*& Server()
{
    static ardopeer::StoreServer* server = nullptr;
    return server;
}
inline ardopeer::EditorialPeer& Peer() { return Server()->Peer(); }

inline std::atomic<int>& Reported()
{
    static std::atomic<int> reported{0};
    return reported;
}

inline bool CountReport(int, const std::wstring&, const std::vector<ArdoErrorInfo>&)
{
    ++Reported();
    return true;
}

// The requests of that command code received so far.
inline std::vector<ardopeer::RecordedRequest> Sent(int code)
{
    std::vector<ardopeer::RecordedRequest> sent;
    for (ardopeer::RecordedRequest& request : Peer().Requests())
        if (request.command && request.command->mCommandType == code)
            sent.push_back(std::move(request));
    return sent;
}

class Environment : public testing::Environment {
public:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        fJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        Server() = new ardopeer::StoreServer("tests/peers/editorial/fixtures/lists", "queries");
        ArdoErrorManager::SetPresenter(&CountReport);
    }
    void TearDown() override
    {
        ArdoErrorManager::SetPresenter(nullptr);
        delete Server();
        Server() = nullptr;
        fJuce.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fJuce;
};

// A host session with a front document, and the user logged in (the
// login data lives in the session).
class LoggedIn : public testing::Test {
protected:
    void SetUp() override
    {
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserId(kUserId);
        login.SetUserName(L"ana");
        login.SetNotLoggedIn(false);
    }
    void TearDown() override { ArdoLoginData::GetInstance().Disconnect(); }

    OxTestDocument fDoc;
};

}  // namespace querytest
