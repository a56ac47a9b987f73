// Message boxes and dialogs run modally in real windows, driven by scripted
// clicks and key presses (needs an X display: the test command runs under
// xvfb-run).

#include "ArdoAsyncError.h"
#include "ArdoErrorDialog.h"
#include "ArdoErrorManager.h"
#include "HostX11.h"
#include "JuceTestSupport.h"
#include "TwChooseFiles.h"
#include "TwColourSelectorDialog.h"
#include "TwMessageBox.h"
#include "TwModalDialog.h"

#include <atomic>
#include <chrono>
#include <thread>

using uitest::Click;
using uitest::CloseWindow;
using uitest::Find;
using uitest::FindButton;
using uitest::JuceTest;
using uitest::Press;
using uitest::WhenModal;

namespace {

const juce::KeyPress kReturn(juce::KeyPress::returnKey);
const juce::KeyPress kEscape(juce::KeyPress::escapeKey);

// Clicks the button showing `text` in the modal component.
void ClickButton(juce::Component& modal, const juce::String& text)
{
    juce::Button* button = FindButton(modal, text);
    ASSERT_NE(button, nullptr) << "no button " << text;
    Click(*button);
}

// The native window of the component's top-level window.
uintptr_t WindowOf(juce::Component& component)
{
    juce::ComponentPeer* peer = component.getTopLevelComponent()->getPeer();
    return peer != nullptr ? reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
}

// A key pressed and released in the component's window, sent through the X
// server.
void KeyThroughX(juce::Component& target, const char* key)
{
    EXPECT_TRUE(HostX11Key(WindowOf(target), key, false, false, false)) << key;
}

// A click at the middle of the button showing `text`, sent through the X
// server to the point of its window.
void ClickThroughX(juce::Component& modal, const juce::String& text)
{
    juce::Button* button = FindButton(modal, text);
    ASSERT_NE(button, nullptr) << "no button " << text;
    juce::Component& top = *button->getTopLevelComponent();
    const juce::Point<int> middle = top.getLocalPoint(button, button->getLocalBounds().getCentre());
    EXPECT_TRUE(HostX11Click(WindowOf(top), middle.x, middle.y)) << text;
}

// While it lives, hands the windows the X events that wait in the
// connection's queue (the round trips of the sends above read the events
// that come back into it, where the quiet connection would keep them).
class QueuedXEvents final : private juce::Timer {
public:
    QueuedXEvents() { startTimer(10); }
    ~QueuedXEvents() override { stopTimer(); }

private:
    void timerCallback() override { HostX11DispatchQueued(); }
};

// A content that ends its dialog with 7 when its button is clicked.
class SevenDialog : public TwJuceDialogComponent {
public:
    SevenDialog()
    {
        addAndMakeVisible(fButton);
        fButton.onClick = [this] { EndDialog(7); };
        fEditor.setName("editor");
        addAndMakeVisible(fEditor);
        setSize(200, 100);
    }
    void resized() override
    {
        fButton.setBounds(10, 10, 80, 24);
        fEditor.setBounds(10, 50, 150, 24);
    }
    juce::TextButton fButton{"Seven"};
    juce::TextEditor fEditor;
};

// A window with a text field that has the keyboard focus.
struct FocusedWindow {
    FocusedWindow()
    {
        window.setUsingNativeTitleBar(true);
        editor.setSize(200, 24);
        window.setContentNonOwned(&editor, true);
        window.addToDesktop();
        window.setVisible(true);
        editor.grabKeyboardFocus();
    }
    juce::TextEditor editor{"previous"};
    juce::DocumentWindow window{"previous", juce::Colours::white, 0};
};

// Runs the action on the modal window once its keyboard focus is where the
// window asked for it (keys sent before would go nowhere).
void WhenModalAndFocused(std::function<void(juce::Component&)> action)
{
    WhenModal([action](juce::Component& modal) {
        if (TwIsWaitingForFocus(modal.getTopLevelComponent()))
            WhenModalAndFocused(action);
        else
            action(modal);
    });
}

class DialogRun : public JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        if (!uitest::HaveDisplay())
            GTEST_SKIP() << "needs an X display (DISPLAY is unset): run under xvfb-run";
    }
};

}  // namespace

