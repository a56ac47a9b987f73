#pragma once
// Found beside its includer, and taken relative to a higher folder.
#include "../ui/plugin/Upper.h"
