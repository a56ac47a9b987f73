/*
 * Checks thumbnail making against real image files: the tests write images with Magick++ into a
 * temporary folder, have the small and medium PNG made from them, then read the results back and
 * compare sizes, paths and log records. The fixture holds the session and sets the user name that
 * decides the output folder, so both are in place before a test body runs. The log is counted from
 * its start, so the expected numbers assume a process of its own for each test.
 */
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "DLRepositorioLocal.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwLocalFolder.h"
#include "TwThumbCreator.h"
#include "TwUTF8Conv.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::wstring W(const std::string& text) { return TwUTF8Conv::Wide(text); }

// The repository's "Temp" folder of the session's user.
std::string TempFolder() { return TwUTF8Conv::Narrow(DLRepositorioLocal(TwGetLocalFolder(L"ana")).GetTempPath()); }

// Magick++ takes the format from the extension in the path, so one helper gives PNG, JPEG and GIF
// sources.
void MakeImage(const std::string& path, unsigned width, unsigned height)
{
    Magick::InitializeMagick(nullptr);
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
    image.write(path);
}

// Reading the file back proves that it exists and decodes; otherwise Magick++ throws and the test
// fails.
Magick::Geometry SizeOf(const std::wstring& path)
{
    Magick::Image image;
    image.read(TwUTF8Conv::Narrow(path));
    EXPECT_EQ(image.magick(), "PNG");
    return Magick::Geometry(image.columns(), image.rows());
}

// The records of the given level in this process's log.
int LogRecords(const std::string& level)
{
    const std::string path = ArdoLogFilePath();
    if (path.empty() || !fs::exists(path))
        return 0;
    // Anchored to the prefix of a record, so further lines of a long message are not counted. A
    // line starting "12 [x] [0x1f] [error] " counts for the level "error".
    const std::regex record("^[0-9]+ \\[[^ ]*\\] \\[0x[0-9a-f]+\\] \\[" + level + "\\] ");
    std::istringstream log(ardotest::ReadFile(path));
    int count = 0;
    for (std::string line; std::getline(log, line);)
        if (std::regex_search(line, record))
            ++count;
    return count;
}

// Thumbnails go into the repository of the session's user, "ana".
class ThumbCreatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The fSession member is constructed before SetUp runs, so the session is already there
        // when the facade connects.
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetUserName(L"ana");
    }

    sessiontest::ModelSession fSession;
};

}  // namespace

TEST_F(ThumbCreatorTest, FitsTheImageIntoBothSizes)
{
    struct Case {
        const char* file;
        unsigned width, height;
        unsigned smallWidth, smallHeight, mediumWidth, mediumHeight;
        const char* stem;
    };
    // The boxes are 200x200 and 500x500 and the smaller ratio wins: 300x600 gives 200/600, so
    // 100x200, and 500/600, so 250x500. The stem loses its last extension only, as "photo.final"
    // shows.
    const Case cases[] = {
        {"wide.png", 1000, 500, 200, 100, 500, 250, "wide"},
        {"tiny.jpg", 100, 100, 200, 200, 500, 500, "tiny"},  // enlarged
        {"photo.final.jpg", 300, 600, 100, 200, 250, 500, "photo.final"},
        {"año.gif", 40, 20, 200, 100, 500, 250, "año"},
    };
    ardotest::TempDir dir("thumbs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string source = dir / c.file;
        MakeImage(source, c.width, c.height);

        TwThumbCreator creator;
        ASSERT_TRUE(creator.CreateThumbnails(W(source)));
        const std::string temp = TempFolder();
        EXPECT_EQ(creator.GetSmallPath(), W(temp + "/" + c.stem + "_small.png"));
        EXPECT_EQ(creator.GetMediumPath(), W(temp + "/" + c.stem + "_medium.png"));
        const Magick::Geometry small = SizeOf(creator.GetSmallPath());
        const Magick::Geometry medium = SizeOf(creator.GetMediumPath());
        EXPECT_EQ(small.width(), c.smallWidth);
        EXPECT_EQ(small.height(), c.smallHeight);
        EXPECT_EQ(medium.width(), c.mediumWidth);
        EXPECT_EQ(medium.height(), c.mediumHeight);

        // Made again, the files are replaced; deleted, they go but the
        // paths stay.
        ASSERT_TRUE(creator.CreateThumbnails(W(source)));
        creator.DeleteThumbnails();
        EXPECT_FALSE(fs::exists(TwUTF8Conv::Narrow(creator.GetSmallPath())));
        EXPECT_FALSE(fs::exists(TwUTF8Conv::Narrow(creator.GetMediumPath())));
        EXPECT_FALSE(creator.GetSmallPath().empty());
        creator.DeleteThumbnails();  // nothing left to remove
    }
    EXPECT_EQ(LogRecords("error"), 0);
}

TEST_F(ThumbCreatorTest, AMissingOrDamagedImageGivesFalse)
{
    ardotest::TempDir dir("thumbs");
    TwThumbCreator missing;
    EXPECT_FALSE(missing.CreateThumbnails(W(dir / "nothing.png")));
    EXPECT_TRUE(missing.GetSmallPath().empty());
    EXPECT_EQ(LogRecords("error"), 0);

    // A PNG signature followed by rubbish.
    const std::string damaged = dir / "damaged.png";
    // The valid signature gets the file recognised as PNG, so the failure comes while decoding
    // what follows it.
    ardotest::WriteFile(damaged, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'x'));
    const auto before = ardotest::ListFolder(TempFolder());
    TwThumbCreator creator;
    EXPECT_FALSE(creator.CreateThumbnails(W(damaged)));
    EXPECT_TRUE(creator.GetSmallPath().empty());
    EXPECT_TRUE(creator.GetMediumPath().empty());
    // A missing file adds no error record, a damaged one adds exactly one.
    EXPECT_EQ(LogRecords("error"), 1);
    creator.DeleteThumbnails();  // removes nothing that was not made
    EXPECT_EQ(ardotest::ListFolder(TempFolder()), before);
}

TEST_F(ThumbCreatorTest, AnImageReadWithAWarningStillGivesThumbnails)
{
    ardotest::TempDir dir("thumbs");
    const std::string full = dir / "full.jpg";
    MakeImage(full, 300, 200);
    const std::string bytes = ardotest::ReadFile(full);
    const std::string truncated = dir / "truncated.jpg";
    // Two thirds of the bytes keep the JPEG header with its dimensions but cut the pixel data
    // short, which the decoder reports as a warning.
    ardotest::WriteFile(truncated, bytes.substr(0, bytes.size() * 2 / 3));

    TwThumbCreator creator;
    ASSERT_TRUE(creator.CreateThumbnails(W(truncated)));
    EXPECT_EQ(SizeOf(creator.GetSmallPath()).width(), 200u);
    // The truncated image still counts as 300x200: 200 * 500 / 300 is 333.3, so the medium height
    // is 333.
    EXPECT_EQ(SizeOf(creator.GetMediumPath()).height(), 333u);
    EXPECT_EQ(LogRecords("warning"), 1);
    EXPECT_EQ(LogRecords("error"), 0);
}
