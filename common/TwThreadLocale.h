#pragma once

// Switches the calling thread's locale (uselocale) for the life of a stack
// object and puts the previous one back; other threads keep theirs. The
// locale objects are made once per process and kept.

#include <locale.h>

class TwScopedThreadLocale {
public:
    enum Kind {
        kClassic,    // "C" for every category: numbers with a decimal point
        kUtf8Ctype,  // "C.UTF-8" character type, "C" for the rest
    };

    explicit TwScopedThreadLocale(Kind kind = kClassic);
    ~TwScopedThreadLocale();
    TwScopedThreadLocale(const TwScopedThreadLocale&) = delete;
    TwScopedThreadLocale& operator=(const TwScopedThreadLocale&) = delete;

private:
    locale_t fPrevious = locale_t(0);
};
