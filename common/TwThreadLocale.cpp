/*
 * Swaps the calling thread's locale on construction and restores the earlier one on destruction,
 * using locale objects built on first use.
 */
#include "TwThreadLocale.h"

namespace {

struct OwnedLocale {
    OwnedLocale(int mask, const char* name) : locale(newlocale(mask, name, locale_t(0))) {}
    ~OwnedLocale()
    {
        if (locale != locale_t(0))
            freelocale(locale);
    }
    OwnedLocale(const OwnedLocale&) = delete;
    OwnedLocale& operator=(const OwnedLocale&) = delete;
    locale_t locale;
};

locale_t LocaleOf(TwScopedThreadLocale::Kind kind)
{
    if (kind == TwScopedThreadLocale::kUtf8Ctype) {
        static const OwnedLocale utf8(LC_CTYPE_MASK, "C.UTF-8");
        return utf8.locale;
    }
    static const OwnedLocale classic(LC_ALL_MASK, "C");
    return classic.locale;
}

}  // namespace

TwScopedThreadLocale::TwScopedThreadLocale(Kind kind)
{
    const locale_t locale = LocaleOf(kind);
    // If the locale could not be made, fPrevious stays null and the destructor restores nothing.
    // Nested scopes must end in reverse order, as each puts back what it found.
    if (locale != locale_t(0))
        fPrevious = uselocale(locale);
}

TwScopedThreadLocale::~TwScopedThreadLocale()
{
    if (fPrevious != locale_t(0))
        uselocale(fPrevious);
}
