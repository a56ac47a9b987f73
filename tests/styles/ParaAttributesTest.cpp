// The paragraph attributes: simple and composite values, bullets and
// numbering, rules and tab stops, written from the runs and read back.

#include "StylesFixture.h"

#include "HostLayoutInternal.h"

#include "ArdoLoginData.h"
#include "ImplementationRegistry.h"
#include "TwAttrValues.h"
#include "TwModelIDs.h"
#include "TwParaAttributes.h"

namespace {

// The session's login data, as ArdoModel gives it, holds the list style
// names the login stored.
const PluginResources& LoginDataResources()
{
    // A local static is built on the first call, so it does not depend on the order in which other
    // files' globals are initialised.
    static const PluginResources resources{
        kArdoModelPluginID, "ArdoModel", {}, {{kWorkspaceBoss, {{IID_IARDOLOGINDATA, kArdoLoginDataModelImpl}}}}};
    return resources;
}
// Constructed at program start, before any test runs. It is given the function and not the
// resources, which are built when they are first asked for.
PluginResourcesRegistration gResources(&LoginDataResources);

// Binds the helpers to the paragraph attribute factory, the paragraph strand and a range of one
// character. Most tests format the paragraph at kFirst, compare the text written there, then apply
// it at kSecond or into a bare list. Numbering also depends on the names held by the login data,
// so only that test calls LogIn, while TearDown disconnects after each one.
class ParaAttributesTest : public StylesTest {
protected:
    AttributeBossList Apply(const std::wstring& key, const std::wstring& value)
    {
        return Applied(TwMakeParagraphAttributes, key, value);
    }
    std::pair<std::wstring, std::wstring> RoundTrip(const std::wstring& key)
    {
        return StylesTest::RoundTrip(TwMakeParagraphAttributes, key, kFirst, kSecond, 1, kParaAttrStrandBoss);
    }
    // Makes a new style for each call, so nothing remembered from an earlier write can suppress or
    // alter the value asked for.
    std::wstring WrittenAt(int32_t index, const std::wstring& key)
    {
        auto style = MakeStyle(TwMakeParagraphAttributes);
        return Written(*style, index, key);
    }
    // The module has to be registered before the instance is used, and the connection comes before
    // the names are set. An ASSERT that fails here leaves only this helper, not the test that
    // called it.
    void LogIn(const std::wstring& numbered, const std::wstring& bulleted)
    {
        std::string error;
        ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetServerPref60(numbered);
        ArdoLoginData::GetInstance().SetServerPref62(bulleted);
    }
    void TearDown() override
    {
        // Runs before the base class takes its own set-up down, and also after tests that never
        // logged in, so disconnecting must be harmless without a connection.
        ArdoLoginData::GetInstance().Disconnect();
        StylesTest::TearDown();
    }
};

}  // namespace

TEST_F(ParaAttributesTest, SimpleKeysWriteTheirGrammarAndReadBack)
{
    // There is no separate second text as in the character tests: each value here has to come back
    // exactly as it was written.
    struct Case {
        const wchar_t* key;
        IPMUnknown* (*make)();
        const wchar_t* written;
    };
    // The number behind "on" differs between the two baseline keys: PALIGNBLINE stores 1, PBLINE
    // stores 2. Both use 0 for "off".
    const Case cases[] = {
        {L"PALIGN", [] { return Int(7038, 0); }, L"left"},
        {L"PALIGN", [] { return Int(7038, 5); }, L"justified center"},
        {L"PALIGN", [] { return Int(7038, 6); }, L"justified right"},
        {L"PLINDENT", [] { return Real(6934, 12.5); }, L"12.5"},
        {L"PRINDENT", [] { return Real(6935, 3); }, L"3"},
        {L"PFLINDENT", [] { return Real(6936, -6); }, L"-6"},
        {L"PLLINDENT", [] { return Real(7013, 1); }, L"1"},
        {L"PSAFTER", [] { return Real(6951, 4); }, L"4"},
        {L"PSBEFORE", [] { return Real(6950, 2.25); }, L"2.25"},
        {L"PDCCHARS", [] { return Int16(6925, 2); }, L"2"},
        {L"PDCLINES", [] { return Int16(6926, 3); }, L"3"},
        {L"PALIGNBLINE", [] { return Int(16998, 1); }, L"on"},
        {L"PALIGNBLINE", [] { return Int(16998, 0); }, L"off"},
        {L"PBLINE", [] { return Int(7027, 2); }, L"on"},
        {L"PBLINE", [] { return Int(7027, 0); }, L"off"},
        {L"PHYPHEN", [] { return Int(6943, 1); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.key, c.key + wcslen(c.key)));
        Paragraph(kFirst, {c.make()});
        // Hyphenation is a composite value and is compared field by field in CompositeValues.
        if (c.written == nullptr)
            continue;
        const auto [written, again] = RoundTrip(c.key);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(again, c.written);
    }
}

