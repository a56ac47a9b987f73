#include "TwModalDialog.h"

#include "ArdoLog.h"
#include "TwJuceDialogComponent.h"
#include "TwJuceDialogManager.h"
#include "TwMainThreadWait.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace {

std::set<const juce::Component*>& WaitingForFocus()
{
    static std::set<const juce::Component*> windows;
    return windows;
}

std::function<void(bool)>& ModalLoopPass()
{
    static std::function<void(bool)> pass;
    return pass;
}

// Runs the pass while a modal loop runs.
class ModalLoopTimer final : private juce::Timer {
public:
    ModalLoopTimer(juce::Component& window, juce::Component* focus)
        : fWindow(&window), fWindowAddress(&window), fFocus(focus)
    {
        if (focus != nullptr)
            WaitingForFocus().insert(fWindowAddress);
        if (ModalLoopPass() || focus != nullptr)
            startTimer(10);
    }
    ~ModalLoopTimer() override
    {
        stopTimer();
        WaitingForFocus().erase(fWindowAddress);
        if (ModalLoopPass())
            ModalLoopPass()(true);
    }

private:
    void timerCallback() override
    {
        // A window is given the focus only once it is mapped: until then
        // its content's request does nothing.
        if (fFocus != nullptr && fWindow != nullptr) {
            if (fWindow->hasKeyboardFocus(true) || ++fFocusPasses > kFocusPasses)
                fFocus = nullptr;
            else if (fWindow->isShowing())
                fFocus->grabKeyboardFocus();
            if (fFocus == nullptr)
                WaitingForFocus().erase(fWindowAddress);
        }
        // Once the window left its modal state the loop is about to end:
        // the host is not served again before it does.
        if (ModalLoopPass() && fWindow != nullptr && fWindow->isCurrentlyModal(false))
            ModalLoopPass()(false);
    }

    // The passes (10 ms apart when the machine keeps up) the focus is
    // waited for.
    static constexpr int kFocusPasses = 500;

    juce::Component::SafePointer<juce::Component> fWindow;
    const juce::Component* fWindowAddress;
    juce::Component::SafePointer<juce::Component> fFocus;
    int fFocusPasses = 0;
};

}  // namespace

void TwSetModalLoopPass(std::function<void(bool)> pass) { ModalLoopPass() = std::move(pass); }

bool TwIsWaitingForFocus(const juce::Component* window) { return WaitingForFocus().count(window) > 0; }

int TwRunModalLoop(juce::Component& window, juce::Component* focus)
{
    ModalLoopTimer timer(window, focus);
    return window.runModalLoop();
}

bool TwCanShowWindows()
{
    return !TwMainThreadWait::Quitting() && !juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

const wchar_t* TwNoWindowsReason() { return TwMainThreadWait::Quitting() ? L"Quitting" : L"No display"; }

void TwRestoreFocus(juce::Component* component)
{
    if (component != nullptr && !component->isCurrentlyBlockedByAnotherModalComponent())
        component->grabKeyboardFocus();
}

int TwRunModalDialog(TwJuceDialogComponent* content, const std::wstring& title, bool resizable)
{
    if (content == nullptr)
        return 0;
    if (!TwCanShowWindows()) {
        ARDO_LOG(warning) << TwNoWindowsReason() << L": dialog \"" << title << L"\" not shown";
        return content->GetCloseResult();
    }

    juce::Component::SafePointer<juce::Component> focused(juce::Component::getCurrentlyFocusedComponent());

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = juce::String(title.c_str());
    options.dialogBackgroundColour = TwJuceDialogComponent::kBackground;
    options.content.setNonOwned(content);
    options.componentToCentreAround = nullptr;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = resizable;
    options.useBottomRightCornerResizer = false;

    // The window is modal from here and deletes itself when dismissed; the
    // content is not the window's to delete.
    juce::DialogWindow* window = options.launchAsync();
    // The keyboard is the content's: when the window system's focus-in
    // reaches a window whose toolkit remembers no focused child (it comes
    // after the content took the keyboard), the toolkit gives it to the
    // window itself if the window wants it, and typing then goes nowhere.
    window->setWantsKeyboardFocus(false);
    int result = 0;
    {
        TwJuceDialogManager manager(window);
        content->SetDialogManager(&manager);
        content->grabKeyboardFocus();
        result = TwRunModalLoop(*window, content);
        content->SetDialogManager(nullptr);
        if (!manager.HasEnded())
            result = content->GetCloseResult();
    }
    TwRestoreFocus(focused.getComponent());
    return result;
}

int TwRunPopupMenu(const juce::PopupMenu& menu, juce::Component* target)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    // The menu's window is the toolkit's own: the pass runs on a timer of
    // its own while the menu's loop runs.
    struct PassTimer final : juce::Timer {
        PassTimer()
        {
            if (ModalLoopPass())
                startTimer(10);
        }
        ~PassTimer() override
        {
            stopTimer();
            if (ModalLoopPass())
                ModalLoopPass()(true);
        }
        void timerCallback() override { ModalLoopPass()(false); }
    } timer;
    juce::PopupMenu shown(menu);
    return target != nullptr ? shown.showMenu(juce::PopupMenu::Options().withTargetComponent(target)) : shown.show();
#else
    (void)menu;
    (void)target;
    return 0;
#endif
}
