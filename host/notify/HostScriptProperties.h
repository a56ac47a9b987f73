#pragma once

// The host's own script properties, answered when no plug-in's provider
// names the property for the target's kind:
//   'Hcnt' of text: its characters (up to its thread's final return); a set
//          replaces them with the text given, through the story's replace
//          command (so the text-command hooks run, and the new text takes
//          the attributes of the first character replaced);
//   'Hpos' of a page item: its top-left corner in its parent's coordinates
//          as "X Y"; a set moves it there, keeping its size (one undo step).

#include "IScriptProvider.h"

inline constexpr ScriptID kHostContentsProperty = MakeScriptID("Hcnt");
inline constexpr ScriptID kHostPositionProperty = MakeScriptID("Hpos");

// True when the host answers the request's property, with the result.
bool HostAccessScriptProperty(ScriptRequest& request, ErrorCode& result);