TEST_F(ParaAttributesTest, WordsOutsideTheGrammarGiveTheFallbacks)
{
    Paragraph(kFirst, {Int(7038, 8)});
    EXPECT_EQ(WrittenAt(kFirst, L"PALIGN"), L"default");
    // The stored 8 has no word and is written "default", but that word is applied as 7. An
    // alignment outside the table is therefore not preserved by a round trip.
    EXPECT_EQ(IntIn(Apply(L"PALIGN", L"default"), 7038), 7);
    // Case counts: "Left" is an unknown word and gets the same 7, not the 0 of "left".
    EXPECT_EQ(IntIn(Apply(L"PALIGN", L"Left"), 7038), 7);
    EXPECT_EQ(IntIn(Apply(L"PALIGNBLINE", L"On"), 16998), 0);
    // The fallback goes the other way from PALIGNBLINE: an unknown word gives 2, the value written
    // "on", where the line above gives 0, "off".
    EXPECT_EQ(IntIn(Apply(L"PBLINE", L"maybe"), 7027), 2);
    EXPECT_THROW(Apply(L"PLINDENT", L"12pt"), std::bad_cast);
    // Written, never applied.
    EXPECT_TRUE(Apply(L"PALIGNOFL", L"on").IsEmpty());
    EXPECT_TRUE(Apply(L"PBorderColor", L"#FF0000").IsEmpty());
    TwStyle owner(fDocument.get());
    TwPStyleNameAttr name(&owner);
    EXPECT_TRUE(name.SetValueForKey(L"PSTYLENAME", L"Body"));
    EXPECT_FALSE(name.Apply(std::make_shared<AttributeBossList>()));
}

