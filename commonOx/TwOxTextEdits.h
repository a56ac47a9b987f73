#pragma once

// Story edits that the page-item wrappers share: copying a range of one
// story into another, and the literal find and change of a story. Both run
// host commands (undoable) and show nothing.

#include "PMString.h"
#include "UIDRef.h"

#include <string>

// Replaces [dstStart, dstStart + dstLength) of the destination story by a
// copy of [srcStart, srcStart + srcLength) of the source story, with its
// attributes. 0 on success; 1 when refused (a range outside its story, one
// that reaches a story's final character, an empty source range, no
// story); otherwise the host's error code.
ErrorCode TwCopyTextRange(const UIDRef& source, int32_t srcStart, int32_t srcLength, const UIDRef& destination,
                          int32_t dstStart, int32_t dstLength);

// Replaces every occurrence of `find` in the story by `change` through the
// host's find and change. 0 on success (also when the host gives no search
// target), otherwise the error code of the first command that failed.
ErrorCode TwFindChangeAll(const std::wstring& find, const std::wstring& change, const UIDRef& story);

// While it lives, the story's content lock (its insert and attribute locks,
// which keep the user from editing the content of an entity not checked
// out) is lifted for an upkeep of the plug-ins' own: stale tags and orphan
// insertion points go from a locked story too (an edit refused for the lock
// would leave its error pending, and every command after it would fail).
// The lock is put back as it was.
class TwStoryLockLifted {
public:
    explicit TwStoryLockLifted(const UIDRef& story);
    ~TwStoryLockLifted();
    TwStoryLockLifted(const TwStoryLockLifted&) = delete;
    TwStoryLockLifted& operator=(const TwStoryLockLifted&) = delete;

private:
    UIDRef fStory;
    bool fInsert = false;
    bool fAttribute = false;
};
