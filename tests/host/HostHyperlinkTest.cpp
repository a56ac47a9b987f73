// The stand-in host's hyperlinks in exported PDFs (link annotations over the
// source's characters, to a URL or to the anchor's page) and their sources
// and text anchors moving with edits of the text.

#include "HostLayoutFixture.h"
#include "HostTextSetting.h"

#include "ICommandData.h"
#include "IHyperlinks.h"
#include "IPDFExport.h"
#include "TestSupport.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using ardotest::TempDir;

namespace {

// What a reader finds of one link annotation: its rectangle (page space, y
// downwards), its action and where it goes.
struct FoundLink {
    fz_rect rect{};
    std::string action;  // "URI" or "GoTo"
    std::string uri;     // of a URI action
    int page = -1;       // of a GoTo
    float y = 0;         // of a GoTo, page space
    std::string text;    // the page's text under the rectangle

    bool operator<(const FoundLink& other) const
    {
        return std::tie(rect.y0, rect.x0) < std::tie(other.rect.y0, other.rect.x0);
    }
};

// The link annotations of every page of the file, as MuPDF reads them.
std::vector<std::vector<FoundLink>> ReadLinks(const std::string& path)
{
    std::vector<std::vector<FoundLink>> pages;
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    fz_document* doc = fz_open_document(ctx, path.c_str());
    pdf_document* pdf = pdf_specifics(ctx, doc);
    for (int i = 0; pdf != nullptr && i < fz_count_pages(ctx, doc); ++i) {
        std::vector<FoundLink> found;
        // The annotation dictionaries: link annotations with their action.
        std::vector<std::string> actions;
        pdf_obj* annots = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, pdf, i), PDF_NAME(Annots));
        for (int a = 0; a < pdf_array_len(ctx, annots); ++a) {
            pdf_obj* annot = pdf_array_get(ctx, annots, a);
            EXPECT_TRUE(pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Link)));
            actions.push_back(pdf_to_name(ctx, pdf_dict_getp(ctx, annot, "A/S")));
        }
        fz_page* page = fz_load_page(ctx, doc, i);
        fz_stext_page* text = fz_new_stext_page_from_page(ctx, page, nullptr);
        fz_link* links = fz_load_links(ctx, page);
        size_t n = 0;
        for (fz_link* link = links; link != nullptr; link = link->next, ++n) {
            FoundLink one;
            one.rect = link->rect;
            one.action = n < actions.size() ? actions[n] : std::string();
            // Glyph boxes reach into the next line: read the middle of the lines.
            const fz_rect middle = fz_make_rect(link->rect.x0 + 1, link->rect.y0 + 5, link->rect.x1 - 1,
                                                link->rect.y1 - 5);
            char* under = fz_copy_rectangle(ctx, text, middle, 0);
            one.text = under;
            fz_free(ctx, under);
            if (fz_is_external_link(ctx, link->uri)) {
                one.uri = link->uri;
            } else {
                float x = 0, y = 0;
                one.page = fz_page_number_from_location(ctx, doc, fz_resolve_link(ctx, doc, link->uri, &x, &y));
                one.y = y;
            }
            found.push_back(one);
        }
        EXPECT_EQ(n, actions.size()) << "every annotation is a link MuPDF follows";
        fz_drop_link(ctx, links);
        fz_drop_stext_page(ctx, text);
        fz_drop_page(ctx, page);
        std::sort(found.begin(), found.end());
        pages.push_back(found);
    }
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return pages;
}

class HostHyperlinkTest : public HostLayoutTest {
protected:
    void Export(IDataBase* db, const std::vector<int32_t>& pageIndexes, const std::string& path)
    {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kPDFExportCmdBoss));
        InterfacePtr<ISysFileData>(command, IID_ISYSFILEDATA)->Set(path);
        UIDList list(db);
        for (int32_t index : pageIndexes)
            list.Append(Page(db, index));
        InterfacePtr<IOutputPages>(command, IID_IOUTPUTPAGES)->SetPages(list);
        ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
    }
    static PMRect PageBounds(IDataBase* db, int32_t index) { return SpreadBounds(db, Page(db, index)); }
};