TEST_F(ParaAttributesTest, CompositeValues)
{
    Paragraph(kFirst, {Real(6959, 0.8), Real(6957, 1), Real(6958, 1.33), Real(6962, 0), Real(6960, 0),
                       Real(6961, 0), Real(6965, 1), Real(6963, 1), Real(6964, 1), Real(6938, 1.2), Int(7019, 1)});
    // The first ten fields are fractions written as percentages, so 0.8, 1 and 1.33 become 80, 100
    // and 133 and 1.2 becomes 120. The last field is an integer and is written unscaled.
    EXPECT_EQ(RoundTrip(L"PJUSTIFY"), std::make_pair(std::wstring(L"80:100:133:0:0:0:100:100:100:120:1"),
                                                     std::wstring(L"80:100:133:0:0:0:100:100:100:120:1")));
    // Applied into a bare list as well, because equal texts alone would not show that 80 is stored
    // as 0.8.
    const AttributeBossList justify = Apply(L"PJUSTIFY", L"80:100:133:0:0:0:100:100:100:120:1");
    EXPECT_DOUBLE_EQ(RealIn(justify, 6959), 0.8);
    EXPECT_DOUBLE_EQ(RealIn(justify, 6958), 1.33);
    EXPECT_DOUBLE_EQ(RealIn(justify, 6938), 1.2);
    EXPECT_EQ(IntIn(justify, 7019), 1);

    Paragraph(kFirst, {Int(6943, 1), Int16(6947, 6), Int16(6944, 2), Int16(6945, 3), Int16(6932, 2),
                       Real(6949, 8.5), Bool(6946, true), Bool(7016, false), Bool(7045, true)});
    // The last-word and across-columns flags are written 1 when not set and
    // applied as they read, so a round trip inverts them.
    EXPECT_EQ(RoundTrip(L"PHYPHEN"),
              std::make_pair(std::wstring(L"1:6:2:3:2:8.5:1:1:0"), std::wstring(L"1:6:2:3:2:8.5:1:0:1")));
    // The direct reading of the last two fields: 0 gives false and 1 gives true, with no inversion
    // on this side. Stored values of false and true would be written "1:0".
    const AttributeBossList hyphen = Apply(L"PHYPHEN", L"1:6:2:3:2:8.5:1:0:1");
    EXPECT_DOUBLE_EQ(RealIn(hyphen, 6949), 8.5);
    InterfacePtr<ITextAttrBoolean> lastWord(ValueIn<ITextAttrBoolean>(hyphen, 7016));
    InterfacePtr<ITextAttrBoolean> acrossColumns(ValueIn<ITextAttrBoolean>(hyphen, 7045));
    ASSERT_TRUE(lastWord && acrossColumns);
    EXPECT_FALSE(lastWord->Get());
    EXPECT_TRUE(acrossColumns->Get());

    Paragraph(kFirst, {Int16(6969, 1), Int16(6970, 2), Int16(6971, 2), Bool(6968, false), Int(6967, 3),
                       Bool(6976, true)});
    // Only the second text is compared. It depends on both directions, so an error in either one
    // normally shows here.
    EXPECT_EQ(RoundTrip(L"PKOPTIONS").second, L"1:2:2:0:3:1");
    Paragraph(kFirst, {Int16(7101, 1), Int16(7102, 2), Real(7107, 6), Real(7108, 6), Real(7103, 12), Real(7104, 0)});
    EXPECT_EQ(RoundTrip(L"SPANCOL").second, L"1:2:6:6:12:0");

    // An empty field moves the later ones up; a short value applies its
    // leading fields.
    const AttributeBossList shifted = Apply(L"SPANCOL", L"1::2:6");
    // The empty field is dropped, which leaves 1, 2 and 6 for the first three attributes. It does
    // not hold a place as the empty colour of an underline does.
    EXPECT_EQ(shifted.CountBosses(), 3);
    EXPECT_THROW(Apply(L"PKOPTIONS", L"1:2:x"), std::bad_cast);
}

TEST_F(ParaAttributesTest, ABorderColourIsWrittenOnlyWhenTheBorderIsOn)
{
    const UID red = Swatch("Red", 1, 0, 0);
    Paragraph(kFirst, {Bool(HostTextAttr::kParagraphBorder.Get(), false), Uid(HostTextAttr::kParagraphBorderColor, red)});
    // The colour is set but the switch is off, so the key gives an empty string and not the
    // colour.
    EXPECT_EQ(WrittenAt(kFirst, L"PBorderColor"), L"");
    // Changes only the switch. The red colour is still there from the previous formatting and now
    // becomes visible.
    Paragraph(kFirst, {Bool(HostTextAttr::kParagraphBorder.Get(), true)});
    EXPECT_EQ(WrittenAt(kFirst, L"PBorderColor"), L"#FF0000");
}

