#pragma once

// The eight commands that change the tag-display preferences. Each carries
// its data as an ITwDLPreferences on its own boss; doing it copies its
// values into the session's preferences through their setters (so the
// preferences turn dirty only on a real change), and a document that is
// active hears of it. None has an undo step of its own.

#include "ICommand.h"

class ITwDLPreferences;

// What a command copies from its data into the session's preferences.
using TwDLPreferenceCopy = void (*)(const ITwDLPreferences& data, ITwDLPreferences& preferences);

struct TwDLPreferenceCommandInfo {
    const char* name;  // the command's class name
    ClassID commandClass;
    ImplementationID implementation;
    const char* nameKey;
    TwDLPreferenceCopy copy;
};

// Every preference command, in one table.
const TwDLPreferenceCommandInfo* TwDLPreferenceCommandsBegin();
const TwDLPreferenceCommandInfo* TwDLPreferenceCommandsEnd();

template <int Index>
class TwDLSetPreferenceCmd final : public Command {
public:
    explicit TwDLSetPreferenceCmd(IPMUnknown* boss);
    void Do() override;
    void DoNotify() override;
};

using TwDLSetTagHilitedCmd = TwDLSetPreferenceCmd<0>;
using TwDLSetContinueTagCmd = TwDLSetPreferenceCmd<1>;
using TwDLSetShowUntaggedTextCmd = TwDLSetPreferenceCmd<2>;
using TwDLSetShowRedPageCmd = TwDLSetPreferenceCmd<3>;
using TwDLSetShowAnnotLayerCmd = TwDLSetPreferenceCmd<4>;
using TwDLSetAnnotDefaultValuesCmd = TwDLSetPreferenceCmd<5>;
using TwDLSetShowInsertionPointsCmd = TwDLSetPreferenceCmd<6>;
using TwDLSetShowAutotagLayerCmd = TwDLSetPreferenceCmd<7>;