TEST_F(DialogRun, MessageBoxesAnswerTheirButtonsAndKeys)
{
    WhenModal([](juce::Component& box) { ClickButton(box, "Ok"); });
    TwShowMessage(3, "Ardo", "Saved.");
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    WhenModal([](juce::Component& box) { ClickButton(box, "OK"); });
    TwShowMessageWithDetails(2, "Ardo", "Some pages could not be placed.", "page 3\npage 7");

    const struct {
        const char* name;
        std::function<void(juce::Component&)> action;
        int expected;
    } yesNo[] = {
        {"Return chooses Yes", [](juce::Component& box) { Press(box, kReturn); }, 1},
        {"Escape", [](juce::Component& box) { Press(box, kEscape); }, 0},
        {"Yes", [](juce::Component& box) { ClickButton(box, "Yes"); }, 1},
        {"No", [](juce::Component& box) { ClickButton(box, "No"); }, 2},
        // As the keyboard and the mouse reach the window through the X
        // server: the key's press and release (the buttons' shortcuts
        // follow the keys' states), a click at a button's middle.
        {"Return through the X server chooses Yes", [](juce::Component& box) { KeyThroughX(box, "return"); }, 1},
        {"Escape through the X server", [](juce::Component& box) { KeyThroughX(box, "escape"); }, 0},
        {"a click on Yes through the X server", [](juce::Component& box) { ClickThroughX(box, "Yes"); }, 1},
        {"a click on No through the X server", [](juce::Component& box) { ClickThroughX(box, "No"); }, 2},
    };
    const QueuedXEvents dispatched;
    for (const auto& c : yesNo) {
        WhenModal(c.action);
        EXPECT_EQ(TwAskYesNo(1, "Ardo", "Check in the page?"), c.expected) << c.name;
        WhenModal(c.action);
        EXPECT_EQ(TwAskYesNoWithDetails(0, "Ardo", "Replace the file?", "a.indd"), c.expected) << c.name << " with details";
    }
}

TEST_F(DialogRun, AskTextReturnsTheFieldEitherWay)
{
    const struct {
        const char* name;
        juce::KeyPress key;
        const char* button;
        int expected;
    } cases[] = {
        {"Return", kReturn, nullptr, 1},
        {"Escape", kEscape, nullptr, 2},
        {"Ok button", {}, "Ok", 1},
        {"Cancel button", {}, "Cancel", 2},
    };
    for (const auto& c : cases) {
        std::wstring text = L"old name";
        WhenModal([&c](juce::Component& box) {
            auto* alert = dynamic_cast<juce::AlertWindow*>(&box);
            ASSERT_NE(alert, nullptr);
            juce::TextEditor* editor = alert->getTextEditor("text");
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->getText(), "old name");
            editor->setText(juce::String(L"nuevo año"));
            if (c.button != nullptr)
                ClickButton(box, c.button);
            else
                Press(*editor, c.key);
        });
        EXPECT_EQ(TwAskText(-1, "Ardo", "Name of the query:", text), c.expected) << c.name;
        EXPECT_EQ(text, L"nuevo año") << c.name;
    }
}

TEST_F(DialogRun, RunnerReturnsTheContentsResultOrZeroWhenClosed)
{
    SevenDialog content;
    WhenModal([&content](juce::Component& window) {
        EXPECT_NE(dynamic_cast<juce::DialogWindow*>(&window), nullptr);
        EXPECT_EQ(window.getName(), "Seven");
        EXPECT_NE(content.GetDialogManager(), nullptr);
        content.fEditor.setText("typed");
        Click(content.fButton);
    });
    EXPECT_EQ(TwRunModalDialog(&content, L"Seven", false), 7);
    // The window is gone; the content stays with what was entered.
    EXPECT_EQ(content.getParentComponent(), nullptr);
    EXPECT_EQ(content.GetDialogManager(), nullptr);
    EXPECT_EQ(content.fEditor.getText(), "typed");
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    WhenModal([](juce::Component& window) { CloseWindow(window); });
    EXPECT_EQ(TwRunModalDialog(&content, L"Seven", false), 0);
    WhenModal([](juce::Component& window) { Press(window, kEscape); });
    EXPECT_EQ(TwRunModalDialog(&content, L"Seven", false), 0);
}

