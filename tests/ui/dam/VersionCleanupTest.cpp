// Older local versions after a check-in: the version names, the two limits
// over temporary folders, and the folders each check-in cleans.

#include "ArdoLoginData.h"
#include "DLRepositorioLocal.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwControlVersionUtil.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>

namespace {

namespace fs = boost::filesystem;
constexpr std::time_t kDay = 86400;
// A fixed moment that file times count back from. The age limit is measured from the newest
// version's file and not from the clock, so the results do not depend on the day of the run.
constexpr std::time_t kBase = 1'700'000'000;

TEST(VersionNames, OneAndThreePartNames)
{
    struct Case {
        const wchar_t* name;
        int32_t one;    // -1: not a version name
        int32_t three;  // -1: not a version name
    };
    // The first number is read from the part after the last hyphen, the second from the part
    // before it: "p1-V3-2" gives 2 and 3. The V may be missing in the last part ("c-3"), and empty
    // parts are passed over ("a--V5--" gives 5), but trailing letters refuse the name ("x-V7a").
    // In "p500(00007)-2" the second number is the decimal one in parentheses, 7.
    const Case cases[] = {
        {L"report-V3", 3, -1},  {L"p1-V3-2", 2, 3},   {L"p1(00001)", -1, -1}, {L"x-v7", 7, -1},
        {L"x-V7", 7, -1},       {L"x-V7a", -1, -1},   {L"a--V5--", 5, -1},    {L"b-V 12 ", 12, -1},
        {L"c-3", 3, -1},        {L"c-V-3", 3, -1},   {L"", -1, -1},          {L"a-V-1-9", 9, 1},
        // The check-in's copies of a page file: the page's version.
        {L"p500(00007)-2", 2, 7}, {L"p500(7)-1", 1, 7}, {L"p500()-1", 1, -1},  {L"p500(0x7)-1", 1, -1},
        {L"(00007)-1", 1, -1},    {L"p5(00007)x-1", 1, -1},
    };
    // The ids 41 and 42 must come back from Parse even for a name it refuses, while the version is
    // compared just for accepted names.
    const TwControlVersionUtil::OneParamCallback one(41);
    const TwControlVersionUtil::ThreeParamCallback three(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(TwUTF8Conv::Narrow(c.name));
        int32_t version = -1;
        int32_t id = 0;
        EXPECT_EQ(one.Parse(c.name, version, id), c.one >= 0);
        if (c.one >= 0) {
            EXPECT_EQ(version, c.one);
        }
        EXPECT_EQ(id, 41);
        version = -1;
        EXPECT_EQ(three.Parse(c.name, version, id), c.three >= 0);
        if (c.three >= 0) {
            EXPECT_EQ(version, c.three);
        }
        EXPECT_EQ(id, 42);
    }
    EXPECT_TRUE(one.Accept(7));
    EXPECT_TRUE(three.Accept(7));
}

// The session is a member, so it exists before SetUp connects and until after TearDown
// disconnects.
class VersionCleanup : public testing::Test {
protected:
    void SetUp() override { ArdoLoginData::GetInstance().Connect(); }
    void TearDown() override { ArdoLoginData::GetInstance().Disconnect(); }

    // Zero or a negative number switches a limit off.
    static void SetLimits(int32_t days, int32_t keep)
    {
        ArdoLoginData::GetInstance().SetServerPref40(days);
        ArdoLoginData::GetInstance().SetServerPref36(keep);
    }

