#pragma once

// The session of the annotation tests: the stand-in host with ArdoModel's
// implementations and a document, a user logged in to the server, and JUCE
// without a display (message boxes are logged, dialogs end as closed).

#include "ArdoLoginData.h"
#include "OxTestDocument.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

class AnnotTestSession : public testing::Test {
protected:
    static constexpr int32_t kUser = 7;

    void SetUp() override
    {
        unsetenv("DISPLAY");
        fJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserId(kUser);
        login.SetUserName(L"ana");
        login.SetNotLoggedIn(false);
    }
    void TearDown() override
    {
        ArdoLoginData::GetInstance().Disconnect();
        fJuce.reset();
    }

    OxTestDocument fDoc;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fJuce;
};
