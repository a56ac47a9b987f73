// The attribute base and the value conventions every family shares.

#include "StylesFixture.h"

#include "TwAttrValues.h"
#include "IClipboard.h"
#include "PMString.h"
#include "TwCharAttributes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// An attribute whose current value the test sets.
class PlainAttr final : public TwKeyedAttr {
public:
    explicit PlainAttr(TwStyle* style) : TwKeyedAttr(style, L"PLAIN") {}
    // Puts the value straight into the field that the base class compares when writing, so the
    // tests need no text from which to read it.
    void SetCurrent(const std::wstring& value) { fCurrentValue = value; }
};

class AttributeBaseTest : public StylesTest {};

}  // namespace

TEST_F(AttributeBaseTest, OnlyChangedValuesAreWritten)
{
    TwStyle style(fDocument.get());
    PlainAttr attribute(&style);
    // Each step may reset the attribute, then sets the current value and says whether Write should
    // produce an instruction.
    struct Step {
        const wchar_t* current;
        bool reset;
        bool written;
    };
    // The second "a" is not written because it repeats the last one, and an empty value is not
    // written at all. After a reset the attribute has forgotten what it wrote, so "b" is written
    // again, but a reset does not make an empty value worth writing.
    const Step steps[] = {
        {L"", false, false},  {L"a", false, true}, {L"a", false, false}, {L"b", false, true},
        {L"", false, false},  {L"b", true, true},  {L"", true, false},
    };
    for (const Step& s : steps) {
        // The reset comes before the value is set, so that the step tests a fresh attribute
        // holding that value.
        if (s.reset)
            attribute.Reset();
        attribute.SetCurrent(s.current);
        EXPECT_EQ(attribute.Write(0, fXml, fElement), s.written) << std::string(s.current, s.current + wcslen(s.current));
        // The instructions are taken away after every step, so each count covers one step only.
        const auto written = TakeInstructions();
        EXPECT_EQ(written.size(), s.written ? 1u : 0u);
        if (s.written) {
            EXPECT_EQ(written[0], Instruction(L"PLAIN", s.current));
        }
    }
}

TEST_F(AttributeBaseTest, ValuesAreTakenByTheExactKeyUntilReset)
{
    TwStyle style(fDocument.get());
    PlainAttr attribute(&style);
    // An empty list offers nothing to take, and Apply says so by returning false.
    EXPECT_FALSE(attribute.Apply(std::make_shared<AttributeBossList>()));
    // Keys are case sensitive: the attribute answers to "PLAIN", and a refused key must leave it
    // unset.
    EXPECT_FALSE(attribute.SetValueForKey(L"plain", L"1"));
    EXPECT_FALSE(attribute.IsSet());
    EXPECT_TRUE(attribute.SetValueForKey(L"PLAIN", L"1"));
    EXPECT_TRUE(attribute.IsSet());
    EXPECT_EQ(attribute.GetValue(), L"1");
    attribute.Reset();
    EXPECT_FALSE(attribute.IsSet());
    EXPECT_EQ(attribute.GetValue(), L"");
}

TEST_F(AttributeBaseTest, AStyleOffersAKeyToItsAttributesInOrder)
{
    TestStyle style(fDocument.get(), TwMakeCharacterAttributes);
    // The addresses are compared: the lookup returns the style's own attribute object, here the
    // second in the list, so a value set through it changes the style.
    EXPECT_EQ(style.FindAttribute(L"CFONTSTYLE"), style.GetAttributes()[1].get());
    EXPECT_EQ(style.FindAttribute(L"NOKEY"), nullptr);
    EXPECT_FALSE(style.SetValueForKey(L"NOKEY", L"1"));
    // The return value tells whether some attribute took the key; the next line checks that it was
    // the one with that key.
    EXPECT_TRUE(style.SetValueForKey(L"CFONTSIZE", L"9"));
    EXPECT_EQ(style.FindAttribute(L"CFONTSIZE")->GetValue(), L"9");
}

TEST_F(AttributeBaseTest, TheDocumentIsTheStylesElseTheActiveContexts)
{
    TwStyle withSource(fDocument.get());
    PlainAttr attribute(&withSource);
    EXPECT_EQ(attribute.GetDocument(), fDocument.get());
    TwStyle without(nullptr);
    PlainAttr fallback(&without);
    // The two getters differ on purpose here: GetStyleDocument reports only the style's own
    // document, which is null, while GetDocument falls back to the one in front.
    EXPECT_EQ(fallback.GetStyleDocument(), nullptr);
    IActiveContext* context = GetActiveContext();
    ASSERT_NE(context, nullptr);
    InterfacePtr<IDocument> front(context->GetContextDocument(), IID_IDOCUMENT);
    EXPECT_EQ(fallback.GetDocument(), front.get());
}

