// Engine requests through the host shell with both plug-ins: a script
// request hands one to the engine as the server would, the model's idle
// task runs the command on the shell's main thread, and the answer reaches
// the request's thread; a code that is no engine command gets no command.

#include "ShellProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

class EngineShellTest : public testing::Test {
protected:
    // What ArdoModel wrote to its log.
    std::string ModelLog() const
    {
        std::string text;
        for (const auto& entry : fs::directory_iterator(fHome / "ArdoLogs"))
            if (entry.path().filename().string().rfind("ArdoIDModelPlugin", 0) == 0)
                text += ardotest::ReadFile(entry.path());
        return text;
    }

    ardotest::TempDir fHome{"engine-shell-home"};
};

TEST_F(EngineShellTest, AQueuedCommandRunsOnTheShellsMainThreadAndItsRequestIsAnswered)
{
    fs::create_directories(fHome.Path());
    ardotest::ShellProcess shell({"--script", "set application Twen 236", "--script", "set application Twen 102",
                                  "--idle-passes", "2", "--script", "set application Twen x"},
                                 fHome.Path(), "C", false);
    const pid_t pid = shell.Pid();
    const int status = shell.Wait();
    const std::string output = shell.Output();
    EXPECT_NE(output.find("set 'Twen' of application failed"), std::string::npos) << output;
    EXPECT_EQ(status, 1) << output;

    const std::string log = ModelLog();
    // The command failed where it ran: on the main thread, whose id is the
    // process's.
    char mainThread[16];
    std::snprintf(mainThread, sizeof(mainThread), "0x%08x", static_cast<unsigned>(pid));
    std::smatch failure;
    ASSERT_TRUE(std::regex_search(log, failure, std::regex(R"(\[(0x[0-9a-f]{8})\] \[error\] (boost|std) exception: )")))
        << log;
    EXPECT_EQ(failure[1].str(), mainThread) << log;
    // Without a document to work on the command fails: its answer carries
    // the error.
    EXPECT_NE(log.find("Engine request 236 answered: run status 3, error "), std::string::npos)
        << log;
    EXPECT_NE(log.find("Engine request 102: no engine command"), std::string::npos) << log;
}

}  // namespace
