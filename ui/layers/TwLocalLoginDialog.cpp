/*
 * Builds the login form from JUCE child components and turns a press of OK into a change of the
 * process-wide login state. Both buttons report to buttonClicked, which hands OK to Login and ends
 * the dialog on Cancel. Login checks the fields, asks TwLocalLoginUtils about the pair and writes
 * the shared state before it ends the dialog; a failed check shows a message and leaves the form
 * open.
 */
#include "TwLocalLoginDialog.h"
#include "TwJuceTranslate.h"

#include "ArdoLoginData.h"
#include "TwLocalLoginUtils.h"
#include "TwMessageBox.h"
#include "TwTranslate.h"

namespace {

constexpr int kWarningIcon = 2;

}  // namespace

TwLocalLoginDialog::TwLocalLoginDialog()
{
    // Set before anything can close the dialog, so that a close that bypasses both buttons is not
    // taken for a login.
    SetCloseResult(kCancelled);
    fUserLabel = std::make_unique<juce::Label>("Username", Translated(L"Username:"));
    fUser = std::make_unique<juce::TextEditor>();
    fUser->setText(juce::String(ArdoLoginData::GetInstance().GetUserName().c_str()), false);
    fPasswordLabel = std::make_unique<juce::Label>("Password", Translated(L"Password:"));
    fPassword = std::make_unique<juce::TextEditor>();
    fPassword->setPasswordCharacter('*');
    fOk = std::make_unique<juce::TextButton>(Translated(L"OK"));
    fOk->setName("loginButton");
    fCancel = std::make_unique<juce::TextButton>(Translated(L"Cancel"));
    fCancel->setName("exitButton");
    for (juce::Component* child : std::initializer_list<juce::Component*>{
             fUserLabel.get(), fUser.get(), fPasswordLabel.get(), fPassword.get(), fOk.get(), fCancel.get()})
        addAndMakeVisible(child);
    fOk->addListener(this);
    fCancel->addListener(this);
    fUser->addListener(this);
    fPassword->addListener(this);
    setSize(270, 120);
}

// The listeners go while all four controls still exist; the members are destroyed after this body.
TwLocalLoginDialog::~TwLocalLoginDialog()
{
    fOk->removeListener(this);
    fCancel->removeListener(this);
    fUser->removeListener(this);
    fPassword->removeListener(this);
}

void TwLocalLoginDialog::resized()
{
    fUserLabel->setBounds(10, 10, 110, 24);
    fUser->setBounds(110, 10, 150, 24);
    fPasswordLabel->setBounds(10, 44, 110, 24);
    fPassword->setBounds(110, 44, 150, 24);
    // At the size 270 by 120 the buttons start at x 90 and 180 and y 86; Cancel ends at 260, level
    // with the fields.
    fOk->setBounds(getWidth() - 180, getHeight() - 34, 80, 24);
    fCancel->setBounds(getWidth() - 90, getHeight() - 34, 80, 24);
}

void TwLocalLoginDialog::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white); }

void TwLocalLoginDialog::buttonClicked(juce::Button* button)
{
    if (button == fOk.get())
        Login();
    else if (button == fCancel.get())
        EndDialog(kCancelled);
}

void TwLocalLoginDialog::Login()
{
    const std::wstring user = fUser->getText().toWideCharPointer();
    const std::wstring password = fPassword->getText().toWideCharPointer();
    const juce::String error = Translated(L"Error");
    // Both empty checks must precede CheckPassword, which registers an unknown name with whatever
    // password it gets.
    if (user.empty()) {
        TwShowMessage(kWarningIcon, error, Translated(L"The user name can't empty."));
        return;
    }
    if (password.empty()) {
        TwShowMessage(kWarningIcon, error, Translated(L"The password can't empty."));
        return;
    }
    TwLocalLoginUtils& utils = TwLocalLoginUtils::GetInstance();
    if (!utils.CheckPassword(user, password)) {
        TwShowMessage(kWarningIcon, error, Translated(L"Invalid password."));
        return;
    }
    ArdoLoginData::GetInstance().SetUserName(user);
    utils.SetEnteredPassword(password);
    utils.SetLoggedIn(true);
    fLoggedIn = true;
    EndDialog(kLoggedIn);
}
