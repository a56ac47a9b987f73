#pragma once

// The session of the binary-asset tests: a user logged in to the stand-in
// editorial server, whose store holds four binaries (700 "harbour
// view.jpg", 701 "logo.png", 702 "map.png", 703 "plan.png", all PNG
// images), one file type (3 "Photo") with two stages (31 "Draft", 32
// "Final", the default), and a recording stand-in editor.

#include "ArdoRecords.h"
#include "EditorialStore.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace damtest {

constexpr int kUser = 4720;
constexpr int kOtherUser = 4721;
constexpr int kFileType = 3;
constexpr int kDefaultStage = 32;

constexpr int kCheckOutBinaries = 78;
constexpr int kUndoCheckoutBinaries = 79;
constexpr int kImportBinaries = 80;
constexpr int kGetFileTypes = 89;
constexpr int kGetBinaryInfo = 91;
constexpr int kDeleteBinaries = 98;

// A PNG of that size.
void WritePng(const std::filesystem::path& path, int width, int height);

// The binary record of an upload, and whether a field of it carries a file.
SDInfoBinaries UploadedRecord(const ardopeer::RecordedRequest& request);
bool Attached(const SDInfoBinaries& record, int field);

class DamTest : public uitest::JuceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The binary item of that id and file name.
    itemstest::Held Binary(int id, const std::wstring& fileName);
    // The other user checks the binary out.
    void HoldAsOtherUser(int binaryId);
    void GrantPrivileges(const std::vector<int>& privileges);

    // The user's "Binaries" folder.
    std::filesystem::path BinariesFolder() const;
    // The argument lists the stand-in editor was started with, in the order
    // the editors recorded them.
    std::vector<std::vector<std::string>> EditorStarts() const;
    // Waits until the editor was started `count` times.
    bool WaitForEditorStarts(size_t count) const;

    // The commands of the requests since the last ClearRequests, in order.
    std::vector<int> Commands() const;
    // The last request of that command.
    ardopeer::RecordedRequest LastRequest(int command) const;

    std::filesystem::path fEditorRecord;
    ardotest::TempDir fFixture{"dam-store"};
    std::unique_ptr<sessiontest::ModelSession> fSession;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
};

}  // namespace damtest
