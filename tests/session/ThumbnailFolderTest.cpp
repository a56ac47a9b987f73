// Thumbnails land in the logged-in user's own repository.

#include "ArdoLoginData.h"
#include "DLRepositorioLocal.h"
#include "SessionTestSupport.h"
#include "TwLocalFolder.h"
#include "TwThumbCreator.h"
#include "TwUTF8Conv.h"
#include "TestSupport.h"

#include <Magick++.h>
#include <gtest/gtest.h>

#include <filesystem>

TEST(ThumbnailFolder, IsTheLoggedInUsersTempFolder)
{
    sessiontest::ModelSession session;
    ArdoLoginData& login = ArdoLoginData::GetInstance();
    // Connect comes after the session is constructed and before the user name is stored through
    // the facade.
    login.Connect();
    login.SetUserName(L"ana");

    ardotest::TempDir dir("thumbs");
    const std::string source = dir / "cover.png";
    Magick::InitializeMagick(nullptr);
    // The temporary image lives until the end of the statement, so the file is complete before the
    // creator reads it.
    Magick::Image(Magick::Geometry(300, 150), Magick::Color("orange")).write(source);

    TwThumbCreator creator;
    ASSERT_TRUE(creator.CreateThumbnails(TwUTF8Conv::Wide(source)));
    const std::wstring temp = DLRepositorioLocal(TwGetLocalFolder(L"ana")).GetTempPath();
    EXPECT_EQ(creator.GetSmallPath(), temp + L"/cover_small.png");
    EXPECT_TRUE(std::filesystem::exists(TwUTF8Conv::Narrow(creator.GetSmallPath())));
    creator.DeleteThumbnails();

    // Without a user name there is no repository: no thumbnails, and
    // nothing made in the working folder.
    login.SetUserName(L"");
    // The parent of ana's folder is listed before and after the refused call, so a folder made
    // beside hers for the empty name would show as a difference.
    const auto before = ardotest::ListFolder(TwUTF8Conv::Narrow(TwGetLocalFolder(L"ana")) + "/..");
    TwThumbCreator none;
    // The same source succeeded above, so the refusal can come only from the empty user name.
    EXPECT_FALSE(none.CreateThumbnails(TwUTF8Conv::Wide(source)));
    EXPECT_EQ(before, ardotest::ListFolder(TwUTF8Conv::Narrow(TwGetLocalFolder(L"ana")) + "/.."));
}
