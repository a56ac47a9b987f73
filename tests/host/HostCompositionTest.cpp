// The composed lines of a story: breaks at returns and forced line breaks,
// greedy breaks to the column's width at spaces and hyphens, the hyphen the
// host adds at a discretionary hyphen, break kinds, columns and ranges.

#include "HostLayoutFixture.h"

#include "HostFontManager.h"
#include "ILayoutUtils.h"

#include <numeric>

namespace {

class HostCompositionTest : public HostLayoutTest {
protected:
    void SetUp() override
    {
        HostLayoutTest::SetUp();
        fDb = NewDocument();
    }
    UID Frame(const std::wstring& text, PMReal width = 200, int32_t columns = 1)
    {
        const UID frame =
            HostLayout::NewTextFrame(fDb, LayerOn(fDb, Spread(fDb)), PMRect(0, 0, width, 400), columns, text);
        fStory = HostLayout::GetStoryOfFrame(fDb, frame);
        return frame;
    }
    std::vector<ComposedLine> Lines(int32_t start = 0, int32_t end = 1 << 30)
    {
        InterfacePtr<IComposedLines> lines(fDb, fStory, IID_ICOMPOSEDLINES);
        return lines ? lines->GetLines(start, end) : std::vector<ComposedLine>{};
    }
    std::vector<std::wstring> LineTexts(const std::vector<ComposedLine>& lines)
    {
        InterfacePtr<ITextModel> text(fDb, fStory, IID_ITEXTMODEL);
        std::vector<std::wstring> texts;
        for (const ComposedLine& line : lines)
            texts.push_back(text->CopyRange(line.start, line.count));
        return texts;
    }
    void SetStartParagraph(int32_t at, int32_t kind)
    {
        InterfacePtr<ITextModel> text(fDb, fStory, IID_ITEXTMODEL);
        InterfacePtr<IPMUnknown> attribute(HostNewIntAttribute(HostTextAttr::kStartParagraph, kind));
        AttributeBossList list;
        list.ApplyAttribute(attribute.get());
        fDb->BeginTransaction();
        ASSERT_TRUE(text->ApplyAttributes(at, 1, list, kParaAttrStrandBoss));
        fDb->EndTransaction();
    }
    IDataBase* fDb = nullptr;
    UID fStory;
};

}  // namespace

TEST_F(HostCompositionTest, ReturnsAndForcedBreaksEndLines)
{
    Frame(L"one\ntwo\rthree");
    const auto lines = Lines();
    EXPECT_EQ(LineTexts(lines), (std::vector<std::wstring>{L"one\n", L"two\r", L"three\r"}));
    for (const ComposedLine& line : lines) {
        EXPECT_FALSE(line.hyphenated);
        EXPECT_EQ(line.breakKind, 0);
    }
}

TEST_F(HostCompositionTest, LinesBreakAfterTheLastSpaceThatFits)
{
    // Room for "alpha beta" but not for "alpha beta gamma".
    const double width = (Advance(L"alpha beta") + Advance(L"alpha beta gamma")) / 2;
    Frame(L"alpha beta gamma delta epsilon zeta eta", width);
    const auto lines = Lines();
    EXPECT_EQ(LineTexts(lines).front(), L"alpha beta ");
    // The lines cover the text in order, each as long as it can be: none
    // ends inside a word, and the next word would not have fitted.
    const auto texts = LineTexts(lines);
    EXPECT_EQ(std::accumulate(texts.begin(), texts.end(), std::wstring()), L"alpha beta gamma delta epsilon zeta eta\r");
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        EXPECT_EQ(texts[i].back(), L' ') << i;
        std::wstring trimmed = texts[i].substr(0, texts[i].size() - 1);
        EXPECT_LE(Advance(trimmed), width) << i;
        const std::wstring nextWord = texts[i + 1].substr(0, texts[i + 1].find_first_of(L" \r"));
        EXPECT_GT(Advance(texts[i] + nextWord), width) << i;
        EXPECT_EQ(lines[i].start + lines[i].count, lines[i + 1].start);
    }
}

TEST_F(HostCompositionTest, HyphensAndLongWords)
{
    const double width = Advance(L"wordwo") + 1;
    const struct {
        std::wstring text;
        std::vector<std::wstring> lines;
        std::vector<bool> hyphenated;
    } cases[] = {
        // A discretionary hyphen: the host hyphenates the line there.
        {L"word\u00ADword", {L"word\u00AD", L"word\r"}, {true, false}},
        // A hard hyphen lets the line end after it, unhyphenated.
        {L"word-word", {L"word-", L"word\r"}, {false, false}},
        // No break opportunity: cut where it no longer fits.
        {L"wordwordword", {L"wordwo", L"rdword\r"}, {false, false}},
    };
    for (const auto& c : cases) {
        Frame(c.text, width);
        const auto lines = Lines();
        EXPECT_EQ(LineTexts(lines), c.lines);
        std::vector<bool> hyphenated;
        for (const ComposedLine& line : lines)
            hyphenated.push_back(line.hyphenated);
        EXPECT_EQ(hyphenated, c.hyphenated);
    }
}

TEST_F(HostCompositionTest, ALineEndingAParagraphReportsItsStartPosition)
{
    Frame(L"first\rsecond\rthird");
    SetStartParagraph(6, 2);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].breakKind, 0);
    EXPECT_EQ(lines[1].breakKind, 2);
    EXPECT_EQ(lines[2].breakKind, 0);
}

TEST_F(HostCompositionTest, LinesBelongToTheirColumnAndRangesPickLines)
{
    // Two narrow columns: the text goes on into the second.
    Frame(std::wstring(300, L'x') + L"\ry", 124, 2);
    InterfacePtr<IFrameList> frames(fDb, fStory, IID_IFRAMELIST);
    ASSERT_EQ(frames->GetFrameCount(), 2);
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    for (const ComposedLine& line : lines) {
        const int32_t column = frames->GetFrameIndex(line.column);
        ASSERT_GE(column, 0);
        EXPECT_GE(line.start, frames->GetTextStart(column));
        EXPECT_LE(line.start + line.count, frames->GetTextStart(column) + frames->GetTextSpan(column));
    }
    EXPECT_EQ(lines.front().column, frames->GetNthFrameUID(0));
    EXPECT_EQ(lines.back().column, frames->GetNthFrameUID(1));

    const auto middle = Lines(lines[1].start + 1, lines[2].start + 1);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0], lines[1]);
    EXPECT_EQ(middle[1], lines[2]);
    EXPECT_TRUE(Lines(5, 5).empty());
}
