#pragma once

// Alerts. The stand-in never blocks: each alert is recorded by the session
// (HostSession::GetAlerts) and printed to the standard error, and a modal
// alert answers its default button.

#include "PMString.h"

#include <cstdint>

class CAlert {
public:
    static void StartupErrorAlert(const PMString& text);
    // Answers `defaultButton`.
    static int16_t StartupModalAlert(const PMString& text, int16_t defaultButton = 1, int16_t cancelButton = 1,
                                     int16_t icon = 0);
    // Answers `defaultButton` (1 to 3).
    static int16_t ModalAlert(const PMString& text, const PMString& button1, const PMString& button2,
                              const PMString& button3, int16_t defaultButton, int16_t cancelButton);
};
