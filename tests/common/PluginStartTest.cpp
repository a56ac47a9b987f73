// Both plug-ins loaded by the host shell read their configuration at start.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

using ardotest::ReadFile;
using ardotest::RunProcess;

TEST(PluginStart, FreshStartWritesBothConfigurationFilesOnce)
{
    ardotest::TempDir home("home");
    const std::string shell = ardotest::RuntimeDir() + "/ardo-host";
    auto first = RunProcess({shell}, {{"HOME", home.Path()}});
    ASSERT_EQ(first.exitCode, 0) << first.output;

    const std::string machine = ReadFile(home / "ArdoMachine.cfg");
    std::smatch uid;
    // regex_match must cover the whole text, so the file may hold nothing besides the section line
    // and a UID of 36 characters, with CRLF line ends.
    ASSERT_TRUE(std::regex_match(machine, uid, std::regex("\\[MACHINE\\]\r\nUID=([0-9a-f-]{36})\r\n"))) << machine;
    const std::string client = ReadFile(home / "ArdoClient.cfg");
    // The two expected lines are 8 and 28 characters long with their line ends, 36 together.
    EXPECT_EQ(client.substr(0, 36), "[HOST]\r\nHost=ardo-demo.example.com\r\n");
    // The autologin name and password both repeat the UID captured from the machine file, so the
    // two files must agree.
    EXPECT_NE(client.find("[Autologin]\r\nUsername=" + uid[1].str() + "\r\nPassword=" + uid[1].str() + "\r\n"),
              std::string::npos);

    auto second = RunProcess({shell}, {{"HOME", home.Path()}});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // A second start that made a new UID or wrote the defaults again would change these texts.
    EXPECT_EQ(ReadFile(home / "ArdoMachine.cfg"), machine);
    EXPECT_EQ(ReadFile(home / "ArdoClient.cfg"), client);
}

TEST(PluginStart, AMalformedFileIsLoggedAndKept)
{
    ardotest::TempDir home("home");
    // "Port" has no '=', which is the error looked for in the logs below.
    const std::string broken = "[HOST]\r\nPort\r\n";
    ardotest::WriteFile(home / "ArdoClient.cfg", broken);
    auto run = RunProcess({ardotest::RuntimeDir() + "/ardo-host"}, {{"HOME", home.Path()}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadFile(home / "ArdoClient.cfg"), broken);
    // Each plug-in reads the configuration and reports the error in its own log; the number is
    // 000001 because the home folder is new.
    for (const char* log : {"ArdoLogs/ArdoIDPlugin000001_0.log", "ArdoLogs/ArdoIDModelPlugin000001_0.log"}) {
        const std::string text = ReadFile(home / log);
        EXPECT_NE(text.find("[error] The client configuration could not be loaded"), std::string::npos) << text;
        EXPECT_NE(text.find("'=' character not found in line"), std::string::npos) << text;
    }
}
