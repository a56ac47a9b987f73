// The entity dialogs of the windowed shell with both plug-ins, logged in
// against the stand-in server whose store holds the demo publication: the
// demo user checks page 101 out through the desktop client, clicks the
// photo's caption (a frame of no entity), picks Create Entity from
// Selection (enabled: the page is checked out and the user may create
// entities), and the create-entity dialog, ArdoUI's own window, shows; its
// Cancel button closes it without creating anything, and a name typed into
// it names the entity that OK creates. The check-in's change-stage dialog,
// another of ArdoUI's windows, sends the stages picked in it with the
// check-in. The Ardo menu enables only what acts, with and without the
// page; the page's untagged text shows through its fill.

#include "MiniServerClient.h"
#include "PagePicture.h"
#include "ShellWindowFixture.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using ardotest::Eventually;

constexpr int kCreateEI = 75;
constexpr int kCreateEntityPrivilege = 52;
constexpr int kSyncDocPages = 53;
constexpr int kObjectStageInfo = 121;
constexpr int kMovePagePrivilege = 104;
constexpr int kMoveEntityPrivilege = 1100;
constexpr int kPageObject = 5;
constexpr int kEntityObject = 6;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class EntityDialogsWindow : public ardotest::ShellWindowFixture {
protected:
    EntityDialogsWindow() : ShellWindowFixture("entity-dialogs") {}

    void PreparePeers() override
    {
        // Granted in the demo publication's context (its CE, 1).
        ardopeer::PeerPrivilegeGroup group;
        group.groupId = 1;
        group.privileges.emplace_back(kCreateEntityPrivilege, 1);
        fSessions.SetPrivileges(kDemoUser, {group}, {group});
    }

    // The demo user checks page 101 out (its document opens in the shell).
    void CheckOut(ardotest::ShellProcess& shell)
    {
        ASSERT_NO_FATAL_FAILURE(WaitForWindows(shell));
        ASSERT_EQ(ardopeer::SendMiniCommand(fMiniPort, "checkout pages=101 layout content").Describe(), "ok")
            << shell.Output();
    }

    // ... and selects the caption, right of the photo.
    void CheckOutAndSelectTheCaption(ardotest::ShellProcess& shell)
    {
        ASSERT_NO_FATAL_FAILURE(CheckOut(shell));
        for (const char* kind : {"mouse-down 344 270", "mouse-up 344 270"})
            Do(shell, kind, std::string("input: ") + kind);
    }

    // The demo user may move pages and entities on in the publication's
    // workflow (its CE, 1).
    void GrantStageMoves()
    {
        ardopeer::PeerPrivilegeGroup group;
        group.groupId = 1;
        for (int privilege : {kMovePagePrivilege, kMoveEntityPrivilege})
            group.privileges.emplace_back(privilege, 1);
        fSessions.SetPrivileges(kDemoUser, {group}, {group});
    }

    juce::Image DialogPicture(ardotest::ShellProcess& shell, const std::string& folder)
    {
        return Picture(shell, folder, "dialog-create-ei.png");
    }

    // Once the dialog has closed on OK: the success message, closed with
    // Return, ends the menu action.
    void CloseTheSuccessMessage(ardotest::ShellProcess& shell)
    {
        ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: Create EI"); }))
            << shell.Output();
        ASSERT_TRUE(Eventually([&] {
            const std::string output = shell.Output();
            const size_t closed = output.find("plug-in window closed: Create EI");
            return output.find("plug-in window shown: Create EI (", closed) != std::string::npos;
        })) << shell.Output();
        Do(shell, "key return", "key return");
        ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "menu picked: Ardo:Entities:Create Entity"); }))
            << shell.Output();
    }
};

