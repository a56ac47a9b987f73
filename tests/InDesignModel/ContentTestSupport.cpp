#include "ContentTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

namespace ardocontent {

namespace {

class XercesEnvironment : public testing::Environment {
public:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};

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

}  // namespace ardocontent
