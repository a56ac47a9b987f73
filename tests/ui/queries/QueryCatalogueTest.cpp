// The query-builder catalogue built against the stand-in server: fixed
// fields and their gaps, the objects made from server lists (function-object
// kinds, the CEs' and the binary file types' auxiliary data, with the kinds
// mapped by their own rules), "BT" names, the choice lists, and the objects
// a failed call leaves without fields.

#include "ArdoQueryObjectManager.h"
#include "QueryTestServer.h"

#include <gtest/gtest.h>

namespace {

const ArdoQueryObjectManager& Catalogue() { return ArdoQueryObjectManager::GetInstance(); }

std::map<int, std::wstring> Choices(const ArdoCQueryField* field)
{
    std::map<int, std::wstring> choices;
    if (field != nullptr)
        field->FillChoices(choices);
    return choices;
}

int ListOf(const ArdoCQueryField* field)
{
    const auto* choice = dynamic_cast<const ArdoCQueryFieldChoice*>(field);
    return choice != nullptr ? choice->GetListKind() : -1;
}

TEST(QueryCatalogue, FieldsAreFoundByTypeSubIdAndIdWithTheirGaps)
{
    struct Case {
        int type, subId, field;
        bool found;
        int kind;
        const wchar_t* label;
        int list;  // -1: not a choice
    } cases[] = {
        {5, 0, 3, true, kQueryFieldChoice, L"Number of inks", 18},
        {11, 0, 3, true, kQueryFieldInteger, L"Number of inks", -1},
        {4, 0, 2, false, 0, L"", -1},  // no function-object kind 0
        {4, 3, 2, true, kQueryFieldText, L"Name", -1},
        {4, 4, 3, true, kQueryFieldChoice, L"Class", 5},
        {5, 0, 22, false, 0, L"", -1},
        {5, 0, 24, true, kQueryFieldBool, L"PDF Valid", -1},
        {6, 0, 19, false, 0, L"", -1},
        {6, 0, 21, true, kQueryFieldChoice, L"Checked out content by", 9},
        {12, 0, 9, true, kQueryFieldDate, L"Final date", -1},
        {12, 0, 13, true, kQueryFieldDate, L"Final date", -1},
        {12, 0, 18, true, kQueryFieldText, L"Name extension", -1},
        {12, 0, 19, true, kQueryFieldText, L"Name extension", -1},
        {13, 0, 1, true, kQueryFieldChoice, L"ID", 9},
        {7, 0, 1, true, kQueryFieldInteger, L"ID", -1},
        {10, 0, 1, true, kQueryFieldInteger, L"ID", -1},
        {9, 0, 1, false, 0, L"", -1},  // advertisements are not queried
    };
    for (const Case& c : cases) {
        const ArdoCQueryField* field = Catalogue().GetField(c.type, c.subId, c.field);
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.subId << "/" << c.field);
        ASSERT_EQ(field != nullptr, c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(field->GetKind(), c.kind);
        EXPECT_EQ(field->GetLabel(), c.label);
        EXPECT_EQ(ListOf(field), c.list);
    }
    // Keys keep their reference code and report the integer kind.
    const auto* key = dynamic_cast<const ArdoCQueryFieldKey*>(Catalogue().GetField(5, 0, 15));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetReference(), 2);
    EXPECT_EQ(key->GetKind(), kQueryFieldInteger);
}

