/*
 * Checks the file class used for transfers and the helpers that copy, rename and remove files, all
 * on real files in temporary folders. A TwFile opened for download touches the disk only at its
 * first write, and several tests depend on that delay. The helpers tell two outcomes apart: a
 * missing source gives false, while an operation that is refused throws filesystem_error.
 */
#include "TestSupport.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace {

std::wstring FileWide(const std::string& text) { return TwUTF8Conv::Wide(text); }
// symlink_status does not follow links, so a dangling link counts as existing.
bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

}  // namespace

TEST(TwFile, DownloadCreatesTheFileOnTheFirstWriteOnly)
{
    ardotest::TempDir dir;
    const std::string path = dir / "d\xc3\xa9j\xc3\xa0.bin";
    {
        // IsOpen() is true although nothing is on disk yet: it means that the file is ready for
        // writing. Leaving the scope without a write must not create an empty file.
        TwFile file(FileWide(path), TwFile::kWriteMode, true);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_FALSE(Exists(path));
    }
    EXPECT_FALSE(Exists(path));

    TwFile file(FileWide(path), TwFile::kWriteMode, true);
    EXPECT_EQ(file.Write("abc", 3), 3u);
    EXPECT_EQ(file.Write("de", 2), 2u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ardotest::ReadFile(path), "abcde");
}

TEST(TwFile, FailedDownloadRemovesOnlyItsOwnPartialFile)
{
    ardotest::TempDir dir;
    const std::string partial = dir / "partial.bin";
    {
        TwFile file(FileWide(partial), TwFile::kWriteMode, true);
        file.Write("xy", 2);
        // The destructor closes the file at the end of the scope, and that close removes what was
        // written.
        file.SetDeleteOnClose(true);
    }
    EXPECT_FALSE(Exists(partial));

    // A transfer that fails before its first byte never opened the user's
    // file of the same name, so that file stays as it was.
    const std::string existing = dir / "existing.txt";
    ardotest::WriteFile(existing, "keep me");
    {
        TwFile file(FileWide(existing), TwFile::kWriteMode, true);
        file.SetDeleteOnClose(true);
    }
    EXPECT_EQ(ardotest::ReadFile(existing), "keep me");
}

TEST(TwFile, FailedWritesReportFailure)
{
    ardotest::TempDir dir;
    TwFile missingFolder(FileWide(dir / "no/such/folder/file.bin"), TwFile::kWriteMode, true);
    // The missing folder goes unnoticed until the first write tries to create the file. That
    // failure is lasting: IsOpen() turns false, and later writes and the close fail too.
    EXPECT_TRUE(missingFolder.IsOpen());
    EXPECT_EQ(missingFolder.Write("abc", 3), 0u);
    EXPECT_FALSE(missingFolder.IsOpen());
    EXPECT_EQ(missingFolder.Write("abc", 3), 0u);
    EXPECT_FALSE(missingFolder.Close());

    if (!Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // A block larger than the stream's buffer reaches the device at once.
    std::vector<char> block(1 << 20, 'x');
    TwFile full(L"/dev/full", TwFile::kWriteMode, true);
    EXPECT_EQ(full.Write(block.data(), block.size()), 0u);
    EXPECT_FALSE(full.Close());
    // A small block fails only when the close flushes it.
    TwFile fullAtClose(L"/dev/full", TwFile::kWriteMode, true);
    // All 3 bytes are accepted into the buffer, so a full count from Write does not prove they
    // were stored. The result of Close has to be checked as well.
    EXPECT_EQ(fullAtClose.Write("abc", 3), 3u);
    EXPECT_FALSE(fullAtClose.Close());
}

TEST(TwFile, UploadReadsInBlocksToTheEnd)
{
    ardotest::TempDir dir;
    const std::string path = dir / "up.bin";
    ardotest::WriteFile(path, "0123456789");

    TwFile file(FileWide(path), TwFile::kReadMode, false);
    EXPECT_FALSE(file.IsOpen());
    // The size can be read before the file is opened.
    EXPECT_EQ(file.GetSize(), 10u);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0u);  // not open yet
    ASSERT_TRUE(file.Open());
    std::string read;
    // Ten bytes arrive in blocks of 4, 4 and 2, and the next read returns 0 and ends the loop.
    // Only n bytes are appended, as the last block does not fill the buffer.
    for (size_t n; (n = file.Read(buffer, sizeof buffer)) != 0;)
        read.append(buffer, n);
    EXPECT_EQ(read, "0123456789");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(Exists(path));

    // Asking for an open in the constructor does not throw when the file is missing. Only GetSize
    // does.
    TwFile missing(FileWide(dir / "missing.bin"), TwFile::kReadMode, true);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Open());
    EXPECT_THROW(missing.GetSize(), fs::filesystem_error);
}