TEST_F(ParaAttributesTest, RulesTakeTheirOwnSide)
{
    const UID red = Swatch("Red", 1, 0, 0);
    // The four measures 1, 2, 0 and 3 are all different, so two swapped fields would show in the
    // text.
    Paragraph(kFirst, {Bool(7004, true), Pair(7025, 4242, 0), Int(6994, 1), Real(6989, 1), Real(6991, 2),
                       Real(6992, 0), Real(6993, 3), Uid(HostTextAttr::kRuleAboveColor, red),
                       Real(HostTextAttr::kRuleAboveTint.Get(), 100), Bool(7005, false)});
    auto style = MakeStyle(TwMakeParagraphAttributes);
    style->Reset();
    std::vector<std::wstring> rules;
    // Both sides share the key PRULE, so the whole output is searched and every match kept in
    // order, above first and then below.
    for (const auto& [target, data] : Write(*style, kFirst)) {
        if (target == L"PRULE")
            rules.push_back(data);
    }
    // After the side and switch come the pair 4242 and 0, the width word for 1, the four measures,
    // tint and colour. The fields after the colour were not formatted here and show what is in
    // force by default. A rule that is off writes no further fields.
    EXPECT_EQ(rules, (std::vector<std::wstring>{L"above:on:4242:0:columnwidth:1:2:0:3:100:#FF0000:0:0:auto:0",
                                                L"below:off"}));
    // Each side takes only its own values.
    auto reader = MakeStyle(TwMakeParagraphAttributes);
    EXPECT_TRUE(reader->SetValueForKey(L"PRULE", L"below:on:1:0:textwidth:2:0:0:0"));
    // A side that is neither above nor below is refused by the return value, not by an exception,
    // and the rule accepted just before stays as it was.
    EXPECT_FALSE(reader->SetValueForKey(L"PRULE", L"beside:on"));
    auto list = std::make_shared<AttributeBossList>();
    reader->Apply(list);
    // The switch of the rule above must be absent, not false: a false would turn off a rule that
    // the text never mentioned.
    EXPECT_FALSE(list->ContainsClass(ClassID(7004)));
    // "textwidth" is stored as 2, as "columnwidth" corresponds to 1 in the rule above.
    EXPECT_EQ(IntIn(*list, 7001), 2);
    EXPECT_DOUBLE_EQ(RealIn(*list, 6996), 2);
    // "off" adds the switch alone, so the other settings of the rule are left untouched.
    EXPECT_EQ(Apply(L"PRULE", L"above:off").CountBosses(), 1);
    EXPECT_THROW(Apply(L"PRULE", L"above:on:1:0:none:thick"), std::bad_cast);
    // Written then read: the same rule.
    Format(kSecond, 1, Apply(L"PRULE", rules[0]), kParaAttrStrandBoss);
    // Colour and tint are set directly, so the comparison below covers the remaining fields
    // whether or not the text supplied these two.
    Format(kSecond, 1, {Uid(HostTextAttr::kRuleAboveColor, red), Real(HostTextAttr::kRuleAboveTint.Get(), 100)},
           kParaAttrStrandBoss);
    EXPECT_EQ(WrittenAt(kSecond, L"PRULE"), rules[0]);
}

