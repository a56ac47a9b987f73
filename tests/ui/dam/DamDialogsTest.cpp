// The binary-asset dialogs and messages through their windows: the import
// and check-in dialog, the editor dialog, the assign dialog, the delete
// question and the refusals about check-out states; the preview's drawing.

#include "ArdoClientConfig.h"
#include "ArdoDAMBinaries.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "DamTestSession.h"
#include "TwDAMEditFileDialogs.h"
#include "TwImportBinaryDialog.h"
#include "TwUTF8Conv.h"

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace damtest;
using uitest::Click;
using uitest::Find;
using uitest::FindButton;
using uitest::WhenModal;

// What a message box showed.
struct Alert {
    // For a box raised with a message alone, this holds the message itself; the import refusals
    // are compared here.
    std::string title;
    // Empty when the box's description does not start with its title.
    std::string text;
};

// What the box shows: its title, and its text, which the box also gives to
// assistive technologies after its title.
Alert Showing(const juce::AlertWindow& box)
{
    const juce::String title = box.getName();
    const juce::String description = box.getDescription();
    // With the title "Ardo", the description "Ardo. The file is not checked out." loses its first
    // six characters and leaves "The file is not checked out." as the text. A description without
    // this prefix yields an empty text, not the whole description.
    const juce::String prefix = title + ". ";
    return Alert{title.toStdString(),
                 description.startsWith(prefix) ? description.substring(prefix.length()).toStdString() : ""};
}

// Runs `operation` while answering the box it shows with `answer`.
Alert AnswerAlert(const std::function<void()>& operation, const juce::String& answer = "Ok")
{
    Alert shown;
    // Registered before the operation starts, because the operation returns only once its box has
    // been answered. `shown` can be captured by reference since it outlives the operation;
    // `answer` is copied. A failed ASSERT leaves only this lambda, so the box then stays without
    // its click.
    WhenModal([&shown, answer](juce::Component& modal) {
        auto* box = dynamic_cast<juce::AlertWindow*>(&modal);
        ASSERT_NE(box, nullptr) << "no message box";
        // Read before the click, because the click dismisses the box.
        shown = Showing(*box);
        juce::Button* button = FindButton(modal, answer);
        ASSERT_NE(button, nullptr) << "no button " << answer;
        Click(*button);
    });
    operation();
    return shown;
}

// Clicks `target`, answering the message box it opens with its button
// `answer`; what the box showed.
Alert ClickAndAnswer(juce::Component& target, const juce::String& answer = "Ok")
{
    // Clicking the target is the whole operation here, so this is for boxes opened from inside
    // another dialog. It can be called from a WhenModal handler that is itself still answering the
    // outer window.
    return AnswerAlert([&target] { Click(target); }, answer);
}

// Clicks the browse button `target` and picks `path` in the file chooser.
void ChooseThrough(juce::Component& target, const fs::path& path)
{
    // The chooser's handler has to be in place before the click below, which opens the chooser.
    WhenModal([path](juce::Component& modal) {
        auto* browser = Find<juce::FileBrowserComponent>(modal);
        ASSERT_NE(browser, nullptr) << "no file chooser";
        // The root is set to the file's folder first, so that the bare file name typed below
        // refers to a file in that folder.
        browser->setRoot(juce::File(path.parent_path().string()));
        // The file name field is the browser's own text field.
        juce::TextEditor* name = nullptr;
        // Only direct children are looked at, so text fields nested in the browser's other
        // controls are not taken by mistake.
        for (juce::Component* child : browser->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*>(child))
                name = field;
        ASSERT_NE(name, nullptr);
        // The second argument sends the change message that the wait below depends on; without it
        // the chooser would not learn of the typed name.
        name->setText(juce::String(path.filename().string()), true);
        juce::Button* open = FindButton(modal, "Open");
        ASSERT_NE(open, nullptr);
        // The field tells the chooser of its change by a message.
        ASSERT_TRUE(uitest::RunLoopUntil([open] { return open->isEnabled(); }));
        Click(*open);
    });
    Click(target);
}

// Looks a child up by type and component name and returns a reference, so that callers can use it
// without a null check. A missing child throws: GoogleTest's fatal assertions work only in
// functions returning void, and a reference has no empty value.
template <class T>
T& Child(juce::Component& root, const juce::String& name)
{
    T* found = Find<T>(root, name);
    if (found == nullptr)
        throw std::runtime_error("no child " + name.toStdString());
    return *found;
}

