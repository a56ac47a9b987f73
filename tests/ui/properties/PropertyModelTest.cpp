// The property value model: keys, value texts and value objects by kind,
// comparison, choices (own ones and the auxiliary-data lists the stand-in
// server answers from fixtures/store.txt), the strict text conversions, and
// properties built from the attributes an XML schema declares.

#include "ArdoProperty.h"
#include "DLContentSchema.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwDateUtils.h"
#include "TwUTF8Conv.h"
#include "soapH.h"

#include <gtest/gtest.h>
#include <xercesc/util/PlatformUtils.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

namespace {

// Null outside the run of the tests. ListsEnvironment creates the server and deletes it, so no
// test may take ownership of it.
ardopeer::StoreServer* gServer = nullptr;

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so all tests
// here share one server and one Xerces start. The schema tests need that start before they can
// parse anything.
class ListsEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        xercesc::XMLPlatformUtils::Initialize();
        gServer = new ardopeer::StoreServer("tests/ui/properties/fixtures", "property-lists");
    }
    void TearDown() override
    {
        // Teardown undoes SetUp in reverse: the server goes first, while Xerces is still up.
        delete gServer;
        xercesc::XMLPlatformUtils::Terminate();
    }
};

// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership of the object and deletes it, so it must not be deleted here. The pointer itself is
// never read, hence the attribute.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ListsEnvironment);

// Label, key and flags are fixed, so two results of the same helper can differ only in value and
// kind. The DiffersFrom cases rely on that. The kind is a parameter because paths and multi-lists
// hold their value as a string too, for example "3,7".
ArdoProperty Text(const std::wstring& value, int kind = kArdoPropText)
{
    return ArdoProperty(kind, L"Name", "Ei.Name", true, value, true, false);
}
// Lists and colours also keep an int: the id of the chosen entry or the colour number.
ArdoProperty Int(int value, int kind = kArdoPropInteger)
{
    return ArdoProperty(kind, L"Count", "Page.Count", true, value, true, false);
}
ArdoProperty Decimal(double value) { return ArdoProperty(kArdoPropDecimal, L"Width", "Ad.Width", true, value, true, false); }
// The date goes in as a narrow string in year-month-day form, and GetValueText gives the same
// characters back as wide text.
ArdoProperty Date(const std::string& value)
{
    return ArdoProperty(kArdoPropDate, L"Due", "Task.Due", true, value, true, false);
}
// The kind can be overridden to build properties of kinds 9 and 0, which have no value text even
// though a bool was passed in.
ArdoProperty Bool(bool value, int kind = kArdoPropBoolean)
{
    return ArdoProperty(kind, L"Done", "Task.Done", true, value, true, false);
}

struct KindCase {
    const char* name;
    ArdoProperty property;
    std::wstring text;
    // A row with "-" expects GetAuxDataValue to return null, and the loop then skips the round
    // trip.
    std::wstring auxText;  // the value object's text; "-" for none
};

