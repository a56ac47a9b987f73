// The stand-in host's document file with placed images: their samples stay
// in the file until they are read, saves copy them from file to file, and
// files of the first format still open.

#include "HostDataBase.h"
#include "HostDump.h"
#include "HostImages.h"
#include "HostLayoutIDs.h"
#include "HostPart.h"
#include "HostSession.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "IImageData.h"
#include "ISession.h"
#include "ILayout.h"
#include "InterfacePtr.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using ardotest::ReadFile;
using ardotest::TempDir;
using ardotest::WriteFile;

namespace {

class HostDocumentFile : public testing::Test {
protected:
    void SetUp() override
    {
        fSession = std::make_unique<HostSession>();
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        fFiles.reset(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
    }
    void TearDown() override
    {
        fFiles.reset();
        fSession.reset();
    }

    // A placed image of side × side RGB pixels, made from the seed.
    static UID AddImage(IDataBase* db, uint32_t side, int seed)
    {
        db->BeginTransaction();
        const UID graphic = db->NewUID(kImageItemBoss);
        db->EndTransaction();
        HostPixels pixels;
        pixels.width = pixels.height = side;
        pixels.samples.resize(size_t(side) * side * 3);
        for (size_t i = 0; i < pixels.samples.size(); ++i)
            pixels.samples[i] = static_cast<uint8_t>(i * 7 + size_t(seed) * 31 + i / 4099);
        EXPECT_TRUE(HostSetPlacedPixels(db, graphic, pixels));
        return graphic;
    }

    static std::vector<uint8_t> Pixels(IDataBase* db, UID graphic)
    {
        std::vector<uint8_t> rgb;
        uint32_t width = 0, height = 0;
        if (!HostGetRGBPixels(db, graphic, false, rgb, width, height))
            rgb.clear();
        return rgb;
    }

    // The blocks of the image's samples, as the document holds them now.
    static std::vector<HostPartPtr> Blocks(IDataBase* db, UID graphic)
    {
        const ObjectState state = dynamic_cast<HostDataBase*>(db)->FindBoss(graphic)->SaveState();
        auto slot = state.slots.find(IID_IIMAGEATTRIBUTES);
        return slot == state.slots.end() ? std::vector<HostPartPtr>() : slot->second.parts;
    }

    std::string LastMessage() const
    {
        const auto& messages = fSession->GetMessages();
        return messages.empty() ? std::string() : messages.back();
    }

    std::unique_ptr<HostSession> fSession;
    InterfacePtr<IDocFileHandler> fFiles;
};

TEST_F(HostDocumentFile, ImageSamplesStayInTheFileUntilReadAndSavesCopyThem)
{
    TempDir dir;
    const UIDRef document = fFiles->NewDocument(PMString("Images"));
    IDataBase* db = document.GetDataBase();
    const UID first = AddImage(db, 300, 1);
    const UID second = AddImage(db, 200, 2);
    const auto firstPixels = Pixels(db, first);
    const auto secondPixels = Pixels(db, second);
    ASSERT_EQ(firstPixels.size(), 300u * 300 * 3);
    ASSERT_TRUE(Blocks(db, first).at(0)->InMemory());

    // A copy leaves the samples where they are; a save as puts them in the
    // document's file, and they are read from there.
    const std::string path = dir / "images.indd";
    ASSERT_EQ(fFiles->SaveACopy(document, dir / "copy.indd"), kSuccess);
    EXPECT_TRUE(Blocks(db, first).at(0)->InMemory());
    ASSERT_EQ(fFiles->SaveAs(document, path), kSuccess);
    EXPECT_FALSE(Blocks(db, first).at(0)->InMemory());
    EXPECT_EQ(Pixels(db, first), firstPixels);
    ASSERT_EQ(fFiles->Close(document), kSuccess);

    // Opened again: nothing is read until it is drawn. Saving over the
    // file it reads from keeps every sample.
    const UIDRef opened = fFiles->Open(path);
    ASSERT_NE(opened, UIDRef::gNull);
    IDataBase* again = opened.GetDataBase();
    EXPECT_FALSE(Blocks(again, first).at(0)->InMemory());
    const UID third = AddImage(again, 50, 3);
    ASSERT_EQ(fFiles->Save(opened), kSuccess);
    ASSERT_EQ(fFiles->Save(opened), kSuccess);
    EXPECT_EQ(Pixels(again, first), firstPixels);
    EXPECT_EQ(Pixels(again, second), secondPixels);
    const std::string dump = HostDumpDocument(again);
    ASSERT_EQ(fFiles->Close(opened), kSuccess);
    const UIDRef reopened = fFiles->Open(path);
    ASSERT_NE(reopened, UIDRef::gNull);
    EXPECT_EQ(HostDumpDocument(reopened.GetDataBase()), dump);
    EXPECT_EQ(Pixels(reopened.GetDataBase(), second), secondPixels);
    EXPECT_EQ(Pixels(reopened.GetDataBase(), third).size(), 50u * 50 * 3);
}

TEST_F(HostDocumentFile, DamagedSamplesFailWhenReadAndDamagedFilesDoNotOpen)
{
    TempDir dir;
    const UIDRef document = fFiles->NewDocument(PMString("Images"));
    const UID image = AddImage(document.GetDataBase(), 200, 4);
    const std::string path = dir / "images.indd";
    ASSERT_EQ(fFiles->SaveAs(document, path), kSuccess);
    ASSERT_EQ(fFiles->Close(document), kSuccess);
    const std::string bytes = ReadFile(path);

    // A damaged sample opens (nothing is read yet) and fails when drawn.
    std::string flipped = bytes;
    flipped[bytes.size() - 1000] ^= 0x40;
    WriteFile(dir / "flipped.indd", flipped);
    const UIDRef opened = fFiles->Open(dir / "flipped.indd");
    ASSERT_NE(opened, UIDRef::gNull);
    EXPECT_TRUE(Pixels(opened.GetDataBase(), image).empty());
    EXPECT_NE(LastMessage().find("does not match its checksum"), std::string::npos) << LastMessage();
    ASSERT_EQ(fFiles->Close(opened), kSuccess);

    const struct {
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"samples cut short", bytes.substr(0, bytes.size() - 5), "truncated"},
        {"bytes after the samples", bytes + "xx", "damaged"},
    };
    for (const auto& item : cases) {
        const std::string damaged = dir / (std::string(item.name) + ".indd");
        WriteFile(damaged, item.content);
        EXPECT_EQ(fFiles->Open(damaged), UIDRef::gNull) << item.name;
        const std::string message = ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
        EXPECT_NE(message.find(item.message), std::string::npos) << item.name << ": " << message;
    }
}

// A page document (with an image of 96 × 64 pixels) as the first format
// saved it.
TEST_F(HostDocumentFile, FilesOfTheFirstFormatOpenAndSaveInTheNewOne)
{
    TempDir dir;
    const UID image(41);
    const std::string fixture = ardotest::SourceDir() + "/tests/host/fixtures/format1-page.indd";
    ASSERT_EQ(ReadFile(fixture).substr(8, 4), std::string("\x01\x00\x00\x00", 4));
    const UIDRef old = fFiles->Open(fixture, IDocFileHandler::kOpenCopy);
    ASSERT_NE(old, UIDRef::gNull) << ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
    const auto pixels = Pixels(old.GetDataBase(), image);
    ASSERT_EQ(pixels.size(), 96u * 64 * 3);
    EXPECT_FALSE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t byte) { return byte == 0; }));

    const std::string path = dir / "page.indd";
    ASSERT_EQ(fFiles->SaveAs(old, path), kSuccess);
    const std::string dump = HostDumpDocument(old.GetDataBase());
    ASSERT_EQ(fFiles->Close(old), kSuccess);
    EXPECT_EQ(ReadFile(path).substr(8, 4), std::string("\x02\x00\x00\x00", 4));
    const UIDRef saved = fFiles->Open(path);
    ASSERT_NE(saved, UIDRef::gNull);
    EXPECT_EQ(Pixels(saved.GetDataBase(), image), pixels);
    EXPECT_EQ(HostDumpDocument(saved.GetDataBase()), dump);
}