TEST(FileHelpers, RemoveFolderContentsEmptiesOnlyTheContents)
{
    ardotest::TempDir dir;
    fs::create_directories(dir / "f/sub/deeper");
    ardotest::WriteFile(dir / "f/a.txt", "a");
    ardotest::WriteFile(dir / "f/sub/deeper/b.txt", "b");
    TwRemoveFolderContents(FileWide(dir / "f"));
    EXPECT_TRUE(fs::is_directory(dir / "f"));
    EXPECT_TRUE(ardotest::ListFolder(dir / "f").empty());

    ardotest::WriteFile(dir / "plain.txt", "x");
    // A path that is a plain file or does not exist is left alone without an exception.
    TwRemoveFolderContents(FileWide(dir / "plain.txt"));
    TwRemoveFolderContents(FileWide(dir / "missing"));
    EXPECT_EQ(ardotest::ReadFile(dir / "plain.txt"), "x");
}

TEST(FileHelpers, CopyFile)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "from.txt", "new");
    ardotest::WriteFile(dir / "to.txt", "old");
    fs::create_directory(dir / "folder");

    EXPECT_FALSE(TwCopyFile(FileWide(dir / "missing"), FileWide(dir / "x"), true));
    // A folder as source is turned down like a missing one, and no target is created.
    EXPECT_FALSE(TwCopyFile(FileWide(dir / "folder"), FileWide(dir / "x"), true));
    EXPECT_FALSE(Exists(dir / "x"));
    // With a target present and replacing not allowed, the copy throws instead of returning false,
    // and the old contents stay.
    EXPECT_THROW(TwCopyFile(FileWide(dir / "from.txt"), FileWide(dir / "to.txt"), false), fs::filesystem_error);
    EXPECT_EQ(ardotest::ReadFile(dir / "to.txt"), "old");
    EXPECT_TRUE(TwCopyFile(FileWide(dir / "from.txt"), FileWide(dir / "to.txt"), true));
    EXPECT_EQ(ardotest::ReadFile(dir / "to.txt"), "new");
    EXPECT_TRUE(TwCopyFile(FileWide(dir / "from.txt"), FileWide(dir / "fresh.txt"), false));
    EXPECT_EQ(ardotest::ReadFile(dir / "fresh.txt"), "new");
}

TEST(FileHelpers, RemoveFileIfExists)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "a.txt", "a");
    fs::create_directories(dir / "empty");
    fs::create_directories(dir / "full/sub");
    // The link's target is never created, so the removal below has to act on the link itself.
    fs::create_symlink(dir / "nowhere", dir / "dangling");

    EXPECT_TRUE(TwRemoveFileIfExists(FileWide(dir / "a.txt")));
    EXPECT_FALSE(TwRemoveFileIfExists(FileWide(dir / "a.txt")));
    EXPECT_TRUE(TwRemoveFileIfExists(FileWide(dir / "empty")));
    EXPECT_TRUE(TwRemoveFileIfExists(FileWide(dir / "dangling")));
    // An empty folder is removed like a file, but one with contents throws and is kept whole.
    EXPECT_THROW(TwRemoveFileIfExists(FileWide(dir / "full")), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(dir / "full/sub"));
}

TEST(FileHelpers, RenameFileNeverLosesTheTargetForAMissingSource)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "target.txt", "target");
    for (bool replace : {false, true}) {
        // The source must be found missing before the target is touched, or the target's contents
        // would be lost.
        EXPECT_FALSE(TwRenameFile(FileWide(dir / "missing.txt"), FileWide(dir / "target.txt"), replace));
        EXPECT_EQ(ardotest::ReadFile(dir / "target.txt"), "target");
    }

    for (bool replace : {false, true}) {
        // The target exists in both rounds and is overwritten in both, even with replace false:
        // "target" becomes "one", then "two".
        ardotest::WriteFile(dir / "source.txt", replace ? "two" : "one");
        EXPECT_TRUE(TwRenameFile(FileWide(dir / "source.txt"), FileWide(dir / "target.txt"), replace));
        EXPECT_FALSE(Exists(dir / "source.txt"));
        EXPECT_EQ(ardotest::ReadFile(dir / "target.txt"), replace ? "two" : "one");
    }

    // Renaming a file to itself must not delete it as the target to be replaced.
    EXPECT_TRUE(TwRenameFile(FileWide(dir / "target.txt"), FileWide(dir / "target.txt"), true));
    EXPECT_EQ(ardotest::ReadFile(dir / "target.txt"), "two");
}

TEST(FileHelpers, EqualsNoCase)
{
    // The accented letters need a locale that knows their case pairs. The constructor throws if
    // the system lacks this one.
    const std::locale locale("C.UTF-8");
    EXPECT_TRUE(TwEqualsNoCase(L"Font-Size", L"fONT-sIZE", locale));
    EXPECT_TRUE(TwEqualsNoCase(L"\u00e9t\u00e9", L"\u00c9T\u00c9", locale));
    // A common beginning is not enough: the lengths must agree too.
    EXPECT_FALSE(TwEqualsNoCase(L"abc", L"ab", locale));
    EXPECT_FALSE(TwEqualsNoCase(L"abc", L"abd", locale));
    EXPECT_TRUE(TwEqualsNoCase(L"", L"", locale));
}
