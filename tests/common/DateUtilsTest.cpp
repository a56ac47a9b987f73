/*
 * Checks date, time and number helpers on good, odd and out-of-range input, above all what they
 * give on failure: depending on the helper it is 0, an empty text, the caller's default or an
 * exception. The DateUtils cases run under a fixed time zone, so expected local times can be
 * written as constants. The attribute case needs Xerces started before its document is made and
 * shut down after it is gone.
 */
#include "TwDateUtils.h"
#include "TwUCSConv.h"
#include "TwXmlAttributes.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// Central European time with its daylight-saving rule, without tzdata.
class DateUtils : public testing::Test {
protected:
    void SetUp() override
    {
        // In the POSIX form -1 means one hour ahead of UTC, and the rule sets summer time from the
        // last Sunday in March to the last Sunday in October. tzset makes the C library take it
        // up; without the two calls the local times below would depend on the machine.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
};

// 2023-05-07 is in summer time: UTC+2.
constexpr time_t kMay7Midnight = 1683410400;  // 2023-05-07 00:00:00 +02:00

}  // namespace

TEST_F(DateUtils, ParseDateTime)
{
    // The fraction is cut off, not rounded: 30.9 seconds count as 30.
    EXPECT_EQ(TwParseDateTime("2023-05-07 10:20:30.9"), kMay7Midnight + 10 * 3600 + 20 * 60 + 30);
    // A date without a time, a T as separator and the years 1965 and 3001 give 0, the mark for
    // refused text.
    EXPECT_EQ(TwParseDateTime("2023-05-07"), 0);
    EXPECT_EQ(TwParseDateTime("2023-05-07T10:20:30"), 0);
    EXPECT_EQ(TwParseDateTime("1965-01-01 00:00:00"), 0);
    EXPECT_EQ(TwParseDateTime("3001-01-02 00:00:00"), 0);
}

TEST_F(DateUtils, ParseDate)
{
    // The flag chooses the layout: false is day/month/year, true is year-month-day.
    EXPECT_EQ(TwParseDate("07/05/2023", false), kMay7Midnight);
    EXPECT_EQ(TwParseDate("2023-05-07", true), kMay7Midnight);
    EXPECT_EQ(TwParseDate("1965-01-01", true), 0);
    EXPECT_EQ(TwParseDate("2023-05", true), 0);
}

// A number of a server's date outside its field's range makes the text bad
// data: refused whole, never converted (seconds of 1e300 once overflowed
// int, a year of INT_MIN overflowed year - 1900, a month of 13 rolled on).
TEST_F(DateUtils, NumbersOutOfTheirRangeAreRefused)
{
    const char* const dateTimes[] = {
        "2026-01-01 0:0:1e300",     "2026-01-01 0:0:-1",          "2026-01-01 0:0:nan",
        "2026-01-01 0:0:inf",       "2026-01-01 0:0:61",          "-2147483648-01-01 00:00:00",
        "2147483647-01-01 0:0:0",   "99999999999999999999-01-01 0:0:0", "2023-13-01 00:00:00",
        "2023-00-10 00:00:00",      "2023-05-00 00:00:00",        "2023-05-32 00:00:00",
        "2023-05-07 24:00:00",      "2023-05-07 10:60:00",        "2023-05-07 -1:00:00",
        "2023-05-07 99999999999:00:00"};
    for (const char* text : dateTimes) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TwParseDateTime(text), 0);
        // A refused text is formatted as time 0, so it shows the first day of 1970 and not an
        // empty text.
        EXPECT_EQ(TwFormatServerDateTime(text, L"%d/%m/%Y"), TwFormatTime(0, L"%d/%m/%Y"));
    }
    const char* const dates[] = {"-2147483648-01-01", "2147483647-12-31", "2023-13-01", "2023-05-32",
                                 "2023--5-07", "10000-01-01"};
    for (const char* text : dates) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TwParseDate(text, true), 0);
        EXPECT_EQ(TwFormatTmDate(TwParseDateToTm(text)), L"");
    }
    EXPECT_EQ(TwParseDate("32/05/2023", false), 0);
    EXPECT_EQ(TwParseDate("07/05/-2147483648", false), 0);
    // In range, with the blanks and signs the server's texts may carry.
    EXPECT_EQ(TwParseDateTime(" +2023-05-07  10:20:60"), kMay7Midnight + 10 * 3600 + 21 * 60);
    EXPECT_EQ(TwParseDate("7/5/2023", false), kMay7Midnight);
}

TEST_F(DateUtils, ParseDateToTmAndFormatTmDate)
{
    tm date = TwParseDateToTm("2023-05-07");
    EXPECT_EQ(date.tm_year, 123);
    EXPECT_EQ(date.tm_wday, 0);  // a Sunday, filled in by the normalisation
    EXPECT_EQ(TwFormatTmDate(date), L"07-05-2023");
    // Day 30 passes the check for the day's range and is normalised afterwards: February 2023 has
    // 28 days, so it becomes 2 March. Day 32 is refused instead.
    EXPECT_EQ(TwFormatTmDate(TwParseDateToTm("2023-02-30")), L"02-03-2023");  // rolls over
    EXPECT_EQ(TwFormatTmDate(TwParseDateToTm("nonsense")), L"");
}

