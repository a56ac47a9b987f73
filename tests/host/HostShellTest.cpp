/*
 * Drives the host shell as a separate process and judges it from outside, by exit code, printed
 * output and the files it leaves behind. Each test gives the shell a new temporary folder as HOME,
 * so logs and documents from one test cannot affect another. Most tests pass the whole job on the
 * command line, wait for the result and search the output. The serving test instead keeps one
 * shell alive, appends requests to one file and polls a second file for the answers. Failed checks
 * print the shell's output, since the child process cannot otherwise be inspected.
 */
#include "HostInputLines.h"
#include "ShellProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>
#include <sstream>

using ardotest::ListFolder;
using ardotest::ReadFile;
using ardotest::RunProcess;
using ardotest::TempDir;

TEST(HostShell, LoadsBothPluginsWhichEachStartTheirLog)
{
    TempDir home("home");
    const std::string shell = ardotest::RuntimeDir() + "/ardo-host";
    // Both runs share this HOME, which is what lets the second run find the logs of the first.
    const std::map<std::string, std::string> env{{"HOME", home.Path()}};

    auto first = RunProcess({shell}, env);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("ArdoUI.so"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("ArdoModel.so"), std::string::npos) << first.output;

    const std::string uiLog = ReadFile(home / "ArdoLogs/ArdoIDPlugin000001_0.log");
    // The pattern fixes the whole first line: a leading 1, a date, a time with six decimals, eight
    // lower-case hex digits, the level and the message. It is searched for rather than matched in
    // full because further lines may follow it.
    const std::regex firstLine(
        R"(^1 \[\d{2}-\d{2}-\d{4}\]\[\d{2}:\d{2}:\d{2}\.\d{6}\] \[0x[0-9a-f]{8}\] \[info\] Initializing Ardo Plugin\n)");
    EXPECT_TRUE(std::regex_search(uiLog, firstLine)) << uiLog;

    // A second run must add logs numbered 000002 and keep those numbered 000001, so the name shows
    // which run wrote a log.
    auto second = RunProcess({shell}, env);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // The comparison is exact, so a stray extra file in the log folder fails the test as much as a
    // missing one.
    EXPECT_EQ(ListFolder(home / "ArdoLogs"),
              (std::vector<std::string>{"ArdoIDModelPlugin000001_0.log", "ArdoIDModelPlugin000002_0.log",
                                        "ArdoIDPlugin000001_0.log", "ArdoIDPlugin000002_0.log"}));
}

TEST(HostShell, ReportsAPluginFileThatCannotBeLoaded)
{
    TempDir home("home");
    // The folder has just been made and is empty, so the named plug-in file cannot exist.
    auto result = RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--plugin", home / "missing.so"},
                             {{"HOME", home.Path()}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("missing.so"), std::string::npos) << result.output;
}

TEST(HostShell, StartsServicesRunsIdleTasksAndShutsDownInOrder)
{
    TempDir home("home");
    // Two idle passes are asked for so that the list below must show exactly two "idle" entries
    // between startup and shutdown.
    auto result = RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--plugin",
                              ardotest::RuntimeDir() + "/host_test_plugin.so", "--idle-passes", "2"},
                             {{"HOME", home.Path()}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> said;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests only the start of the line, so the shell's own messages are
        // skipped. The prefix "test plug-in: " is 14 characters long, hence substr(14): "test
        // plug-in: load" becomes "load".
        if (line.rfind("test plug-in: ", 0) == 0)
            said.push_back(line.substr(14));
    }
    EXPECT_EQ(said, (std::vector<std::string>{"load", "startup", "idle", "idle", "shutdown", "unload"})) << result.output;
}

TEST(HostShell, RefusesADamagedDocumentWithAClearMessage)
{
    TempDir home("home");
    // The file exists and can be read, so the refusal has to come from its content and not from a
    // bad path.
    ardotest::WriteFile(home / "bad.ardodoc", "ARDOHDOC but not really a document");
    auto result = RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--no-plugins", "--open", home / "bad.ardodoc",
                              "--dump"},
                             {{"HOME", home.Path()}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("cannot open \"" + (home / "bad.ardodoc") + "\": the file is damaged"),
              std::string::npos)
        << result.output;
    // The failed open does not stop the command line: --dump still runs and reports that it has
    // nothing to dump.
    EXPECT_NE(result.output.find("no document is open"), std::string::npos) << result.output;
}

TEST(HostShell, SavesAndReopensADocumentAcrossRuns)
{
    TempDir home("home");
    const std::string shell = ardotest::RuntimeDir() + "/ardo-host";
    const std::map<std::string, std::string> env{{"HOME", home.Path()}};
    // The options act in the order given, so the dump shows the document after it was saved.
    auto first = RunProcess({shell, "--no-plugins", "--new", "Layout", "--save-as", home / "a.ardodoc", "--dump"}, env);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto second = RunProcess({shell, "--no-plugins", "--open", home / "a.ardodoc", "--dump"}, env);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // Drops what is printed ahead of the dump, which differs between a run that creates and one
    // that opens. If "root " is absent, find returns npos and substr throws, so two missing dumps
    // cannot pass as equal.
    auto dump = [](const std::string& output) { return output.substr(output.find("root ")); };
    EXPECT_EQ(dump(second.output), dump(first.output));
}