TEST_F(ParaAttributesTest, TabStopsReadBackWithEveryLeader)
{
    struct Case {
        std::vector<TabStop> stops;
        const wchar_t* written;
    };
    // The align-on character defaults to a full stop, so only the decimal cases have to name one.
    auto stop = [](double position, int32_t alignment, const wchar_t* leader, wchar_t alignOn = L'.') {
        TabStop s;
        s.position = position;
        s.alignment = alignment;
        s.SetLeader(leader);
        s.alignOn = alignOn;
        return s;
    };
    // A stop is letter, position, leader and align-on character, with "|" between stops.
    // Alignments 0, 1, 2 and 3 give l, c, r and d. The last field is filled only for d: the left
    // stop at 36 holds a full stop too, yet ends in an empty field.
    const Case cases[] = {
        {{}, L"off"},
        {{stop(36, 0, L""), stop(144, 1, L".")}, L"on:l:36::|c:144:.:"},
        {{stop(72, 3, L"", L',')}, L"on:d:72::,"},
        {{stop(72, 3, L".", L',')}, L"on:d:72:.:,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.written, c.written + wcslen(c.written)));
        TabStopTable table;
        for (const TabStop& s : c.stops)
            table.Insert(s);
        InterfacePtr<ITextAttrTabStops> tabs(TwNewValue<ITextAttrTabStops>(ClassID(6953)));
        tabs->Set(table);
        tabs->AddRef();
        Paragraph(kFirst, {tabs.get()});
        const auto [written, again] = RoundTrip(L"PTABS");
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(again, c.written);
        InterfacePtr<ITextAttrTabStops> read(ValueIn<ITextAttrTabStops>(Apply(L"PTABS", written), 6953));
        ASSERT_TRUE(read);
        // Compares the tables and not just their texts, so a value that the text leaves out must
        // still come back the same.
        EXPECT_EQ(read->Get(), table);
    }
    // A leader or align-on character holding ":" or "|" is written as it
    // is, and no reader can tell it from the separators.
    struct Ambiguous {
        TabStop stop;
        const wchar_t* written;
    };
    // In the first case the leader "a:b" splits into a leader "a" and a following field "b". The
    // "|" of the second ends the stop early, and the third's align-on ":" looks like one more
    // separator.
    const Ambiguous ambiguous[] = {{stop(10, 2, L"a:b"), L"on:r:10:a:b:"},
                                   {stop(10, 2, L"x|"), L"on:r:10:x|:"},
                                   {stop(20, 3, L"-", L':'), L"on:d:20:-::"}};
    for (const Ambiguous& a : ambiguous) {
        SCOPED_TRACE(testing::Message() << std::string(a.written, a.written + wcslen(a.written)));
        TabStopTable table;
        table.Insert(a.stop);
        InterfacePtr<ITextAttrTabStops> tabs(TwNewValue<ITextAttrTabStops>(ClassID(6953)));
        tabs->Set(table);
        tabs->AddRef();
        Paragraph(kFirst, {tabs.get()});
        EXPECT_EQ(WrittenAt(kFirst, L"PTABS"), a.written);
        InterfacePtr<ITextAttrTabStops> read(ValueIn<ITextAttrTabStops>(Apply(L"PTABS", a.written), 6953));
        ASSERT_TRUE(read);
        // Pins down the loss on purpose: the table read must differ. Should the grammar ever gain
        // escaping, this expectation has to change along with it.
        EXPECT_NE(read->Get(), table);
    }
    EXPECT_THROW(Apply(L"PTABS", L"on:l:far::"), std::bad_cast);
    InterfacePtr<ITextAttrTabStops> leaders(ValueIn<ITextAttrTabStops>(Apply(L"PTABS", L"on:l:1:abcdefghij:"), 6953));
    ASSERT_TRUE(leaders);
    // A leader holds at most eight characters; of the ten given, the last two are cut off without
    // an error.
    EXPECT_EQ(leaders->Get()[0].leader, L"abcdefgh");
}

TEST_F(ParaAttributesTest, BulletsReadBackToTheSameFormatting)
{
    const UID charStyle = HostLayout::NewStyle(fDb, 0, kInvalidUID, PMString("Dot"), kInvalidUID, AttributeBossList());
    const UID family = HostLayout::FontFamily(fDb, PMString("DejaVu Sans"));
    struct Case {
        UID style;
        UID font;
        int32_t kind;
        int32_t alignment;
        const wchar_t* after;
        std::wstring written;
    };
    // A style or font takes two fields, its UID and its name. When there is none they become
    // "-1::", so the number of fields stays the same.
    const std::wstring styleField = std::to_wstring(charStyle.Get()) + L":Dot:";
    const std::wstring fontField = std::to_wstring(family.Get()) + L":DejaVu Sans:";
    // Alignments 0, 1 and 2 write L, C and R, and kinds 0, 1 and 2 write U, F and G. An alignment
    // of 7 has no letter, and its field is left out entirely rather than written empty, so "B:" is
    // followed directly by "U".
    const Case cases[] = {
        {kInvalidUID, kInvalidUID, 0, 0, L"\t", L"B:L:U:8226:-1::Regular:-1::\t"},
        // The text after is the last field: a ":" in it reads back.
        {charStyle, family, 1, 2, L"a:b", L"B:R:F:8226:" + styleField + L"Regular:" + fontField + L"a:b"},
        // A glyph without its font: nothing follows the kind.
        {kInvalidUID, kInvalidUID, 2, 1, L"", L"B:C:G:-1::Regular:-1::"},
        {kInvalidUID, family, 2, 1, L"", L"B:C:G:8226:-1::Regular:" + fontField},
        {kInvalidUID, kInvalidUID, 0, 7, L"-", L"B:U:8226:-1::Regular:-1::-"},  // an alignment without letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.written.begin(), c.written.end()));
        // Sets all seven attributes in each pass, invalid UIDs included, so that nothing from the
        // previous case shows in the text.
        Paragraph(kFirst, {Int(107521, 1), Int(107554, c.alignment), Pair(107526, c.kind, 8226),
                           Uid(107551, c.style), TextAttr(107540, L"Regular"), Uid(107539, c.font),
                           TextAttr(107556, c.after)});
        const auto [written, again] = RoundTrip(L"PBN");
        EXPECT_EQ(written, c.written);
        if (c.alignment <= 2) {  // else no alignment is applied, and left is in force
            EXPECT_EQ(again, c.written);
        }
    }
    // Names are written as they are: one holding ":" cannot be told from
    // the separators.
    const UID colonStyle =
        HostLayout::NewStyle(fDb, 0, kInvalidUID, PMString("Dot: big"), kInvalidUID, AttributeBossList());
    // The bullet switch and the font style "Regular" are not set again; they remain from the last
    // case of the loop.
    Paragraph(kFirst, {Int(107554, 0), Pair(107526, 0, 8226), Uid(107551, colonStyle), Uid(107539, kInvalidUID),
                       TextAttr(107556, L"")});
    EXPECT_EQ(WrittenAt(kFirst, L"PBN"), L"B:L:U:8226:" + std::to_wstring(colonStyle.Get()) + L":Dot: big:Regular:-1::");
    // The short form: no alignment, no names, empty fields dropped.
    const AttributeBossList shortForm = Apply(L"PBN", L"B:U:8226:-1:Regular:-1:\t");
    EXPECT_EQ(IntIn(shortForm, 107521), 1);
    // A UID of -1 means none: no attribute is added, so a style or font already on the paragraph
    // is not cleared.
    EXPECT_FALSE(shortForm.ContainsClass(ClassID(107551)));
    EXPECT_FALSE(shortForm.ContainsClass(ClassID(107539)));
    InterfacePtr<ITextAttrString> after(ValueIn<ITextAttrString>(shortForm, 107556));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->Get().GetWideString(), L"\t");
    EXPECT_THROW(Apply(L"PBN", L"B:U:x:-1:Regular:-1:\t"), std::bad_cast);
    EXPECT_EQ(IntIn(Apply(L"PBN", L"none"), 107521), 0);
    // An unknown leading letter does not throw; one attribute is added and the rest of the text is
    // ignored.
    EXPECT_EQ(Apply(L"PBN", L"Q:1").CountBosses(), 1);
    Paragraph(kFirst, {Int(107521, 0)});
    EXPECT_EQ(WrittenAt(kFirst, L"PBN"), L"none");
}