// A refresh lays the document's spreads out anew from what it holds now
// and redraws its views: a spread moved off its place goes back, and the
// changes made since the last save stay, unsaved (the file is not read:
// a document never saved, or whose file is gone or damaged, refreshes the
// same). A document that is not open fails clearly.
TEST_F(HostDocumentFile, RefreshLaysOutTheSpreadsAgainAndKeepsUnsavedChanges)
{
    TempDir dir;
    const auto firstSpread = [](IDataBase* db) {
        InterfacePtr<ISpreadList> spreads(db, db->GetRootUID(), IID_ISPREADLIST);
        InterfacePtr<ITransform> transform(db, spreads->GetNth(0), IID_ITRANSFORM);
        return transform;
    };
    const struct {
        const char* name;
        bool saved;
        const char* fileAfterSave;  // null: left as saved; "": removed
    } cases[] = {
        {"saved", true, nullptr},
        {"never saved", false, nullptr},
        {"file gone", true, ""},
        {"file damaged", true, "not a document"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const UIDRef document = fFiles->NewDocument(PMString("Refreshed"));
        IDataBase* db = document.GetDataBase();
        const std::string path = dir / (std::string(item.name) + ".indd");
        if (item.saved) {
            ASSERT_EQ(fFiles->SaveAs(document, path), kSuccess);
        }
        if (item.fileAfterSave != nullptr && *item.fileAfterSave == '\0')
            std::filesystem::remove(path);
        else if (item.fileAfterSave != nullptr)
            WriteFile(path, item.fileAfterSave);
        const auto fileNow = [&path] {
            return std::filesystem::exists(path) ? ReadFile(path) : std::string("(none)");
        };
        const std::string fileBefore = fileNow();

        // Changed in memory: a new image, and the first spread moved away.
        const UID image = AddImage(db, 16, 5);
        const auto pixels = Pixels(db, image);
        InterfacePtr<ITransform> spread = firstSpread(db);
        ASSERT_TRUE(spread);
        const PMMatrix laidOut = spread->GetInnerToParentMatrix();
        db->BeginTransaction();
        spread->SetInnerToParentMatrix(PMMatrix(1, 0, 0, 1, 500, 700));
        db->EndTransaction();
        ASSERT_NE(spread->GetInnerToParentMatrix(), laidOut);
        ASSERT_TRUE(db->IsModified());

        ASSERT_EQ(fFiles->Refresh(document), kSuccess);
        EXPECT_EQ(spread->GetInnerToParentMatrix(), laidOut) << "the spread back in its place";
        EXPECT_EQ(Pixels(db, image), pixels) << "the unsaved image kept";
        EXPECT_TRUE(db->IsModified()) << "nothing saved";
        EXPECT_EQ(db->GetSysFile(), item.saved ? path : std::string());
        EXPECT_EQ(fileNow(), fileBefore) << "the file untouched";
        ASSERT_EQ(fFiles->Close(document), kSuccess);

        // Closed, it is no longer there to refresh.
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
        EXPECT_EQ(fFiles->Refresh(document), kFailure);
        EXPECT_NE(ErrorUtils::PMGetGlobalErrorString().GetUTF8String().find("not open"), std::string::npos)
            << ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
    }
}

}  // namespace

