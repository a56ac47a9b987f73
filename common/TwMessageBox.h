#pragma once

// Modal message boxes. Titles and messages are shown as given (callers
// translate them); button texts are translated here. Icon codes: 1 question,
// 2 warning, 3 information; any other value shows no icon.

#include <juce_core/juce_core.h>

#include <string>

// A message with "Ok" (Return).
void TwShowMessage(int icon, const juce::String& title, const juce::String& message);

// A question with a one-line text field holding `text`: "Ok" (Return) gives
// 1, "Cancel" (Escape) 2. `text` receives the field's contents either way.
int TwAskText(int icon, const juce::String& title, const juce::String& message, std::wstring& text);

// A message with a block of details and "OK" (Return).
void TwShowMessageWithDetails(int icon, const juce::String& title, const juce::String& message,
                              const juce::String& details);

// "Yes" gives 1, "No" 2; Return chooses "Yes", the default. Escape gives 0.
int TwAskYesNo(int icon, const juce::String& title, const juce::String& message);
int TwAskYesNoWithDetails(int icon, const juce::String& title, const juce::String& message,
                          const juce::String& details);