// The Ardo menu enables only what acts when picked: with a session and no
// document, the about boxes and the display toggles; with page 101 checked
// out and the caption selected, what acts on the page, its entities and
// the selection too (the user holds no privilege for the presets, the
// removal from entities and the import of styles).
TEST_F(EntityDialogsWindow, TheArdoMenuEnablesOnlyWhatActs)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_NO_FATAL_FAILURE(WaitForWindows(shell));
    const std::set<std::string> always{"About Ardo",
                                       "About Ardo Client",
                                       "View:Hide Tag Marks",
                                       "View:Continue Tag",
                                       "View:Show Untagged Text",
                                       "View:Show Red Page",
                                       "View:Show Annotation Layer",
                                       "View:Show Insertion Points",
                                       "View:Show Autotag Layer"};
    EXPECT_EQ(EnabledMenuItems(shell, "Ardo"), always);

    ASSERT_NO_FATAL_FAILURE(CheckOutAndSelectTheCaption(shell));
    std::set<std::string> page = always;
    page.insert({"Undo Check-Out", "Commit Tags", "Mark Previews as Changed", "Import Asset Images",
                 "Update Images from Assets", "Merge Latest Version", "Refresh Document", "Autotag Document",
                 "Update Document Styles", "Check Deleted Entities", "Undo All Check-Outs", "Verify Tags",
                 "Remove Orphan Insertion Points", "Check In:Layout", "Check In:Content",
                 "Check In:Layout and Content", "Check In:Layout Revision", "Check In:Content Revision",
                 "Check In:Layout and Content Revision", "Check In:Revision and Open Export",
                 "Check In:All Documents", "Entities:Create Entity from Selection",
                 "Entities:Check Out Layout and Content", "Entities:Check Out Layout", "Entities:Check Out Content",
                 "Entities:Detach Master Entities", "Entities:Make Current Entity"});
    EXPECT_EQ(EnabledMenuItems(shell, "Ardo"), page);

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

// Show Untagged Text fills the lines of the checked-out page's untagged text
// (the photo's caption) in the server's adornment colour, a pale yellow,
// behind the text: the page gains pixels of that colour, and its text stays
// as dark as it was.
TEST_F(EntityDialogsWindow, UntaggedTextStaysLegibleOverItsFill)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_NO_FATAL_FAILURE(CheckOut(shell));
    const juce::Image plain = Picture(shell, "plain", "main-window.png");
    Do(shell, "menu Ardo:View:Show Untagged Text", "menu picked: Ardo:View:Show Untagged Text");
    const juce::Image filled = Picture(shell, "filled", "main-window.png");
    ASSERT_TRUE(plain.isValid() && filled.isValid()) << shell.Output();
    const ardotest::Outline page = ardotest::FindOutline(plain);
    ASSERT_GE(page.left, 0) << shell.Output();
    const auto area = juce::Rectangle<int>::leftTopRightBottom(page.left, page.top, page.right, page.bottom);
    const juce::Colour fill(0xFFFFF3B0);
    const auto filledPixels = [&](const juce::Image& image) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                count += std::abs(c.getRed() - fill.getRed()) + std::abs(c.getGreen() - fill.getGreen()) +
                                     std::abs(c.getBlue() - fill.getBlue()) < 24
                             ? 1
                             : 0;
            }
        return count;
    };
    EXPECT_EQ(filledPixels(plain), 0);
    EXPECT_GT(filledPixels(filled), 300);
    // A fill over the text would hide the caption's dark letters.
    const int dark = ardotest::DarkPixels(plain, area);
    EXPECT_NEAR(ardotest::DarkPixels(filled, area), dark, 10);

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

TEST_F(EntityDialogsWindow, TheCreateEntityDialogOpensForTheSelectedCaptionAndCancelCreatesNothing)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_NO_FATAL_FAILURE(CheckOutAndSelectTheCaption(shell));
    Do(shell, "menu-states Ardo", "menu states end: Ardo");
    EXPECT_TRUE(Contains(shell.Output(), "menu state: Ardo:Entities:Create Entity from Selection: enabled"))
        << shell.Output();

    Do(shell, "menu Ardo:Entities:Create Entity from Selection", "plug-in window shown: Create EI (");
    Do(shell, "screenshot " + (fHome / "dialog").string(), "dialog-create-ei.png");
    EXPECT_GT(fs::file_size(fHome / "dialog/dialog-create-ei.png"), 1000u);
    // Its Cancel button (at 248, 160 of the content, 72 by 24) closes it and
    // nothing is created.
    Do(shell, "click-dialog 284 172", "clicked in Create EI");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: Create EI"); }))
        << shell.Output();
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "menu picked: Ardo:Entities:Create Entity"); }));
    EXPECT_EQ(fPeer.CountRequests(kCreateEI), 0u);

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

