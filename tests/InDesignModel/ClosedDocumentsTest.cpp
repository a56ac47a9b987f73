// The local copies of documents closed after a check-in or silently: what
// goes, and that nothing outside the user's local repository ever does.

#include "OxTestDocument.h"

#include "ArdoClosedDocuments.h"
#include "ArdoLoginData.h"
#include "IDocument.h"
#include "ITwTransDocData.h"
#include "InterfacePtr.h"
#include "TestSupport.h"
#include "TwLocalFolder.h"
#include "TwModelIDs.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = boost::filesystem;
using ardotest::TempDir;

namespace {

// Signs in a user, saves the one test document at a chosen path and lets ArdoClosedDocuments note
// that path. A test calls Close first, then RemoveClosedDocumentFiles, and looks at the disk and
// the two lists. The lists are reached through the class, not an object, so they are shared
// between tests.
class ClosedDocumentsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(L"ana");
        // The folder must belong to the same user name as the login above, since the tests take it
        // as that user's repository.
        repository = TwUTF8Conv::Narrow(TwGetLocalFolder(L"ana"));
    }
    void TearDown() override
    {
        ArdoLoginData::GetInstance().SetUserName(L"");
        ArdoLoginData::GetInstance().Disconnect();
    }

    // The test document saved at the path, flagged as closed that way.
    void Close(const std::string& path, bool afterCheckin, bool silently)
    {
        fs::create_directories(fs::path(path).parent_path());
        // A failed assertion leaves only this helper, so the calling test would go on with no path
        // collected.
        ASSERT_EQ(doc.Files()->SaveAs(doc.document, path), kSuccess);
        InterfacePtr<ITwTransDocData> data(doc.document, IID_ITWTRANSDOCDATA);
        data->SetClosedAfterCheckin(afterCheckin);
        data->SetClosedSilently(silently);
        // Collected last, once the document has its path and both flags.
        ArdoClosedDocuments::CollectClosedDocumentPath(doc.document);
    }
    static void Touch(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the next step.
        std::ofstream(path) << "keep";
    }

    OxTestDocument doc;
    std::string repository;
};

TEST_F(ClosedDocumentsTest, ACheckedInDocumentTakesItsFolderInsideTheRepository)
{
    const std::string folder = repository + "/Paginas/12";
    Touch(folder + "/preview.png");
    // Both flags are set, yet the path is listed once, as checked in.
    Close(folder + "/page.indd", true, true);  // after check-in wins
    EXPECT_TRUE(ArdoClosedDocuments::GetSilentlyClosed().empty());
    ASSERT_EQ(ArdoClosedDocuments::GetCheckedIn().size(), 1u);
    ArdoClosedDocuments::RemoveClosedDocumentFiles();
    EXPECT_FALSE(fs::exists(folder));
    // Only the document's own folder, 12, is removed; its parent stays.
    EXPECT_TRUE(fs::exists(repository + "/Paginas"));
    EXPECT_TRUE(ArdoClosedDocuments::GetCheckedIn().empty());
}

TEST_F(ClosedDocumentsTest, NothingOutsideTheRepositoryNorTheRepositoryItselfGoes)
{
    TempDir outside;
    Touch(outside / "must-survive.txt");
    Close(outside / "page.indd", true, false);
    ArdoClosedDocuments::RemoveClosedDocumentFiles();
    EXPECT_TRUE(fs::exists(outside / "must-survive.txt"));
    EXPECT_TRUE(fs::exists(outside / "page.indd"));

    Touch(repository + "/Temp/keep.txt");
    // The document's folder is the repository itself here, so removing it as for Paginas/12 would
    // take everything.
    Close(repository + "/page.indd", true, false);
    ArdoClosedDocuments::RemoveClosedDocumentFiles();
    EXPECT_TRUE(fs::exists(repository + "/Temp/keep.txt"));

    // A link inside the repository that leads outside it.
    fs::create_symlink(outside.Path(), repository + "/Paginas-link");
    // By its text this path lies inside the repository; only following the link shows that it does
    // not.
    Close(repository + "/Paginas-link/page.indd", true, false);
    ArdoClosedDocuments::RemoveClosedDocumentFiles();
    EXPECT_TRUE(fs::exists(outside / "must-survive.txt"));

    // Nor with a path that climbs out of the repository.
    EXPECT_FALSE(ArdoClosedDocuments::RemoveFolderInside(TwUTF8Conv::Wide(repository + "/Paginas/../.."),
                                                         TwUTF8Conv::Wide(repository)));
    // Two steps up from Paginas lead to the repository's parent, although the text of the path
    // begins with the repository.
    EXPECT_TRUE(fs::exists(repository));
}

TEST_F(ClosedDocumentsTest, ASilentlyClosedDocumentLosesOnlyItsFile)
{
    const std::string folder = repository + "/SoloLectura/4";
    Touch(folder + "/other.txt");
    Close(folder + "/page.indd", false, true);
    ArdoClosedDocuments::RemoveClosedDocumentFiles();
    EXPECT_FALSE(fs::exists(folder + "/page.indd"));
    EXPECT_TRUE(fs::exists(folder + "/other.txt"));

    // The file was deleted above, so this saves it anew.
    Close(folder + "/page.indd", false, false);  // neither flag: nothing noted
    EXPECT_TRUE(ArdoClosedDocuments::GetSilentlyClosed().empty());
    EXPECT_TRUE(ArdoClosedDocuments::GetCheckedIn().empty());
}

}  // namespace
