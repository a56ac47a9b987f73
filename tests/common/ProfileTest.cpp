/*
 * Checks that the profile folder is taken from HOME byte for byte, also serves as the
 * configuration folder, and is still found when HOME is unset.
 */
#include "TestSupport.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

TEST(UserProfile, IsTheHomeFolderInUtf8)
{
    ardotest::ScopedHome scoped;
    const std::string home = scoped.Path() + "/Jos\xc3\xa9 Mar\xc3\xad" "a";
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(TwGetUserProfileFolder(), home);
    EXPECT_EQ(TwGetConfigFolder(), TwGetUserProfileFolder());
}

TEST(UserProfile, FallsBackToThePasswordDatabase)
{
    const std::string saved = std::getenv("HOME");
    unsetenv("HOME");
    const std::string folder = TwGetUserProfileFolder();
    // HOME is restored before the check.
    setenv("HOME", saved.c_str(), 1);
    EXPECT_FALSE(folder.empty());
}