TEST_F(DateUtils, FormatTimeAndServerDateTime)
{
    const time_t t = TwParseDateTime("2023-05-07 10:20:30");
    EXPECT_EQ(TwFormatTime(t, L"%d/%m/%Y %H:%M"), L"07/05/2023 10:20");
    // This format would give 38 characters, while the 16 of the line above fit; a result that is
    // too long is dropped whole, not cut.
    EXPECT_EQ(TwFormatTime(t, L"%d/%m/%Y %H:%M %d/%m/%Y %H:%M %Y"), L"");  // over 31 bytes
    EXPECT_EQ(TwFormatTime(-5, L"%Y"), L"");
    EXPECT_EQ(TwFormatServerDateTime("", L"%d/%m/%Y"), L"");
    EXPECT_EQ(TwFormatServerDateTime("2023-05-07 10:20:30", L"%d/%m/%Y"), L"07/05/2023");
    EXPECT_EQ(TwFormatServerDateTime("not a date", L"%d/%m/%Y %H:%M"), TwFormatTime(0, L"%d/%m/%Y %H:%M"));
    EXPECT_EQ(TwFormatTime(0, L"%d/%m/%Y %H:%M"), L"01/01/1970 01:00");
}

TEST_F(DateUtils, FormatDate)
{
    EXPECT_EQ(TwFormatDate(2023, 5, 7), "2023-05-07");
    EXPECT_EQ(TwFormatDate(999, 1, 2), "0999-01-02");
}

TEST_F(DateUtils, ParseDateTimeTextIgnoresTheTimeZone)
{
    // This is 7200 seconds more than kMay7Midnight, as the text is read as UTC and not as UTC+2.
    EXPECT_EQ(TwParseDateTimeText(L"20230507", L"%Y%m%d"), 1683417600);  // 2023-05-07 00:00:00 UTC
    // Unreadable and empty text give this large value, not the 0 of TwParseDateTime, so a caller
    // has to test for a different mark.
    EXPECT_EQ(TwParseDateTimeText(L"garbage", L"%Y%m%d"), 9223372036854);
    EXPECT_EQ(TwParseDateTimeText(L"", L"%Y%m%d"), 9223372036854);
}

TEST_F(DateUtils, CurrentUtcSecondsIsTheSystemClock)
{
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    EXPECT_NEAR(static_cast<double>(TwCurrentUtcSeconds()), static_cast<double>(now), 2.0);
}

TEST(NumberHelpers, StringToIntAndDouble)
{
    EXPECT_EQ(TwStringToInt(L" 42 ", "C"), 42);
    EXPECT_EQ(TwStringToInt(L"-7", "C"), -7);
    // The whole text has to be one number: trailing letters or an inner blank throw, as does a
    // value beyond int.
    for (const wchar_t* bad : {L"42abc", L"", L"  ", L"99999999999", L"4 2"})
        EXPECT_THROW(TwStringToInt(bad, "C"), std::bad_cast) << bad;

    EXPECT_DOUBLE_EQ(TwStringToDouble(L"1.5", "C"), 1.5);
    EXPECT_DOUBLE_EQ(TwStringToDouble(L"-2e3", "C"), -2000.0);
    EXPECT_THROW(TwStringToDouble(L"1,5", "C"), std::bad_cast);
    EXPECT_THROW(TwStringToDouble(L"1e999", "C"), std::bad_cast);
}

TEST(NumberHelpers, NumericAttributesFallBackToTheirDefault)
{
    using namespace XERCES_CPP_NAMESPACE;
    // The block below ends before Terminate, so the document is destroyed while Xerces is still
    // running.
    XMLPlatformUtils::Initialize();
    {
        DOMImplementation* dom = DOMImplementationRegistry::getDOMImplementation(TwUCSConv("LS").GetText());
        std::unique_ptr<DOMDocument> document(dom->createDocument(nullptr, TwUCSConv("e").GetText(), nullptr));
        DOMElement* element = document->getDocumentElement();
        struct Case {
            const char* value;  // null: no such attribute
            int32_t integer;
            double decimal;
        };
        // 2147483648 is one above INT32_MAX, so the integer falls back to its default while the
        // double holds it. Blanks around the number are accepted, a letter behind it is not.
        const Case cases[] = {
            {nullptr, -1, -1.5},        {"12", 12, 12.0},       {" 12 ", 12, 12.0},   {"+3", 3, 3.0},
            {"-2147483648", INT32_MIN, -2147483648.0},          {"abc", -1, -1.5},    {"", -1, -1.5},
            {"2147483648", -1, 2147483648.0},                   {"1.5", -1, 1.5},     {"12a", -1, -1.5},
        };
        for (const Case& c : cases) {
            element->removeAttribute(TwUCSConv("n").GetText());
            if (c.value != nullptr)
                element->setAttribute(TwUCSConv("n").GetText(), TwUCSConv(c.value).GetText());
            EXPECT_EQ(TwGetIntAttribute(element, "n", -1), c.integer) << (c.value ? c.value : "(none)");
            EXPECT_DOUBLE_EQ(TwGetDoubleAttribute(element, "n", -1.5), c.decimal) << (c.value ? c.value : "(none)");
        }
    }
    XMLPlatformUtils::Terminate();
}

TEST(NumberHelpers, DoubleToStringHasSixDecimals)
{
    EXPECT_EQ(TwDoubleToString(0.1, "C"), L"0.100000");
    EXPECT_EQ(TwDoubleToString(1.5, "C"), L"1.500000");
    EXPECT_EQ(TwDoubleToString(-2.0, "C"), L"-2.000000");
}

TEST(NumberHelpers, ParseNumberReadsHexadecimal)
{
    EXPECT_EQ(TwParseNumber("FF"), 255);
    EXPECT_EQ(TwParseNumber("0a"), 10);
    EXPECT_EQ(TwParseNumber(""), 0);
    EXPECT_EQ(TwParseNumber("7Fzz"), 127);  // what follows the number is ignored
    try {
        TwParseNumber("zz");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "stream decode failure");
    }
    // FFFFF is 1048575; a number that is too large throws and is not cut to fewer digits.
    EXPECT_THROW(TwParseNumber("FFFFF"), std::runtime_error);
}
