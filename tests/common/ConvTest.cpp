/*
 * Pins down the conversions between wide, narrow and UTF-16 text. The TwUTF8Conv cases pass a mode
 * number to one-off calls and to a holder object that keeps its last result; the TwUCSConv cases
 * compare UTF-16 units, lengths and in one place the pointer itself. The wide literals count on a
 * 32-bit wchar_t, in which an emoji is a single character.
 */
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

std::string Narrow(const std::wstring& text, int mode) { return TwUTF8Conv::Narrow(text, mode); }
std::wstring Wide(const std::string& text, int mode) { return TwUTF8Conv::Wide(text, mode); }

}  // namespace

TEST(TwUTF8Conv, RoundTripsEachMode)
{
    struct Case {
        int mode;
        std::wstring wide;
        std::string narrow;
    };
    // The same é comes out as C3 A9, E9 or 8E depending on the mode, so a mix-up shows. Rows are
    // checked in both directions and so need characters their set can hold.
    const std::vector<Case> cases = {
        {0, L"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        {1, L"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        {7, L"caf\u00e9", "caf\xc3\xa9"},  // unknown modes are UTF-8
        {2, L"\u00e9\u00ff", "\xe9\xff"},
        {3, L"\u00e9\u2122", "\x8e\xaa"},  // Mac OS Roman
        {4, L"\u20ac\u2019", "\x80\x92"},  // WINDOWS-1252
        {0, L"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(c.wide, c.mode), c.narrow) << "mode " << c.mode;
        EXPECT_EQ(Wide(c.narrow, c.mode), c.wide) << "mode " << c.mode;
    }
}

TEST(TwUTF8Conv, InvalidNarrowTextIsReadAsLatin1)
{
    EXPECT_EQ(Wide("caf\xe9", 0), L"caf\u00e9");
    EXPECT_EQ(Wide("\xff\xfe", 1), L"\u00ff\u00fe");
}

TEST(TwUTF8Conv, CharactersBeyondTheBasicPlaneConvertBothWays)
{
    const std::string utf8 = "\xf0\x9f\x98\x80";  // U+1F600
    EXPECT_EQ(Wide(utf8, 0), L"\U0001F600");
    EXPECT_EQ(Narrow(L"\U0001F600", 0), utf8);
}

TEST(TwUTF8Conv, TextsOfAnyLengthConvert)
{
    // A euro sign takes three UTF-8 bytes, so the 10000 characters below become 30000 bytes; a
    // buffer sized by the character count would be too small.
    EXPECT_EQ(Narrow(L"\u20ac\u20ac", 0), "\xe2\x82\xac\xe2\x82\xac");
    EXPECT_EQ(Narrow(L"\u20ac\u20ac\u20ac", 0), "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac");
    const std::wstring many(10000, L'\u20ac');
    EXPECT_EQ(Wide(Narrow(many, 0), 0), many);
}

TEST(TwUTF8Conv, CharactersMissingFromTheTargetSetFail)
{
    // One character without a counterpart empties the whole result: below, the a before U+4E2D is
    // lost too. The result is an empty text, not a null pointer.
    TwUTF8Conv latin1(L"\u20ac", 2);
    ASSERT_NE(latin1.GetNarrow(), nullptr);
    EXPECT_STREQ(latin1.GetNarrow(), "");
    EXPECT_EQ(Narrow(L"a\u4e2d", 4), "");
}

TEST(TwUTF8Conv, NullTextsGiveEmptySides)
{
    // The casts pick the constructor; a bare nullptr would fit both pointer types.
    TwUTF8Conv fromNarrow(static_cast<const char*>(nullptr), 0);
    EXPECT_STREQ(fromNarrow.GetWide(), L"");
    TwUTF8Conv fromWide(static_cast<const wchar_t*>(nullptr), 0);
    EXPECT_STREQ(fromWide.GetNarrow(), "");
}

TEST(TwUTF8Conv, ToWideReplacesTheEarlierResult)
{
    TwUTF8Conv holder(0);
    // With a mode alone there is no result yet, and that is a null pointer, unlike the empty text
    // after a null input.
    EXPECT_EQ(holder.GetWide(), nullptr);
    EXPECT_STREQ(holder.ToWide("first"), L"first");
    EXPECT_STREQ(holder.ToWide("se\xc3\xb1or"), L"se\u00f1or");
    EXPECT_STREQ(holder.GetWide(), L"se\u00f1or");
    // No second attempt as ISO_8859-1.
    EXPECT_STREQ(holder.ToWide("caf\xe9"), L"");
}

TEST(TwUTF8Conv, ThreadsConvertAtOnce)
{
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed, and the counts are read after
    // the joins.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            // Even threads use mode 4, so the text has to stay within WINDOWS-1252 to survive the
            // round trip.
            const std::wstring text = L"caf\u00e9 \u20ac " + std::to_wstring(t);
            for (int i = 0; i < 2000; ++i) {
                if (Wide(Narrow(text, t % 2 ? 0 : 4), t % 2 ? 0 : 4) != text)
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

TEST(TwUCSConv, GivesUtf16ForEachInput)
{
    TwUCSConv fromWide(std::wstring(L"a\u00e9\U0001F600"));
    EXPECT_EQ(std::u16string(fromWide.GetText()), u"a\u00e9\U0001F600");
    EXPECT_EQ(fromWide.GetLength(), 4u);  // the emoji takes a surrogate pair

    TwUCSConv fromNarrow("caf\xc3\xa9");
    EXPECT_EQ(std::u16string(fromNarrow.GetText()), u"caf\u00e9");
    // Plain ASCII (every control and printable byte) takes the short way.
    std::string ascii;
    // Starts at 1, since a zero byte would end the C string.
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    TwUCSConv fromAscii(ascii.c_str());
    EXPECT_EQ(std::u16string(fromAscii.GetText()), std::u16string(ascii.begin(), ascii.end()));
    TwUCSConv fromEmpty("");
    EXPECT_EQ(fromEmpty.GetLength(), 0u);

    TwUCSConv fromNullNarrow(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNullNarrow.GetLength(), 0u);
    TwUCSConv fromNullXml(static_cast<const XMLCh*>(nullptr));
    EXPECT_EQ(fromNullXml.GetLength(), 0u);

    const XMLCh text[] = {u'x', u'y', 0};
    TwUCSConv fromXml(text);
    // Compares addresses, not contents: text that is UTF-16 already is handed through without a
    // copy, so it must outlive the holder.
    EXPECT_EQ(fromXml.GetText(), text);

    EXPECT_EQ(TwUCSConv::ToWString(fromWide.GetText()), L"a\u00e9\U0001F600");

    // Plain text is copied as it stands; a surrogate without its partner
    // becomes the replacement character, wherever it stands.
    const struct {
        std::u16string units;
        std::wstring wide;
    } kCases[] = {
        {u"", L""},
        {u"plain \u00e9\uFFFF", L"plain \u00e9\uFFFF"},
        {std::u16string{u'a', 0xD83D, 0xDE00}, L"a\U0001F600"},
        {std::u16string{0xD83D}, L"\uFFFD"},
        {std::u16string{0xD83D, u'b'}, L"\uFFFDb"},
        {std::u16string{u'c', 0xDE00, u'd'}, L"c\uFFFDd"},
        {std::u16string{0xDE00, 0xD83D}, L"\uFFFD\uFFFD"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(TwUCSConv::ToWString(c.units.c_str()), c.wide);
}

TEST(TwUCSConv, ShortAndLongTextsGiveTheSameUnits)
{
    // Short texts are converted within the holder, longer ones into a
    // buffer of its own: lengths around that edge, with a character beyond
    // the basic plane and one that is no character at either end.
    for (size_t length : {0u, 1u, 62u, 63u, 64u, 65u, 200u}) {
        // 0x110000 is one past the last Unicode code point and turns into a single U+FFFD, while
        // the emoji adds two units: 63 x's followed by it make 65.
        for (const std::wstring& tail : {std::wstring(), std::wstring(L"😀"),
                                         std::wstring(1, static_cast<wchar_t>(0x110000))}) {
            std::wstring wide(length, L'x');
            wide += tail;
            std::u16string expected(length, u'x');
            if (tail == L"😀")
                expected += u"😀";
            else if (!tail.empty())
                expected += u'\uFFFD';
            // The temporary holder lives to the end of the full expression, long enough for
            // u16string to copy its text.
            EXPECT_EQ(std::u16string(TwUCSConv(wide).GetText()), expected) << length;
            EXPECT_EQ(std::u16string(TwUCSConv(wide.c_str()).GetText()), expected) << length;
            const std::string narrow = Narrow(wide.substr(0, length), 0);
            EXPECT_EQ(std::u16string(TwUCSConv(narrow.c_str()).GetText()), std::u16string(length, u'x')) << length;
        }
    }
    EXPECT_EQ(TwUCSConv(static_cast<const wchar_t*>(nullptr)).GetLength(), 0u);
}
