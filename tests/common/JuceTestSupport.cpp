/*
 * Gives the dialog tests a running JUCE and plays the user for them. SetUp starts JUCE and
 * installs the look and feel, and TearDown drains the message queue before it takes both away. A
 * test calls WhenModal before it opens a dialog, because the dialog's modal loop blocks the test
 * while a timer inside that loop finds the dialog and runs the scripted action. Clicks, keys and
 * close requests go to the window peer of the target, which must therefore be on the desktop.
 * RunLoopUntil and Flush drive the message loop when no modal loop is running.
 */
#include "JuceTestSupport.h"

#include "TestSupport.h"
#include "TwTranslate.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace uitest {

namespace {

using XErrorHandlerFn = int (*)(void*, void*);

int IgnoreXError(void*, void*) { return 0; }

// JUCE opens Xlib at run time; so do we, to set an error handler that
// ignores errors instead of ending the process.
void IgnoreXErrors()
{
    // The handle is left open on purpose: closing it could unload Xlib and lose the handler with
    // it. JUCE's own open of the library then gets this same loaded copy.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return;
    using SetHandler = XErrorHandlerFn (*)(XErrorHandlerFn);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
        set(&IgnoreXError);
}

// Owns itself: timerCallback deletes the object both when a modal component shows and when the
// time is up. It must be created with new, and its creator must not keep the pointer.
class Poller : public juce::Timer {
public:
    Poller(std::function<void(juce::Component&)> action, int timeoutMs)
        : fAction(std::move(action)), fDeadline(juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs))
    {
        startTimer(20);
    }

    void timerCallback() override
    {
        // Index 0 is the topmost modal component, so with nested dialogs the action gets the
        // innermost one.
        juce::Component* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        if (modal != nullptr && modal->isShowing()) {
            stopTimer();
            // The action is moved into a local because fAction dies with the object. After the
            // delete only locals may be used. The action may close the dialog or start another
            // modal loop, and by then the timer is gone.
            auto action = std::move(fAction);
            delete this;
            action(*modal);
            return;
        }
        if (juce::Time::getMillisecondCounter() > fDeadline) {
            stopTimer();
            ADD_FAILURE() << "no modal component appeared";
            delete this;
        }
    }

private:
    std::function<void(juce::Component&)> fAction;
    juce::uint32 fDeadline;
};

// Throws instead of returning null, so that input sent to a component without a window fails the
// test with a clear message.
juce::ComponentPeer& PeerOf(juce::Component& target)
{
    juce::ComponentPeer* peer = target.getPeer();
    if (peer == nullptr)
        throw std::runtime_error("component is not on the desktop");
    return *peer;
}

}  // namespace

void JuceTest::SetUp()
{
    TwUILocale = std::locale();  // English unless a test sets a language
    if (HaveDisplay())
        IgnoreXErrors();
    fJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    fLookAndFeel = std::make_unique<juce::LookAndFeel_V3>();
    fLookAndFeel->setUsingNativeAlertWindows(true);
    // JUCE keeps a plain pointer here; fLookAndFeel remains the owner.
    juce::LookAndFeel::setDefaultLookAndFeel(fLookAndFeel.get());
}

void JuceTest::TearDown()
{
    // Let posted messages (deleted windows, async updates) run out.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // The order matters: the default is cleared before the object it points to is deleted, and
    // JUCE itself goes last.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    fLookAndFeel.reset();
    fJuce.reset();
}

bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no display.
    return display != nullptr && *display != '\0';
}

void WhenModal(std::function<void(juce::Component& modal)> action, int timeoutMs)
{
    new Poller(std::move(action), timeoutMs);
}

bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    const juce::uint32 deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    // The condition is checked before the time, so one that already holds gives true even with a
    // limit of 0. The loop runs in slices of 20 ms, so a timeout can be noticed a little late.
    while (!done()) {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

juce::Button* FindButton(juce::Component& root, const juce::String& text)
{
    // Searches depth first: a child and then its descendants come before the next sibling, and the
    // first match wins. The root itself is not tested.
    for (juce::Component* child : root.getChildren()) {
        if (auto* button = dynamic_cast<juce::Button*>(child);
            button != nullptr && button->isVisible() && button->getButtonText() == text)
            return button;
        if (juce::Button* deeper = FindButton(*child, text))
            return deeper;
    }
    return nullptr;
}

void Click(juce::Component& target)
{
    juce::ComponentPeer& peer = PeerOf(target);
    // The peer expects positions relative to its own window, so the centre of the target is
    // converted to the window's component.
    const juce::Point<float> at =
        peer.getComponent().getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const float pressure = juce::MouseInputSource::defaultPressure;
    const float orientation = juce::MouseInputSource::defaultOrientation;
    // Three events make the click: the pointer arrives with no button, the left button goes down,
    // and it is released. JUCE derives press and release from the change in the buttons.
    peer.handleMouseEvent(mouse, at, {}, pressure, orientation, juce::Time::currentTimeMillis());
    peer.handleMouseEvent(mouse, at, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), pressure,
                          orientation, juce::Time::currentTimeMillis());
    peer.handleMouseEvent(mouse, at, {}, pressure, orientation, juce::Time::currentTimeMillis());
}

void DoubleClick(juce::Component& target)
{
    // Each double-click starts a new series of clicks: its time is well
    // after the last one's.
    static juce::int64 last = 0;
    // Calls made at 50000 and 50200 get the times 50000 and 60000, so the second pair cannot join
    // the first as a third and fourth click.
    last = std::max(juce::Time::currentTimeMillis(), last + 10000);
    juce::ComponentPeer& peer = PeerOf(target);
    const juce::Point<float> at =
        peer.getComponent().getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    // The presses fall at last + 1 and last + 11, close enough together for JUCE to count a
    // double-click.
    for (int click = 0; click < 2; ++click) {
        peer.handleMouseEvent(mouse, at, {}, 0.0f, 0.0f, last + click * 10);
        peer.handleMouseEvent(mouse, at, left, 0.0f, 0.0f, last + click * 10 + 1);
        peer.handleMouseEvent(mouse, at, {}, 0.0f, 0.0f, last + click * 10 + 2);
    }
}

void Flush()
{
    bool done = false;
    juce::MessageManager::callAsync([&done] { done = true; });
    RunLoopUntil([&done] { return done; });
}

void Press(juce::Component& target, const juce::KeyPress& key) { PeerOf(target).handleKeyPress(key); }

void CloseWindow(juce::Component& target) { PeerOf(target).handleUserClosingWindow(); }

std::string SaveArtefact(const juce::Image& image, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(ardotest::RuntimeDir()).parent_path() / "Testing";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    juce::File file(path);
    // JUCE's FileOutputStream writes at the end of an existing file, so an old picture must go
    // first or the new one would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(image, out))
        ADD_FAILURE() << "cannot write " << path;
    return path;
}

}  // namespace uitest