TEST_F(DialogRun, FocusReturnsToWhereItWas)
{
    FocusedWindow previous;
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return previous.editor.hasKeyboardFocus(false); }));

    WhenModal([](juce::Component& box) { ClickButton(box, "Ok"); });
    TwShowMessage(0, "Ardo", "Done.");
    // The window system hands focus back asynchronously.
    EXPECT_TRUE(uitest::RunLoopUntil([&] { return previous.editor.hasKeyboardFocus(false); }));

    SevenDialog content;
    WhenModal([&content](juce::Component&) {
        EXPECT_FALSE(juce::Component::getCurrentlyFocusedComponent() == nullptr);
        Click(content.fButton);
    });
    TwRunModalDialog(&content, L"Seven", false);
    EXPECT_TRUE(uitest::RunLoopUntil([&] { return previous.editor.hasKeyboardFocus(false); }));
}

// The window system's focus-in can reach the dialog's window after its
// content took the keyboard; the toolkit, remembering no child then, gives
// the keyboard to the window frame, where no key is typed. It goes back to
// the field that had it, and typing reaches the field.
TEST_F(DialogRun, KeyboardStaysInTheContentWhenTheWindowTakesTheFocusBack)
{
    SevenDialog content;
    bool typed = false;
    WhenModal([&](juce::Component& window) {
        content.fEditor.grabKeyboardFocus();
        juce::ComponentPeer* peer = window.getPeer();
        if (peer != nullptr && uitest::RunLoopUntil([&] { return content.fEditor.hasKeyboardFocus(false); })) {
            uitest::Flush();
            peer->handleFocusGain();
            typed = uitest::RunLoopUntil([&] { return content.fEditor.hasKeyboardFocus(false); });
            for (const juce::juce_wchar c : {L'a', L'b'})
                peer->handleKeyPress(juce::KeyPress(c, {}, c));
        }
        Click(content.fButton);
    });
    EXPECT_EQ(TwRunModalDialog(&content, L"Seven", false), 7);
    EXPECT_TRUE(typed);
    EXPECT_EQ(content.fEditor.getText(), "ab");
}

TEST_F(DialogRun, ErrorDialogExpandsClosesAndLeavesAScreenshot)
{
    ArdoErrorDialog dialog(7,
                           L"SOAP connection failure\nSOAP 1.2 fault: SOAP-ENV:Receiver [ns:Busy]\n\"Server busy\"\n"
                           L"Detail: <retry>later</retry>\n",
                           {{12, L"Page 3 of \"Portada\" is checked out by ana"}, {13, L"Retry in a minute"}});
    std::string screenshot;
    WhenModal([&](juce::Component& window) {
        ClickButton(window, "Show Developer Info");
        ASSERT_TRUE(uitest::RunLoopUntil([&] { return dialog.getHeight() == 287; }));
        // The window follows the content's size.
        auto* dialogWindow = dynamic_cast<juce::DialogWindow*>(&window);
        ASSERT_NE(dialogWindow, nullptr);
        EXPECT_EQ(dialogWindow->getContentComponent()->getBounds().getHeight(), 287);
        EXPECT_EQ(dialogWindow->getContentComponent(), &dialog);
        EXPECT_NE(FindButton(window, "Hide Developer Info"), nullptr);
        screenshot = uitest::SaveArtefact(window.createComponentSnapshot(window.getLocalBounds()),
                                          "ErrorDialogExpanded.png");
        ClickButton(window, "Close");
    });
    EXPECT_EQ(TwRunModalDialog(&dialog, L"Ardo Error", false), 1);
    EXPECT_TRUE(juce::File(screenshot).existsAsFile()) << screenshot;

    WhenModal([](juce::Component& window) { Press(window, kEscape); });
    EXPECT_EQ(TwRunModalDialog(&dialog, L"Ardo Error", false), 0);
}

