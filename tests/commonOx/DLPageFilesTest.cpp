// The engine's import of a page's files and its page flags, over the
// stand-in host with ArdoModel's implementations and the stand-in editorial
// server's store (fixtures/store: binary 700 and virtual path 31 are
// "ad.png").

#include "ArdoServerCall.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "OxTestDocument.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwOxLinks.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The tests put frames with binary ids, virtual paths and tag registrations on a page, run the
// page's import and then check the recorded requests, the link targets and the files on disk. The
// fixture saves the document into a temporary folder first, because downloads are expected beside
// it, and clears the request record last, so each count covers one test. The picture is first
// placed from the subfolder "elsewhere", so a link's path tells whether the import replaced it.
// The two constants are the request codes being counted.
constexpr int kInterchange = 99;
constexpr int kVirtualPath = 187;

// Owned by the environment below: the fixture and Calls dereference it without a check, so it may
// be used only between SetUp and TearDown.
ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session() { return {107, 5}; }

// One server and store for the program: the pool's default connection
// keeps the endpoint of its first use.
class StoreEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gServer = new ardopeer::StoreServer("tests/commonOx/fixtures/store", "dl-page-files");
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the session source goes before the server.
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
    }
};

// The variable exists for its initialiser, which registers the environment before main runs;
// GoogleTest takes ownership and deletes the object.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new StoreEnvironment);

uint64_t PeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, hence the factor 1024. It is a high-water mark that does not
    // fall, so the difference of two readings shows only growth beyond the earlier peak.
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

class PageFilesTest : public testing::Test {
protected:
    PageFilesTest()
    {
        fs::create_directories(fFolder / "elsewhere");
        fs::copy_file(fs::path(ardotest::SourceDir()) / "tests/commonOx/fixtures/store/ad.png",
                      fFolder / "elsewhere" / "ad.png");
        EXPECT_TRUE(document.SaveAs(TwUTF8Conv::Wide(fFolder / "page.indd")));
        gServer->Peer().ClearRequests();
    }

    IDataBase* Db() const { return doc.document.GetDataBase(); }

    // A graphic frame on the page; with `placed` holding the picture placed
    // from another folder (its link available).
    DLPageItem Graphic(double y, bool placed)
    {
        const UID layer = HostLayout::GetSpreadLayer(Db(), doc.spread.GetUID(), kInvalidUID);
        DLPageItem frame(UIDRef(Db(), HostLayout::NewGraphicFrame(Db(), layer, PMRect(0, y, 50, y + 50))));
        if (placed) {
            EXPECT_TRUE(frame.PlaceFile(TwUTF8Conv::Wide(fFolder / "elsewhere" / "ad.png"), false, false));
        }
        return frame;
    }

    DLPageItem Text(double y) { return DLPageItem(doc.AddTextFrame(L"text", PMRect(100, y, 200, y + 50))); }

    static size_t Calls(int code) { return gServer->Peer().CountRequests(code); }

    OxTestDocument doc;
    DLDocument document{doc.document};
    DLPage page{doc.page};
    // Must stay ahead of fFolder, whose initialiser reads this object's path; members are
    // initialised in the order they are declared.
    ardotest::TempDir fDir{"dl-page-files"};
    fs::path fFolder{fDir.Path()};
};

TEST_F(PageFilesTest, BothSkipsLeaveLinkedAndTextFramesAloneWithoutAServerCall)
{
    DLPageItem linked = Graphic(0, true);
    linked.SetBinaryId(700);
    // The text frame carries a binary id, a virtual path and a registration, so the absence of
    // requests comes from the skips and not from missing ids.
    DLPageItem text = Text(100);
    text.SetBinaryId(700);
    text.SetVirtualPathId(31);
    text.SetTagRegistration(L"/ads/spring");
    EXPECT_TRUE(linked.HasAvailableLink());
    EXPECT_FALSE(text.HasAvailableLink());

    page.ImportFiles(true, true);
    EXPECT_EQ(Calls(kInterchange) + Calls(kVirtualPath), 0u);
    EXPECT_NE(TwGetLinkedFileURI(linked).find(L"elsewhere"), std::wstring::npos);
}

