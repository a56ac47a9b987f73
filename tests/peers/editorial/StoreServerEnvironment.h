#pragma once

// One stand-in server with its store for a whole test program: made before
// the first test, gone after the last, with the server calls' session taken
// from `session` meanwhile. The pool's default connection keeps the endpoint
// of its first use, so the server must outlive every test.

#include "ArdoServerCall.h"
#include "StoreServer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ardopeer {

class StoreServerEnvironment : public testing::Environment {
public:
    StoreServerEnvironment(StoreServer*& server, std::string fixture, std::string work,
                           ArdoServerCall::SessionSource session)
        : fServer(server), fFixture(std::move(fixture)), fWork(std::move(work)), fSession(session)
    {
    }
    void SetUp() override
    {
        fServer = new StoreServer(fFixture, fWork);
        ArdoServerCall::SetSessionSource(fSession);
    }
    void TearDown() override
    {
        ArdoServerCall::SetSessionSource(nullptr);
        delete fServer;
        fServer = nullptr;
    }

private:
    StoreServer*& fServer;
    std::string fFixture;
    std::string fWork;
    ArdoServerCall::SessionSource fSession;
};

}  // namespace ardopeer