// The asset test session plus the condition that windows can be shown.
class DamDialogs : public DamTest {
protected:
    void SetUp() override
    {
        // The base is set up before the display check. When the check skips, GoogleTest leaves out
        // the test body but still runs TearDown, which then finds a session that was fully set up.
        DamTest::SetUp();
        if (!uitest::HaveDisplay())
            GTEST_SKIP() << "needs an X display (DISPLAY is unset): run under xvfb-run";
    }
};

}  // namespace

// Presses save four times too early, repairing one field after each refusal, so the order of the
// refusals shows the order of the checks: name, editable file, file type, exchange file. The fifth
// press succeeds, and the uploaded record is then compared with what was entered.
TEST_F(DamDialogs, ImportValidatesInOrderThenUploadsTheSameFileOnce)
{
    const fs::path image = fs::path(fFixture.Path()) / "sea.png";
    WritePng(image, 64, 48);
    std::string title;
    std::vector<Alert> refusals;
    Alert saved;
    // Runs while ArdoDAMShowImportDialog below is waiting on its window. What it gathers by
    // reference is compared only after that call has returned.
    WhenModal([&](juce::Component& window) {
        title = window.getName().toStdString();
        auto* dialog = Find<TwImportBinaryDialog>(window);
        ASSERT_NE(dialog, nullptr);
        auto& save = Child<juce::TextButton>(*dialog, "btOk");
        auto& name = Child<juce::TextEditor>(*dialog, "edBinaryName");
        auto& fileType = Child<juce::ComboBox>(*dialog, "cmbFileType");
        auto& stage = Child<juce::ComboBox>(*dialog, "cbStage");
        EXPECT_TRUE(name.hasKeyboardFocus(false));
        EXPECT_TRUE(Child<juce::ToggleButton>(*dialog, "opcEditFile").getToggleState());
        EXPECT_TRUE(Child<juce::ToggleButton>(*dialog, "opcExcFile").getToggleState());
        EXPECT_TRUE(fileType.isEnabled());
        EXPECT_FALSE(stage.isEnabled());  // no privilege 1129

        // The name is still empty, which gives the first refusal; the focus must be on the name
        // field afterwards.
        refusals.push_back(ClickAndAnswer(save));
        EXPECT_TRUE(name.hasKeyboardFocus(false));
        name.setText("Sea view", true);
        refusals.push_back(ClickAndAnswer(save));
        // The chooser keeps the name typed; the file's name and folder show.
        ChooseThrough(Child<juce::TextButton>(*dialog, "btChooseEditFile"), image);
        EXPECT_EQ(name.getText(), "Sea view");
        EXPECT_EQ(Child<juce::TextEditor>(*dialog, "edEditFileName").getText(), "sea.png");
        EXPECT_EQ(Child<juce::Label>(*dialog, "lbEditPath").getText().toStdString(), fFixture.Path());
        // The configuration keeps the folder with a trailing slash, while the label in the dialog
        // shows it without one.
        EXPECT_EQ(TwUTF8Conv::Narrow(ArdoClientConfig::GetInstance().GetLastDirForEditFile()), fFixture.Path() + "/");
        // Name and editable file are given by now, so the missing file type is what is refused.
        refusals.push_back(ClickAndAnswer(save));
        // The type brings its stages, the default one chosen.
        fileType.setSelectedId(kFileType, juce::sendNotificationSync);
        EXPECT_EQ(stage.getNumItems(), 2);
        EXPECT_EQ(stage.getSelectedId(), kDefaultStage);
        // The exchange file option is on from the start, as checked above, so a file is demanded
        // for it as well.
        refusals.push_back(ClickAndAnswer(save));
        // The same picture is picked for both roles, which is the case where one upload serves for
        // the two.
        ChooseThrough(Child<juce::TextButton>(*dialog, "btChooseExFile"), image);
        saved = ClickAndAnswer(save);
    });
    EXPECT_TRUE(ArdoDAMShowImportDialog(0, false, -1));
    EXPECT_EQ(title, "Update asset");
    const std::vector<std::string> expected = {"The name cannot be empty.", "Select editable file",
                                               "Select file type", "Select exchange file"};
    // Fatal, because the loop below indexes `refusals` up to the expected size.
    ASSERT_EQ(refusals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(refusals[i].title, expected[i]);
        EXPECT_EQ(refusals[i].text, "");
    }
    EXPECT_EQ(saved.title, "Check in successful.");

    const auto request = LastRequest(kImportBinaries);
    const SDInfoBinaries record = UploadedRecord(request);
    // Id 0 is the one the dialog was opened with: the asset is new and has no id from the server
    // yet.
    EXPECT_EQ(record.GetId(), 0);
    EXPECT_EQ(record.GetName(), L"Sea view");
    EXPECT_TRUE(Attached(record, 3));
    EXPECT_FALSE(Attached(record, 9));
    EXPECT_TRUE(Attached(record, 14));
    EXPECT_TRUE(record.GetThumbnailsIncluded());
    EXPECT_FALSE(record.GetCheckinFlag());
    EXPECT_EQ(record.GetFileTypeId(), kFileType);
    // The upload value carries the chosen stage, here the default that came with the file type.
    EXPECT_EQ(record.GetUploadValue(), kDefaultStage);
    EXPECT_FALSE(request.command->mParams->GetBool(1));
    // The list of file types is fetched once, however often save was pressed.
    EXPECT_EQ(sessiontest::Peer().CountRequests(kGetFileTypes), 1u);
}

