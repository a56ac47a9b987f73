#include "TwDateUtils.h"

#include "TwUTF8Conv.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/format.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

namespace {

// 3000-12-31 23:59:59 UTC, the last representable moment.
constexpr time_t kLastMoment = 32535215999;

bool Representable(time_t t) { return t >= 0 && t <= kLastMoment; }

// mktime limited to the representable range; -1 when outside it.
time_t LimitedMktime(tm* value)
{
    const time_t t = std::mktime(value);
    return Representable(t) ? t : static_cast<time_t>(-1);
}

std::wstring FormatTm(const tm& value, const std::wstring& format)
{
    const std::string narrowFormat = TwUTF8Conv::Narrow(format);
    if (narrowFormat.empty())
        return {};
    char buffer[32];
    const size_t written = std::strftime(buffer, sizeof(buffer), narrowFormat.c_str(), &value);
    if (written == 0)
        return {};
    return TwUTF8Conv::Wide(std::string(buffer, written));
}

// A date or time of the server's text, read field by field as sscanf's
// "%d" and "%lf" read them (white space before a number, a sign), each
// number range-checked before anything is converted: a field out of range
// makes the whole text unreadable, as a malformed one is.
class ServerText {
public:
    explicit ServerText(const std::string& text) : fAt(text.c_str()) {}

    // A whole number in [least, most].
    bool Number(int& value, int least, int most)
    {
        SkipSpaces();
        const char* at = fAt;
        const bool negative = *at == '-';
        if (*at == '-' || *at == '+')
            ++at;
        if (!std::isdigit(static_cast<unsigned char>(*at)))
            return false;
        long long magnitude = 0;
        for (; std::isdigit(static_cast<unsigned char>(*at)); ++at) {
            if (magnitude <= kNumberCap)
                magnitude = magnitude * 10 + (*at - '0');
        }
        const long long number = negative ? -magnitude : magnitude;
        if (number < least || number > most)
            return false;
        value = static_cast<int>(number);
        fAt = at;
        return true;
    }

    // Seconds with an optional fraction, in [0, 60] with the leap second.
    bool Seconds(double& value)
    {
        char* end = nullptr;
        const double number = std::strtod(fAt, &end);
        if (end == fAt || !std::isfinite(number) || number < 0 || number >= 61)
            return false;
        value = number;
        fAt = end;
        return true;
    }

    bool Literal(char c)
    {
        if (*fAt != c)
            return false;
        ++fAt;
        return true;
    }

    // White space between fields, as a blank of sscanf's format reads it.
    bool Space()
    {
        SkipSpaces();
        return true;
    }

    // YEAR-MONTH-DAY (year first) or DAY/MONTH/YEAR, with `separator`.
    bool Date(int& year, int& month, int& day, char separator, bool yearFirst)
    {
        int& first = yearFirst ? year : day;
        int& last = yearFirst ? day : year;
        const int firstMost = yearFirst ? kLastYear : 31;
        const int lastMost = yearFirst ? 31 : kLastYear;
        return Number(first, yearFirst ? 0 : 1, firstMost) && Literal(separator) && Number(month, 1, 12) &&
               Literal(separator) && Number(last, yearFirst ? 1 : 0, lastMost);
    }

private:
    // Digits beyond any field's range are read on without growing the value.
    static constexpr long long kNumberCap = 1000000000000LL;
    // The years a date may name: the representable moments lie in
    // 1970..3000, so every year outside 0..9999 is refused before mktime
    // sees it.
    static constexpr int kLastYear = 9999;

    void SkipSpaces()
    {
        while (std::isspace(static_cast<unsigned char>(*fAt)))
            ++fAt;
    }

    const char* fAt;
};

// The broken-down local time of a day read from the server.
tm DayTm(int year, int month, int day)
{
    tm value{};
    value.tm_year = year - 1900;
    value.tm_mon = month - 1;
    value.tm_mday = day;
    value.tm_isdst = -1;
    return value;
}

template <typename T, class Text = std::wstring>
T ReadNumber(const Text& text, const std::string& localeName)
{
    std::basic_istringstream<typename Text::value_type> stream(text);
    stream.imbue(std::locale(localeName.c_str()));
    T value{};
    if (!(stream >> value))
        throw std::bad_cast();
    stream >> std::ws;
    if (!stream.eof())
        throw std::bad_cast();
    return value;
}

}  // namespace