TEST_F(AttributeBaseTest, SwatchesAreResolvedByUIDWhileItNamesTheColour)
{
    TwStyle style(fDocument.get());
    PlainAttr attribute(&style);
    const UID green = Swatch("Green", 0, 1, 0);
    const UID blue = Swatch("Blue", 0, 0, 1);
    const std::wstring greenId = std::to_wstring(green.Get());
    // The UID and the colour agree, so the UID decides. In the next line the UID still names green
    // but the colour says blue, and the colour wins.
    EXPECT_EQ(attribute.ResolveSwatch(greenId, L"#00FF00"), green);
    EXPECT_EQ(attribute.ResolveSwatch(greenId, L"#0000FF"), blue);
    // Blanks around the number are accepted. 0 names no swatch, so the search goes by colour
    // alone.
    EXPECT_EQ(attribute.ResolveSwatch(L" 0 ", L"#0000FF"), blue);
    // No swatch has this colour, and the existing green one is not offered as a substitute.
    EXPECT_EQ(attribute.ResolveSwatch(greenId, L"#ABCDEF"), kInvalidUID);
    // Text that is no number throws, even though the colour alone would have found the swatch.
    EXPECT_THROW(attribute.ResolveSwatch(L"green", L"#00FF00"), std::bad_cast);
    // An object that is no colour reads as "#000000" but is never taken.
    const UID black = attribute.FindSwatchByColorName(L"#000000");
    EXPECT_NE(black, kInvalidUID);
    // The story's UID exists in the document but belongs to no colour; the result must be the real
    // black swatch. The next line does the same with a UID that is not in use.
    EXPECT_EQ(attribute.ResolveSwatch(std::to_wstring(fStory.Get()), L"#000000"), black);
    EXPECT_EQ(attribute.ResolveSwatch(L"999999", L"#000000"), black);
    EXPECT_EQ(TwAttributes::FindSwatchInDocument(UIDRef::gNull, L"#00FF00"), kInvalidUID);
}

TEST_F(AttributeBaseTest, ASwatchFoundByItsColourIsTakenAgainOnlyWhileItStillIsThatColour)
{
    TwStyle style(fDocument.get());
    PlainAttr attribute(&style);
    const UID green = Swatch("Green", 0, 1, 0);
    EXPECT_EQ(attribute.FindSwatchByColorName(L"#00FF00"), green);
    // Asked twice so that an answer remembered from the first search is covered as well.
    EXPECT_EQ(attribute.FindSwatchByColorName(L"#00FF00"), green);
    // The swatch turns red: it no longer answers for green, and a green
    // swatch made since is found.
    {
        InterfacePtr<IColorData> colour(fDb, green, IID_ICOLORDATA);
        ASSERT_TRUE(colour);
        // The colour is changed through the host's interface and the attribute is not told, while
        // the UID stays the same. A remembered UID must therefore be compared with its present
        // colour before it is returned.
        colour->SetColor(colour->GetColorSpace(), {1, 0, 0});
    }
    EXPECT_EQ(attribute.FindSwatchByColorName(L"#00FF00"), kInvalidUID);
    EXPECT_EQ(attribute.FindSwatchByColorName(L"#FF0000"), green);
    const UID another = Swatch("Lime", 0, 1, 0);
    EXPECT_EQ(attribute.FindSwatchByColorName(L"#00FF00"), another);
}

TEST_F(AttributeBaseTest, AttributesAddedToAStyleTakeItsTextAtTheNextSetting)
{
    TwStyle style(fDocument.get());
    std::vector<std::unique_ptr<TwAttributes>> first;
    first.push_back(std::make_unique<PlainAttr>(&style));
    style.AddAttributes(std::move(first));
    style.SetHostObject(fText.get());
    std::vector<std::unique_ptr<TwAttributes>> later;
    later.push_back(std::make_unique<PlainAttr>(&style));
    style.AddAttributes(std::move(later));
    // The text is the same as in the first call, but the attribute added since has not received
    // it. Skipping the call because the object is unchanged would leave that attribute without a
    // host.
    style.SetHostObject(fText.get());
    for (const auto& attribute : style.GetAttributes())
        EXPECT_EQ(attribute->GetHostObject(), fText.get());
    // Null has to be passed on as well, or the attributes would keep pointing to a text that the
    // style has let go.
    style.SetHostObject(nullptr);
    for (const auto& attribute : style.GetAttributes())
        EXPECT_EQ(attribute->GetHostObject(), nullptr);
}