// Checks out, then checks in through the dialog, once for each of two assets. The dialog must fill
// itself from the asset, and the upload must carry the asset's own id, type and stage together
// with the check-in flag.
TEST_F(DamDialogs, CheckInOfAHeldAssetSendsTheEditedCopy)
{
    const fs::path image = fs::path(fFixture.Path()) / "quay.png";
    WritePng(image, 20, 20);
    // Stage 31 given here is the stage the dialog is expected to show for this asset in the first
    // round.
    const int imported = ArdoDAMImportBinary(0, L"quay.png", image.wstring(), kFileType, 31, L"", true, true, false, 0, 0);
    ASSERT_GT(imported, 0);
    // One imported by the client, one the server was given with its file
    // type and stage: the dialog shows each one's.
    struct Case {
        int id;
        const wchar_t* name;
        int stage;
    };
    for (const Case& asset : {Case{imported, L"quay.png", 31}, Case{704, L"chart.png", 32}}) {
        SCOPED_TRACE(asset.id);
        auto held = Binary(asset.id, asset.name);
        std::wstring fileName;
        // The check-in needs an asset held by this user; one that is not checked out is refused
        // with a message and no dialog.
        ASSERT_TRUE(ArdoDAMCheckOutBinary(held.get(), false, -1, fileName));
        // Drops the check-out's requests, so that only what the check-in sends is looked at below.
        sessiontest::Peer().ClearRequests();

        std::string title;
        // Registered anew in each round, since every check-in opens its own window.
        WhenModal([&](juce::Component& window) {
            title = window.getName().toStdString();
            auto* dialog = Find<TwImportBinaryDialog>(window);
            ASSERT_NE(dialog, nullptr);
            const juce::String name(asset.name);
            EXPECT_EQ(Child<juce::TextEditor>(*dialog, "edBinaryName").getText(), name);
            EXPECT_EQ(Child<juce::TextEditor>(*dialog, "edEditFileName").getText(), name);
            // The file type is shown but cannot be changed at check-in, unlike in the import of a
            // new asset.
            EXPECT_FALSE(Child<juce::ComboBox>(*dialog, "cmbFileType").isEnabled());
            EXPECT_EQ(Child<juce::ComboBox>(*dialog, "cmbFileType").getSelectedId(), kFileType);
            EXPECT_EQ(Child<juce::ComboBox>(*dialog, "cbStage").getSelectedId(), asset.stage);
            // No exchange file: its controls are off.
            EXPECT_FALSE(Child<juce::ToggleButton>(*dialog, "opcExcFile").getToggleState());
            EXPECT_FALSE(Child<juce::TextEditor>(*dialog, "edExFileName").isEnabled());
            EXPECT_FALSE(Child<juce::ToggleButton>(*dialog, "opcSameFile").isEnabled());
            // Answers the message that follows the save. What it said is not kept, because the
            // return value and the record below show the outcome.
            ClickAndAnswer(Child<juce::TextButton>(*dialog, "btOk"));
        });
        EXPECT_TRUE(ArdoDAMCheckInBinary(held.get(), -1));
        EXPECT_EQ(title, "Check in asset");
        const SDInfoBinaries record = UploadedRecord(LastRequest(kImportBinaries));
        EXPECT_EQ(record.GetId(), asset.id);
        EXPECT_TRUE(record.GetCheckinFlag());
        EXPECT_TRUE(Attached(record, 3));
        EXPECT_EQ(record.GetFileTypeId(), kFileType);
        EXPECT_EQ(record.GetUploadValue(), asset.stage);
        // Holder 0 means that nobody holds the asset: the check-in has also released it.
        EXPECT_EQ(fStore->BinaryHolder(asset.id), 0);
    }
}

