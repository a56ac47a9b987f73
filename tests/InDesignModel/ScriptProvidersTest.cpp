// ArdoModel's script properties through the host's script requests: the
// application's settings, the document's and page's blobs, a page item's
// record, a math item's formula, and the insertion point and tag of text.

#include "OxTestDocument.h"

#include "ArdoLoginData.h"
#include "FakeTagUtils.h"
#include "IScriptProvider.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxItemData.h"
#include "TwOxMathData.h"

#include <gtest/gtest.h>

namespace {

// Sends get and set requests through the host's script entry point and compares the answers with
// what the plug-in's own data classes hold. ScriptGet returns the data and, if asked, the error
// code; Set returns only the code. Most tests set a value by script and read it back by script or
// from the record, so both directions are covered. The start and length of the target are used
// only by the text test.
ScriptData ScriptGet(ScriptObjectKind kind, const UIDRef& object, const char (&property)[5], ErrorCode* result = nullptr,
               int32_t start = 0, int32_t length = 0)
{
    // The property is taken as an array of five characters, four and the terminator, so a name of
    // another length does not compile.
    ScriptRequest request(kGetDataEvent, MakeScriptID(property), ScriptTarget{kind, object, start, length});
    const ErrorCode code = ScriptUtils::ProcessRequest(request);
    if (result != nullptr)
        *result = code;
    return request.GetReturnData();
}

ErrorCode Set(ScriptObjectKind kind, const UIDRef& object, const char (&property)[5], const ScriptData& value,
              int32_t start = 0, int32_t length = 0)
{
    ScriptRequest request(kSetDataEvent, MakeScriptID(property), ScriptTarget{kind, object, start, length}, value);
    return ScriptUtils::ProcessRequest(request);
}

TEST(ScriptProviders, TheApplicationAnswersItsSettingsAndRefusesSets)
{
    OxTestDocument doc;
    // The login data is one shared instance, so the test disconnects it at the end and later tests
    // do not find it connected.
    ArdoLoginData::GetInstance().Connect();
    ArdoLoginData::GetInstance().SetServerPref82(L"http://math.example/editor");
    PMString text;
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kApplication, UIDRef::gNull, "Twaq").GetText(text));
    EXPECT_EQ(text.GetWideString(), L"http://math.example/editor");
    EXPECT_NE(Set(ScriptObjectKind::kApplication, UIDRef::gNull, "Twap", ScriptData::Text(PMString("x"))), kSuccess);
    ArdoLoginData::GetInstance().Disconnect();
}

TEST(ScriptProviders, DocumentAndPageBlobsTravelAsTheyAre)
{
    OxTestDocument doc;
    std::vector<uint8_t> bytes;
    // The request succeeds with an empty stream, so a document without data is not reported as an
    // error.
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kDocument, doc.document, "Twat").GetStream(bytes));
    EXPECT_TRUE(bytes.empty());  // no plug-in data yet
    // An 8-byte header whose second number gives the 4 payload bytes that follow. Document and
    // page must both return these 12 bytes unchanged.
    const std::string blob = Bytes("01000000 04000000 07000000");
    const std::vector<uint8_t> in(blob.begin(), blob.end());
    EXPECT_EQ(Set(ScriptObjectKind::kDocument, doc.document, "Twat", ScriptData::Stream(in)), kSuccess);
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kDocument, doc.document, "Twat").GetStream(bytes));
    EXPECT_EQ(bytes, in);
    EXPECT_EQ(Set(ScriptObjectKind::kPage, doc.page, "Twau", ScriptData::Stream(in)), kSuccess);
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kPage, doc.page, "Twau").GetStream(bytes));
    EXPECT_EQ(bytes, in);
}

TEST(ScriptProviders, APageItemShowsItsRecord)
{
    OxTestDocument doc;
    EXPECT_EQ(Set(ScriptObjectKind::kPageItem, doc.item, "Twaa", ScriptData::Text(PMString("headline"))), kSuccess);
    EXPECT_EQ(Set(ScriptObjectKind::kPageItem, doc.item, "Twag", ScriptData::Int32(41)), kSuccess);
    EXPECT_EQ(Set(ScriptObjectKind::kPageItem, doc.item, "Twai", ScriptData::Boolean(true)), kSuccess);
    // This property can only be read, so the set must fail, unlike the three before it.
    EXPECT_NE(Set(ScriptObjectKind::kPageItem, doc.item, "Twab", ScriptData::Text(PMString("x"))), kSuccess);
    const TwOxItemData data(doc.item);
    EXPECT_EQ(data.GetTagName(), L"headline");
    EXPECT_EQ(data.GetEiId(), 41);
    EXPECT_TRUE(data.GetTemplate());
    // Starts at -1 so that the 0 expected below must come from the request.
    int32_t value = -1;
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kPageItem, doc.item, "Twae").GetInt32(value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kPageItem, doc.item, "Twaj").GetInt32(value));
    EXPECT_EQ(value, int32_t(doc.item.GetUID().Get()));

    EXPECT_EQ(Set(ScriptObjectKind::kPageItem, doc.item, "Twas", ScriptData::Text(PMString("x^2"))), kSuccess);
    EXPECT_EQ(TwOxMathData(doc.item).GetEquation(), "x^2");
}

TEST(ScriptProviders, TextAnswersItsInsertionPointAndTag)
{
    OxTestDocument doc;
    RegisterFakeTagUtils(doc.Session());
    // U+FEFF is the character at index 2, so the requests with start 2 and length 1 cover just
    // that one.
    const UIDRef story = TwGetStoryRef(doc.AddTextFrame(L"ab\uFEFFcd"));
    ErrorCode code = kSuccess;
    ScriptGet(ScriptObjectKind::kText, story, "Twav", &code, 2, 1);
    // Until an id has been set, the character answers with this error; after the set below, the
    // same request returns 9.
    EXPECT_EQ(code, 30614);  // no insertion point there
    EXPECT_EQ(Set(ScriptObjectKind::kText, story, "Twav", ScriptData::Int32(9), 2, 1), kSuccess);
    int32_t id = 0;
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kText, story, "Twav", &code, 2, 1).GetInt32(id));
    EXPECT_EQ(id, 9);
    // Position 50 lies far beyond this short text and gives a different code from a missing
    // insertion point.
    EXPECT_EQ(Set(ScriptObjectKind::kText, story, "Twav", ScriptData::Int32(9), 50, 1), 30615);

    // Tags the start of the text, so the request for its first character finds the tag; the 42
    // comes back as text in the third of five entries.
    FakeApplyTag(story, 0, 2, L"title", 3, 6, 42);
    std::vector<ScriptData> list;
    EXPECT_TRUE(ScriptGet(ScriptObjectKind::kText, story, "Twtg", &code, 0, 1).GetList(list));
    ASSERT_EQ(list.size(), 5u);
    PMString text;
    list[2].GetText(text);
    EXPECT_EQ(text.GetWideString(), L"42");
    const auto texts = [](int n) {
        std::vector<ScriptData> items;
        for (int i = 0; i < n; ++i)
            items.push_back(ScriptData::Text(PMString("1")));
        return ScriptData::List(items);
    };
    // A tag is set from exactly five entries; one fewer or one more is refused with the same code.
    EXPECT_EQ(Set(ScriptObjectKind::kText, story, "Twtg", texts(5)), kSuccess);
    EXPECT_EQ(Set(ScriptObjectKind::kText, story, "Twtg", texts(4)), 30477);
    EXPECT_EQ(Set(ScriptObjectKind::kText, story, "Twtg", texts(6)), 30477);
}

}  // namespace
