/*
 * Checks how a user's local repository folder is built from a base folder and a user name, and how
 * the repository object maps ids and purposes to subfolders that it makes when they are asked for.
 * The tests work in temporary folders and compare both the returned path and what is on disk. A
 * user name is checked before anything is made, so a refused name throws and leaves no trace.
 * Opening upload files and cutting folders off file names are covered as well.
 */
#include "ArdoClientConfig.h"
#include "DLRepositorioLocal.h"
#include "TestSupport.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace fs = boost::filesystem;

namespace {

std::wstring RepositoryWide(const std::string& text) { return TwUTF8Conv::Wide(text); }
// Narrows a path to UTF-8, so that it can be compared with the byte strings of the test folders.
std::string N(const std::wstring& text) { return TwUTF8Conv::Narrow(text); }

}  // namespace

TEST(LocalRepository, FolderTableUnderTheUsersRoot)
{
    ardotest::ScopedHome home;
    // An empty base folder stands for Ardo-LOCAL under the home folder, and the call makes the
    // user's folder as well as naming it.
    const std::wstring root = TwGetLocalFolderIn(L"", L"ana");
    EXPECT_EQ(N(root), home.Path() + "/Ardo-LOCAL/ana");
    EXPECT_TRUE(fs::is_directory(N(root)));

    const DLRepositorioLocal repository(root);
    // The calls are wrapped in functions so that they run inside the loop, after the look at the
    // disk. Ids go into the folder name as plain decimal numbers, including 0, -3 and the largest
    // 32-bit integer.
    const std::pair<std::function<std::wstring()>, std::string> table[] = {
        {[&] { return repository.GetPagePath(4711); }, "Paginas/4711"},
        {[&] { return repository.GetPagePath(0); }, "Paginas/0"},
        {[&] { return repository.GetPagePath(-3); }, "Paginas/-3"},
        {[&] { return repository.GetReadOnlyPath(12); }, "SoloLectura/12"},
        {[&] { return repository.GetReadOnlyRoot(); }, "SoloLectura"},
        {[&] { return repository.GetCopyPagesPath(5); }, "Copias/Paginas/5"},
        {[&] { return repository.GetDocStylesPath(6); }, "DocStyles/6"},
        {[&] { return repository.GetCopyDocStylesPath(7); }, "Copias/DocStyles/7"},
        {[&] { return repository.GetLibrariesPath(8); }, "Libraries/8"},
        {[&] { return repository.GetCopyLibrariesPath(9); }, "Copias/Libraries/9"},
        {[&] { return repository.GetDocumentsPath(10); }, "Documentos/10"},
        {[&] { return repository.GetVersionControlPath(2147483647); }, "VersionControl/2147483647"},
        {[&] { return repository.GetBinariesPath(false); }, "Binaries"},
        {[&] { return repository.GetBinariesPath(true); }, "Binaries/Thumbnails"},
        {[&] { return repository.GetPdfPath(); }, "PDF"},
        {[&] { return repository.GetPreviewPath(); }, "Preview"},
        {[&] { return repository.GetTempPath(); }, "Temp"},
    };
    for (const auto& [accessor, folder] : table) {
        SCOPED_TRACE(folder);
        const std::string expected = home.Path() + "/Ardo-LOCAL/ana/" + folder;
        // A folder must be absent until it is asked for. SoloLectura is exempt because the row for
        // SoloLectura/12 has already made it as a parent.
        EXPECT_FALSE(fs::exists(expected) && folder != "SoloLectura" && folder != "Binaries");
        EXPECT_EQ(N(accessor()), expected);
        EXPECT_TRUE(fs::is_directory(expected));
        EXPECT_EQ(N(accessor()), expected);  // a second call finds it
    }
}

TEST(LocalRepository, WorkingFolderAndJoining)
{
    ardotest::ScopedHome home;
    ardotest::TempDir dir;

    // The configured working folder, with or without a trailing separator.
    ardotest::WriteFile(dir / "ArdoClient.cfg", "[DOWNLOAD]\r\nlocalpath=" + dir.Path() + "/work/\r\n");
    const ArdoClientConfig config(RepositoryWide(dir.Path()));
    EXPECT_EQ(N(TwGetLocalFolderIn(config.GetLocalPath(), L"ana")), dir.Path() + "/work/ana");
    EXPECT_EQ(N(TwGetLocalFolderIn(RepositoryWide(dir / "work"), L"ana")), dir.Path() + "/work/ana");

    // A profile folder with non-ASCII characters keeps them.
    const std::string accented = home.Path() + "/Jos\xc3\xa9";
    setenv("HOME", accented.c_str(), 1);
    // The one wide character U+00ED of the name becomes the two bytes C3 AD in the folder on disk.
    EXPECT_EQ(N(TwGetLocalFolderIn(L"", L"Mar\u00eda")), accented + "/Ardo-LOCAL/Mar\xc3\xad" "a");
    EXPECT_TRUE(fs::is_directory(accented + "/Ardo-LOCAL/Mar\xc3\xad" "a"));
}

