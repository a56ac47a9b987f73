/*
 * Brings the content tests to a known starting point and keeps the XML library initialized around
 * the whole test run. StartContentSession registers the plug-in, then logs in, empties the user's
 * folder, and finally installs the fixture contents on the peer. The caller owns those contents
 * through the pointer it passed in.
 */
#include "ContentTestSupport.h"

#include "ArdoLoginData.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "HostSession.h"
#include "ImplementationRegistry.h"
#include "TestSupport.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

namespace ardocontent {

namespace {

class XercesEnvironment : public testing::Environment {
public:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};

// The test framework takes ownership of the environment; the variable exists only so that the
// registration happens before main.
[[maybe_unused]] testing::Environment* const gXerces = testing::AddGlobalTestEnvironment(new XercesEnvironment);

}  // namespace

std::string FixtureFolder() { return ardotest::SourceDir() + "/tests/peers/editorial/fixtures/store"; }

std::string FixtureText(const std::string& name) { return ardotest::ReadFile(FixtureFolder() + "/" + name); }

ContentRef Parsed(const std::string& xml)
{
    ContentRef content(new DLXMLContent(6, 600, 0));
    content->ParseContent(reinterpret_cast<const unsigned char*>(xml.data()), xml.size());
    return content;
}

std::wstring StartContentSession(HostSession& host, const std::string& fixtureFolder, ardopeer::EditorialPeer& peer,
                                 std::unique_ptr<ardopeer::EditorialContents>& contents)
{
    std::string error;
    EXPECT_TRUE(host.RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    ArdoLoginData::GetInstance().Connect();
    ArdoLoginData::GetInstance().SetUserName(L"ana");
    const std::wstring root = TwGetLocalFolder(L"ana");
    // A SavedContext.bin left by an earlier test would otherwise be there for LoadContext to find.
    TwRemoveFolderContents(root);
    contents = std::make_unique<ardopeer::EditorialContents>(fixtureFolder);
    contents->Install(peer);
    return root;
}

}  // namespace ardocontent
