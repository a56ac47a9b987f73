// The operations on binaries against the stand-in server's store: editing
// in the configured application, the refusals about check-out states,
// undo, delete, uploads and the file-type list.

#include "ArdoClientConfig.h"
#include "ArdoDAMBinaries.h"
#include "ArdoItemDisplayBinaries.h"
#include "ArdoRecords.h"
#include "DamTestSession.h"
#include "TwUTF8Conv.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace damtest;

class DamOperations : public DamTest {};

}  // namespace

TEST_F(DamOperations, EditChecksOutThenStartsTheEditorOnTheReceivedFile)
{
    ArdoClientConfig::GetInstance().SetDefaultApp(L"jpg", TwUTF8Conv::Wide(ARDO_RECORDING_EDITOR));
    auto harbour = Binary(700, L"harbour view.jpg");
    auto logo = Binary(701, L"logo.png");
    std::wstring shared;

    ASSERT_TRUE(ArdoDAMEditBinary(harbour.get(), false, false, -1, &shared));
    // The holder (asked by the edit, then by the check-out), then the
    // check-out of the one binary with the option and the selector as given.
    EXPECT_EQ(Commands(), (std::vector<int>{kGetBinaryInfo, kGetBinaryInfo, kCheckOutBinaries}));
    const auto info = LastRequest(kGetBinaryInfo);
    EXPECT_EQ(info.command->mParams->GetInt(0), 700);
    EXPECT_EQ(info.command->mParams->GetInt(1), -1);
    const auto checkOut = LastRequest(kCheckOutBinaries);
    ASSERT_NE(checkOut.command->mParams->GetArray(0), nullptr);
    EXPECT_EQ(checkOut.command->mParams->GetArray(0)->__sizeitem, 1);
    EXPECT_EQ(checkOut.command->mParams->GetArray(0)->GetInt(0), 700);
    EXPECT_FALSE(checkOut.command->mParams->GetBool(1));
    EXPECT_EQ(checkOut.command->mParams->GetInt(2), -1);
    EXPECT_EQ(fStore->BinaryHolder(700), kUser);

    // The received file, its path (with its space) as the editor's one argument.
    const fs::path received = BinariesFolder() / "harbour view.jpg";
    EXPECT_TRUE(fs::is_regular_file(received));
    ASSERT_TRUE(WaitForEditorStarts(1));
    EXPECT_EQ(EditorStarts()[0], (std::vector<std::string>{received.string()}));
    EXPECT_EQ(shared, TwUTF8Conv::Wide(ARDO_RECORDING_EDITOR));

    // The next binary of the selection has no application of its own: the
    // shared one opens it without a dialog (none could be shown here), and
    // nothing is stored for its extension.
    ASSERT_TRUE(ArdoDAMEditBinary(logo.get(), false, false, -1, &shared));
    ASSERT_TRUE(WaitForEditorStarts(2));
    EXPECT_EQ(EditorStarts()[1], (std::vector<std::string>{(BinariesFolder() / "logo.png").string()}));
    EXPECT_EQ(ArdoClientConfig::GetInstance().GetDefaultApp(L"png"), L"");

    // Checked out by the user already: received again before it opens.
    fs::remove(received);
    ASSERT_TRUE(ArdoDAMEditBinary(harbour.get(), false, false, -1, &shared));
    EXPECT_TRUE(fs::is_regular_file(received));
    ASSERT_TRUE(WaitForEditorStarts(3));
}

TEST_F(DamOperations, EditStopsSilentlyForABinaryAnotherUserHolds)
{
    ArdoClientConfig::GetInstance().SetDefaultApp(L"png", TwUTF8Conv::Wide(ARDO_RECORDING_EDITOR));
    HoldAsOtherUser(702);
    auto map = Binary(702, L"map.png");
    std::wstring shared;
    EXPECT_FALSE(ArdoDAMEditBinary(map.get(), false, false, -1, &shared));
    EXPECT_EQ(Commands(), (std::vector<int>{kGetBinaryInfo}));
    EXPECT_TRUE(shared.empty());
    EXPECT_FALSE(ArdoDAMEditBinary(nullptr, false, false, -1, &shared));
}