// Runs each operation on an asset in a state that forbids it. Asset 701 is held by nobody and 702
// by another user. Every refusal must return false, show its text and send nothing beyond the
// query for the asset's state.
TEST_F(DamDialogs, RefusalsAboutCheckOutStatesUseTheirOwnTexts)
{
    HoldAsOtherUser(702);
    auto free = Binary(701, L"logo.png");
    auto held = Binary(702, L"map.png");
    std::wstring fileName;
    // The texts are compared exactly, and they differ between operations even for the same state:
    // the check-in's "not checked out" ends with a full stop, the undo's does not.
    const struct {
        const char* text;
        std::function<bool()> operation;
    } cases[] = {
        {"The file is not checked out.", [&] { return ArdoDAMCheckInBinary(free.get(), -1); }},
        {"The file is checked out by another user.", [&] { return ArdoDAMCheckInBinary(held.get(), -1); }},
        {"The file is not checked out", [&] { return ArdoDAMUndoCheckOut(free.get()); }},
        {"This file is checked out by another user.", [&] { return ArdoDAMUndoCheckOut(held.get()); }},
        {"The file is check out by another user", [&] { return ArdoDAMCheckOutBinary(held.get(), false, -1, fileName); }},
    };
    for (const auto& c : cases) {
        // Cleared in each round, so that the list of commands compared below belongs to this one
        // operation.
        sessiontest::Peer().ClearRequests();
        // Starts as true, so that a false can only come from the operation.
        bool result = true;
        const Alert shown = AnswerAlert([&] { result = c.operation(); });
        EXPECT_FALSE(result) << c.text;
        EXPECT_EQ(shown.title, "Ardo") << c.text;
        EXPECT_EQ(shown.text, c.text);
        // Only the holder was asked.
        EXPECT_EQ(Commands(), (std::vector<int>{kGetBinaryInfo})) << c.text;
    }
    // None of the three refused operations on 702 has taken it from its holder.
    EXPECT_EQ(fStore->BinaryHolder(702), kOtherUser);
}

// Deletes one asset per request in the order given. The list holds two existing assets, one
// unknown id and one more existing asset, so that the last shows whether the work goes on after a
// failure.
TEST_F(DamDialogs, DeleteAsksThenStopsAtTheFirstFailure)
{
    auto logo = Binary(701, L"logo.png");
    auto map = Binary(702, L"map.png");
    auto gone = Binary(9999, L"gone.png");
    auto plan = Binary(703, L"plan.png");
    // An empty list returns false without a question; no answer is registered here for a box.
    EXPECT_FALSE(ArdoDAMDeleteBinaries({}));

    bool result = true;
    Alert asked = AnswerAlert([&] { result = ArdoDAMDeleteBinaries({logo.get(), map.get()}); }, "Cancel");
    EXPECT_FALSE(result);
    EXPECT_EQ(asked.title, "Ardo");
    EXPECT_EQ(asked.text, "Are you sure to delete these binaries?");
    EXPECT_EQ(sessiontest::Peer().CountRequests(kDeleteBinaries), 0u);

    // This question's button is labelled "OK", unlike the "Ok" of the message boxes, and buttons
    // are looked up by their label.
    AnswerAlert([&] { result = ArdoDAMDeleteBinaries({logo.get(), map.get(), gone.get(), plan.get()}); }, "OK");
    EXPECT_FALSE(result);
    EXPECT_FALSE(fStore->BinaryExists(701));
    EXPECT_FALSE(fStore->BinaryExists(702));
    EXPECT_TRUE(fStore->BinaryExists(703));
    // One request each for 701, 702 and 9999. The third fails, so 703 is never asked for and still
    // exists above. The count starts from the zero checked after the cancelled question.
    EXPECT_EQ(sessiontest::Peer().CountRequests(kDeleteBinaries), 3u);
}