TEST(LocalRepository, NamesThatAreNoPlainFolderAreRefusedAndNothingIsMade)
{
    ardotest::TempDir dir;
    const std::wstring work = RepositoryWide(dir / "work");
    // Covers empty and dot names, both separators at the start, middle and end, and control
    // characters up to the C1 range. The name with a NUL is given its length of 3, since it would
    // otherwise end at the NUL and be the valid name "a".
    const std::wstring refused[] = {
        L"", L".", L"..", L"/", L"../../etc", L"/abs/olute", L"..\\..\\win", L"ana/", L"a\\b",
        std::wstring(L"a\0b", 3), L"line\nbreak", L"tab\tbed", std::wstring(L"del\x7F"), std::wstring(L"c1\x85"),
    };
    for (const std::wstring& name : refused) {
        SCOPED_TRACE(N(name));
        EXPECT_FALSE(TwIsRepositoryName(name));
        // The message is checked and not only the type, because a folder that can't be made throws
        // the same type.
        try {
            TwGetLocalFolderIn(work, name);
            ADD_FAILURE() << "not refused";
        } catch (const fs::filesystem_error& error) {
            EXPECT_NE(std::string::npos, std::string(error.what()).find("Not a valid user name")) << error.what();
        }
    }
    // Not even the work folder may be there, which shows that the name is checked first.
    EXPECT_TRUE(ardotest::ListFolder(dir.Path()).empty());
    // Names with dots, spaces and letters of any script are folders.
    for (const std::wstring& name : {std::wstring(L"ana.maria"), std::wstring(L"..ana"), std::wstring(L"J\u00f6rg M")}) {
        SCOPED_TRACE(N(name));
        EXPECT_TRUE(TwIsRepositoryName(name));
        EXPECT_EQ(N(TwGetLocalFolderIn(work, name)), dir.Path() + "/work/" + N(name));
    }
}

TEST(LocalRepository, FoldersThatCannotBeMade)
{
    ardotest::TempDir dir;
    ardotest::WriteFile(dir / "file", "mine");
    // A file where a folder above is wanted: the file system's error.
    EXPECT_THROW(TwGetLocalFolderIn(RepositoryWide(dir / "file"), L"ana"), fs::filesystem_error);
    EXPECT_THROW(DLRepositorioLocal(RepositoryWide(dir / "file")).GetTempPath(), fs::filesystem_error);
    // A file under the wanted name itself is left alone and named.
    EXPECT_EQ(N(TwGetLocalFolderIn(RepositoryWide(dir.Path()), L"file")), dir / "file");
    EXPECT_EQ(ardotest::ReadFile(dir / "file"), "mine");
}

TEST(LocalRepository, OpenUploadFile)
{
    ardotest::TempDir dir;
    EXPECT_EQ(TwOpenUploadFile(RepositoryWide(dir / "missing.indd")), nullptr);
    ardotest::WriteFile(dir / "page.indd", "data");
    auto file = TwOpenUploadFile(RepositoryWide(dir / "page.indd"));
    ASSERT_NE(file, nullptr);
    // The file comes back unopened with its size already known; opening it is left to the caller.
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(file->GetSize(), 4u);
    EXPECT_TRUE(file->Open());
}

TEST(LocalRepository, PlainFileNames)
{
    EXPECT_EQ(TwPlainFileName(L"page.indd"), L"page.indd");
    EXPECT_EQ(TwPlainFileName(L"dir/sub/page.indd"), L"page.indd");
    // Backslashes separate too, so a path written on Windows loses its folders as well.
    EXPECT_EQ(TwPlainFileName(L"C:\\dir\\page.indd"), L"page.indd");
    // What follows the last separator is "..", which counts as no name and gives an empty result.
    // Dots that only begin a longer name are kept, as the next check shows.
    EXPECT_EQ(TwPlainFileName(L"../.."), L"");
    EXPECT_EQ(TwPlainFileName(L"..page"), L"..page");
}
