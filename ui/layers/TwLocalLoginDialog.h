#pragma once

// The local login: a user name (the session's login name at first) and a
// password. "OK" checks the pair against the local users and, when it
// passes, makes the name the session's login name and the password the
// entered one; the dialog then ends with kLoggedIn. "Cancel", the close
// button and Escape end it with kCancelled.

#include "TwJuceDialogComponent.h"

#include <memory>

class TwLocalLoginDialog : public TwJuceDialogComponent,
                           public juce::Button::Listener,
                           public juce::TextEditor::Listener {
public:
    static constexpr int kLoggedIn = 0;
    static constexpr int kCancelled = 1;

    TwLocalLoginDialog();
    ~TwLocalLoginDialog() override;

    bool HasLoggedIn() const { return fLoggedIn; }

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;

private:
    void Login();

    std::unique_ptr<juce::Label> fUserLabel;
    std::unique_ptr<juce::TextEditor> fUser;
    std::unique_ptr<juce::Label> fPasswordLabel;
    std::unique_ptr<juce::TextEditor> fPassword;
    std::unique_ptr<juce::TextButton> fOk;
    std::unique_ptr<juce::TextButton> fCancel;
    bool fLoggedIn = false;
};