// Typed into the dialog through the X server as a user would: the name
// field has the keyboard when the dialog opens; the typed name replaces the
// suggestion and survives the type picked after it; Return in the type box
// presses OK. The stand-in server then holds the entity under that name.
TEST_F(EntityDialogsWindow, ANameTypedIntoTheCreateEntityDialogNamesTheNewEntity)
{
    constexpr int kFirstNewEntity = 80000;  // the store's first new id
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_NO_FATAL_FAILURE(CheckOutAndSelectTheCaption(shell));
    Do(shell, "menu Ardo:Entities:Create Entity from Selection", "plug-in window shown: Create EI (");
    Do(shell, "key command a", "key a");
    Do(shell, "type Harbour caption", "key n");
    // The type box next, its first type (Story) by the down key.
    Do(shell, "key tab", "key tab");
    Do(shell, "key down", "key down");
    Do(shell, "screenshot " + (fHome / "typed").string(), "dialog-create-ei.png");
    Do(shell, "key return", "key return");
    ASSERT_NO_FATAL_FAILURE(CloseTheSuccessMessage(shell));

    ASSERT_EQ(fPeer.CountRequests(kCreateEI), 1u);
    EXPECT_EQ(fStore->EntityName(kFirstNewEntity), L"Harbour caption");
    const auto requests = fPeer.Requests();
    const auto request = std::find_if(requests.begin(), requests.end(), [](const ardopeer::RecordedRequest& r) {
        return r.command && r.command->mCommandType == kCreateEI;
    });
    const tws__array* params = ardopeer::Params(*request);
    EXPECT_EQ(params->GetInt(3), 1) << "the type's default schema";
    EXPECT_EQ(params->GetInt(8), 101) << "Story";

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

// The check-in from the menu asks for the next stages in the change-stage
// dialog: the user, who may move pages (104) and entities (1100) in the
// publication's workflow, picks the next stage in each row's box by the
// keys of its list, and OK hands them to the check-in, whose
// synchronisation moves page 101 and entity 601 on in the server's store.
// Checked out and in once more, the rows start at the stored stages.
TEST_F(EntityDialogsWindow, StagesPickedInTheChangeStageDialogGoToTheServerWithTheCheckIn)
{
    GrantStageMoves();
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);

    // The dialog has no title (the shell calls it a popup). The page row's
    // box (at 330, 67 of the dialog) and the entity row's (418, 230) each
    // open their list, in which the down key moves from the row's stage to
    // the next one and Return picks it; OK, at the right (526, 351), closes.
    const auto checkInToTheNextStages = [&](const std::string& pictures) {
        const size_t before = shell.Output().size();
        Do(shell, "menu Ardo:Check In:Layout and Content", "plug-in window shown: popup (");
        for (const char* box : {"click-dialog 330 67", "click-dialog 418 230"}) {
            Do(shell, box, "plug-in window shown: menu (");
            Do(shell, "key down", "key to the plug-in window menu");
            Do(shell, "key return", "plug-in window closed: menu");
        }
        Do(shell, "screenshot " + (fHome / pictures).string(), "dialog-popup.png");
        Do(shell, "click-dialog 526 351", "plug-in window closed: popup");
        // The check-in (its PDFs and uploads) may take minutes on a loaded
        // machine.
        const auto checkedIn = [&] {
            return shell.Output().find("menu picked: Ardo:Check In:Layout and Content", before) != std::string::npos;
        };
        ASSERT_TRUE(Eventually(checkedIn) || Eventually(checkedIn) || Eventually(checkedIn)) << shell.Output();
    };

    ASSERT_NO_FATAL_FAILURE(CheckOut(shell));
    ASSERT_NO_FATAL_FAILURE(checkInToTheNextStages("first"));
    EXPECT_GT(fs::file_size(fHome / "first/dialog-popup.png"), 1000u);
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(kSyncDocPages) == 1; })) << shell.Output();
    EXPECT_EQ(fStore->GetObjectStage(kPageObject, 101), 11) << "Proofs, after Layout";
    EXPECT_EQ(fStore->GetObjectStage(kEntityObject, 601), 2) << "Editing, after Writing";
    EXPECT_EQ(fStore->GetObjectStage(kPageObject, 102), 10) << "not checked out";
    EXPECT_GE(fPeer.CountRequests(kObjectStageInfo), 1u);

    ASSERT_NO_FATAL_FAILURE(CheckOut(shell));
    ASSERT_NO_FATAL_FAILURE(checkInToTheNextStages("second"));
    ASSERT_TRUE(Eventually([&] { return fPeer.CountRequests(kSyncDocPages) == 2; })) << shell.Output();
    EXPECT_EQ(fStore->GetObjectStage(kPageObject, 101), 12) << "Press, after Proofs";
    EXPECT_EQ(fStore->GetObjectStage(kEntityObject, 601), 3) << "Ready, after Editing";

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