// A link's expected rectangle on the page: the cells of the story's
// characters [from, from + count) on the line of the column (the first of
// its story's frame list, or `frame`) that holds `from`, from the first's
// left edge to the last's right edge, as high as the line.
fz_rect Cells(IDataBase* db, UID story, const PMRect& page, int32_t from, int32_t count, int32_t frame = 0)
{
    InterfacePtr<IFrameList> frames(db, story, IID_IFRAMELIST);
    for (const HostSetLine& line : HostSetColumn(db, frames->GetNthFrameUID(frame))) {
        if (from < line.start || from >= line.start + line.count)
            continue;
        const int32_t last = std::min(from + count, line.start + line.count) - 1;
        const auto at = [&](int32_t i) { return static_cast<size_t>(i - line.start); };
        return fz_make_rect(static_cast<float>(line.x[at(from)] - page.Left()), static_cast<float>(line.top - page.Top()),
                            static_cast<float>(line.x[at(last)] + line.width[at(last)] - page.Left()),
                            static_cast<float>(line.top + line.height - page.Top()));
    }
    ADD_FAILURE() << "no line holds " << from;
    return fz_empty_rect;
}

bool Near(const fz_rect& a, const fz_rect& b)
{
    return std::abs(a.x0 - b.x0) < 0.01f && std::abs(a.y0 - b.y0) < 0.01f && std::abs(a.x1 - b.x1) < 0.01f &&
           std::abs(a.y1 - b.y1) < 0.01f;
}

