// When the content palette may be used: it is made disabled, and it enables
// itself once ArdoUI's start-up has ended (then at once when made later),
// only for a user holding the palette's privilege 1084 and never in local
// mode; nothing disables it again. The user is logged in to the stand-in
// editorial server, whose privileges ArdoModel's privilege table loads.

#include "ArdoContentPalette.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "EditorialStore.h"
#include "JuceTestSupport.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwPostInitManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr int kUser = 4731;

struct Case {
    const char* name;
    bool privilege;
    bool localMode;
    bool enabled;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Each case in a program of its own: a load of privileges adds to those
// loaded before, so the user's privileges are loaded once.
class ContentPaletteState : public uitest::JuceTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        fSession = std::make_unique<sessiontest::ModelSession>();
        ArdoLoginData::GetInstance().Connect();
        sessiontest::Sessions().AddUser({kUser, L"lena", L"secret", L"Lena Ortiz"});
        ardotest::WriteFile(fFixture.Path() + "/store.txt", "");
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixture.Path(),
                                                            std::filesystem::path(fFixture.Path()) / "work");
        fStore->Install(sessiontest::Peer());
        ASSERT_NE(sessiontest::LogIn(kUser), 0);
        // The user's privileges as the server lists them; the login mode as
        // start-up leaves it.
        std::vector<ardopeer::PeerPrivilegeGroup> groups(1);
        groups[0].privileges.emplace_back(GetParam().privilege ? ArdoContentPalette::kPalettePrivilege : 1085, 1);
        sessiontest::Sessions().SetPrivileges(kUser, groups, {});
        ArdoPrivileges::GetInstance().Refresh();
        ArdoLoginData::GetInstance().SetNotLoggedIn(GetParam().localMode);
    }
    void TearDown() override
    {
        fStore.reset();
        fSession.reset();
        JuceTest::TearDown();
    }

    ardotest::TempDir fFixture{"palette-state"};
    std::unique_ptr<sessiontest::ModelSession> fSession;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
};

// Made before start-up ends, the palette is disabled whatever the user may
// do; the end of start-up, and later its making, enable it only for a user
// with the privilege outside local mode; nothing disables it again, and its
// activation asks again.
TEST_P(ContentPaletteState, DisabledUntilStartUpEndsThenEnabledAsTheRightsSay)
{
    const Case& c = GetParam();
    ASSERT_FALSE(TwPostInitManager::GetInstance().IsCompleted()) << "each test runs as its own program";
    ArdoContentPalette early;
    EXPECT_FALSE(early.isEnabled());
    TwPostInitManager::GetInstance().RunAll();
    EXPECT_EQ(early.isEnabled(), c.enabled) << "at the end of start-up";
    {
        ArdoContentPalette later;
        EXPECT_EQ(later.isEnabled(), c.enabled) << "made after start-up";
    }
    if (c.enabled) {
        ArdoLoginData::GetInstance().SetNotLoggedIn(true);
        early.PostInit();
        EXPECT_TRUE(early.isEnabled()) << "never disabled again";
    } else if (c.privilege) {
        ArdoLoginData::GetInstance().SetNotLoggedIn(false);
        early.PostInit();
        EXPECT_TRUE(early.isEnabled()) << "the activation outside local mode";
    }
}

INSTANTIATE_TEST_SUITE_P(Users, ContentPaletteState,
                         testing::Values(Case{"WithThePrivilege", true, false, true},
                                         Case{"WithoutThePrivilege", false, false, false},
                                         Case{"InLocalMode", true, true, false}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
