#include "TwMessageBox.h"
#include "TwJuceTranslate.h"

#include "ArdoLog.h"
#include "TwModalDialog.h"
#include "TwTranslate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace {

juce::MessageBoxIconType IconOf(int icon)
{
    switch (icon) {
    case 1:
        return juce::MessageBoxIconType::QuestionIcon;
    case 2:
        return juce::MessageBoxIconType::WarningIcon;
    case 3:
        return juce::MessageBoxIconType::InfoIcon;
    default:
        return juce::MessageBoxIconType::NoIcon;
    }
}

// The box; null without a display (no window can be made there) or once the
// application quits: the box is then logged, its text with it, and its
// caller answers as if it was closed.
std::unique_ptr<juce::AlertWindow> MakeBox(int icon, const juce::String& title, const juce::String& message)
{
    if (!TwCanShowWindows()) {
        ARDO_LOG(warning) << TwNoWindowsReason() << L": message box \"" << title.toWideCharPointer() << L"\" not shown: "
                          << message.toWideCharPointer();
        return nullptr;
    }
    auto box = std::make_unique<juce::AlertWindow>(title, message, IconOf(icon), nullptr);
    box->setUsingNativeTitleBar(true);
    return box;
}

// A button answering `result`, and its key (none when 0).
void AddButton(juce::AlertWindow& box, const wchar_t* text, int result, int key)
{
    box.addButton(Translated(text), result, juce::KeyPress(key), juce::KeyPress());
}

// Runs the box's modal loop; 0 when it was closed without a button.
int Run(juce::AlertWindow& box) { return TwRunModalLoop(box, &box); }

int AskYesNo(int icon, const juce::String& title, const juce::String& message, const juce::String* details)
{
    auto box = MakeBox(icon, title, message);
    if (!box)
        return 0;
    if (details != nullptr)
        box->addTextBlock(*details);
    // Return is the default's, "Yes", alone: a button shortcut is taken
    // through the keys' states, where the last button added that holds the
    // key answers first, so a key shared with "No" would answer "No".
    AddButton(*box, L"Yes", 1, juce::KeyPress::returnKey);
    AddButton(*box, L"No", 2, 0);
    return Run(*box);
}

}  // namespace

void TwShowMessage(int icon, const juce::String& title, const juce::String& message)
{
    juce::Component::SafePointer<juce::Component> focused(juce::Component::getCurrentlyFocusedComponent());
    {
        auto box = MakeBox(icon, title, message);
        if (!box)
            return;
        AddButton(*box, L"Ok", 1, juce::KeyPress::returnKey);
        Run(*box);
    }
    TwRestoreFocus(focused.getComponent());
}

int TwAskText(int icon, const juce::String& title, const juce::String& message, std::wstring& text)
{
    auto box = MakeBox(icon, title, message);
    if (!box)
        return 0;
    box->addTextEditor("text", juce::String(text.c_str()), juce::String(), false);
    AddButton(*box, L"Ok", 1, juce::KeyPress::returnKey);
    AddButton(*box, L"Cancel", 2, juce::KeyPress::escapeKey);
    // The field takes the keys at once, its text selected: typing replaces it
    // (the buttons answer their keys without the focus).
    for (juce::Component* child : box->getChildren())
        if (dynamic_cast<juce::Button*>(child) != nullptr)
            child->setWantsKeyboardFocus(false);
    const int result = TwRunModalLoop(*box, box->getTextEditor("text"));
    text = box->getTextEditorContents("text").toWideCharPointer();
    return result;
}

void TwShowMessageWithDetails(int icon, const juce::String& title, const juce::String& message,
                              const juce::String& details)
{
    auto box = MakeBox(icon, title, message);
    if (!box)
        return;
    box->addTextBlock(details);
    AddButton(*box, L"OK", 1, juce::KeyPress::returnKey);
    Run(*box);
}

int TwAskYesNo(int icon, const juce::String& title, const juce::String& message)
{
    return AskYesNo(icon, title, message, nullptr);
}

int TwAskYesNoWithDetails(int icon, const juce::String& title, const juce::String& message,
                          const juce::String& details)
{
    return AskYesNo(icon, title, message, &details);
}
