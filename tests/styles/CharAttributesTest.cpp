// The character attributes: what each key writes from the runs, what it
// adds to an attribute list from a value, and that what is written reads
// back to the same formatting.

#include "StylesFixture.h"

#include "ILanguages.h"
#include "TwAttrValues.h"
#include "TwCharAttributes.h"

#include <typeinfo>

namespace {

// Fixes the character attribute factory, the character strand and a range of six characters, so
// that a test names only a key and a value. Chars() gives a style that writes text from the runs,
// Apply() turns text into an attribute list without touching a run, and RoundTrip() joins both
// directions. The tests then check attributes by their numeric class IDs, so a grammar change that
// still round-trips is caught by the stored values.
class CharAttributesTest : public StylesTest {
protected:
    std::unique_ptr<TestStyle> Chars() { return MakeStyle(TwMakeCharacterAttributes); }
    AttributeBossList Apply(const std::wstring& key, const std::wstring& value)
    {
        return Applied(TwMakeCharacterAttributes, key, value);
    }
    // The first string is what the formatted run at kFirst writes, the second what is written
    // again once that text has been applied at kSecond. The base call has to be qualified, because
    // this one-argument overload hides the base class's function of the same name.
    std::pair<std::wstring, std::wstring> RoundTrip(const std::wstring& key)
    {
        return StylesTest::RoundTrip(TwMakeCharacterAttributes, key, kFirst, kSecond, 6, kCharAttrStrandBoss);
    }
};

}  // namespace

TEST_F(CharAttributesTest, SimpleKeysWriteTheirGrammarAndReadBack)
{
    struct Case {
        const wchar_t* key;
        // A function pointer rather than a finished attribute: each captureless lambda runs only
        // when its case is reached, so every case formats with a newly made object.
        IPMUnknown* (*make)();
        const wchar_t* written;
        const wchar_t* again = nullptr;  // when it differs from what was written
    };
    const Case cases[] = {
        {L"CFONTSIZE", [] { return Real(6915, 10.5); }, L"10.5"},
        {L"CLEADING", [] { return Real(6939, 14); }, L"14"},
        {L"CLEADING", [] { return Real(6939, -9999); }, L"auto"},
        // Written negated, applied as it reads.
        {L"CBLSHIFT", [] { return Real(6928, 3); }, L"-3", L"3"},
        {L"CHSCALE", [] { return Real(6918, 1); }, L"100"},
        {L"CHSCALE", [] { return Real(6918, -9999); }, L"auto"},
        {L"CVSCALE", [] { return Real(6933, 0.5); }, L"50"},
        {L"CTRACKING", [] { return Real(6923, 0.25); }, L"25"},
        {L"CSCRIPT", [] { return Int(6972, 1); }, L"superscript"},
        {L"CSCRIPT", [] { return Int(6972, 2); }, L"subscript"},
        {L"CSCRIPT", [] { return Int(6972, 0); }, L"none"},
        {L"CCAP", [] { return Int(6929, 2); }, L"small_lowercase"},
        {L"CCAP", [] { return Int(6929, 3); }, L"small_everything"},
        {L"CLIGATURE", [] { return Bool(6920, true); }, L"on"},
        {L"CNOBREAK", [] { return Bool(6948, false); }, L"off"},
        {L"CKERNING", [] { return Real(6931, 0.05); }, nullptr},
    };
    // Formatting from earlier cases stays on the run. That does no harm, because each case sets
    // the attribute its own key is written from before it reads that key.
    for (const Case& c : cases) {
        // Narrows the key character by character for the failure message, which works only while
        // the keys are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.key, c.key + wcslen(c.key)));
        Format(kFirst, 6, {c.make()});
        // A null expectation means the run is formatted but no text is compared. Kerning text also
        // needs a method, which KerningAmountsAndMethods sets.
        if (c.written == nullptr)
            continue;
        const auto [written, again] = RoundTrip(c.key);
        // One side is a std::wstring, so the characters are compared and not the pointers.
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(again, c.again != nullptr ? c.again : c.written);
    }
}