TEST_F(HostHyperlinkTest, ExportWritesHyperlinksAsLinkAnnotations)
{
    TempDir dir;
    IDataBase* db = NewDocument();
    const UID second = HostLayout::NewSpread(db);
    HostLayout::AddPage(db, second);
    const PMRect page0 = PageBounds(db, 0);
    const PMRect page1 = PageBounds(db, 1);
    // A frame as wide as "See example.org now": "and" starts its second
    // line.
    const std::wstring textA = L"See example.org now and read the next page.";
    const PMRect frameA(page0.Left() + 72, page0.Top() + 72, page0.Left() + 72 + Advance(textA.substr(0, 19)) + 1,
                        page0.Top() + 172);
    const PMRect frameB(page1.Left() + 100, page1.Top() + 200, page1.Left() + 220, page1.Top() + 300);
    const UID storyA = HostLayout::GetStoryOfFrame(
        db, HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), frameA, 1, textA));
    const UID storyB = HostLayout::GetStoryOfFrame(
        db, HostLayout::NewTextFrame(db, LayerOn(db, second), frameB, 1, L"Target paragraph\rSecond paragraph"));
    // A story threaded from a one-line frame of 10 characters on the first
    // page into a frame on the second.
    const PMRect frameC(page0.Left() + 72, page0.Top() + 300, page0.Left() + 72 + Advance(L"0123456789") + 1,
                        page0.Top() + 320);
    const PMRect frameD(page1.Left() + 100, page1.Top() + 400, page1.Left() + 220, page1.Top() + 450);
    const UID firstOfC = HostLayout::NewTextFrame(db, LayerOn(db, Spread(db)), frameC, 1, L"0123456789abcdefghij");
    ASSERT_TRUE(HostLayout::ThreadFrames(db, firstOfC, HostLayout::NewTextFrame(db, LayerOn(db, second), frameD)));
    const UID storyC = HostLayout::GetStoryOfFrame(db, firstOfC);
    InterfacePtr<IFrameList> framesC(db, storyC, IID_IFRAMELIST);
    ASSERT_EQ(framesC->GetTextSpan(0), 10);

    Utils<IHyperlinkUtils> links;
    const UID site = links->NewURLDestination(db, PMString("Site"), PMString("https://example.org/"));
    const UID spaced = links->NewURLDestination(db, PMString("Spaced"), PMString(L"https://example.org/a b/\u00e9"));
    const UID anchorB = links->NewTextDestination(db, storyB, 17, PMString("Second"), PMString("second"));
    ASSERT_NE(links->NewTextHyperlink(db, storyA, 4, 11, site, PMString("site")), kInvalidUID);
    ASSERT_NE(links->NewTextHyperlink(db, storyA, 16, 8, anchorB, PMString("across a line")), kInvalidUID);
    ASSERT_NE(links->NewTextHyperlink(db, storyA, 33, 4, spaced, PMString("spaced")), kInvalidUID);
    ASSERT_NE(links->NewTextHyperlink(db, storyA, 0, 0, site, PMString("empty")), kInvalidUID);
    ASSERT_NE(links->NewTextHyperlink(db, storyC, 5, 10, site,
                                      PMString("across frames")),
              kInvalidUID);

    const std::string path = dir / "links.pdf";
    Export(db, {0, 1}, path);
    const auto pages = ReadLinks(path);
    ASSERT_EQ(pages.size(), 2u);
    // "Second" starts the second line.
    const auto linesB = HostSetColumn(db, InterfacePtr<IFrameList>(db, storyB, IID_IFRAMELIST)->GetNthFrameUID(0));
    ASSERT_GE(linesB.size(), 2u);
    const auto anchorY = static_cast<float>(linesB[1].top - page1.Top());

    struct Expected {
        const char* what;
        size_t onPage, nth;  // the link's page and its place there (top to bottom)
        const char* text;
        fz_rect rect;
        const char* action;
        std::string uri;
        int page;
    };
    const Expected expected[] = {
        {"the URL over a word", 0, 0, "example.org", Cells(db, storyA, page0, 4, 11), "URI", "https://example.org/",
         -1},
        {"the anchor link's first line", 0, 1, "now ", Cells(db, storyA, page0, 16, 4), "GoTo", "", 1},
        {"the anchor link's second line", 0, 2, "and ", Cells(db, storyA, page0, 20, 4), "GoTo", "", 1},
        {"a URL percent-encoded", 0, 3, "next", Cells(db, storyA, page0, 33, 4), "URI",
         "https://example.org/a%20b/%C3%A9", -1},
        {"a link's part in the first frame", 0, 4, "56789", Cells(db, storyC, page0, 5, 5), "URI",
         "https://example.org/", -1},
        {"its part in the next frame", 1, 0, "abcde", Cells(db, storyC, page1, 10, 5, 1), "URI",
         "https://example.org/", -1},
    };
    ASSERT_EQ(pages[0].size(), 5u) << "the empty source makes no link";
    ASSERT_EQ(pages[1].size(), 1u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].what);
        const FoundLink& found = pages[expected[i].onPage][expected[i].nth];
        EXPECT_TRUE(Near(found.rect, expected[i].rect))
            << found.rect.x0 << "," << found.rect.y0 << " " << found.rect.x1 << "," << found.rect.y1;
        EXPECT_EQ(found.text, expected[i].text) << "the link lies over the source's characters";
        EXPECT_EQ(found.action, expected[i].action);
        EXPECT_EQ(found.uri, expected[i].uri);
        EXPECT_EQ(found.page, expected[i].page);
        if (expected[i].page >= 0) {
            EXPECT_NEAR(found.y, anchorY, 0.01f) << "the anchor's line";
        }
    }

    // Without the anchor's page the link to it is left out; the URL links stay.
    const std::string firstOnly = dir / "first.pdf";
    Export(db, {0}, firstOnly);
    const auto alone = ReadLinks(firstOnly);
    ASSERT_EQ(alone.size(), 1u);
    ASSERT_EQ(alone[0].size(), 3u);
    EXPECT_EQ(alone[0][0].text, "example.org");
    EXPECT_EQ(alone[0][1].text, "next");
    EXPECT_EQ(alone[0][2].text, "56789");
}