// Objects are found by UID whatever the UID: numbers handed out one after
// the other and numbers far beyond them (a file may hold any), before and
// after a save, a removal and an undo.
TEST_F(HostDocumentFile, ObjectsAreFoundByAnyUidAndKeepTheirOrder)
{
    TempDir dir;
    const UIDRef document = fFiles->NewDocument(PMString("Uids"));
    auto* db = dynamic_cast<HostDataBase*>(document.GetDataBase());
    const UID image = AddImage(db, 8, 1);
    const ObjectState state = db->FindBoss(image)->SaveState();
    const UID far(3000000);
    const UID farther(UINT32_MAX - 2);
    ASSERT_TRUE(db->RestoreObject(far, state));
    ASSERT_TRUE(db->RestoreObject(farther, state));
    for (UID uid : {image, far, farther}) {
        EXPECT_TRUE(db->IsValidUID(uid)) << uid.Get();
        EXPECT_EQ(db->GetClass(uid), kImageItemBoss) << uid.Get();
    }
    EXPECT_FALSE(db->IsValidUID(UID(far.Get() + 1)));
    EXPECT_FALSE(db->IsValidUID(UID(image.Get() + 1000)));
    const auto uids = db->GetUIDs();
    EXPECT_TRUE(std::is_sorted(uids.begin(), uids.end()));
    EXPECT_EQ(uids.back(), farther);

    // Saved and opened again: the same objects under the same UIDs.
    const std::string path = dir / "uids.indd";
    ASSERT_EQ(fFiles->SaveAs(document, path), kSuccess);
    ASSERT_EQ(fFiles->Close(document), kSuccess);
    const UIDRef opened = fFiles->Open(path);
    ASSERT_NE(opened, UIDRef::gNull);
    auto* again = dynamic_cast<HostDataBase*>(opened.GetDataBase());
    EXPECT_EQ(again->GetUIDs(), uids);
    EXPECT_EQ(Pixels(again, far), Pixels(again, image));

    // Deleted in a transaction and undone: gone, then back.
    again->BeginTransaction();
    EXPECT_TRUE(again->DeleteUID(far));
    EXPECT_TRUE(again->DeleteUID(image));
    again->EndTransaction();
    EXPECT_FALSE(again->IsValidUID(far));
    EXPECT_FALSE(again->IsValidUID(image));
    EXPECT_EQ(again->FindBoss(image), nullptr);
    again->RemoveObject(farther);
    EXPECT_FALSE(again->IsValidUID(farther));
    ASSERT_FALSE(again->GetUndoSteps().empty());
    UndoUnit(*again, again->GetUndoSteps().back().units.back());
    EXPECT_TRUE(again->IsValidUID(far));
    EXPECT_TRUE(again->IsValidUID(image));
    EXPECT_EQ(Pixels(again, far), Pixels(again, image));
}
