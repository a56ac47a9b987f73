/*
 * Checks the translation of messages with the Spanish catalogue in the runtime's resources folder,
 * and the rounding of a ratio to hundredths of a percent. TwSetUILocale replaces the shared locale
 * TwUILocale, which TwTranslate uses when it is given no other, so the order of calls within a
 * test matters. A text without a translation comes back unchanged.
 */
#include "TestSupport.h"
#include "TwTranslate.h"

#include <gtest/gtest.h>

namespace {

std::string ResourcesFolder() { return ardotest::RuntimeDir() + "/(ArdoUI Resources)"; }

}  // namespace

TEST(Translate, TextsStayEnglishBeforeTheLocaleIsSet)
{
    // (Each test runs in a process of its own; this one sees the locale of load.)
    EXPECT_EQ(TwTranslate(L"Cancel"), L"Cancel");
    EXPECT_EQ(TwTranslate(L""), L"");
}

TEST(Translate, SpanishCatalogueOfTheResourcesFolder)
{
    TwSetUILocale("es", "ArdoClient", ResourcesFolder());
    // Ids match only as a whole, with case, line breaks and trailing spaces included.
    const struct {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"Cancel", L"Cancelar"},
        {L"Ardo Error", L"Error de Ardo"},
        {L"System is busy.\nPlease try later.", L"El sistema está ocupado.\nInténtelo más tarde."},
        {L"The document is the cuurent one.", L"El documento es el actual."},  // the id keeps its typo
        {L"Additional Information: \n", L"Información adicional: \n"},
        // Unknown texts, and texts one character off an id, come back unchanged.
        {L"Cancel ", L"Cancel "},
        {L"cancel", L"cancel"},
        {L"The document is the current one.", L"The document is the current one."},
        {L"Not in any catalogue", L"Not in any catalogue"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwTranslate(c.text), c.expected) << "text: " << testing::PrintToString(std::wstring(c.text));
}

TEST(Translate, LanguageWithoutCatalogueOrMissingFolderKeepsEnglish)
{
    TwSetUILocale("en", "ArdoClient", ResourcesFolder());
    EXPECT_EQ(TwTranslate(L"Cancel"), L"Cancel");

    ardotest::TempDir empty;
    // A missing folder raises no error; the texts simply stay English.
    TwSetUILocale("es", "ArdoClient", empty / "missing");
    EXPECT_EQ(TwTranslate(L"Cancel"), L"Cancel");
}

TEST(Translate, ExplicitLocaleArgumentIsUsed)
{
    // This is a copy, so replacing TwUILocale on the next line leaves it as it was.
    const std::locale english = TwUILocale;
    TwSetUILocale("es", "ArdoClient", ResourcesFolder());
    EXPECT_EQ(TwTranslate(L"Close", english), L"Close");
    EXPECT_EQ(TwTranslate(L"Close", TwUILocale), L"Cerrar");
}

TEST(RoundPercent, HundredthsOfAPercentRoundedHalfAwayFromZero)
{
    // The result is value / total x 10000, rounded: 1 of 3 is 3333.33 and gives 3333, 2 of 3 is
    // 6666.67 and gives 6667. A total of 0 gives 0 instead of dividing.
    const struct {
        double value, total;
        int expected;
    } cases[] = {
        {25, 200, 1250}, {1, 3, 3333}, {2, 3, 6667}, {-1, 8, -1250}, {-1, 3, -3333},
        {0, 5, 0}, {200, 200, 10000}, {1, 8000, 1} /* 1.25 hundredths */, {-3, 8000, -4} /* -3.75 */,
        {5, 0, 0} /* no total */,
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwRoundPercent(c.value, c.total), c.expected) << c.value << " of " << c.total;
}