// How an edit of a story moves a hyperlink source made over 10..14 and a
// text anchor at 10 in it: text put at the source's start goes before it,
// at its end after it; the anchor stays before its character.
TEST_F(HostHyperlinkTest, EditsMoveSourcesAndAnchorsOfTheirStory)
{
    IDataBase* db = NewDocument();
    const UID layer = LayerOn(db, Spread(db));
    const std::wstring text = L"0123456789abcdefghijklmnopqrstuvwxyz";
    const UID story = HostLayout::GetStoryOfFrame(
        db, HostLayout::NewTextFrame(db, layer, PMRect(0, 0, 300, 100), 1, text));
    const UID other = HostLayout::GetStoryOfFrame(
        db, HostLayout::NewTextFrame(db, layer, PMRect(0, 200, 300, 300), 1, text));
    Utils<IHyperlinkUtils> links;
    const UID anchor = links->NewTextDestination(db, story, 10, PMString("A"), PMString("a"));
    const UID otherAnchor = links->NewTextDestination(db, other, 10, PMString("B"), PMString("b"));
    const UID link = links->NewTextHyperlink(db, story, 10, 5, anchor, PMString("in story"));
    const UID otherLink = links->NewTextHyperlink(db, other, 10, 5, otherAnchor, PMString("in other"));

    const auto state = [db](UID hyperlink, UID destination) {
        InterfacePtr<IHyperlink> h(db, hyperlink, IID_IHYPERLINK);
        InterfacePtr<ITextRangeData> range(db, h->GetSourceUID(), IID_ITEXTRANGEDATA);
        InterfacePtr<IHyperlinkTextAnchor> a(db, destination, IID_IHYPERLINKTEXTANCHOR);
        return std::vector<int32_t>{range->GetStart(), range->GetLength(), a->GetPosition()};
    };
    const std::vector<int32_t> made{10, 5, 10};
    ASSERT_EQ(state(link, anchor), made);

    enum Edit { kInsert, kDelete, kReplace };
    struct Case {
        const char* what;
        Edit edit;
        int32_t at, length;  // length: of the deleted or replaced text
        const wchar_t* text;
        std::vector<int32_t> expected;  // source start, source length, anchor
    };
    const Case cases[] = {
        {"insert before", kInsert, 2, 0, L"xyz", {13, 5, 13}},
        {"insert at the start", kInsert, 10, 0, L"xyz", {13, 5, 13}},
        {"insert inside", kInsert, 12, 0, L"xyz", {10, 8, 10}},
        {"insert at the end", kInsert, 15, 0, L"xyz", {10, 5, 10}},
        {"insert after", kInsert, 20, 0, L"xyz", {10, 5, 10}},
        {"delete before", kDelete, 3, 2, nullptr, {8, 5, 8}},
        {"delete over the start", kDelete, 8, 4, nullptr, {8, 3, 8}},
        {"delete inside", kDelete, 11, 2, nullptr, {10, 3, 10}},
        {"delete over the end", kDelete, 13, 4, nullptr, {10, 3, 10}},
        {"delete all of it and more", kDelete, 8, 10, nullptr, {8, 0, 8}},
        {"delete after", kDelete, 15, 2, nullptr, {10, 5, 10}},
        {"replace inside", kReplace, 11, 2, L"WXYZ", {10, 7, 10}},
        {"replace over the anchor", kReplace, 9, 2, L"Q", {10, 4, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterfacePtr<ITextModelCmds> commands(db, story, IID_ITEXTMODELCMDS);
        InterfacePtr<ICommand> command(c.edit == kInsert   ? commands->InsertCmd(c.at, c.text)
                                       : c.edit == kDelete ? commands->DeleteCmd(c.at, c.length)
                                                           : commands->ReplaceCmd(c.at, c.length, c.text));
        ASSERT_EQ(CmdUtils::ProcessCommand(command), kSuccess);
        EXPECT_EQ(state(link, anchor), c.expected);
        EXPECT_EQ(state(otherLink, otherAnchor), made) << "another story's are not moved";
        ASSERT_EQ(fUndo->Undo(db), kSuccess);
        EXPECT_EQ(state(link, anchor), made) << "undo puts them back";
        ASSERT_EQ(fUndo->RedoSteps(db, 1), kSuccess);
        EXPECT_EQ(state(link, anchor), c.expected) << "redo moves them again";
        ASSERT_EQ(fUndo->Undo(db), kSuccess);
        EXPECT_EQ(Text(db, story), text + L"\r");
    }
}

}  // namespace