// Escape closes the change-stage dialog without OK: the check-in goes on
// and sends no stage, whatever was picked.
TEST_F(EntityDialogsWindow, TheChangeStageDialogClosedWithEscapeChangesNoStage)
{
    GrantStageMoves();
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_NO_FATAL_FAILURE(CheckOut(shell));
    Do(shell, "menu Ardo:Check In:Layout and Content", "plug-in window shown: popup (");
    Do(shell, "click-dialog 330 67", "plug-in window shown: menu (");
    Do(shell, "key down", "key to the plug-in window menu");
    Do(shell, "key return", "plug-in window closed: menu");
    Do(shell, "key escape", "plug-in window closed: popup");
    const auto checkedIn = [&] { return Contains(shell.Output(), "menu picked: Ardo:Check In:Layout and Content"); };
    ASSERT_TRUE(Eventually(checkedIn) || Eventually(checkedIn) || Eventually(checkedIn)) << shell.Output();
    ASSERT_EQ(fPeer.CountRequests(kSyncDocPages), 1u);
    EXPECT_EQ(fStore->GetObjectStage(kPageObject, 101), 10);
    EXPECT_EQ(fStore->GetObjectStage(kEntityObject, 601), 1);

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

// The type picked in the type box's popup: a click opens it, a typed "c"
// highlights Caption (type-ahead), Return picks it and closes the popup,
// and Return in the type box presses OK.
TEST_F(EntityDialogsWindow, ATypePickedByTypingInTheTypePopupIsTheNewEntitysType)
{
    ardotest::ShellProcess shell({"--windowed", "--input", fHome / "input"}, fHome);
    ASSERT_NO_FATAL_FAILURE(CheckOutAndSelectTheCaption(shell));
    Do(shell, "menu Ardo:Entities:Create Entity from Selection", "plug-in window shown: Create EI (");
    const juce::Image before = DialogPicture(shell, "before");
    // The type box at (144, 48) of the content, 180 by 24.
    Do(shell, "click-dialog 234 60", "clicked in Create EI");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window shown: combomenu ("); }))
        << shell.Output();
    Do(shell, "type c", "input: type");
    Do(shell, "key return", "key return");
    ASSERT_TRUE(Eventually([&] { return Contains(shell.Output(), "plug-in window closed: combomenu"); }))
        << shell.Output();
    // The box shows the type before OK is pressed.
    const juce::Rectangle<int> typeBox(150, 52, 140, 16);
    ASSERT_TRUE(Eventually([&] {
        const juce::Image picked = DialogPicture(shell, "picked");
        return picked.isValid() && ardotest::DarkPixels(picked, typeBox) > ardotest::DarkPixels(before, typeBox) + 20;
    })) << shell.Output();
    Do(shell, "key return", "key return");
    ASSERT_NO_FATAL_FAILURE(CloseTheSuccessMessage(shell));
    ASSERT_EQ(fPeer.CountRequests(kCreateEI), 1u);
    const auto requests = fPeer.Requests();
    const auto request = std::find_if(requests.begin(), requests.end(), [](const ardopeer::RecordedRequest& r) {
        return r.command && r.command->mCommandType == kCreateEI;
    });
    EXPECT_EQ(ardopeer::Params(*request)->GetInt(8), 102) << "Caption";

    Say("quit");
    EXPECT_EQ(shell.WaitWithin(std::chrono::seconds(120)), 0) << shell.Output();
}

}  // namespace