TEST(QueryCatalogue, ServerListsMakeNamedObjectsWithTheirOwnKindMaps)
{
    const ArdoCQueryObject* section = Catalogue().GetObject(4, 3);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetName(), L"Section");
    EXPECT_EQ(section->GetSubId(), 3);
    EXPECT_EQ(section->GetFields().size(), 15u);

    const ArdoCQueryObject* news = Catalogue().GetObject(15, 1);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->GetName(), L"CE News");
    const ArdoCQueryObject* tif = Catalogue().GetObject(17, 1);
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(tif->GetName(), L"BT TIF");
    ASSERT_NE(Catalogue().GetObject(17, 2), nullptr);
    EXPECT_EQ(Catalogue().GetObject(17, 2)->GetName(), L"BT PDF");

    // Kind 8 is an integer for a CE, text for a file type; 6 and 1 text in
    // both; 7 a choice of the server's list named by the definition.
    struct Case {
        int type, subId, field, kind, list, parameter;
        const wchar_t* label;
    } cases[] = {
        {15, 1, 1, kQueryFieldInteger, -1, 0, L"Pages planned"},
        {15, 1, 2, kQueryFieldChoice, 14, 3, L"Colour"},
        {15, 1, 3, kQueryFieldText, -1, 0, L"Editor"},
        {15, 1, 4, kQueryFieldText, -1, 0, L"Odd"},
        {17, 1, 1, kQueryFieldInteger, -1, 0, L"Resolution"},
        {17, 1, 2, kQueryFieldText, -1, 0, L"Camera"},
        {17, 1, 3, kQueryFieldChoice, 15, 3, L"Rating"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.subId << "/" << c.field);
        const ArdoCQueryField* field = Catalogue().GetField(c.type, c.subId, c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetKind(), c.kind);
        EXPECT_EQ(field->GetLabel(), c.label);
        EXPECT_EQ(ListOf(field), c.list);
        if (c.list >= 0) {
            EXPECT_EQ(static_cast<const ArdoCQueryFieldChoice*>(field)->GetListParameter(), c.parameter);
            const std::map<int, std::wstring> expected{{1, L"Red"}, {2, L"Blue"}};
            EXPECT_EQ(Choices(field), expected);
        }
    }
}

TEST(QueryCatalogue, AFailedCallStillLeavesTheObjectsWithoutItsFields)
{
    (void)Catalogue();
    // CE 2's definitions and file type 2's properties were refused: the
    // objects are there, empty, and each refusal was shown.
    const ArdoCQueryObject* templates = Catalogue().GetObject(15, 2);
    ASSERT_NE(templates, nullptr);
    EXPECT_TRUE(templates->GetFields().empty());
    ASSERT_NE(Catalogue().GetObject(17, 2), nullptr);
    EXPECT_TRUE(Catalogue().GetObject(17, 2)->GetFields().empty());
    EXPECT_GE(querytest::Reported().load(), 2);
    // The fixed objects follow regardless.
    EXPECT_NE(Catalogue().GetObject(16, 0), nullptr);
    EXPECT_EQ(Catalogue().GetObject(16, 0)->GetName(), L"Binaries");
    EXPECT_EQ(Catalogue().GetObject(11, 0)->GetName(), L"Forward pages");
}

TEST(QueryCatalogue, BinaryTypeNamesTakeTheUpperCasedSuffix)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"scan.tif", L"BT TIF"}, {L"report.final.pdf", L"BT PDF"}, {L"raw", L"BT RAW"}, {L"", L"BT "},
        {L"movie.", L"BT "},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ArdoQueryObjectManager::BinaryTypeName(name), expected) << name;
}

TEST(QueryCatalogue, ChoiceListsFillTheCallersMap)
{
    using Map = std::map<int, std::wstring>;
    EXPECT_EQ(Choices(Catalogue().GetField(12, 0, 21)), (Map{{-1, L"pending"}, {0, L"rejected"}, {1, L"accepted"}}));
    EXPECT_EQ(Choices(Catalogue().GetField(5, 0, 3)), (Map{{1, L"B/N"}, {4, L"Color"}}));
    // Entity stages: "CE-stage"; of a duplicate id, the later text.
    EXPECT_EQ(Choices(Catalogue().GetField(6, 0, 3)),
              (Map{{20, L"News-Writing"}, {21, L"News-Proofing again"}}));
    // Two CEs sharing a stage id: the higher CE's text remains.
    const Map instPub = Choices(Catalogue().GetField(3, 0, 5));
    ASSERT_EQ(instPub.count(30), 1u);
    EXPECT_EQ(instPub.at(30), L"Magazine-Published");
    EXPECT_EQ(Choices(Catalogue().GetField(13, 0, 1)), (Map{{1, L"Anna Smith"}, {2, L"Bob Jones"}}));
    // Lists without a source, and fields that are no choice, add nothing;
    // nothing already in the map is removed.
    for (const auto& [type, field] : std::vector<std::pair<int, int>>{{3, 8}, {3, 11}, {5, 4}, {5, 2}, {5, 21}, {5, 19}}) {
        Map choices{{99, L"kept"}};
        Catalogue().GetField(type, 0, field)->FillChoices(choices);
        EXPECT_EQ(choices, (Map{{99, L"kept"}})) << type << "/" << field;
    }
}

}  // namespace