TEST_F(ParaAttributesTest, NumberingReadsBackAndFindsTheListStyle)
{
    // Has to come first, because both writing and reading a numbered paragraph look up these list
    // style names.
    LogIn(L"Numbered", L"Bulleted");
    AttributeBossList levelTwo;
    {
        InterfacePtr<IPMUnknown> level(HostNewInt16Attribute(HostTextAttr::kListLevel, 2));
        // The indent of 24 marks the style: it is not part of any PBN text, so finding it in a
        // list later proves that the attributes came from this style.
        InterfacePtr<IPMUnknown> indent(HostNewRealAttribute(HostTextAttr::kLeftIndent, 24));
        levelTwo.ApplyAttribute(level.get());
        levelTwo.ApplyAttribute(indent.get());
    }
    // The style is "numbered" while the preference says "Numbered", so the match must not depend
    // on case.
    const UID listStyle = HostLayout::NewStyle(fDb, 1, kInvalidUID, PMString("numbered"),
                                               HostInternal::DefaultStyle(fDb, 1), levelTwo);
    fDb->BeginTransaction();
    // Both paragraphs get the style, because the round trip also writes from kSecond and the list
    // letter near the end of the text depends on the paragraph's style name.
    fText->ApplyStyle(kFirst, 1, listStyle, kParaAttrStrandBoss);
    fText->ApplyStyle(kSecond, 1, listStyle, kParaAttrStrandBoss);
    fDb->EndTransaction();
    Paragraph(kFirst, {Int(107521, 2), Int16(107544, 2), Int(107531, 107639), TextAttr(107555, L"^#.^t"),
                       Int(107554, 0), Uid(107552, kInvalidUID), Bool(107545, false), Int(107527, 1),
                       Bool(107549, false), Int(107550, 0)});
    // In order: level 2, the format number with its code A, the number expression, alignment L, no
    // character style, a flag, the start number 1 and another flag. The N after them comes from
    // the list style, not from the first field.
    const std::wstring expected = L"N:2:107639:A:^#.^t:L:-1::OFF:1:OFF:N::";
    EXPECT_EQ(RoundTrip(L"PBN"), std::make_pair(expected, expected));

    // The short form, with the list style's attributes.
    const AttributeBossList read = Apply(L"PBN", L"N:2:107639:A:^#.^t:L:15:ON:1:OFF:N");
    EXPECT_EQ(IntIn(read, 107521), 2);
    EXPECT_EQ(IntIn(read, 107531), 107639);
    // The text holds no indent, so this value was taken from the list style found by name.
    EXPECT_DOUBLE_EQ(RealIn(read, 6934), 24);
    InterfacePtr<ITextAttrUID> charStyle(ValueIn<ITextAttrUID>(read, 107552));
    ASSERT_TRUE(charStyle);
    // The character style is taken from its UID field alone, since the short form has no name to
    // go with it.
    EXPECT_EQ(charStyle->Get(), UID(15));
    // A format outside the table writes an empty code.
    Paragraph(kFirst, {Int(107531, 5)});
    // The format number 5 is still written; only the code after it is empty, which keeps the later
    // fields in place.
    EXPECT_EQ(WrittenAt(kFirst, L"PBN"), L"N:2:5::^#.^t:L:-1::OFF:1:OFF:N::");
    // An empty preference name begins every style's name.
    ArdoLoginData::GetInstance().SetServerPref60(L"");
    ArdoLoginData::GetInstance().SetServerPref62(L"numbered");
    // The bulleted name now fits the style exactly, but the letter stays N: the numbered name is
    // tried first, and an empty one matches as a prefix of anything.
    EXPECT_EQ(WrittenAt(kFirst, L"PBN"), L"N:2:5::^#.^t:L:-1::OFF:1:OFF:N::");
    ArdoLoginData::GetInstance().SetServerPref60(L"Other");
    ArdoLoginData::GetInstance().SetServerPref62(L"");
    // "Other" does not begin the style's name, so the empty bulleted name gets its turn and the
    // letter becomes B, although the paragraph is still numbered.
    EXPECT_EQ(WrittenAt(kFirst, L"PBN"), L"N:2:5::^#.^t:L:-1::OFF:1:OFF:B::");
}

// Uses plain TEST because the function works on strings alone. All five results fit one rule: keep
// as many leading characters as the text's length, minus the second argument, plus the invisible
// characters in the third, and never fewer than none.
TEST(ListNumberField, InvisibleCharactersWidenTheField)
{
    EXPECT_EQ(TwListNumberField(L"1.", 0, L""), L"1.");
    EXPECT_EQ(TwListNumberField(L"1.", 2, L"ab"), L"");
    // One invisible character gives 2 - 2 + 1 = 1, so only "1" is kept; with two of them the whole
    // text returns.
    EXPECT_EQ(TwListNumberField(L"1.", 2, L"a\xFEFF"), L"1");
    EXPECT_EQ(TwListNumberField(L"1.", 2, L"\x200B\xFEFF"), L"1.");
    // Here the count would be 2 - 5 + 1 = -2. It has to end as an empty string, since a negative
    // length turned into an unsigned one would return the whole text.
    EXPECT_EQ(TwListNumberField(L"1.", 5, L"\xFEFF"), L"");
}

// Never called: keeps the login data's registration in the program.
void StylesTestReferenceImplementations() { REFERENCE_PMINTERFACE(ArdoLoginDataModelImpl); }
