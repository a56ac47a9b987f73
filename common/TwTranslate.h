#pragma once

// Translation of the user-interface texts. Every text the user sees is
// written in English in the code and passed through TwTranslate, which looks
// it up in the gettext catalogue of the domain "ArdoClient" in the plug-in's
// resources folder: <folder>/<language>/LC_MESSAGES/ArdoClient.mo.

#include <locale>
#include <string>

// The process-wide user-interface locale. Until TwSetUILocale has run it
// carries no catalogue and TwTranslate returns every text unchanged.
extern std::locale TwUILocale;

// Builds the locale `localeName` ("es", "en") with the catalogue of `domain`
// found under `messagesFolder` (UTF-8) and makes it TwUILocale. A missing
// catalogue is no error: the texts then stay English. Runs once, while the
// plug-in initialises, before any other thread of the plug-in exists.
void TwSetUILocale(const std::string& localeName, const std::string& domain, const std::string& messagesFolder);

// The catalogue's translation of `text` in `locale`, or `text` itself when
// the catalogue has none. Safe on any thread.
std::wstring TwTranslate(const wchar_t* text, const std::locale& locale = TwUILocale);

// The share of `value` in `total` in hundredths of a percent, rounded half
// away from zero (1 of 3 gives 3333). A zero total gives 0.
int TwRoundPercent(double value, double total);
