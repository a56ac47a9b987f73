/*
 * Builds the logged-in editorial session that binary tests run in, and reads back what a test
 * caused. SetUp writes the images and the store.txt that names them, installs the store on the
 * peer, logs the main user in and points ARDO_EDITOR_RECORD at a file. A test then acts, and finds
 * its requests through Commands and LastRequest and its editor starts through EditorStarts. SetUp
 * and the helpers that send requests themselves clear the request log last, so their own traffic
 * does not mix with the test's.
 */
#include "DamTestSession.h"

#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwLocalFolder.h"
#include "TwUTF8Conv.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace damtest {

namespace fs = std::filesystem;

void WritePng(const fs::path& path, int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics(image).fillAll(juce::Colours::teal);
    juce::File file(path.string());
    // A juce::FileOutputStream continues at the end of an existing file, so an old image has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

SDInfoBinaries UploadedRecord(const ardopeer::RecordedRequest& request)
{
    return SDInfoBinaries(request.command->mParams->GetArray(0)->GetArray(0));
}

bool Attached(const SDInfoBinaries& record, int field)
{
    return dynamic_cast<const tws__attachedDataFile*>(record.GetValueField(field)) != nullptr;
}

void DamTest::SetUp()
{
    JuceTest::SetUp();
    fSession = std::make_unique<sessiontest::ModelSession>();
    ArdoLoginData::GetInstance().Connect();
    sessiontest::Sessions().AddUser({kUser, L"marta", L"secret", L"Marta Ruiz"});
    sessiontest::Sessions().AddUser({kOtherUser, L"pablo", L"secret", L"Pablo Sanz"});
    const fs::path fixture = fFixture.Path();
    for (const char* name : {"harbour.png", "logo.png", "map.png", "plan.png", "chart.png"})
        WritePng(fixture / name, 40, 30);
    // Each binary line names one of the images written above, so the two lists change together.
    // The last two values of 704 equal kFileType and kDefaultStage.
    ardotest::WriteFile((fixture / "store.txt").string(),
                        "binary|700|harbour view.jpg|harbour.png|\n"
                        "binary|701|logo.png|logo.png|\n"
                        "binary|702|map.png|map.png|\n"
                        "binary|703|plan.png|plan.png|\n"
                        "binary|704|chart.png|chart.png||3|32\n"
                        "list|89|*|e:|e:|e:|e:|e:|e:|e:|e:|e:|e:|i:3|s:Photo\n"
                        "list|297|3|i:31|s:Draft|i:0|i:0|i:0|b:0|b:0\n"
                        "list|297|3|i:32|s:Final|i:0|i:0|i:0|b:1|b:0\n");
    fStore = std::make_unique<ardopeer::EditorialStore>(fixture, fixture / "work");
    fStore->Install(sessiontest::Peer());
    // On a failed login SetUp ends here; googletest then skips the test body but still runs
    // TearDown.
    ASSERT_NE(sessiontest::LogIn(kUser), 0);
    ArdoLoginData::GetInstance().SetUserName(L"marta");
    fEditorRecord = fixture / "editor.txt";
    setenv("ARDO_EDITOR_RECORD", fEditorRecord.c_str(), 1);
    sessiontest::Peer().ClearRequests();
}

void DamTest::TearDown()
{
    fStore.reset();
    fSession.reset();
    JuceTest::TearDown();
}

itemstest::Held DamTest::Binary(int id, const std::wstring& fileName)
{
    return itemstest::Take(itemstest::Record(16, id, {{5, itemstest::Text(fileName)}}));
}

void DamTest::HoldAsOtherUser(int binaryId)
{
    // A failed ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_NE(sessiontest::LogIn(kOtherUser), 0);
    {
        SCCheckOutBinaries command;
        command.AddBinaryId(binaryId);
        SoapUserContext files(TwUTF8Conv::Wide(fFixture.Path() + "/other"));
        fs::create_directories(fFixture.Path() + "/other");
        ArdoServerCall call;
        EXPECT_TRUE(call.Execute(command, &files, false));
    }
    ASSERT_NE(sessiontest::LogIn(kUser), 0);
    sessiontest::Peer().ClearRequests();
}

void DamTest::GrantPrivileges(const std::vector<int>& privileges)
{
    ardopeer::PeerPrivilegeGroup group;
    for (int privilege : privileges)
        group.privileges.emplace_back(privilege, 1);
    sessiontest::Sessions().SetPrivileges(kUser, {group}, {});
    ArdoPrivileges::GetInstance().Refresh();
    sessiontest::Peer().ClearRequests();
}

fs::path DamTest::BinariesFolder() const
{
    return fs::path(TwUTF8Conv::Narrow(TwGetLocalFolder(L"marta"))) / "Binaries";
}

std::vector<std::vector<std::string>> DamTest::EditorStarts() const
{
    // An empty line closes one start: the lines "a", "b", "", "" give {a, b} and {}. Lines without
    // a closing empty line are not counted, and a file that does not exist yet gives no starts.
    std::vector<std::vector<std::string>> starts;
    std::ifstream in(fEditorRecord);
    std::vector<std::string> current;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            starts.push_back(current);
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    return starts;
}

bool DamTest::WaitForEditorStarts(size_t count) const
{
    return uitest::RunLoopUntil([&] { return EditorStarts().size() >= count; });
}

std::vector<int> DamTest::Commands() const
{
    std::vector<int> commands;
    for (const ardopeer::RecordedRequest& request : sessiontest::Peer().Requests())
        if (request.command)
            commands.push_back(request.command->mCommandType);
    return commands;
}

ardopeer::RecordedRequest DamTest::LastRequest(int command) const
{
    // Without a match the caller gets this default-constructed request, not a failure.
    ardopeer::RecordedRequest last;
    for (const ardopeer::RecordedRequest& request : sessiontest::Peer().Requests())
        if (request.command && request.command->mCommandType == command)
            last = request;
    return last;
}

}  // namespace damtest
