#pragma once

// Helpers for the tests of the JUCE dialogs: JUCE started on the test's
// thread (which becomes the message thread), and scripted user actions on
// the modal component while its modal loop runs.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace uitest {

// Starts JUCE for each test with the look and feel ArdoUI gives it (JUCE's
// V3 look with native alert windows); under an X display also makes X
// errors harmless (a bare X server without a window manager answers some of
// JUCE's requests with errors).
class JuceTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fJuce;
    std::unique_ptr<juce::LookAndFeel_V3> fLookAndFeel;
};

// Skips the calling test when no display is available.
#define UITEST_REQUIRE_DISPLAY()                                                        \
    if (!uitest::HaveDisplay()) {                                                       \
        GTEST_SKIP() << "needs an X display (DISPLAY is unset): run under xvfb-run"; \
    }
bool HaveDisplay();

// Runs `action` on the top modal component once it is showing, from within
// whatever modal loop is running. When nothing becomes modal within the
// time limit the test fails and the action is not run.
void WhenModal(std::function<void(juce::Component& modal)> action, int timeoutMs = 10000);

// Runs the message loop until `done` holds or the time is up; false then.
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Posts a message and runs the loop until it is handled: every message
// posted before it has been handled too (for checks that nothing happened).
void Flush();

// The first descendant of `root` of type T (named `name` when given), or null.
template <class T>
T* Find(juce::Component& root, const juce::String& name = {})
{
    for (juce::Component* child : root.getChildren()) {
        if (auto* found = dynamic_cast<T*>(child); found != nullptr && (name.isEmpty() || child->getName() == name))
            return found;
        if (T* deeper = Find<T>(*child, name))
            return deeper;
    }
    return nullptr;
}

// The visible button of `root` showing `text`, or null.
juce::Button* FindButton(juce::Component& root, const juce::String& text);

// A left click in the middle of `target`, delivered through its window as
// the mouse would.
void Click(juce::Component& target);
// Two left clicks in the middle of `target`, a double-click, unrelated to
// any click before it.
void DoubleClick(juce::Component& target);
// A key press delivered to the window of `target`, as the keyboard would.
void Press(juce::Component& target, const juce::KeyPress& key);
// The window's own close request (its title bar's close button).
void CloseWindow(juce::Component& target);

// Writes a PNG of the image into the build's Testing folder; returns its path.
std::string SaveArtefact(const juce::Image& image, const std::string& name);

}  // namespace uitest