TEST(HostShell, HandsScriptRequestsToThePluginsProvidersAndPrintsTheAnswers)
{
    TempDir home("home");
    // All requests run in one process and in order. The first get sees the starting value 7, and
    // the get after the set sees 42. It also writes the name in quotes, which must mean the same
    // property. "get document" comes after --new because it needs an open document.
    auto result = RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--plugin",
                              ardotest::RuntimeDir() + "/host_test_plugin.so", "--script", "get application Tsth",
                              "--script", "set application Tsth 42", "--script", "get application 'Tsth'", "--new",
                              "Sample", "--script", "get document Tstd", "--script", "get application Tstl", "--script",
                              "get application Zzzz"},
                             {{"HOME", home.Path()}});
    EXPECT_EQ(result.exitCode, 1) << result.output;  // the last request has no provider
    for (const char* line :
         {"ardo-host: script: get 'Tsth' of application = 7\n", "ardo-host: script: set 'Tsth' of application done\n",
          "ardo-host: script: get 'Tsth' of application = 42\n",
          "ardo-host: script: get 'Tstd' of document = \"Sample\"\n",
          "ardo-host: script: get 'Tstl' of application = [1, \"two\", [true], 3 bytes]\n",
          "ardo-host: script: get 'Zzzz' of application failed: no script provider answers property 'Zzzz' of the "
          "application\n"}) {
        // Each line is looked for on its own, so a miss names the line concerned. The 'Tstl' line
        // covers a number, a string, a nested list and raw data, of which only the size is
        // printed.
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    }
}

// A serving shell runs what is appended to its request file, whole lines
// only, in order, and answers each in its answer file.
TEST(HostShell, AServingShellRunsTheRequestsAppendedToItsFileAndAnswersEach)
{
    TempDir home("home");
    const std::string requests = home / "requests";
    const std::string answers = home / "answers";
    ardotest::ShellProcess shell({"--plugin", ardotest::RuntimeDir() + "/host_test_plugin.so", "--new", "Sample",
                                  "--serve", "--requests", requests, "--answers", answers},
                                 home.Path(), "C", false);
    ASSERT_TRUE(shell.Running());
    // The temporary stream is closed at the end of the statement, so each call's text has reached
    // the file before the test goes on. Append mode also creates the file on first use.
    const auto append = [&requests](const std::string& text) { std::ofstream(requests, std::ios::app) << text; };
    // Rereads the answer file every 20 ms until it holds at least count lines. After 60 seconds it
    // returns what is there, perhaps fewer lines, so callers must check the size before indexing.
    const auto answered = [&answers](size_t count) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::ifstream text(answers);
            std::vector<std::string> lines;
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            if (lines.size() >= count || std::chrono::steady_clock::now() > limit)
                return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    // Sends three whole requests, an empty line and the start of a fourth request without its line
    // end. The empty line gets no answer, and the fragment must wait.
    append("get document Tstd\nset application Tsth 42\n\nget application Tsth\nget application Zz");
    EXPECT_EQ(answered(3), (std::vector<std::string>{"ok: get 'Tstd' of document = \"Sample\"",
                                                     "ok: set 'Tsth' of application done",
                                                     "ok: get 'Tsth' of application = 42"}));
    // Completes the fragment to "get application Zzzz". An answer naming 'Zzzz' proves that the
    // two pieces were joined and not run separately.
    append("zz\n");
    const auto lines = answered(4);
    // Stops the test here if the wait timed out, since lines[3] would then be out of range.
    ASSERT_EQ(lines.size(), 4u) << shell.Output();
    EXPECT_EQ(lines[3], "error: get 'Zzzz' of application failed: no script provider answers property 'Zzzz' of "
                        "the application");
    // A request longer than the bound is answered with an error, not run;
    // the next one is.
    append("get application " + std::string(kHostMaxInputLine, 'T') + "\nget application Tsth\n");
    const auto more = answered(6);
    ASSERT_EQ(more.size(), 6u) << shell.Output();
    // "get application " is 16 characters, and the line end is not counted, so the reported size
    // is 16 plus the length of the run of T.
    EXPECT_EQ(more[4], "error: a request of " + std::to_string(16 + kHostMaxInputLine) + " bytes is longer than " +
                           std::to_string(kHostMaxInputLine) + " and is not run");
    EXPECT_EQ(more[5], "ok: get 'Tsth' of application = 42");
    shell.Interrupt();
    // An interrupt is the normal way to end serving, so the exit code is 0 although two requests
    // were answered with errors. Failed --script requests, by contrast, make the shell exit with
    // 1.
    EXPECT_EQ(shell.Wait(), 0) << shell.Output();
    // The shell also prints each result to its own output, with its usual prefix in place of the
    // "ok: " used in the answer file.
    EXPECT_NE(shell.Output().find("ardo-host: script: get 'Tsth' of application = 42\n"), std::string::npos)
        << shell.Output();
}

