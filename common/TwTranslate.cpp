#include "TwTranslate.h"

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <cmath>
#include <limits>

std::locale TwUILocale;

void TwSetUILocale(const std::string& localeName, const std::string& domain, const std::string& messagesFolder)
{
    boost::locale::generator generator;
    generator.characters(boost::locale::wchar_t_facet);
    generator.add_messages_path(messagesFolder);
    generator.add_messages_domain(domain);
    TwUILocale = generator.generate(std::locale::classic(), localeName);
}

std::wstring TwTranslate(const wchar_t* text, const std::locale& locale)
{
    if (text == nullptr)
        return std::wstring();
    // An empty id would fetch the catalogue's header; Boost.Locale answers
    // it with the empty text, as it does for any id it has no entry for.
    return boost::locale::translate(text).str(locale, 0);
}

int TwRoundPercent(double value, double total)
{
    const double hundredths = std::round(value * 100.0 / total * 100.0);
    if (!std::isfinite(hundredths))
        return 0;
    if (hundredths >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (hundredths <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(hundredths);
}
