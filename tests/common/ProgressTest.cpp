/*
 * Drives the static progress manager through task and range calls, then compares what the host
 * bars logged, which of them are still open and what they show. The manager, the log and the
 * display stream outlive a single test, so the fixture resets them around each one. The usual
 * sequence opens a task bar, opens a range bar beside it, moves both and closes them. Other tests
 * replace bars, close them together or make calls with no bar open.
 */
#include "HostProgress.h"
#include "TestSupport.h"
#include "TwProgressManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Progress : public testing::Test {
protected:
    void SetUp() override
    {
        // Closing comes before clearing, because a bar that is still open logs its close and that
        // line would end up in the log of the next test.
        TwProgressManager::EndTasks();
        HostProgressClearLog();
    }
    void TearDown() override
    {
        TwProgressManager::EndTasks();
        HostProgressSetDisplay(nullptr);
    }
};

std::vector<std::string> Log() { return HostProgressLog(); }

}  // namespace

TEST_F(Progress, ADownloadLoopCountsItsItems)
{
    TwProgressManager::BeginTasks(L"Retirar", 9, true, false);
    TwProgressManager::SetTaskStatus(L"Descargando páginas");
    TwProgressManager::NextTask();
    TwProgressManager::BeginRange(L"Descargando", 1, 5);
    // Each position logs two lines, first the text with its counter and then the position.
    // Position 1 therefore repeats the "(1/5) Descargando" text that the bar was opened with.
    for (int position = 1; position <= 5; ++position)
        TwProgressManager::SetRangePosition(position);
    TwProgressManager::EndRange();
    TwProgressManager::EndTasks();

    const std::vector<std::string> expected = {
        R"(TaskProgressBar open "Retirar" untranslated tasks 9)",
        R"(TaskProgressBar SetTaskStatus "Descargando páginas" untranslated)",
        R"(TaskProgressBar DoTask "" untranslated 1)",
        R"(RangeProgressBar open "(1/5) Descargando" untranslated 1..5)",
        R"(RangeProgressBar SetTaskText "(1/5) Descargando" untranslated)",
        "RangeProgressBar SetPosition 1",
        R"(RangeProgressBar SetTaskText "(2/5) Descargando" untranslated)",
        "RangeProgressBar SetPosition 2",
        R"(RangeProgressBar SetTaskText "(3/5) Descargando" untranslated)",
        "RangeProgressBar SetPosition 3",
        R"(RangeProgressBar SetTaskText "(4/5) Descargando" untranslated)",
        "RangeProgressBar SetPosition 4",
        R"(RangeProgressBar SetTaskText "(5/5) Descargando" untranslated)",
        "RangeProgressBar SetPosition 5",
        "RangeProgressBar close",
        "TaskProgressBar close",
    };
    // The whole log is compared, so an extra, missing or reordered call fails as well as a wrong
    // text.
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(HostOpenProgressBars().empty());
}

TEST_F(Progress, BarsReplaceAndCloseEachOtherAsDocumented)
{
    // A range bar opens beside an open task bar, and a second range bar
    // replaces the first.
    TwProgressManager::BeginTasks(L"Depositar", 3);
    TwProgressManager::BeginRange(L"Descargando", 1, 12);
    TwProgressManager::SetRangePosition(3);
    TwProgressManager::BeginRange(L"Subiendo", 0, 2);
    auto open = HostOpenProgressBars();
    // A wrong count ends the test here, since the lines below index the list.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]->GetTitle().GetWideString(), L"Depositar");
    // The counter is the position over the upper end of the range, so a range of 0 to 2 opens with
    // (0/2).
    EXPECT_EQ(open[1]->GetText().GetWideString(), L"(0/2) Subiendo");

    // A new task bar starts clean: the range bar goes too.
    TwProgressManager::BeginTasks(L"Importar documento", 2);
    open = HostOpenProgressBars();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0]->GetTitle().GetWideString(), L"Importar documento");
    EXPECT_EQ(open[0]->GetPosition(), 0);

    // Ending the tasks also ends a range bar opened after them.
    TwProgressManager::BeginRange(L"Descargando", 1, 4);
    TwProgressManager::EndTasks();
    EXPECT_TRUE(HostOpenProgressBars().empty());

    std::vector<std::string> seen;
    for (const auto& line : Log())
        if (line.ends_with(" close"))
            seen.push_back(line);
    // The first close is the replaced download range. The next two come from the second BeginTasks
    // and the last two from EndTasks, and both times the range bar closes before its task bar.
    EXPECT_EQ(seen, (std::vector<std::string>{"RangeProgressBar close", "RangeProgressBar close",
                                              "TaskProgressBar close", "RangeProgressBar close",
                                              "TaskProgressBar close"}));
}

TEST_F(Progress, CallsWithoutAnOpenBarDoNothing)
{
    TwProgressManager::NextTask();
    TwProgressManager::SetTaskStatus(L"nothing");
    TwProgressManager::SetRangeText(L"nothing");
    TwProgressManager::SetRangePosition(4);
    TwProgressManager::EndRange();
    TwProgressManager::EndTasks();
    EXPECT_TRUE(Log().empty());

    // A range bar alone, with its own text per item.
    TwProgressManager::BeginRange(L"Importando", 1, 2);
    TwProgressManager::SetRangePosition(2);
    // A text set after the position replaces the whole line, so the (2/2) counter is gone from it.
    TwProgressManager::SetRangeText(L"Importing file foto.jpg");
    TwProgressManager::NextTask();  // no task bar
    ASSERT_EQ(HostOpenProgressBars().size(), 1u);
    EXPECT_EQ(HostOpenProgressBars()[0]->GetText().GetWideString(), L"Importing file foto.jpg");
    EXPECT_EQ(HostOpenProgressBars()[0]->GetPosition(), 2);
}

TEST_F(Progress, TheHostShowsAProgressLine)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    HostProgressSetDisplay(stream);
    TwProgressManager::BeginTasks(L"Retirar", 9);
    TwProgressManager::SetTaskStatus(L"Conectando");
    TwProgressManager::NextTask();
    TwProgressManager::BeginRange(L"Descargando", 1, 5);
    TwProgressManager::SetRangePosition(3);
    TwProgressManager::EndTasks();
    HostProgressSetDisplay(nullptr);

    // A stream open for both writing and reading must be repositioned between the two, and the
    // reading has to start at the first line.
    std::rewind(stream);
    std::string shown;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), stream) != nullptr)
        shown += buffer;
    std::fclose(stream);
    EXPECT_NE(shown.find("Retirar (0/9): Conectando\n"), std::string::npos) << shown;
    // NextTask moves only the counter, from 0 to 1; the status set before it stays in the line.
    EXPECT_NE(shown.find("Retirar (1/9): Conectando | (3/5) Descargando [3 of 1..5]\n"), std::string::npos)
        << shown;
}