// The first edit finds no application for png files and has to ask; the choice is stored and used
// at once. The second edit asks although an application is stored, because its second argument is
// true.
TEST_F(DamDialogs, AMissingApplicationIsAskedForAndStored)
{
    auto logo = Binary(701, L"logo.png");
    const fs::path editor = ARDO_RECORDING_EDITOR;
    std::string title;
    Alert empty;
    WhenModal([&](juce::Component& window) {
        title = window.getName().toStdString();
        auto* dialog = Find<TwEditBinaryMainComp>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetPath(), L"");
        // Confirming an empty path is refused with a message and leaves the dialog open, so the
        // same dialog can go on to choose the editor.
        empty = ClickAndAnswer(*FindButton(*dialog, "OK"), "OK");
        ChooseThrough(*FindButton(*dialog, "Choose"), editor);
        EXPECT_EQ(dialog->GetPath(), editor.wstring());
        Click(*FindButton(*dialog, "OK"));
    });
    EXPECT_TRUE(ArdoDAMEditBinary(logo.get(), false, false, -1, nullptr));
    EXPECT_EQ(title, "Edit binary");
    EXPECT_EQ(empty.text, "Please, select an application to edit the binary.");
    // Stored under the file's extension, "png" for logo.png, so the choice holds for the type and
    // not for this one asset.
    EXPECT_EQ(ArdoClientConfig::GetInstance().GetDefaultApp(L"png"), editor.wstring());
    // The editor is started as a program of its own, so its start is waited for. Fatal, because
    // the next line reads the first recorded start.
    ASSERT_TRUE(WaitForEditorStarts(1));
    // The editor receives a single argument, the path of the local copy in the binaries folder.
    EXPECT_EQ(EditorStarts()[0], (std::vector<std::string>{(BinariesFolder() / "logo.png").string()}));

    // "with...": the dialog comes back with the path filled in; cancelled,
    // nothing is checked out.
    sessiontest::Peer().ClearRequests();
    WhenModal([&](juce::Component& window) {
        auto* dialog = Find<TwEditBinaryMainComp>(window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetPath(), editor.wstring());
        Click(*FindButton(*dialog, "Cancel"));
    });
    EXPECT_FALSE(ArdoDAMEditBinary(logo.get(), true, false, -1, nullptr));
    EXPECT_EQ(Commands(), (std::vector<int>{kGetBinaryInfo}));
}

