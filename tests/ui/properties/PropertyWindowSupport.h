#pragma once

// What the property window tests share: JUCE on the test's thread with the
// stand-in editorial server answering the auxiliary-data lists of
// fixtures/store.txt, components shown in windows of their own, and a
// listener that counts the editors' notifications.

#include "ArdoPropertyComponent.h"
#include "JuceTestSupport.h"

#include <string>
#include <vector>

namespace proptest {

class PropertyWindows : public uitest::JuceTest {
protected:
    // Puts `content` on the desktop in a window of its own, showing.
    void Show(juce::Component& content, int width, int height);
};

struct Changes : ArdoPropertyComponent::ArdoPropListener {
    std::vector<ArdoPropertyComponent*> editors;
    void PropertyChanged(ArdoPropertyComponent* editor) override { editors.push_back(editor); }
};

// Types `text` into the window of `target` key by key, as the keyboard would.
void Type(juce::Component& target, const std::string& text);

inline ArdoProperty IntProperty(const std::wstring& label, int value, bool editable = true)
{
    return ArdoProperty(kArdoPropInteger, label, "Page.Count", editable, value, true, false);
}

}  // namespace proptest