TEST(HostShell, SetsTheValuesOfARecordInOrderAndDuplicatesOnlyPageItems)
{
    TempDir home("home");
    // The first record names the same property twice, once in quotes. Both values are set from
    // left to right, so the get returns 9 and not 5. In the second record the last name has no
    // value, which makes the record malformed.
    auto result = RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--plugin",
                              ardotest::RuntimeDir() + "/host_test_plugin.so", "--script",
                              "set application {Tsth: 5, 'Tsth': 9}", "--script", "get application Tsth", "--script",
                              "set application {Tsth: 3, Tsth}", "--new", "Sample", "--script", "duplicate document"},
                             {{"HOME", home.Path()}});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    // The first entry spans three consecutive lines, so it also checks their order and that
    // nothing is printed between them.
    for (const char* line :
         {"ardo-host: script: set 'Tsth' of application done\nardo-host: script: set 'Tsth' of application done\n"
          "ardo-host: script: get 'Tsth' of application = 9\n",
          "ardo-host: script: bad properties record {Tsth: 3, Tsth}",
          "ardo-host: script: only a page item can be duplicated, not document\n"}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << result.output;
    }
}

TEST(HostShell, ReadsEpsImagesThroughThePluginsGhostscriptOnly)
{
    TempDir home("home");
    TempDir noPrograms("no-programs");  // PATH: no Ghostscript program to start
    // The space in the name checks that the path travels as one argument and is printed back
    // whole.
    const std::string eps = home / "two colours.eps";
    // The bounding box gives 40 x 20 pixels. The left half is painted red and the right half blue,
    // so the first pixel must read 255 0 0.
    ardotest::WriteFile(eps,
                        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 20\n"
                        "1 0 0 setrgbcolor 0 0 20 20 rectfill\n0 0 1 setrgbcolor 20 0 20 20 rectfill\nshowpage\n");
    const std::map<std::string, std::string> env{{"HOME", home.Path()}, {"PATH", noPrograms.Path()}};
    const std::string shell = ardotest::RuntimeDir() + "/ardo-host";

    auto withPlugins = RunProcess({shell, "--read-image", eps}, env);
    ASSERT_EQ(withPlugins.exitCode, 0) << withPlugins.output;
    EXPECT_NE(withPlugins.output.find("ardo-host: read " + eps + ": 40 x 20 pixels, first pixel 255 0 0"),
              std::string::npos)
        << withPlugins.output;

    // Same file and same environment; only the plug-ins are left out. The failure therefore shows
    // that reading EPS depends on them.
    auto without = RunProcess({shell, "--no-plugins", "--read-image", eps}, env);
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_NE(without.output.find("ardo-host: cannot read the image " + eps), std::string::npos) << without.output;
}

TEST(HostShell, PicksMenuItemsAsAClickDoesAndRefusesMissingOnes)
{
    TempDir home("home");
    const std::string shell = ardotest::RuntimeDir() + "/ardo-host";
    const std::map<std::string, std::string> env{{"HOME", home.Path()}};

    // "File:New" makes a second document, as the menu does.
    auto picked = RunProcess({shell, "--no-plugins", "--new", "First", "--menu", "File:New", "--structure"}, env);
    ASSERT_EQ(picked.exitCode, 0) << picked.output;
    EXPECT_NE(picked.output.find("ardo-host: menu picked: File:New"), std::string::npos) << picked.output;
    // --structure must describe the document made by the menu pick, not the one named on the
    // command line. The closing quote is left off so that a longer title starting with "First" is
    // caught too.
    EXPECT_EQ(picked.output.find("document \"First"), std::string::npos) << picked.output;

    auto missing = RunProcess({shell, "--no-plugins", "--menu", "Ardo:Verify Tags"}, env);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("ardo-host: menu item not available: Ardo:Verify Tags"), std::string::npos)
        << missing.output;
}

TEST(HostShell, DeletesTheTextOfEveryStoryButItsFinalReturn)
{
    TempDir home("home");
    auto result = RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--no-plugins", "--demo", "--delete-text",
                              "--structure"},
                             {{"HOME", home.Path()}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    // The uid is matched but not captured, so group 1 is the character count.
    const std::regex story(R"(story \(uid \d+\) (\d+) characters)");
    int stories = 0;
    // A default-constructed iterator marks the end. The one character left in each story is its
    // final return.
    for (std::sregex_iterator it(result.output.begin(), result.output.end(), story), end; it != end; ++it, ++stories)
        EXPECT_EQ((*it)[1], "1") << result.output;
    // With no match the loop would check nothing and pass, so a minimum number of stories is
    // required.
    EXPECT_GE(stories, 3) << result.output;
}
