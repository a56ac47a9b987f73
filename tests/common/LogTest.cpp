/*
 * Checks the log from the choice of the file name down to the text of a record. The LogFile tests
 * run log_probe as a process of its own with HOME set to a temporary folder, so that each run
 * picks its file afresh and the real log folder is not touched; they then read back what was
 * written. The LogRunNumber and LogText tests call the numbering, escaping and limiting functions
 * directly with tables of inputs and results.
 */
#include "ArdoLog.h"
#include "ArdoLogText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using ardotest::ListFolder;
using ardotest::ReadFile;
using ardotest::RunProcess;
using ardotest::TempDir;
using ardotest::WriteFile;

namespace {

std::string Probe() { return ardotest::RuntimeDir() + "/log_probe"; }

// A final newline adds no empty line: "a\nb\n" gives "a" and "b". Text after the last newline
// still counts as a line; there end is npos, and substr cuts the oversized length to what is left.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(LogRunNumber, PicksOneMoreThanTheHighestOfItsOwnSeries)
{
    struct Case {
        std::vector<std::string> files;
        int ui;
        int model;
    };
    // Each row gives the files present and the next number for both series. In the second row the
    // highest is 41, so 42 follows; the gap after 7 is not filled. In the third row the one UI
    // name that counts carries 3, which gives 4, and the model's 50 gives 51.
    const std::vector<Case> cases = {
        {{}, 1, 1},
        {{"ArdoIDPlugin000007_0.log", "ArdoIDPlugin000041_0.log"}, 42, 1},
        // Foreign series, names too short, wrong endings and non-numbers do not count.
        {{"ArdoIDModelPlugin000050_0.log", "ArdoIDPlugin.log", "ArdoIDPlugin000099_0.txt",
          "ArdoIDPlugin00004x_0.log", "ArdoIDPlugin000003_0.log"}, 4, 51},
        // A name made only of the prefix and six digits is too short for ArdoUI's rule.
        {{"ArdoIDPlugin000009"}, 1, 1},
        {{"ArdoIDModelPlugin000012.log", "ArdoIDModelPlugin000013_0.log"}, 1, 14},
    };
    for (const auto& c : cases) {
        TempDir dir("logs");
        for (const auto& name : c.files)
            WriteFile(dir / name, "x");
        // The file count is printed on a failure to help find the row.
        EXPECT_EQ(ArdoLogNextRunNumber(dir.Path(), "ArdoIDPlugin", 6), c.ui) << c.files.size();
        EXPECT_EQ(ArdoLogNextRunNumber(dir.Path(), "ArdoIDModelPlugin", 10), c.model) << c.files.size();
    }
}

TEST(LogRunNumber, CreatesAMissingFolder)
{
    TempDir dir("logs");
    // Three levels are missing, so the parents must be created as well.
    const std::string folder = dir / "a/b/ArdoLogs";
    EXPECT_EQ(ArdoLogNextRunNumber(folder, "ArdoIDPlugin", 6), 1);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(LogFile, RecordsAreNumberedFormattedAndUtf8)
{
    TempDir home("home");
    // Makes three info records and a debug record between the first two. The bytes are the UTF-8
    // forms of an accented e and the euro sign, which pass through a wide string on their way to
    // the file.
    const auto result = RunProcess({Probe(), "ui", "Initializing Ardo Plugin", "--debug", "caf\xc3\xa9 \xe2\x82\xac",
                                    "--thread"},
                                   {{"HOME", home.Path()}});
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const std::string path = home / "ArdoLogs/ArdoIDPlugin000001_0.log";
    const auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 3u);  // the debug record is filtered out

    // The groups capture the record number, the thread id and the message.
    const std::regex shape(R"((\d+) \[\d{2}-\d{2}-\d{4}\]\[\d{2}:\d{2}:\d{2}\.\d{6}\] \[(0x[0-9a-f]{8})\] \[info\] (.*))");
    std::smatch m0, m1, m2;
    ASSERT_TRUE(std::regex_match(lines[0], m0, shape)) << lines[0];
    ASSERT_TRUE(std::regex_match(lines[1], m1, shape)) << lines[1];
    ASSERT_TRUE(std::regex_match(lines[2], m2, shape)) << lines[2];
    EXPECT_EQ(m0[1], "1");
    // The filtered debug record uses up no number: the record after it is 2, not 3.
    EXPECT_EQ(m1[1], "2");
    EXPECT_EQ(m2[1], "3");
    EXPECT_EQ(m0[3], "Initializing Ardo Plugin");
    EXPECT_EQ(m1[3], "caf\xc3\xa9 \xe2\x82\xac");
    EXPECT_EQ(m2[3], "from worker");
    // Both records come from the main thread and so carry the same id.
    EXPECT_EQ(m0[2], m1[2]);
    EXPECT_NE(m1[2], m2[2]);  // the worker thread's own id
}

TEST(LogFile, EachPluginNumbersItsOwnSeries)
{
    TempDir home("home");
    const std::map<std::string, std::string> env{{"HOME", home.Path()}};
    ASSERT_EQ(RunProcess({Probe(), "ui", "one"}, env).exitCode, 0);
    ASSERT_EQ(RunProcess({Probe(), "model", "one"}, env).exitCode, 0);
    // The model's run in between must not move the UI's count, which goes from 1 to 2.
    ASSERT_EQ(RunProcess({Probe(), "ui", "two"}, env).exitCode, 0);
    EXPECT_EQ(ListFolder(home / "ArdoLogs"),
              (std::vector<std::string>{"ArdoIDModelPlugin000001_0.log", "ArdoIDPlugin000001_0.log",
                                        "ArdoIDPlugin000002_0.log"}));
}

TEST(LogFile, NothingIsCreatedBeforeTheFirstRecordPasses)
{
    TempDir home("home");
    // The one record is a debug record, which the filter drops.
    ASSERT_EQ(RunProcess({Probe(), "ui", "--debug"}, {{"HOME", home.Path()}}).exitCode, 0);
    EXPECT_TRUE(ListFolder(home / "ArdoLogs").empty());
}

TEST(LogFile, AnUnusableLogFolderLeavesTheProgramRunning)
{
    TempDir home("home");
    // A plain file in this place keeps the log folder from being created, and the probe must still
    // end with 0.
    WriteFile(home / "ArdoLogs", "a file where the folder should be");
    const auto result = RunProcess({Probe(), "ui", "message"}, {{"HOME", home.Path()}});
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST(LogFile, ARecordIsAlwaysOneLine)
{
    TempDir home("home");
    // The message carries line breaks followed by text shaped like the start of a record. Written
    // as it is, it would read as a record of its own; escaped, it stays within the first of two
    // lines.
    const auto result = RunProcess({Probe(), "ui", "first\nFORGED\r\n2 [01-01-2026] [info] x\x01\x7f", "last"},
                                   {{"HOME", home.Path()}});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto lines = Lines(ReadFile(home / "ArdoLogs/ArdoIDPlugin000001_0.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("] first\\nFORGED\\r\\n2 [01-01-2026] [info] x\\x01\\x7F"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("] last"), std::string::npos) << lines[1];
}

TEST(LogText, EscapesCutsAndReplaces)
{
    struct Case {
        std::wstring text;
        size_t limit;
        std::wstring expected;
    };
    // The length 5 keeps the text behind the embedded null, which would otherwise end the literal.
    // U+0085 and U+2028 are escaped like the newline, since they also break lines. A lone
    // surrogate and a value above U+10FFFF each become U+FFFD. With limit 3, "abcdef" keeps "abc"
    // and names the full length of 6.
    const Case wide[] = {
        {L"plain \u00e9\u20ac", 100, L"plain \u00e9\u20ac"},
        {L"a\nb\rc\td", 100, L"a\\nb\\rc\\td"},
        {std::wstring(L"nul\0x", 5), 100, L"nul\\x00x"},
        {L"c1\x85 ls\u2028", 100, L"c1\\x85 ls\\u2028"},
        {std::wstring(L"lone") + static_cast<wchar_t>(0xD800) + static_cast<wchar_t>(0x110000), 100,
         L"lone\uFFFD\uFFFD"},
        {L"abcdef", 3, L"abc... [cut: 6 characters]"},
    };
    for (const Case& item : wide)
        EXPECT_EQ(ArdoLogText(item.text, item.limit), item.expected) << item.limit;

    struct Narrow {
        std::string text;
        std::wstring expected;
    };
    // Each byte that cannot be decoded gives one U+FFFD: the two bytes of the cut-off sequence
    // give two, and the three of the encoded surrogate give three.
    const Narrow narrow[] = {
        {"caf\xc3\xa9", L"caf\u00e9"},
        {"bad\xff\xfe end", L"bad\uFFFD\uFFFD end"},
        {"short\xe2\x82", L"short\uFFFD\uFFFD"},
        {"over\xc0\xaf", L"over\uFFFD\uFFFD"},          // an overlong slash
        {"surrogate\xed\xa0\x80", L"surrogate\uFFFD\uFFFD\uFFFD"},
        {"line\nbreak", L"line\\nbreak"},
    };
    for (const Narrow& item : narrow)
        EXPECT_EQ(ArdoLogText(item.text), item.expected);

    // A long narrow text keeps its head and says how long it was.
    const std::wstring cut = ArdoLogText(std::string(20 << 20, 'x'), 10);
    // 20 << 20 is 20971520. Narrow text is measured in bytes, wide text in characters.
    EXPECT_EQ(cut, L"xxxxxxxxxx... [cut: 20971520 bytes]");
}

TEST(LogText, LimiterLetsOneRecordAPeriodThroughWithACount)
{
    // With a period of an hour the five later calls surely fall inside it, however slow the
    // machine is.
    ArdoLogLimiter limiter(std::chrono::hours(1));
    // Starts at 99 so that the 0 checked below must have been written by Allow.
    unsigned heldBack = 99;
    EXPECT_TRUE(limiter.Allow(heldBack));
    EXPECT_EQ(heldBack, 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(limiter.Allow(heldBack));

    // With a period of zero both calls pass. The count of 0 also shows that the five refusals
    // stayed with the first limiter.
    ArdoLogLimiter quick(std::chrono::nanoseconds(0));
    EXPECT_TRUE(quick.Allow(heldBack));
    EXPECT_TRUE(quick.Allow(heldBack));
    EXPECT_EQ(heldBack, 0u);
    EXPECT_EQ(ArdoLogHeldBack(0), L"");
    EXPECT_EQ(ArdoLogHeldBack(5), L" (5 similar records held back)");
}
