#pragma once

// A started session of the stand-in host with the test program's own
// module registered (the bosses and implementations its test file
// declares), and new documents through the host's file handler, for the
// tests of the host's user interface without windows.

#include "HostSession.h"
#include "IControlView.h"
#include "IDocument.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class HostModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        fSession = std::make_unique<HostSession>();
        std::string error;
        ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        fSession->Startup();
    }
    void TearDown() override { fSession.reset(); }

    UIDRef NewDocument()
    {
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(app.get(), IID_IDOCFILEHANDLER);
        return files->NewDocument(PMString("Test"));
    }

    std::unique_ptr<HostSession> fSession;
};

// A panel's view and its content view with nothing of their own, for a
// test module's panel (the test file registers them under its own ids).
class PlainPanelView final : public PalettePanelView {
public:
    using PalettePanelView::PalettePanelView;
};
class PlainContentView final : public DVControlView {
public:
    using DVControlView::DVControlView;
};