    sessiontest::ModelSession fSession;
};

struct File {
    std::string name;
    std::time_t before;  // seconds before the base time
};

void MakeFiles(const fs::path& folder, const std::vector<File>& files)
{
    fs::create_directories(folder);
    for (const File& file : files) {
        ardotest::WriteFile((folder / file.name).string(), file.name);
        // The time is set after the content, since writing would move it to the present.
        fs::last_write_time(folder / file.name, kBase - file.before);
    }
}

std::vector<std::string> Removed(const fs::path& folder, const std::vector<File>& files)
{
    // The names keep the order of the given list, so expected lists must follow that order too.
    std::vector<std::string> removed;
    for (const File& file : files)
        if (!fs::exists(folder / file.name))
            removed.push_back(file.name);
    return removed;
}

TEST_F(VersionCleanup, AgeAndCountLimits)
{
    struct Case {
        const char* what;
        int32_t days, keep;
        std::vector<File> files;
        std::vector<std::string> removed;
    };
    // Four files but three versions. The count limit counts versions: keeping two leaves 3 and 2,
    // with both files of version 2.
    const std::vector<File> oneTwoTwoThree = {{"a-V1.indd", 3}, {"a-V2.indd", 2}, {"b-V2.indd", 2}, {"a-V3.indd", 0}};
    // With a limit of 5 days, a file 6 days and a second older goes, and one a second short of 6
    // days counts as 5 and stays. In the case with both limits, version 2 goes by age; had it used
    // up one of the three places, version 1 would have gone too. Where version 3 has two files,
    // the later-listed b-V3.indd sets the time, 10 days back, so c-V2.indd at 7 days is not old.
    const Case cases[] = {
        {"both off", 0, 0, oneTwoTwoThree, {}},
        {"keep two versions", 0, 2, oneTwoTwoThree, {"a-V1.indd"}},
        {"keep one version", 0, 1, oneTwoTwoThree, {"a-V1.indd", "a-V2.indd", "b-V2.indd"}},
        {"keep more than there are", 0, 5, oneTwoTwoThree, {}},
        {"whole days only", 5, 0,
         {{"a-V1.indd", 6 * kDay + 1}, {"a-V2.indd", 6 * kDay - 1}, {"a-V3.indd", 0}},
         {"a-V1.indd"}},
        {"too old goes whatever the count, and does not count", 5, 3,
         {{"a-V1.indd", kDay}, {"a-V2.indd", 10 * kDay}, {"a-V3.indd", kDay}, {"a-V4.indd", 0}},
         {"a-V2.indd"}},
        {"the last file of the newest version gives the time", 5, 0,
         {{"a-V3.indd", 0}, {"b-V3.indd", 10 * kDay}, {"c-V2.indd", 7 * kDay}},
         {}},
        {"other names and extensions stay", 0, 1,
         {{"a-V1.indd", 2}, {"a-V1.txt", 2}, {"p1(00001).indd", 2}, {"a-V1.INDD", 2}, {"a-V2.indd", 0}},
         {"a-V1.indd"}},
        {"a negative limit is off", -1, -1, oneTwoTwoThree, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ardotest::TempDir dir("versions");
        MakeFiles(dir.Path(), c.files);
        SetLimits(c.days, c.keep);
        TwControlVersionUtil::CleanVersions(TwUTF8Conv::Wide(dir.Path()), TwControlVersionUtil::OneParamCallback(9),
                                            L".indd");
        EXPECT_EQ(Removed(dir.Path(), c.files), c.removed);
    }
}

TEST_F(VersionCleanup, ListingIsSortedAndExact)
{
    ardotest::TempDir dir("versions");
    MakeFiles(dir.Path(), {{"b.indd", 0}, {"a.indd", 0}, {"c.indl", 0}, {"d.INDD", 0}});
    // The entry left in the list shows that ListFiles replaces the content instead of adding to
    // it.
    std::vector<std::wstring> files{L"left over"};
    const std::wstring folder = TwUTF8Conv::Wide(dir.Path());
    TwControlVersionUtil::ListFiles(folder, files, L".indd");
    EXPECT_EQ(files, (std::vector<std::wstring>{folder + L"/a.indd", folder + L"/b.indd"}));
    // An empty extension matches every file; a missing folder, below, empties the list.
    TwControlVersionUtil::ListFiles(folder, files, L"");
    EXPECT_EQ(files.size(), 4u);
    TwControlVersionUtil::ListFiles(folder + L"/missing", files, L".indd");
    EXPECT_TRUE(files.empty());
}

TEST_F(VersionCleanup, EachCheckInCleansItsFolders)
{
    ardotest::ScopedHome home;
    ArdoLoginData::GetInstance().SetUserName(L"ana");
    SetLimits(0, 1);
    const DLRepositorioLocal repository(TwGetLocalFolder(L"ana"));
    const std::vector<File> documents = {{"p-V1-1.indd", 1}, {"p-V2-1.indd", 0}, {"s-V1.indd", 1}, {"s-V2.indd", 0}};
    const std::vector<File> libraries = {{"l-V1.indl", 1}, {"l-V2.indl", 0}, {"l-V1.indd", 1}};
    // The order matters: the first four folders get documents and the last two libraries, and the
    // checks below use the same indexes.
    const std::vector<std::wstring> folders = {
        repository.GetPagePath(7),      repository.GetCopyPagesPath(7),      repository.GetDocStylesPath(7),
        repository.GetCopyDocStylesPath(7), repository.GetLibrariesPath(7), repository.GetCopyLibrariesPath(7)};
    for (size_t i = 0; i < folders.size(); ++i)
        MakeFiles(fs::path(folders[i]), i < 4 ? documents : libraries);

    TwControlVersionUtil::CleanPageDocuments(7);
    TwControlVersionUtil::CleanDocStyles(7);
    TwControlVersionUtil::CleanLibraries(7);

    using Names = std::vector<std::string>;
    // Page copies by the part before the last, the rest by the last part
    // (where "p-V2-1" is version 1).
    EXPECT_EQ(Removed(fs::path(folders[0]), documents), Names{});
    // By the part before the last, p-V1-1 is version 1 and p-V2-1 is version 2, so the first goes.
    // The s files have no such part and stay.
    EXPECT_EQ(Removed(fs::path(folders[1]), documents), (Names{"p-V1-1.indd"}));
    // By the last part both p files and s-V1 are version 1, and s-V2 alone is the newest.
    for (size_t i : {2, 3})
        EXPECT_EQ(Removed(fs::path(folders[i]), documents), (Names{"p-V1-1.indd", "p-V2-1.indd", "s-V1.indd"}));
    // l-V1.indd stays, because the libraries' cleaning looks at .indl files.
    for (size_t i : {4, 5})
        EXPECT_EQ(Removed(fs::path(folders[i]), libraries), (Names{"l-V1.indl"}));
}

}  // namespace
