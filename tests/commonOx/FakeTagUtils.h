#pragma once

// ArdoModel's tag utilities for tests of the code that walks and changes
// tags: they find, apply and remove tags as ArdoModel does, but what would
// reach the content store and the listeners is recorded instead.

#include "IArdoTagUtils.h"
#include "UIDRef.h"

#include <string>
#include <vector>

class HostSession;
class ITwDLDataTagTextAttr;

struct FakeTagCall {
    std::string what;  // "changed", "content", "ins-point", "items-added", "check", "item-removed", ...
    int32_t objectType = 0;
    int32_t objectId = 0;
    int32_t tagIndex = 0;
    UIDRef target;
    TwRangeData range;
};

// Registers the utilities on the session's
// workspace. Calls from earlier sessions are forgotten.
void RegisterFakeTagUtils(HostSession& session);
// What the utilities were told, in order.
std::vector<FakeTagCall>& FakeTagCalls();

// Tags the story's range through a text command.
void FakeApplyTag(const UIDRef& story, int32_t start, int32_t length, const std::wstring& name, int32_t tagIndex,
                  int32_t objectType, int32_t objectId);
// Makes the character at the position an insertion point with the id,
// through a text command.
void FakePutInsPoint(const UIDRef& story, int32_t at, int32_t id);
// The tag at the position (null when none), referenced.
ITwDLDataTagTextAttr* FakeQueryTag(const UIDRef& story, int32_t position);