TEST_F(DialogRun, ReportFromAWorkerShowsOnceTheMessageLoopRuns)
{
    ArdoUseErrorDialogs();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ArdoErrorManager::GetInstance()->ReportError(7, L"Server Time Out", {{1, L"accept failed"}});
        returned = true;
    });
    worker.join();
    ASSERT_TRUE(returned);
    // Nothing is shown until the message thread takes the posted report.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    bool shown = false;
    WhenModal([&shown](juce::Component& window) {
        auto* dialogWindow = dynamic_cast<juce::DialogWindow*>(&window);
        ASSERT_NE(dialogWindow, nullptr);
        EXPECT_EQ(window.getName(), "Ardo Error");
        auto* dialog = dynamic_cast<ArdoErrorDialog*>(dialogWindow->getContentComponent());
        ASSERT_NE(dialog, nullptr);
        auto* label = uitest::Find<juce::Label>(*dialog, "ErrorLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), "7 SOAP connection failure\nServer Time Out");
        shown = true;
        ClickButton(window, "Close");
    });
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return shown; }));
    ASSERT_TRUE(uitest::RunLoopUntil(
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    ArdoErrorManager::SetPresenter(nullptr);
}

TEST_F(DialogRun, ReportOnTheMessageThreadBlocksUntilClosed)
{
    ArdoUseErrorDialogs();
    bool shown = false;
    WhenModal([&shown](juce::Component& window) {
        shown = true;
        ClickButton(window, "Close");
    });
    ArdoErrorManager::GetInstance()->ReportError(36, L"", {});
    EXPECT_TRUE(shown);
    ArdoErrorManager::SetPresenter(nullptr);
}

TEST_F(DialogRun, ColourSelectorOkKeepsTheColourCancelAndCloseCancel)
{
    const juce::Colour start(0x80123456u);
    const struct {
        const char* name;
        std::function<void(juce::Component&)> action;
        int expected;
    } cases[] = {
        {"Ok", [](juce::Component& window) { ClickButton(window, "Ok"); }, TwColourSelectorDialog::kOk},
        {"Cancel", [](juce::Component& window) { ClickButton(window, "Cancel"); }, TwColourSelectorDialog::kCancel},
        {"Escape", [](juce::Component& window) { Press(window, kEscape); }, TwColourSelectorDialog::kCancel},
        {"window closed", [](juce::Component& window) { CloseWindow(window); }, TwColourSelectorDialog::kCancel},
    };
    for (const auto& c : cases) {
        TwColourSelectorDialog dialog(start);
        WhenModal(c.action);
        EXPECT_EQ(TwRunModalDialog(&dialog, L"Select color", false), c.expected) << c.name;
        EXPECT_EQ(dialog.GetColour().getARGB(), start.getARGB()) << c.name;
    }
}

// Without a desktop file dialog (none under the test's X server) the
// toolkit's chooser runs as a modal window of ours and is answered as a
// person does: a path typed into its name box and Return twice, or Ctrl+A
// in its list (several files) and "Open"; Cancel answers nothing.
TEST_F(DialogRun, FileChooserAnswersThePathTypedOrTheFilesOfItsPattern)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own file dialog would come up";
    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("chooser", "", false);
    ASSERT_TRUE(folder.createDirectory());
    struct Removed {
        juce::File folder;
        ~Removed() { folder.deleteRecursively(); }
    } removed{folder};
    for (const char* name : {"Ads.indl", "Logos.indl", "notes.txt"})
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText(name));
    ASSERT_TRUE(folder.getChildFile("older").createDirectory());
    const auto path = [&folder](const char* name) {
        return std::wstring(folder.getChildFile(name).getFullPathName().toWideCharPointer());
    };
    const auto typed = [path](juce::Component& box) {
        juce::TextEditor* name = Find<juce::TextEditor>(box);
        ASSERT_NE(name, nullptr);
        name->setText(juce::String(path("Logos.indl").c_str()));
        KeyThroughX(box, "return");
        KeyThroughX(box, "return");
    };
    // (Return in the list would open its last row, here the folder.)
    const auto all = [](juce::Component& box) {
        EXPECT_TRUE(HostX11Key(WindowOf(box), "a", false, true, false));
        ClickThroughX(box, "Open");
    };
    const auto cancel = [](juce::Component& box) { ClickThroughX(box, "Cancel"); };
    const struct {
        const char* name;
        bool several;
        std::function<void(juce::Component&)> action;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"a path typed, Return twice", false, typed, {path("Logos.indl")}},
        {"Ctrl+A and Open: the files of the pattern", true, all, {path("Ads.indl"), path("Logos.indl")}},
        {"Cancel", false, cancel, {}},
        {"Cancel, several files", true, cancel, {}},
    };
    const QueuedXEvents dispatched;
    for (const auto& c : cases) {
        WhenModalAndFocused(c.action);
        EXPECT_EQ(TwChooseFilesToOpen(L"Choose a library to import...", folder.getFullPathName().toWideCharPointer(),
                                      L"*.indl", c.several),
                  c.expected)
            << c.name;
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << c.name;
    }
}
