// The editorial document exported as a Corvel package: the PDF is exported
// with the "CORVEL" preset beside the package and removed afterwards, and a
// failing PDF export or package write is reported as a failure.

#include "CorvelFixture.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "IPDFExport.h"
#include "TwUTF8Conv.h"

#include <boost/filesystem.hpp>

namespace {

class CorvelDocumentExportTest : public CorvelTest {
protected:
    void SetUp() override
    {
        CorvelTest::SetUp();
        fFrame = HostLayout::NewGraphicFrame(fDb, LayerOn(fDb, Spread(fDb)), PMRect(10, 20, 110, 70));
    }
    // The "CORVEL" preset, a copy of the host's first one (the presets
    // outlive the session).
    static void AddCorvelPreset(bool add = true)
    {
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        InterfacePtr<IPDFExportStyleList> presets(workspace, IID_IPDFEXPORTSTYLELIST);
        InterfacePtr<IPDFExportPrefs> first(presets->GetNthStyleRef(0), IID_IPDFEXPORTPREFS);
        if (add)
            presets->AddStyle(PMString("CORVEL"), first);
        else
            presets->DeleteStyle(PMString("CORVEL"));
    }
    // The names in the test's folder.
    std::set<std::string> FolderNames() const
    {
        std::set<std::string> names;
        for (const auto& entry : boost::filesystem::directory_iterator(fDir.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }
    bool ExportTo(const std::string& name)
    {
        CTwDLXMLGenerator generator(nullptr, Root(fDb));
        return DLDocument(Root(fDb)).ExportPackageWith(TwUTF8Conv::Wide(fDir / name), generator);
    }

    UID fFrame;
};

std::vector<std::string> Names(const Members& members)
{
    std::vector<std::string> names;
    for (const auto& member : members)
        names.push_back(member.first);
    return names;
}

}  // namespace

TEST_F(CorvelDocumentExportTest, ThePackageHoldsThePdfAndNothingElseIsLeftBeside)
{
    AddCorvelPreset();
    ardotest::WriteFile(fDir / "Issue.pdf", "the user's own file");
    ASSERT_TRUE(ExportTo("Issue.zip"));
    const Members members = ReadArchive(fDir / "Issue.zip");
    EXPECT_EQ(Names(members), (std::vector<std::string>{"character.xml", "paragraph.xml", "content.xml", "content.pdf"}));
    EXPECT_EQ(members[3].second.rfind("%PDF", 0), 0u);
    Parse(members[2].second);
    EXPECT_EQ(Attr(Children(Layout(), "PDFPREVIEW").at(0), "src"), "Issue.pdf");
    // The PDF was written apart: the user's file of its name is untouched.
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"Issue.pdf", "Issue.zip"}));
    EXPECT_EQ(ardotest::ReadFile(fDir / "Issue.pdf"), "the user's own file");
}

TEST_F(CorvelDocumentExportTest, APackagePathEndingInPdfKeepsThePackage)
{
    AddCorvelPreset();
    ASSERT_TRUE(ExportTo("Issue.pdf"));
    EXPECT_EQ(FolderNames(), (std::set<std::string>{"Issue.pdf"}));
    EXPECT_EQ(Names(ReadArchive(fDir / "Issue.pdf")).size(), 4u);
}

TEST_F(CorvelDocumentExportTest, AFailingPdfExportOrPackageWriteIsReported)
{
    // No "CORVEL" preset: no PDF, no package.
    AddCorvelPreset(false);
    EXPECT_FALSE(ExportTo("Issue.zip"));
    EXPECT_EQ(FolderNames(), std::set<std::string>{});

    AddCorvelPreset();
    // The package path is a folder: the archive cannot be written.
    boost::filesystem::create_directory(fDir / "Folder.zip");
    ardotest::WriteFile(fDir / "Folder.zip" + "/kept.txt", "kept");
    EXPECT_FALSE(ExportTo("Folder.zip"));
    EXPECT_EQ(FolderNames(), std::set<std::string>{"Folder.zip"});
    EXPECT_EQ(ardotest::ReadFile(fDir / "Folder.zip" + "/kept.txt"), "kept");
    // A folder that does not exist.
    EXPECT_FALSE(ExportTo("missing/Issue.zip"));
}

TEST_F(CorvelDocumentExportTest, TheDefaultExportGivesBoxesUniqueIdsAndSavesFirst)
{
    AddCorvelPreset();
    const std::string file = fDir / "Issue.indd";
    ASSERT_EQ(fFiles->SaveAs(Root(fDb), file), kSuccess);
    EXPECT_TRUE(DLPageItem(UIDRef(fDb, fFrame)).HasNoUUID());
    ASSERT_TRUE(DLDocument(Root(fDb)).ExportPackageDefault(TwUTF8Conv::Wide(fDir / "Issue.zip")));
    EXPECT_FALSE(DLPageItem(UIDRef(fDb, fFrame)).HasNoUUID());
    // Saved with the ids: the document is not modified any more.
    EXPECT_FALSE(fDb->IsModified());
    EXPECT_EQ(Names(ReadArchive(fDir / "Issue.zip")).size(), 4u);
}
