#include "PropertyWindowSupport.h"

#include "StoreServer.h"

namespace proptest {

namespace {

ardopeer::StoreServer* gServer = nullptr;

class ListsEnvironment : public testing::Environment {
public:
    void SetUp() override { gServer = new ardopeer::StoreServer("tests/ui/properties/fixtures", "property-windows"); }
    void TearDown() override { delete gServer; }
};

// Registered during static initialisation, so it is in place before the tests run; googletest owns
// the environment and deletes it.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ListsEnvironment);

}  // namespace

void PropertyWindows::Show(juce::Component& content, int width, int height)
{
    content.setBounds(100, 100, width, height);
    content.addToDesktop(juce::ComponentPeer::windowHasDropShadow);
    content.setVisible(true);
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return content.isShowing(); }));
}

void Type(juce::Component& target, const std::string& text)
{
    // A bare X server gives no window the focus by a click.
    if (!target.hasKeyboardFocus(true))
        target.grabKeyboardFocus();
    for (const char c : text)
        uitest::Press(target, juce::KeyPress(c, juce::ModifierKeys(), static_cast<juce::juce_wchar>(c)));
}

}  // namespace proptest