TEST_F(CharAttributesTest, ValuesAreAppliedByTheGrammar)
{
    // The sign is kept here although writing negates it. A stored 3 writes "-3", that applies as
    // -3, and -3 writes "3", which is why the baseline case of the table above has a different
    // second text.
    EXPECT_DOUBLE_EQ(RealIn(Apply(L"CBLSHIFT", L"-3"), 6928), -3);
    // Scales are percentages in the text and fractions in the attribute: "100" gives 1, as 0.5 is
    // written "50".
    EXPECT_DOUBLE_EQ(RealIn(Apply(L"CHSCALE", L"100"), 6918), 1);
    // The word stands for the stored value -9999, which must not go through the percent conversion
    // in either direction.
    EXPECT_DOUBLE_EQ(RealIn(Apply(L"CHSCALE", L"auto"), 6918), -9999);
    EXPECT_DOUBLE_EQ(RealIn(Apply(L"CLEADING", L"auto"), 6939), -9999);
    // Blanks around a number are accepted, but a blank inside it ("1 2") is among the values
    // refused below.
    EXPECT_DOUBLE_EQ(RealIn(Apply(L"CFONTSIZE", L" 12.5 "), 6915), 12.5);
    EXPECT_EQ(IntIn(Apply(L"CSCRIPT", L"subscript"), 6972), 2);
    EXPECT_EQ(IntIn(Apply(L"CSCRIPT", L"superscript"), 6972), 1);
    // Words are matched with their case. An unknown word does not throw; it gives 0, the value
    // that is written "none".
    EXPECT_EQ(IntIn(Apply(L"CSCRIPT", L"Superscript"), 6972), 0);
    EXPECT_EQ(IntIn(Apply(L"CCAP", L"loud"), 6929), 0);
    // "ON" is not "on", so the attribute is still added but holds false. The pointer is asserted
    // first because the next check calls through it.
    InterfacePtr<ITextAttrBoolean> ligature(ValueIn<ITextAttrBoolean>(Apply(L"CLIGATURE", L"ON"), 6920));
    ASSERT_TRUE(ligature);
    EXPECT_FALSE(ligature->Get());
    // Unlike words, numbers have no fallback: a trailing unit, an empty value, two numbers or
    // plain letters all throw instead of applying a partial result.
    for (const wchar_t* bad : {L"12pt", L"", L"1 2", L"x"})
        EXPECT_THROW(Apply(L"CFONTSIZE", bad), std::bad_cast) << std::string(bad, bad + wcslen(bad));
    // Names are applied by the styles, not as attributes.
    TwStyle owner(fDocument.get());
    TwCStyleNameAttr name(&owner);
    EXPECT_TRUE(name.SetValueForKey(L"CSTYLENAME", L"Emphasis"));
    auto list = std::make_shared<AttributeBossList>();
    // The key was accepted above, yet Apply reports false and leaves the list empty. A caller must
    // therefore not take a true from SetValueForKey as a sign that an attribute will follow.
    EXPECT_FALSE(name.Apply(list));
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(CharAttributesTest, KerningAmountsAndMethods)
{
    struct Case {
        double amount;
        int32_t method;
        const wchar_t* written;
        // The amount expected after reading, kept apart from the one formatted because two stored
        // amounts share the word "auto".
        double applied;
    };
    // Amounts are written in thousandths, so 0.05 becomes 50. Both -9999 and 100000000 are written
    // "auto", and "auto" reads as 100000000, so -9999 does not come back as itself.
    const Case cases[] = {
        {0.05, 79875, L"50:optical", 0.05},
        {0.05, 15972, L"50:metrics", 0.05},
        {-9999, 79875, L"auto:optical", 100000000},
        {100000000, 15972, L"auto:metrics", 100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        Format(kFirst, 6, {Real(6931, c.amount), Int(6919, c.method)});
        auto style = Chars();
        EXPECT_EQ(Written(*style, kFirst, L"CKERNING"), c.written);
        // Applies the expected text rather than the written one, so the reading side is checked
        // even when the writing side has failed.
        const AttributeBossList list = Apply(L"CKERNING", c.written);
        EXPECT_DOUBLE_EQ(RealIn(list, 6931), c.applied);
        EXPECT_EQ(IntIn(list, 6919), c.method);
    }
    // The method may be left out and then becomes 15972, the one written "metrics".
    EXPECT_EQ(IntIn(Apply(L"CKERNING", L"12"), 6919), 15972);
    // The amount may not be left out: the first field has to be a number or "auto", so a method
    // alone throws.
    EXPECT_THROW(Apply(L"CKERNING", L"optical"), std::bad_cast);
    EXPECT_THROW(Apply(L"CKERNING", L""), std::bad_cast);
}

TEST_F(CharAttributesTest, FontInstructionsComeBoldItalicStyle)
{
    const UID family = HostLayout::FontFamily(fDb, PMString("DejaVu Sans"));
    Format(kFirst, 6, {Uid(6955, family), TextAttr(6914, L"Bold Oblique")});
    // The same object serves all three writes below, because it remembers what it last wrote and
    // the test is about what it leaves out the next time.
    auto style = Chars();
    // Bold and italic are derived from the style name, and "Oblique" counts as italic. The order
    // matters to this test: family, bold, italic, then the full style name.
    const std::vector<Instruction> expected = {{L"CFONTFACE", L"DejaVu Sans"},
                                               {L"CBOLD", L"on"},
                                               {L"CITALIC", L"on"},
                                               {L"CFONTSTYLE", L"Bold Oblique"}};
    auto written = Write(*style, kFirst);
    // A first write also brings other keys after the font ones, so only the leading part is
    // compared. Taking the minimum keeps a short result short instead of padding it with empty
    // instructions.
    written.resize(std::min(written.size(), expected.size()));
    EXPECT_EQ(written, expected);
    // Only the style changes: both names again, bold and italic only as
    // they change.
    Format(kSecond, 6, {Uid(6955, family), TextAttr(6914, L"Bold")});
    const std::vector<Instruction> next = {{L"CFONTFACE", L"DejaVu Sans"},
                                           {L"CITALIC", L"off"},
                                           {L"CFONTSTYLE", L"Bold"}};
    // Compared whole, without trimming: a change of style alone must write nothing besides these
    // three. CBOLD is missing since both runs are bold, while italic goes from on to off.
    EXPECT_EQ(Write(*style, kSecond), next);
    // After a reset the names are written again, bold and italic only when
    // they change.
    style->Reset();
    // The run is the one written last, so bold is still on and italic still off. Their absence
    // shows that Reset() forgets the names but keeps these two states.
    const std::vector<Instruction> reset = {{L"CFONTFACE", L"DejaVu Sans"}, {L"CFONTSTYLE", L"Bold"}};
    auto afterReset = Write(*style, kSecond);
    afterReset.resize(std::min(afterReset.size(), reset.size()));
    EXPECT_EQ(afterReset, reset);
}

TEST_F(CharAttributesTest, AFontReadsBackToItsFamilyEvenWhenNotInstalled)
{
    for (const wchar_t* family : {L"DejaVu Sans", L"No Such Family"}) {
        // Family and style are both set on one object before the single Apply. The list is
        // returned by value so that it outlives the style that filled it.
        const AttributeBossList list = [&] {
            auto style = MakeStyle(TwMakeCharacterAttributes);
            style->SetValueForKey(L"CFONTFACE", family);
            style->SetValueForKey(L"CFONTSTYLE", L"Book");
            auto out = std::make_shared<AttributeBossList>();
            fDb->BeginTransaction();
            style->Apply(out);
            fDb->EndTransaction();
            return *out;
        }();
        InterfacePtr<ITextAttrUID> uid(ValueIn<ITextAttrUID>(list, 6955));
        ASSERT_TRUE(uid);
        // The attribute carries only a UID, so the name is looked up through the document's
        // database. Even for "No Such Family" that UID has to lead to an object bearing the
        // requested name.
        InterfacePtr<IFontFamilyName> name(fDb, uid->Get(), IID_IFONTFAMILYNAME);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetFamilyName().GetWideString(), family);
        InterfacePtr<ITextAttrString> styleName(ValueIn<ITextAttrString>(list, 6914));
        ASSERT_TRUE(styleName);
        EXPECT_EQ(styleName->Get().GetWideString(), L"Book");
    }
}

TEST_F(CharAttributesTest, ColourForms)
{
    const UID red = Swatch("Red", 1, 0, 0);
    // A second swatch with the same components, made after the first, lets the search by colour
    // show which of two equal swatches it picks.
    const UID other = Swatch("Also red", 1, 0, 0);
    const std::wstring uid = std::to_wstring(red.Get());
    struct Case {
        UID color;
        double tint;
        std::wstring written;
    };
    // The form is colour, decimal swatch UID, tint. Tints of -1 and 120 lie outside the range and
    // are written as 100, while -9999 is written "auto". Without a swatch the colour and UID
    // fields vanish altogether, leaving "30" and not "::30".
    const Case cases[] = {
        {red, 50, L"#FF0000:" + uid + L":50"},
        {red, -9999, L"#FF0000:" + uid + L":auto"},
        {red, -1, L"#FF0000:" + uid + L":100"},
        {red, 120, L"#FF0000:" + uid + L":100"},
        {kInvalidUID, 30, L"30"},
        {kInvalidUID, -9999, L"auto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.written.begin(), c.written.end()));
        Format(kFirst, 6, {Uid(6913, c.color), Real(6978, c.tint)});
        const auto [written, again] = RoundTrip(L"CCOLOR");
        EXPECT_EQ(written, c.written);
        if (c.color != kInvalidUID) {  // else the paragraph's colour shows again
            EXPECT_EQ(again, c.written);
        }
    }
    // A value without colour is the tint alone, whatever its form.
    AttributeBossList tintOnly = Apply(L"CCOLOR", L"12.5");
    EXPECT_FALSE(tintOnly.ContainsClass(ClassID(6913)));
    EXPECT_DOUBLE_EQ(RealIn(tintOnly, 6978), 12.5);
    // A UID that no longer names that colour: the first swatch of it.
    AttributeBossList moved = Apply(L"CCOLOR", L"#FF0000:9999:40");
    InterfacePtr<ITextAttrUID> found(ValueIn<ITextAttrUID>(moved, 6913));
    ASSERT_TRUE(found);
    // UID 9999 does not name the swatch, so #FF0000 decides and the earlier of the two red
    // swatches is taken.
    EXPECT_EQ(found->Get(), red);
    EXPECT_NE(found->Get(), other);
    // No swatch of that colour: no colour, the tint still.
    AttributeBossList none = Apply(L"CCOLOR", L"#123456:9999");
    EXPECT_FALSE(none.ContainsClass(ClassID(6913)));
    // The value had no tint field, and a missing one is applied as 0 rather than left out of the
    // list.
    EXPECT_DOUBLE_EQ(RealIn(none, 6978), 0);
    // An outdated UID is tolerated, but a UID field that is no number throws.
    EXPECT_THROW(Apply(L"CCOLOR", L"#FF0000:red:40"), std::bad_cast);
}

TEST_F(CharAttributesTest, UnderlineAndStrikethrough)
{
    const UID blue = Swatch("Blue", 0, 0, 1);
    // One row of attribute IDs for each key, so that both kinds of line run through the same
    // checks. A wrong ID shared between the two would show up in the other row.
    struct Line {
        const wchar_t* key;
        uint32_t on, weight, offset, type, color, tint, overprint, gapTint, gapOverprint;
        // Tells how the switch is stored: as an integer for the underline, as a boolean for the
        // strikethrough.
        bool mode;
    };
    const Line lines[] = {
        {L"CUNDERLINE", 6954, 7060, 7057, 7061, 7053, 7059, 7058, 7056, 7055, true},
        {L"CSTRIKETHROUGH", 6973, 7070, 7066, 7069, 7062, 7068, 7067, 7065, 7064, false},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(testing::Message() << std::string(l.key, l.key + wcslen(l.key)));
        auto on = [&](bool value) { return l.mode ? ::Int(l.on, value ? 1 : 0) : Bool(l.on, value); };
        Format(kFirst, 6, {on(false)});
        EXPECT_EQ(RoundTrip(l.key), std::make_pair(std::wstring(L"off"), std::wstring(L"off")));
        Format(kFirst, 6,
               {on(true), ::Real(l.weight, 1.5), ::Real(l.offset, -9999), Pair(l.type, 7, 0), Uid(l.color, blue),
                ::Real(l.tint, 120), Bool(l.overprint, true), ::Real(l.gapTint, 40), Bool(l.gapOverprint, false)});
        const auto [written, again] = RoundTrip(l.key);
        // Read against the formatting: weight 1.5, offset -9999 as "auto", colour blue, tint 120
        // limited to 100, overprint 1, then the gap's colour, its tint 40 and overprint 0. No gap
        // colour was set, and the field still holds #000000.
        EXPECT_EQ(written, L"on:1.5:auto:0:#0000FF:100:1:#000000:40:0");
        EXPECT_EQ(again, L"on:1.5:auto:0:#000000:100:1:#000000:40:0");  // the text's colour: none is applied
        // No colour anywhere: an empty colour field, and the fields after it
        // are still read in their places.
        Format(kFirst, 6, {Uid(l.color, kInvalidUID), Uid(6913, kInvalidUID)});
        auto style = Chars();
        // The text's own colour was cleared as well, because the line's colour field falls back on
        // it and would not be empty otherwise.
        EXPECT_EQ(Written(*style, kFirst, l.key), L"on:1.5:auto:0::100:1:#000000:40:0");
        // The empty colour keeps its place. If it were dropped, 55 would be taken for the colour
        // and the following 0 for the tint.
        const AttributeBossList list = Apply(l.key, L"on:auto:auto:0::55:0:#000000:40:1");
        // Here "auto" adds no attribute at all, unlike CLEADING and CHSCALE, where the word is
        // applied as -9999.
        EXPECT_FALSE(list.ContainsClass(ClassID(l.weight)));
        EXPECT_FALSE(list.ContainsClass(ClassID(l.offset)));
        EXPECT_DOUBLE_EQ(RealIn(list, l.tint), 55);
        EXPECT_DOUBLE_EQ(RealIn(list, l.gapTint), 40);
        InterfacePtr<ITextAttrBoolean> overprint(ValueIn<ITextAttrBoolean>(list, l.overprint));
        InterfacePtr<ITextAttrBoolean> gapOverprint(ValueIn<ITextAttrBoolean>(list, l.gapOverprint));
        ASSERT_TRUE(overprint && gapOverprint);
        EXPECT_FALSE(overprint->Get());
        EXPECT_TRUE(gapOverprint->Get());
        EXPECT_THROW(Apply(l.key, L"on:thick:0:0:x:1:1:x:1:1"), std::bad_cast);
        // Anything but "on" switches the line off and adds nothing else.
        EXPECT_EQ(Apply(l.key, L"yes:1:2").CountBosses(), 1);
    }
}

TEST_F(CharAttributesTest, LanguagesByTheTableOrByName)
{
    // The list hangs on the document's root object. It is fetched once and asked again after each
    // apply, to see whether the document has gained the language.
    InterfacePtr<ILanguageList> documentLanguages(fDb, fDb->GetRootUID(), IID_ILANGUAGELIST);
    ASSERT_TRUE(documentLanguages);
    const UID english = documentLanguages->FindByID(0x010D);
    ASSERT_NE(english, kInvalidUID);
    Format(kFirst, 6, {Uid(6941, english)});
    EXPECT_EQ(RoundTrip(L"CLANGUAGE"), std::make_pair(std::wstring(L"en_US"), std::wstring(L"en_US")));

    // A language of the table the document lacks is copied from the
    // application's list; one outside the table is known by its name.
    struct Case {
        const wchar_t* value;
        int16_t id;
    };
    // The first two codes come from the table, in the table's own spelling; "Italian" is a plain
    // language name.
    for (const Case& c : {Case{L"fr_FR", 0x0112}, Case{L"pt_PO", 0x0120}, Case{L"Italian", 0x0115}}) {
        SCOPED_TRACE(testing::Message() << std::string(c.value, c.value + wcslen(c.value)));
        auto style = Chars();
        style->SetValueForKey(L"CLANGUAGE", c.value);
        auto list = std::make_shared<AttributeBossList>();
        style->Apply(list);
        InterfacePtr<ITextAttrUID> uid(ValueIn<ITextAttrUID>(*list, 6941));
        ASSERT_TRUE(uid);
        // Resolved through the document's database: a UID belonging to the application's list
        // would be of no use in the document.
        InterfacePtr<ILanguage> language(fDb, uid->Get(), IID_ILANGUAGE);
        ASSERT_TRUE(language);
        EXPECT_EQ(language->GetLanguageID(), c.id);
        // The language must now be found in the document's own list under the same UID, so it was
        // added there and not merely referred to.
        EXPECT_EQ(documentLanguages->FindByID(c.id), uid->Get());
        Format(kSecond, 6, *list);
        // Writing gives back the form that was read, a table code or a name, so both kinds survive
        // a round trip.
        EXPECT_EQ(Written(*style, kSecond, L"CLANGUAGE"), c.value);
    }
    // An unknown language is passed over without an exception, and the text keeps the language it
    // has.
    EXPECT_FALSE(Apply(L"CLANGUAGE", L"xx_XX").ContainsClass(ClassID(6941)));
}

TEST_F(CharAttributesTest, OpenTypeFeaturesOfAnyLength)
{
    // Packs four characters with the first in the lowest byte, so "liga" becomes 0x6167696C.
    auto tag = [](const char* t) {
        return static_cast<uint32_t>(t[0]) | static_cast<uint32_t>(t[1]) << 8 | static_cast<uint32_t>(t[2]) << 16 |
               static_cast<uint32_t>(t[3]) << 24;
    };
    // The second tag starts with a control character and must be left out of the text. The escape
    // ends after 01 because "x" is no hexadecimal digit, which leaves exactly four characters.
    OTFeatureList features = {{tag("liga"), 1}, {tag("\x01xxx"), 1}, {tag("smcp"), 1}};
    for (int i = 0; i < 300; ++i)
        features.push_back({tag("ss01"), 1});
    InterfacePtr<ITextAttrOTFeatures> attribute(TwNewValue<ITextAttrOTFeatures>(ClassID(17070)));
    attribute->Set(features);
    // The InterfacePtr releases its own reference at the end of the scope, so the list handed to
    // Format gets a separate one.
    attribute->AddRef();
    Format(kFirst, 6, {attribute.get()});
    const auto [written, again] = RoundTrip(L"COTFEATURES");
    EXPECT_EQ(written.substr(0, 8), L"ligasmcp");
    // Of 303 features 302 are written, at four characters each and without separators. Repeated
    // tags are kept, and the length of 1208 shows that nothing is cut off.
    EXPECT_EQ(written.size(), 4u * 302);
    EXPECT_EQ(again, written);
    InterfacePtr<ITextAttrOTFeatures> six(ValueIn<ITextAttrOTFeatures>(Apply(L"COTFEATURES", L"kernxy"), 17070));
    ASSERT_TRUE(six);
    // Text is read in groups of four, so "kern" is taken and the leftover "xy" dropped. The value
    // becomes 0, since the text carries tags only.
    EXPECT_EQ(six->Get(), (OTFeatureList{{tag("kern"), 0}}));
}

TEST_F(CharAttributesTest, StyleNamesAndCustomPIStyles)
{
    const UID group = HostLayout::NewStyleGroup(fDb, 0, kInvalidUID, PMString("Marks"));
    const UID style = HostLayout::NewStyle(fDb, 0, group, PMString("Note"), kInvalidUID, AttributeBossList());
    fDb->BeginTransaction();
    fText->ApplyStyle(kFirst, 6, style, kCharAttrStrandBoss);
    fDb->EndTransaction();
    // Builds a style with just these two attributes, each tied to the owner passed in.
    auto chars = std::make_unique<TestStyle>(fDocument.get(), [](TwStyle* owner) {
        std::vector<std::unique_ptr<TwAttributes>> list;
        list.push_back(std::make_unique<TwCStyleNameAttr>(owner));
        list.push_back(std::make_unique<TwCCPIStyleNameAttr>(owner));
        return list;
    });
    chars->SetHostObject(fText.get());
    // Only the style's own name is written; the group "Marks" that holds it does not appear.
    EXPECT_EQ(Written(*chars, kFirst, L"CSTYLENAME"), L"Note");
    // Without the server's definitions: "off".
    EXPECT_EQ(Written(*chars, kFirst, L"CPI"), L"off");
}