time_t TwParseDateTime(const std::string& text)
{
    ServerText in(text);
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0;
    double seconds = 0;
    if (!in.Date(year, month, day, '-', true) || !in.Space() || !in.Number(hours, 0, 23) || !in.Literal(':') ||
        !in.Number(minutes, 0, 59) || !in.Literal(':') || !in.Seconds(seconds))
        return 0;
    tm value = DayTm(year, month, day);
    value.tm_hour = hours;
    value.tm_min = minutes;
    value.tm_sec = static_cast<int>(seconds);
    const time_t t = LimitedMktime(&value);
    return t == -1 ? 0 : t;
}

time_t TwParseDate(const std::string& text, bool yearFirst)
{
    ServerText in(text);
    int year = 0, month = 0, day = 0;
    if (!in.Date(year, month, day, yearFirst ? '-' : '/', yearFirst))
        return 0;
    tm value = DayTm(year, month, day);
    const time_t t = LimitedMktime(&value);
    return t == -1 ? 0 : t;
}

tm TwParseDateToTm(const std::string& text)
{
    // What could not be read stays as if it read 0: such a day is no date.
    ServerText in(text);
    int year = 0, month = 0, day = 0;
    if (!in.Date(year, month, day, '-', true))
        year = month = day = 0;
    tm value = DayTm(year, month, day);
    std::mktime(&value);
    return value;
}

std::wstring TwFormatTime(time_t time, const std::wstring& format)
{
    if (!Representable(time))
        return {};
    tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return {};
    tm check = local;
    if (LimitedMktime(&check) == -1)
        return {};
    return FormatTm(local, format);
}

std::wstring TwFormatTmDate(const tm& date)
{
    tm copy = date;
    if (LimitedMktime(&copy) == -1)
        return {};
    return FormatTm(copy, L"%d-%m-%Y");
}

std::wstring TwFormatServerDateTime(const std::string& text, const std::wstring& format)
{
    if (text.empty())
        return {};
    return TwFormatTime(TwParseDateTime(text), format);
}

std::string TwFormatDate(int year, int month, int day)
{
    return (boost::format("%04d-%02d-%02d") % year % month % day).str();
}

int64_t TwCurrentUtcSeconds()
{
    const time_t now = std::time(nullptr);
    tm utc{};
    if (gmtime_r(&now, &utc) == nullptr)
        throw std::runtime_error("could not convert calendar time to UTC time");
    const boost::posix_time::ptime point = boost::posix_time::ptime_from_tm(utc);
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    return (point - epoch).total_seconds();
}

int64_t TwParseDateTimeText(const std::wstring& text, const std::wstring& format)
{
    constexpr int64_t kSpecial = 9223372036854;
    using boost::posix_time::ptime;
    ptime point(boost::posix_time::not_a_date_time);
    std::wistringstream stream(text);
    stream.imbue(std::locale(stream.getloc(), new boost::posix_time::wtime_input_facet(format)));
    try {
        stream >> point;
    } catch (const std::exception&) {
        point = ptime(boost::posix_time::not_a_date_time);
    }
    if (point.is_neg_infinity())
        return -kSpecial;
    if (point.is_special())
        return kSpecial;
    const ptime epoch(boost::gregorian::date(1970, 1, 1));
    return (point - epoch).total_microseconds() / 1000000;
}

int TwStringToInt(const std::wstring& text, const std::string& localeName)
{
    return ReadNumber<int>(text, localeName);
}

double TwStringToDouble(const std::wstring& text, const std::string& localeName)
{
    return ReadNumber<double>(text, localeName);
}

bool TwStringToBool(const std::wstring& text, const std::string& localeName)
{
    return ReadNumber<bool>(text, localeName);
}

int TwNarrowStringToInt(const std::string& text, const std::string& localeName)
{
    return ReadNumber<int>(text, localeName);
}

std::wstring TwDoubleToString(const double& value, const std::string& localeName)
{
    std::wostringstream stream;
    stream.imbue(std::locale(localeName.c_str()));
    stream << std::fixed << value;
    if (!stream)
        throw std::bad_cast();
    return stream.str();
}

uint16_t TwParseNumber(const std::string& text)
{
    if (text.empty())
        return 0;
    std::istringstream stream(text);
    int16_t value = 0;
    if (!(stream >> std::hex >> value))
        throw std::runtime_error("stream decode failure");
    return static_cast<uint16_t>(value);
}