// Assigns an edit file in both ways the dialog offers: first by reusing the exchange file, where
// only the record is sent, then with a local file, which is attached to the request.
TEST_F(DamDialogs, AssignSendsTheExchangeFlagOrACopyOfTheChosenFile)
{
    auto logo = Binary(701, L"logo.png");
    const fs::path chosen = fs::path(fFixture.Path()) / "logo-layers.png";
    WritePng(chosen, 30, 30);

    std::string title;
    Alert refusal;
    WhenModal([&](juce::Component& window) {
        title = window.getName().toStdString();
        auto* dialog = Find<TwDAMAssignEditFileDlg>(window);
        ASSERT_NE(dialog, nullptr);
        auto& name = Child<juce::TextEditor>(*dialog, "edFileName");
        // A name typed beforehand shows that ticking the option clears the field as well as
        // disabling it.
        name.setText("typed.png");
        Click(Child<juce::ToggleButton>(*dialog, "opcSameFile"));
        EXPECT_TRUE(name.isEmpty());
        EXPECT_FALSE(name.isEnabled());
        EXPECT_FALSE(Child<juce::TextButton>(*dialog, "btBuscar").isEnabled());
        // The file type is required even when no file has to be chosen; the dialog stays open
        // after the refusal.
        refusal = ClickAndAnswer(Child<juce::TextButton>(*dialog, "btGuardar"));
        Child<juce::ComboBox>(*dialog, "cmbFileType").setSelectedId(kFileType);
        Click(Child<juce::TextButton>(*dialog, "btGuardar"));
    });
    EXPECT_TRUE(ArdoDAMAssignEditFile(logo.get()));
    EXPECT_EQ(title, "Assign edit file");
    EXPECT_EQ(refusal.title, "Select file type");
    {
        // In a block of its own, so that the names `request` and `record` are free for the second
        // assignment.
        const auto request = LastRequest(kImportBinaries);
        const SDInfoBinaries record = UploadedRecord(request);
        EXPECT_EQ(record.GetId(), 701);
        EXPECT_TRUE(record.GetThumbnailsIncluded());
        EXPECT_FALSE(record.GetCheckinFlag());
        EXPECT_EQ(record.GetFileTypeId(), kFileType);
        // With the exchange file reused there is nothing to upload.
        EXPECT_TRUE(request.files.empty());
    }

    // A local file goes up as a copy named after the session, then removed.
    WhenModal([&](juce::Component& window) {
        auto* dialog = Find<TwDAMAssignEditFileDlg>(window);
        ASSERT_NE(dialog, nullptr);
        ChooseThrough(Child<juce::TextButton>(*dialog, "btBuscar"), chosen);
        EXPECT_EQ(Child<juce::TextEditor>(*dialog, "edFileName").getText(), "logo-layers.png");
        Child<juce::ComboBox>(*dialog, "cmbFileType").setSelectedId(kFileType);
        Click(Child<juce::TextButton>(*dialog, "btGuardar"));
    });
    EXPECT_TRUE(ArdoDAMAssignEditFile(logo.get()));
    const auto request = LastRequest(kImportBinaries);
    const SDInfoBinaries record = UploadedRecord(request);
    EXPECT_TRUE(Attached(record, 3));
    EXPECT_FALSE(record.GetCheckinFlag());
    ASSERT_EQ(request.files.size(), 1u);
    // With session id 12, for example, logo-layers.png goes up as 12.png: the session replaces the
    // name and the extension is kept.
    const std::string copyName = std::to_string(ArdoLoginData::GetInstance().GetSessionId()) + ".png";
    EXPECT_EQ(fs::path(TwUTF8Conv::Narrow(request.files[0])).filename().string(), copyName);
    EXPECT_FALSE(fs::exists(BinariesFolder().parent_path() / "Temp" / copyName));
    // Without an asset, given as null or as id 0, the call returns false and no dialog has to be
    // answered.
    EXPECT_FALSE(ArdoDAMAssignEditFile(nullptr));
    EXPECT_FALSE(ArdoDAMShowAssignEditFileDialog(0));
}

// Works on a snapshot of the component instead of a window, so it has no display check and does
// not use the fixture.
TEST(DamPreview, AWideImageIsDrawnFullWidthBetweenBlackBands)
{
    // JUCE's GUI side must be running before the component is made. Declared first, it is also the
    // last to be destroyed, after the image and the component.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image(juce::Image::RGB, 200, 100, true);
    juce::Graphics(image).fillAll(juce::Colours::white);
    TwImagePreviewComponent preview(image);
    ASSERT_EQ(preview.getBounds(), juce::Rectangle<int>(0, 0, 300, 300));
    const juce::Image shot = preview.createComponentSnapshot(preview.getLocalBounds(), true, 1.0f);
    // The 200 by 100 image is scaled by 1.5 to 300 by 150 and centred, so it starts at (300 - 150)
    // / 2 = 75 and ends at 225. Rows 10 and 290 lie in the bands above and below.
    EXPECT_EQ(shot.getPixelAt(150, 10), juce::Colours::black);
    EXPECT_EQ(shot.getPixelAt(150, 290), juce::Colours::black);
    EXPECT_EQ(shot.getPixelAt(2, 150), juce::Colours::white);
    EXPECT_EQ(shot.getPixelAt(297, 150), juce::Colours::white);
    // Rows 76 and 73 lie on either side of the edge at 75. The rows directly at the edge are left
    // out, as scaling may blend them.
    EXPECT_EQ(shot.getPixelAt(150, 76), juce::Colours::white);
    EXPECT_EQ(shot.getPixelAt(150, 73), juce::Colours::black);
}
