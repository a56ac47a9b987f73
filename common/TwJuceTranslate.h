#pragma once

// The translated text of the user interface's language (TwTranslate) as a
// JUCE string: the labels, buttons and messages of the dialogs and panels.

#include "TwTranslate.h"

#include <juce_core/juce_core.h>

inline juce::String Translated(const wchar_t* text) { return juce::String(TwTranslate(text).c_str()); }