TEST(AttributeValues, FieldsAndNumbers)
{
    // This split drops empty fields, so positions are lost; TwSplitAllFields below keeps them and
    // gives one empty field even for empty text.
    EXPECT_EQ(TwSplitFields(L"a::b:"), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_TRUE(TwSplitFields(L":::").empty());
    EXPECT_TRUE(TwSplitFields(L"").empty());
    // By place: every field kept, a backslash no different from any other
    // character.
    EXPECT_EQ(TwSplitAllFields(L"a::b\\:c:"), (std::vector<std::wstring>{L"a", L"", L"b\\", L"c", L""}));
    EXPECT_EQ(TwSplitAllFields(L""), std::vector<std::wstring>{L""});
    // The colon separates fields, so one inside a name is replaced by an underscore.
    EXPECT_EQ(TwFieldName(L"Heads: big"), L"Heads_ big");
    EXPECT_EQ(TwRealText(50.0), L"50");
    EXPECT_EQ(TwRealText(0.1), L"0.1");
    // Every number as the host's strings write it.
    for (double value : std::initializer_list<double>{0.0, -0.0, 1e-7, -2.5, 123456789.125, 1.0 / 3, 1e300, -1e-300,
                                                     HUGE_VAL, -HUGE_VAL, NAN}) {
        PMString host;
        // The host's own conversion supplies the expected text, including for infinities, NaN and
        // negative zero, so no format is written down here.
        host.AppendNumber(value, -1);
        EXPECT_EQ(TwRealText(value), host.GetWideString()) << value;
    }
    // -9999 stands for "auto" and is compared with a small tolerance, because the value may come
    // out of a calculation.
    EXPECT_EQ(TwRealOrAuto(-9999.000000001), L"auto");
    EXPECT_EQ(TwTintText(100.1), L"100");
    // 100.1 is cut to 100 and a negative tint becomes 100, but an excess of only a billionth is
    // left alone and shows in the text.
    EXPECT_EQ(TwTintText(100.000000001), L"100.000000001");
    EXPECT_EQ(TwTintText(-1), L"100");
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int, and
    // the list needs elements of a single type.
    for (int32_t n : {0, 7, -42, 2147483647, -2147483647 - 1})
        EXPECT_EQ(TwIntText(n), std::to_wstring(n));
    EXPECT_EQ(TwReadInt(L" 12 "), 12);
    // Blanks are allowed around a number but not inside it, and the whole text has to be used up:
    // a fraction, a unit or a second sign throws.
    for (const wchar_t* bad : {L"", L"1.5", L"12pt", L"1 2", L"--1"})
        EXPECT_THROW(TwReadInt(bad), std::bad_cast);
    EXPECT_DOUBLE_EQ(TwReadReal(L"\t8.5 "), 8.5);
    EXPECT_THROW(TwReadReal(L"8,5"), std::bad_cast);
}

TEST(AttributeValues, NumbersReadExactlyAsTheCLibraryReadsThem)
{
    // Plain digits are read without a stream; the value must be the
    // correctly rounded one all the same, and the limits and oddities stay.
    for (const char* text : {"0", "-0", "7", "-12.75", "0.1", "0.3", "100", "99999.99999", "123456789012.345",
                             "0.000000000000001", "999999999999999", "1.", "+5", "1e3", "  2.5", "-.5",
                             "1234567890123456.7"}) {
        SCOPED_TRACE(text);
        const std::wstring wide(text, text + std::strlen(text));
        // The C library's result is the measure, compared for equality without tolerance, so an
        // error in the last bit fails.
        const double expected = std::strtod(text, nullptr);
        EXPECT_EQ(TwReadReal(wide), expected);
        // Needed for "-0": negative and positive zero compare equal, so the sign has to be checked
        // on its own.
        EXPECT_EQ(std::signbit(TwReadReal(wide)), std::signbit(expected));
    }
    struct IntCase {
        const wchar_t* text;
        int64_t value;  // 1 << 40: no number
    };
    // This marker lies outside the 32-bit range, so it cannot be confused with a number that a
    // case expects to read.
    constexpr int64_t kBad = int64_t(1) << 40;
    // Both ends of the int range are accepted and one past the upper end is refused. A leading
    // plus is allowed, but a trailing point, a lone minus or a letter after the digits is not.
    const IntCase ints[] = {{L"0", 0},           {L"-7", -7},          {L"999999999", 999999999},
                            {L"2147483647", 2147483647}, {L"-2147483648", -2147483648LL}, {L"2147483648", kBad},
                            {L"+5", 5},          {L"5.", kBad},        {L"-", kBad},
                            {L"12a", kBad}};
    for (const IntCase& c : ints) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        if (c.value == kBad)
            EXPECT_THROW(TwLexicalCastToInt(c.text, "C"), std::bad_cast);
        else
            EXPECT_EQ(TwLexicalCastToInt(c.text, "C"), c.value);
    }
}
