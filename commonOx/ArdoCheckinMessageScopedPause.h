#pragma once

// Holds back the check-in messages for a scope: while the user interface
// checks documents in itself, the messages the server sends meanwhile stay
// queued (IArdoCheckinMessage on the session), and are taken afterwards in
// the order they came.

class ArdoCheckinMessageScopedPause {
public:
    // Pauses taking (nothing happens without ArdoModel's queue).
    ArdoCheckinMessageScopedPause();
    // Resumes taking.
    ~ArdoCheckinMessageScopedPause();
    ArdoCheckinMessageScopedPause(const ArdoCheckinMessageScopedPause&) = delete;
    ArdoCheckinMessageScopedPause& operator=(const ArdoCheckinMessageScopedPause&) = delete;
};