TEST_F(DamOperations, UndoRemovesTheLocalCopyNamedAfterTheItem)
{
    ArdoClientConfig::GetInstance().SetDefaultApp(L"png", TwUTF8Conv::Wide(ARDO_RECORDING_EDITOR));
    auto logo = Binary(701, L"logo.png");
    std::wstring fileName;
    ASSERT_TRUE(ArdoDAMCheckOutBinary(logo.get(), false, -1, fileName));
    EXPECT_EQ(fileName, L"logo.png");
    const fs::path copy = BinariesFolder() / "logo.png";
    const fs::path other = BinariesFolder() / "logo-renamed.png";
    ASSERT_TRUE(fs::is_regular_file(copy));
    fs::copy_file(copy, other);

    sessiontest::Peer().ClearRequests();
    EXPECT_TRUE(ArdoDAMUndoCheckOut(logo.get()));
    EXPECT_EQ(Commands(), (std::vector<int>{kGetBinaryInfo, kUndoCheckoutBinaries}));
    EXPECT_EQ(LastRequest(kUndoCheckoutBinaries).command->mParams->GetArray(0)->GetInt(0), 701);
    EXPECT_EQ(fStore->BinaryHolder(701), 0);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(DamOperations, UndoOfAnotherUsersCheckOutNeedsThePrivilege)
{
    HoldAsOtherUser(702);
    GrantPrivileges({1055});
    auto map = Binary(702, L"map.png");
    EXPECT_TRUE(ArdoDAMCanUndoAnyCheckOut());
    EXPECT_TRUE(ArdoDAMUndoCheckOut(map.get()));
    EXPECT_EQ(Commands(), (std::vector<int>{kGetBinaryInfo, kUndoCheckoutBinaries}));
}

TEST_F(DamOperations, PrivilegesAreTheGlobalOnes)
{
    GrantPrivileges({1050, 1052});
    EXPECT_TRUE(ArdoDAMCanImport());
    EXPECT_FALSE(ArdoDAMCanCheckInBinaries());
    EXPECT_TRUE(ArdoDAMCanDeleteBinaries());
    EXPECT_FALSE(ArdoDAMCanUndoAnyCheckOut());
}

TEST_F(DamOperations, CheckedOutByAnswersTheHolderOrMinusOneOnFailure)
{
    auto logo = Binary(701, L"logo.png");
    auto unknown = Binary(9999, L"gone.png");
    EXPECT_EQ(ArdoDAMGetCheckedOutBy(nullptr), 0);
    EXPECT_EQ(ArdoDAMGetCheckedOutBy(logo.get()), 0);
    HoldAsOtherUser(701);
    EXPECT_EQ(ArdoDAMGetCheckedOutBy(logo.get()), kOtherUser);
    EXPECT_EQ(ArdoDAMGetCheckedOutBy(unknown.get()), -1);
}

TEST_F(DamOperations, UploadsCarryTheRecordFieldsAndTheirFiles)
{
    const fs::path image = fs::path(fFixture.Path()) / "photo.final.png";
    WritePng(image, 64, 48);
    const fs::path temp = BinariesFolder().parent_path() / "Temp";

    // The editable file serving as exchange file: sent once, with thumbnails
    // made from it.
    const int created = ArdoDAMImportBinary(0, L"Sea", image.wstring(), kFileType, kDefaultStage, L"", true, true, false,
                                            0, 0);
    ASSERT_GT(created, 0);
    EXPECT_TRUE(fStore->BinaryExists(created));
    {
        const auto upload = LastRequest(kImportBinaries);
        const SDInfoBinaries record = UploadedRecord(upload);
        EXPECT_EQ(record.GetId(), 0);
        EXPECT_EQ(record.GetName(), L"Sea");
        EXPECT_TRUE(Attached(record, 3));
        EXPECT_FALSE(Attached(record, 9));
        EXPECT_EQ(record.GetFileTypeId(), kFileType);
        EXPECT_EQ(record.GetSmallThumbnailFileName(), L"photo.final_small.png");
        EXPECT_EQ(record.GetMediumThumbnailFileName(), L"photo.final_medium.png");
        EXPECT_TRUE(Attached(record, 14));
        EXPECT_TRUE(Attached(record, 15));
        EXPECT_TRUE(record.GetCheckinFlag());
        EXPECT_TRUE(record.GetThumbnailsIncluded());
        EXPECT_EQ(record.GetUploadValue(), kDefaultStage);
        EXPECT_FALSE(upload.command->mParams->GetBool(1));
        EXPECT_EQ(upload.files.size(), 3u);
    }
    // The thumbnails are gone after the upload.
    EXPECT_FALSE(fs::exists(temp / "photo.final_small.png"));
    EXPECT_FALSE(fs::exists(temp / "photo.final_medium.png"));

    // One file as exchange file only: named without its last extension.
    ASSERT_GT(ArdoDAMImportFile(L"photo.final.png", image.wstring(), kFileType, kDefaultStage, false, 0, 0, 0), 0);
    {
        const SDInfoBinaries record = UploadedRecord(LastRequest(kImportBinaries));
        EXPECT_EQ(record.GetName(), L"photo.final");
        EXPECT_FALSE(Attached(record, 3));
        EXPECT_TRUE(Attached(record, 9));
        EXPECT_TRUE(Attached(record, 14));
        EXPECT_TRUE(record.GetCheckinFlag());
        EXPECT_FALSE(record.GetThumbnailsIncluded());
    }

    // A missing editable or exchange file: nothing is sent.
    sessiontest::Peer().ClearRequests();
    const std::wstring missing = (fs::path(fFixture.Path()) / "missing.png").wstring();
    EXPECT_EQ(ArdoDAMImportBinary(0, L"x", missing, kFileType, 0, L"", true, true, false, 0, 0), 0);
    EXPECT_EQ(ArdoDAMImportBinary(0, L"x", L"", kFileType, 0, missing, true, false, false, 0, 0), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DamOperations, FileTypesAreFetchedOnce)
{
    const auto& types = ArdoDAMGetFileTypes();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].GetId(), kFileType);
    EXPECT_EQ(types[0].GetName(), L"Photo");
    const ArdoBinaryFileType copy = types[0];
    EXPECT_EQ(copy.GetName(), L"Photo");
    EXPECT_EQ(&ArdoDAMGetFileTypes(), &types);
    EXPECT_EQ(sessiontest::Peer().CountRequests(kGetFileTypes), 1u);
}

