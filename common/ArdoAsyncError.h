#pragma once

// An error report made on another thread, carried to the message thread,
// where it shows the error dialog and then deletes itself.

#include "ArdoErrorInfo.h"

#include <juce_events/juce_events.h>

#include <string>
#include <vector>

class ArdoAsyncError : public juce::AsyncUpdater {
public:
    // Copies the report. The creator then calls triggerAsyncUpdate (safe on
    // any thread) and lets go of the object.
    ArdoAsyncError(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries);
    ~ArdoAsyncError() override;

    // On the message thread: runs the error dialog, then deletes itself.
    void handleAsyncUpdate() override;

private:
    int fCode;
    std::wstring fMessage;
    std::vector<ArdoErrorInfo> fEntries;
};

// ArdoUI's way of showing error reports: the error dialog, run at once on
// the message thread, or posted to it (ArdoAsyncError) from other threads.
// False when JUCE has no message manager to show it with.
bool ArdoShowErrorDialog(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>& entries);

// Makes the error manager show its reports with ArdoShowErrorDialog.
void ArdoUseErrorDialogs();
