#pragma once

// Keeps the model plug-in's document observers standing aside for its life:
// a scope guard for operations that change documents in bulk (checking pages
// out and in, importing, merging page documents, the engine's document
// commands). It raises the observer-suspension flag of the model utilities
// (IArdoModelUtils), then has the tag utilities' listeners apply the tag
// tasks they queued (ArdoUI's write-backs of edited tagged content); when it
// ends, it puts back the value it found, so lockers nest and a flag raised
// for good (engine mode) stays raised.
// Without the model plug-in it does nothing. Main thread only.

class ArdoDBObserverLocker {
public:
    ArdoDBObserverLocker();
    virtual ~ArdoDBObserverLocker();
    ArdoDBObserverLocker(const ArdoDBObserverLocker&) = delete;
    ArdoDBObserverLocker& operator=(const ArdoDBObserverLocker&) = delete;

private:
    bool fWasSuspended = false;
};
