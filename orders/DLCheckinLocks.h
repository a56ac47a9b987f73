#pragma once

// The documents that the server locked for a check-in of this client and
// that the client has not unlocked yet. The check-in notes its document
// before the synchronisation that locks it and forgets it once the lock is
// over (unlocked, or ended by the check-in itself). A client that ended in
// between (killed, crashed, power cut) finds the note at its next start-up
// and unlocks what it left locked.
//
// The notes are a text file in the user's repository, one document id a
// line, rewritten whole through a temporary file. Main thread only.

#include <cstdint>
#include <set>

// The document is about to be locked.
void DLNoteCheckinLock(int32_t documentId);
// The document's lock is over.
void DLForgetCheckinLock(int32_t documentId);
// The documents noted (empty when the user's repository has no notes).
std::set<int32_t> DLNotedCheckinLocks();
// Sends an unlock for every noted document (errors not shown) and forgets
// those the server answered; the others are tried again at the next
// start-up. Nothing without a logged-in user.
void DLReleaseCheckinLocks();