TEST(PropertyModel, EachKindHasItsValueTextAndValueObject)
{
    // Numbers come out in plain decimal form. The colour 0xFF8000 is 255 * 65536 + 128 * 256 =
    // 16744448, the integer 1234567 gets no separators, and decimals carry six places, so 3 reads
    // "3.000000". Booleans read "1" and "0".
    const KindCase cases[] = {
        {"text", Text(L"Straße"), L"Straße", L"Straße"},
        {"path", Text(L"/tmp/a b", kArdoPropPath), L"/tmp/a b", L"/tmp/a b"},
        {"multi-list", Text(L"3,7", kArdoPropMultiList), L"3,7", L"3,7"},
        {"integer", Int(-5), L"-5", L"-5"},
        {"integer without grouping", Int(1234567), L"1234567", L"1234567"},
        {"list", Int(2, kArdoPropList), L"2", L"2"},
        {"colour", Int(0xFF8000, kArdoPropColour), L"16744448", L"16744448"},
        {"decimal", Decimal(3), L"3.000000", L"3.000000"},
        {"negative decimal", Decimal(-0.25), L"-0.250000", L"-0.250000"},
        {"date", Date("2024-02-29"), L"2024-02-29", L"2024-02-29"},
        {"true", Bool(true), L"1", L"true"},
        {"false", Bool(false), L"0", L"false"},
        {"kind 9", Bool(true, kArdoPropNarrowText), L"", L"-"},
        {"kind 0", Bool(true, 0), L"", L"-"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.property.GetValueText(), c.text);
        // The value object belongs to the caller, so the unique_ptr frees it at the end of each
        // round, also when the round ends early at the continue.
        std::unique_ptr<xsd__anyType> value(c.property.GetAuxDataValue());
        if (c.auxText == L"-") {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        // A null object would leave the new property at its initial value and make the comparison
        // below misleading, so the test stops here instead.
        ASSERT_NE(value, nullptr);
        // The value object reads back into an auxiliary-data property of the
        // same kind with the same value.
        const ArdoProperty back(5, c.property.GetKind(), L"x", "Ei.AuxData5", 0, true, value.get(), true, false);
        EXPECT_EQ(back.GetValueText(), c.text);
    }
}

// A value object is taken over only when its type fits the kind. The string "12" is not converted
// for an integer property, which stays at 0, and a null object leaves a text property empty.
TEST(PropertyModel, AuxDataValuesOfAnotherTypeLeaveTheInitialValue)
{
    const xsd__string_ text(L"12");
    EXPECT_EQ(ArdoProperty(1, kArdoPropInteger, L"x", "k", 0, true, &text, true, false).GetIntValue(), 0);
    EXPECT_EQ(ArdoProperty(1, kArdoPropText, L"x", "k", 0, true, nullptr, true, false).GetValueText(), L"");
}

// The full key is the base key, an underscore and the id, so "Ad.AuxData12" with id 12 becomes
// "Ad.AuxData12_12" even though the base key already ends in 12. Filter fields share one base key,
// "ei.AUXDATA", and only the suffix tells them apart. Properties made without an id keep their
// bare key.
TEST(PropertyModel, AuxDataKeysCarryTheirId)
{
    const ArdoProperty aux(12, kArdoPropInteger, L"Size", "Ad.AuxData12", 0, true, nullptr, true, false);
    EXPECT_EQ(aux.GetKey(), "Ad.AuxData12_12");
    EXPECT_EQ(aux.GetBaseKey(), "Ad.AuxData12");
    EXPECT_TRUE(aux.IsAuxData());
    const ArdoProperty filter(5, kArdoPropText, L"Size", "ei.AUXDATA", 0, true, nullptr, true, false);
    EXPECT_EQ(filter.GetKey(), "ei.AUXDATA_5");
    EXPECT_EQ(Int(3).GetKey(), "Page.Count");
    EXPECT_FALSE(Int(3).IsAuxData());
}

// A decimal's second value starts at 0 and a date's at the empty text. Setting the second decimal
// to 7.5 must leave the first at 2.5.
TEST(PropertyModel, SecondValuesStartEmptyAndAreSetApart)
{
    ArdoProperty decimal = Decimal(2.5);
    EXPECT_EQ(decimal.GetSecondValueText(), L"0.000000");
    decimal.SetSecondDecimalValue(7.5);
    EXPECT_EQ(decimal.GetSecondValueText(), L"7.500000");
    EXPECT_EQ(decimal.GetValueText(), L"2.500000");
    EXPECT_EQ(Date("2024-01-01").GetSecondValueText(), L"");
}

TEST(PropertyModel, DiffersFromComparesLabelKindAndFirstValueOnly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ArdoProperty otherKey = Int(4);
    // Label, kind and value stay as in Int(4), while key and flags change here and the second
    // value changes below. None of these may count as a difference.
    otherKey = ArdoProperty(kArdoPropInteger, L"Count", "Other.Key", false, 4, false, true);
    otherKey.SetSecondIntValue(99);
    // Both lists show the text "Yes", under id 1 in one and id 2 in the other. The properties
    // compared below both hold id 1, so they count as equal although the second list has no entry
    // with that id.
    ArdoPropertyChoices yesNo, noYes;
    ArdoProperty::AddChoice(yesNo, 1, L"Yes");
    ArdoProperty::AddChoice(noYes, 2, L"Yes");
    // NaN is unequal to itself, so a NaN decimal differs even from another NaN. Kind 9 has no
    // value to compare and is likewise reported as different from an identical property.
    const struct {
        const char* name;
        ArdoProperty a, b;
        bool differ;
    } cases[] = {
        {"same integer, other key, flags and second value", Int(4), otherKey, false},
        {"other integer", Int(4), Int(5), true},
        {"label differs in case", Text(L"a"), ArdoProperty(kArdoPropText, L"name", "Ei.Name", true, std::wstring(L"a"), true, false),
         true},
        {"other kind", Int(4), Int(4, kArdoPropColour), true},
        {"equal texts", Text(L"a"), Text(L"a"), false},
        {"other text", Text(L"a"), Text(L"A"), true},
        {"equal decimals", Decimal(1.5), Decimal(1.5), false},
        {"NaN", Decimal(nan), Decimal(nan), true},
        {"NaN on one side", Decimal(1), Decimal(nan), true},
        {"equal dates", Date("2024-01-02"), Date("2024-01-02"), false},
        {"other dates", Date("2024-01-02"), Date("2024-01-03"), true},
        {"equal booleans", Bool(true), Bool(true), false},
        {"other booleans", Bool(true), Bool(false), true},
        {"kind 9", Bool(true, kArdoPropNarrowText), Bool(true, kArdoPropNarrowText), true},
        {"lists with other choices, same id", ArdoProperty(yesNo, kArdoPropList, L"L", "k", true, 1, true, false),
         ArdoProperty(noYes, kArdoPropList, L"L", "k", true, 1, true, false), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.DiffersFrom(c.b), c.differ) << c.name;
}

// A copy takes the choices and the second value along. Selecting by text then works on the copy's
// own choices: its value goes from 1 back to 4, the id of "Four".
TEST(PropertyModel, CopiesAreIndependent)
{
    ArdoPropertyChoices choices;
    ArdoProperty::AddChoice(choices, 4, L"Four");
    ArdoProperty source(choices, kArdoPropList, L"L", "k", true, 4, true, false);
    source.SetSecondIntValue(8);
    ArdoProperty copy(source);
    EXPECT_EQ(copy.GetChoices(), source.GetChoices());
    EXPECT_EQ(copy.GetSecondIntValue(), 8);
    copy.SetIntValue(1);
    copy.SelectChoiceByText(L"Four");
    EXPECT_EQ(source.GetIntValue(), 4);
    EXPECT_EQ(copy.GetIntValue(), 4);
}

TEST(PropertyModel, ChoiceTextsComeFromTheOwnChoicesElseFromTheAuxDataList)
{
    ArdoPropertyChoices choices;
    ArdoProperty::AddChoice(choices, 7, L"Own seven");
    // The id 7 is now in the list twice, and the lookup by id takes the first entry, so "Own
    // seven" is the text expected.
    ArdoProperty::AddChoice(choices, 7, L"Second seven");
    ArdoProperty own(choices, kArdoPropList, L"L", "k", true, 7, true, false);
    EXPECT_EQ(own.GetChoiceText(), L"Own seven");

    // This property has no choices of its own, so its texts come from the server's list: id 7
    // reads "Blue", and selecting "Red" sets the value to 3.
    ArdoProperty fromList(3, kArdoPropList, L"Colour", "Ei.AuxData3", 3, true, nullptr, true, false);
    fromList.SetIntValue(7);
    EXPECT_EQ(fromList.GetChoiceText(), L"Blue");
    fromList.SelectChoiceByText(L"Red");
    EXPECT_EQ(fromList.GetIntValue(), 3);
    fromList.SelectChoiceByText(L"red");  // exact comparison
    EXPECT_EQ(fromList.GetIntValue(), 3);
    // "Green" is not in the list. A text without a match leaves the value as it was instead of
    // resetting it to 0.
    fromList.SelectChoiceByText(L"Green");
    EXPECT_EQ(fromList.GetIntValue(), 3);

    // With neither own choices nor a list there is nothing to look up: the text is empty, and
    // selecting keeps the value 3.
    ArdoProperty noList(ArdoPropertyChoices{}, kArdoPropList, L"L", "k", true, 3, true, false);
    EXPECT_EQ(noList.GetChoiceText(), L"");
    noList.SelectChoiceByText(L"Red");
    EXPECT_EQ(noList.GetIntValue(), 3);

    // A list the server refuses has no entries.
    ArdoProperty refused(6, kArdoPropList, L"L", "k", 6, true, nullptr, true, false);
    EXPECT_EQ(refused.GetChoiceText(), L"");
}

// The whole text must be a number, with trailing spaces as the one thing tolerated: "0   " and
// "-42 " convert, while "1a", "4x" and the empty text throw std::bad_cast. For booleans only 1 and
// 0 count, so "2" and the word "true" throw as well.
TEST(PropertyModel, StrictTextConversions)
{
    const struct {
        std::wstring text;
        bool readable;
        bool value;
    } bools[] = {{L"1", true, true}, {L"0   ", true, false}, {L"0", true, false}, {L"", false, false},
                 {L"true", false, false}, {L"2", false, false}, {L"1a", false, false}};
    for (const auto& c : bools) {
        SCOPED_TRACE(testing::Message() << "\"" << std::string(c.text.begin(), c.text.end()) << "\"");
        // The expected value matters only for readable texts; in the other rows it is a filler.
        if (c.readable)
            EXPECT_EQ(TwStringToBool(c.text, "C"), c.value);
        else
            EXPECT_THROW(TwStringToBool(c.text, "C"), std::bad_cast);
    }
    EXPECT_EQ(TwNarrowStringToInt("-42 ", "C"), -42);
    EXPECT_THROW(TwNarrowStringToInt("4x", "C"), std::bad_cast);
    EXPECT_THROW(TwNarrowStringToInt("", "C"), std::bad_cast);
}

TEST(PropertyModel, ChoicesFromAnEnumerationCountFromOne)
{
    ArdoPropertyChoices choices;
    const std::wstring twice = L"b";
    // The return value is the id of the entry equal to the given default. "b" stands at positions
    // 2 and 4 and the last match wins, hence 4. Without a default the result is 0, an id that no
    // entry has because counting starts at one.
    EXPECT_EQ(ArdoProperty::ChoicesFromEnumeration(choices, {L"a", L"b", L"c", L"b"}, &twice), 4);
    EXPECT_EQ(choices, (ArdoPropertyChoices{{1, L"a"}, {2, L"b"}, {3, L"c"}, {4, L"b"}}));
    ArdoPropertyChoices none;
    EXPECT_EQ(ArdoProperty::ChoicesFromEnumeration(none, {L"a"}, nullptr), 0);
}

// The schema fixtures, loaded through the bounded loader content uses.
std::unique_ptr<DLContentSchema> LoadSchema(const std::string& path)
{
    auto schema = std::make_unique<DLContentSchema>();
    const std::string bytes = ardotest::ReadFile(ardotest::SourceDir() + "/" + path);
    // The bytes live only until this function returns, yet the tests go on using the schema, so
    // Load must be done with the buffer when it comes back.
    schema->Load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return schema;
}

// The part of a property that the schema tests compare. The defaulted comparison lets whole
// vectors be checked at once, order included.
struct Made {
    std::wstring label;
    int kind;
    std::wstring value;
    bool operator==(const Made&) const = default;
};

// GoogleTest prints a Made with this operator when a comparison fails. Each wide character is cut
// down to a char, which is enough for the ASCII names and values used here.
std::ostream& operator<<(std::ostream& out, const Made& m)
{
    return out << std::string(m.label.begin(), m.label.end()) << " kind " << m.kind << " value "
               << std::string(m.value.begin(), m.value.end());
}

// Keeps the order of the properties, so a comparison with a list also checks the order in which
// the attributes were turned into properties.
std::vector<Made> Summary(const std::vector<ArdoProperty>& properties)
{
    std::vector<Made> made;
    for (const ArdoProperty& p : properties)
        made.push_back({p.GetLabel(), p.GetKind(), p.GetValueText()});
    return made;
}

TEST(PropertiesFromSchema, EachAttributeBecomesAPropertyOfItsDatatype)
{
    const auto schema = LoadSchema("tests/ui/properties/fixtures/frame.xsd");
    // Without a model FromSchema adds nothing, so a schema that did not load would show up later
    // only as a puzzling mismatch.
    ASSERT_NE(schema->GetModel(), nullptr);
    std::vector<ArdoProperty> properties{Text(L"kept")};
    // New properties are appended behind those already in the vector, which is why "kept" stays
    // first. The last argument names attributes that get no property.
    ArdoProperty::FromSchema(schema.get(), L"FRAME", properties, {L"nodeid", L"lastid"});
    const std::vector<Made> expected{
        {L"Name", kArdoPropText, L"kept"},
        {L"size", kArdoPropInteger, L"12"},
        {L"align", kArdoPropList, L"2"},
        {L"framed", kArdoPropBoolean, L"0"},  // only the text "true" is true
        {L"shown", kArdoPropBoolean, L"1"},
        {L"columns", kArdoPropDecimal, L"5.000000"},
        {L"issued", kArdoPropDate, L""},
        {L"level", kArdoPropDecimal, L"0.000000"},  // an unnamed restriction of xs:int: no choices
        {L"mode", kArdoPropList, L"0"},      // a default outside the values
        {L"ratio", kArdoPropDecimal, L"0.000000"},  // INF is no plain number
        {L"caption", kArdoPropText, L"Hi"},
        {L"count", kArdoPropInteger, L"-3"},
    };
    EXPECT_EQ(Summary(properties), expected);
    // The comparison above does not stop the test when it fails, so the size is asserted before
    // entries are read by index.
    ASSERT_EQ(properties.size(), expected.size());
    // Index 0 is the kept property, so "align" stands at 2. Its value 2 means "center", the second
    // of the enumerated values.
    EXPECT_EQ(properties[2].GetChoices(), (ArdoPropertyChoices{{1, L"left"}, {2, L"center"}, {3, L"right"}}));
    EXPECT_TRUE(properties[8].GetChoices().size() == 2);
    EXPECT_TRUE(properties[7].GetChoices().empty());
    // The loop starts at 1 because the kept property was not made from the schema: its key is
    // "Ei.Name", not its label. For the others the attribute name serves as both label and key.
    for (size_t i = 1; i < properties.size(); ++i) {
        EXPECT_TRUE(properties[i].IsEditable());
        EXPECT_TRUE(properties[i].IsLabelBeside());
        EXPECT_FALSE(properties[i].ReloadsAfterSave());
        EXPECT_FALSE(properties[i].IsAuxData());
        EXPECT_EQ(properties[i].GetKey(), TwUTF8Conv::Narrow(properties[i].GetLabel()));
    }
}

TEST(PropertiesFromSchema, TheDemoEntitySchema)
{
    const auto schema = LoadSchema("tests/peers/editorial/fixtures/store/ei.xsd");
    std::vector<ArdoProperty> properties;
    // The four names given last are left out, so only "style" and "align" remain. This "align"
    // becomes a plain text and not a list, unlike the one of FRAME.
    ArdoProperty::FromSchema(schema.get(), L"P", properties, {L"lastid", L"nodeid", L"nodeType", L"twwidget"});
    EXPECT_EQ(Summary(properties),
              (std::vector<Made>{{L"style", kArdoPropText, L"Body"}, {L"align", kArdoPropText, L"left"}}));
    properties.clear();
    ArdoProperty::FromSchema(schema.get(), L"GRAPHIC", properties, {});
    EXPECT_EQ(properties.size(), 5u);  // nodeid (int) and four doubles
    EXPECT_EQ(properties[0].GetKind(), kArdoPropInteger);
    EXPECT_EQ(properties[1].GetKind(), kArdoPropDecimal);
}

// None of these calls may fail or touch the vector: a null schema, an element that yields no
// properties, an unknown element name and a schema that was never loaded.
TEST(PropertiesFromSchema, NothingWithoutAModelOrAComplexElement)
{
    const auto schema = LoadSchema("tests/ui/properties/fixtures/frame.xsd");
    std::vector<ArdoProperty> properties;
    ArdoProperty::FromSchema(nullptr, L"FRAME", properties, {});
    ArdoProperty::FromSchema(schema.get(), L"NOTE", properties, {});
    ArdoProperty::FromSchema(schema.get(), L"MISSING", properties, {});
    const DLContentSchema empty;
    ArdoProperty::FromSchema(&empty, L"FRAME", properties, {});
    EXPECT_TRUE(properties.empty());
}

}  // namespace