TEST_F(DamOperations, AFailedFileTypeFetchIsNotRepeated)
{
    sessiontest::Peer().SetFailure({kGetFileTypes, 1, std::nullopt, ardopeer::FailureSwitch::Way::kRefuse, 20, L"down"});
    EXPECT_TRUE(ArdoDAMGetFileTypes().empty());
    sessiontest::Peer().ClearFailure();
    EXPECT_TRUE(ArdoDAMGetFileTypes().empty());
    EXPECT_EQ(sessiontest::Peer().CountRequests(kGetFileTypes), 1u);
}

TEST_F(DamOperations, TheBinariesMenuEditsTheSelectionWithOneApplication)
{
    ArdoClientConfig::GetInstance().SetDefaultApp(L"jpg", TwUTF8Conv::Wide(ARDO_RECORDING_EDITOR));
    auto harbour = Binary(700, L"harbour view.jpg");
    auto logo = Binary(701, L"logo.png");
    ArdoDAMInstallItemOperations();
    const auto facts = ArdoItemDisplayBinaries::GatherFacts({harbour.get(), logo.get()}, kUser);
    EXPECT_TRUE(ArdoItemDisplayBinaries::EnabledEntries(facts)[ArdoItemDisplayBinaries::kEdit - 1]);
    // "Check out and edit": the first binary's application opens the second,
    // whose extension has none.
    ArdoItemDisplayBinaries::RunEntry(ArdoItemDisplayBinaries::kEdit, {harbour.get(), logo.get()});
    // The two editors run side by side: their records come in either order.
    ASSERT_TRUE(WaitForEditorStarts(2));
    auto starts = EditorStarts();
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<std::vector<std::string>>{{(BinariesFolder() / "harbour view.jpg").string()},
                                                              {(BinariesFolder() / "logo.png").string()}}));
    EXPECT_EQ(fStore->BinaryHolder(700), kUser);
    EXPECT_EQ(fStore->BinaryHolder(701), kUser);
    ArdoDAMRemoveItemOperations();
}