TEST_F(PageFilesTest, EachFrameGetsItsBinaryOrItsVirtualPathFile)
{
    // This frame already has a working link, and the false arguments let the import replace it all
    // the same.
    DLPageItem binary = Graphic(0, true);
    binary.SetBinaryId(700);
    DLPageItem virtualPath = Graphic(60, false);
    virtualPath.SetVirtualPathId(31);
    virtualPath.SetTagRegistration(L"/ads/spring");
    DLPageItem unregistered = Graphic(120, false);
    unregistered.SetVirtualPathId(31);  // no tag registration: left alone
    Text(180);

    page.ImportFiles(false, false);
    // One request of each kind: the unregistered frame and the plain text frame add none.
    EXPECT_EQ(Calls(kInterchange), 1u);
    EXPECT_EQ(Calls(kVirtualPath), 1u);
    // Relinked to the download beside the document, keeping its binary id.
    const std::wstring uri = TwGetLinkedFileURI(binary);
    EXPECT_NE(uri.find(TwUTF8Conv::Wide((fFolder / "ad.png").string())), std::wstring::npos) << uri;
    EXPECT_EQ(uri.find(L"elsewhere"), std::wstring::npos) << uri;
    EXPECT_EQ(binary.GetBinaryId(), 700);
    EXPECT_TRUE(binary.HasAvailableLink());
    EXPECT_NE(TwGetLinkedFileURI(virtualPath).find(L"spring.png"), std::wstring::npos);
    EXPECT_FALSE(unregistered.HasAvailableLink());
}

TEST_F(PageFilesTest, AnUndeliveredBinaryFailsTheImportWithoutText)
{
    DLPageItem missing = Graphic(0, true);
    missing.SetBinaryId(799);
    try {
        page.ImportFiles(false, false);
        // FAIL returns from the test function instead of throwing, so the handler below can't
        // swallow it.
        FAIL() << "no exception";
    } catch (const TwImportImageException& error) {
        // The exception carries no message at all: the pointer is null, not a pointer to an empty
        // string.
        EXPECT_EQ(TwExceptionMessage(error), nullptr);
    }
    EXPECT_EQ(Calls(kInterchange), 1u);
    EXPECT_FALSE(DLPageItem(Graphic(60, false)).PlaceBinary(false));  // no binary id: nothing asked
    EXPECT_EQ(Calls(kInterchange), 1u);
}

TEST_F(PageFilesTest, BinariesArriveUnderTheirPlainNameAndStreamToDisk)
{
    // 96 MiB served under a name that climbs out of the folder.
    constexpr std::uintmax_t kSize = 96u << 20;
    const fs::path big = fFolder / "elsewhere" / "big.bin";
    {
        // Written in 96 blocks of 1 MiB. The enclosing scope closes the stream, so the whole file
        // is on disk before the store is given its path.
        std::ofstream out(big, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (std::uintmax_t written = 0; written < kSize; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    gServer->Store().PutBinary(701, L"../../big.bin", big);
    // Read after the file is written, so the memory used for writing it is already part of the
    // starting peak.
    const uint64_t before = PeakMemory();
    std::wstring local;
    ASSERT_TRUE(document.DownloadBinaryFile(701, local, false));
    EXPECT_EQ(fs::path(local), fFolder / "big.bin");
    EXPECT_EQ(fs::file_size(local), kSize);
    EXPECT_FALSE(fs::exists(fFolder.parent_path() / "big.bin"));
    // A third of 96 MiB allows 32 MiB of growth, room for buffers but not for the whole file.
    EXPECT_LT(PeakMemory() - before, kSize / 3) << "the transfer held the file in memory";
}

TEST_F(PageFilesTest, PageFlagsAreFalseOnANewPageAndReadAsSet)
{
    EXPECT_FALSE(page.IsTemplateApplied());
    EXPECT_FALSE(page.IsOrderApplied());
    EXPECT_FALSE(page.IsAdvertisingPlaced());
    page.SetOrderApplied(true);
    page.SetAdsPlaced(true);
    // Two of the three flags were set; the third must still read false, which shows they are kept
    // apart.
    EXPECT_FALSE(page.IsTemplateApplied());
    EXPECT_TRUE(page.IsOrderApplied());
    EXPECT_TRUE(page.IsAdvertisingPlaced());
}

}  // namespace
