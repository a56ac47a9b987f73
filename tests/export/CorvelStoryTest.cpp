// The stories of the Corvel package (read back from "content.xml"): their
// order and choice, special characters, tables, tags, and the marks that
// story text carries (box marks, hyperlinks, anchors).

#include "CorvelFixture.h"
#include "ArdoTextModel.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "FakeTagUtils.h"
#include "IDHyperlink.h"
#include "IHyperlinks.h"
#include "ITableModel.h"
#include "ITextStoryThread.h"
#include "ITwDLDataTagTextAttr.h"
#include "ImplementationRegistry.h"

using Strings = std::vector<std::string>;

// Adds helpers that make text frames and read the written stories back as flat lists of nodes.
// Stories(), StoryOf() and Text() look at the last export, so a test has to call Export() first.
// Range() runs a generator of its own and needs no export.
class CorvelStoryTest : public CorvelTest {
protected:
    // Makes a frame 200 wide and 100 high, on the first spread's layer unless another is named.
    // Once a test has added a second layer, it should name the one it means.
    UID Frame(const std::wstring& text, UID layer = kInvalidUID)
    {
        if (layer == kInvalidUID)
            layer = LayerOn(fDb, Spread(fDb));
        return HostLayout::NewTextFrame(fDb, layer, PMRect(0, 0, 200, 100), 1, text);
    }
    UID Story(UID frame) { return HostLayout::GetStoryOfFrame(fDb, frame); }
    // The UID under which the XML knows the frame's text box. It differs from the frame's own UID,
    // and the box marks carry both.
    UID TextBox(UID frame)
    {
        InterfacePtr<IGraphicFrameData> data(fDb, frame, IID_IGRAPHICFRAMEDATA);
        return data->GetTextContentUID();
    }
    std::vector<const DOMElement*> Stories() const { return Children(Children(fRoot, "CONTENT").at(0), "STORY"); }
    // Null means that the story was left out of the export, which some tests expect. Others use
    // the result directly, after checking that the story is there.
    const DOMElement* StoryOf(UID story) const
    {
        for (const DOMElement* element : Stories()) {
            if (Attr(element, "id") == Id(story))
                return element;
        }
        return nullptr;
    }
    // The story's content without its leading box marks, and without its
    // formatting unless asked for.
    Strings Text(UID story, bool formatting = false) const
    {
        // A missing story becomes a list with a telltale entry, so a comparison fails with a
        // readable message instead of following a null pointer.
        const DOMElement* element = StoryOf(story);
        if (element == nullptr)
            return {"(not written)"};
        Strings nodes = Nodes(element);
        // rfind with position 0 tests for a prefix. The loop stops at the first node that is no
        // box mark, so marks further into the story stay and would be noticed. It has to run on
        // the unfiltered nodes, because it removes just what stands at the very front.
        while (!nodes.empty() && (nodes[0].rfind("?TEXTINBOX", 0) == 0 || nodes[0].rfind("?TEXTINFRAME", 0) == 0))
            nodes.erase(nodes.begin());
        if (!formatting)
            std::erase_if(nodes, IsFormatting);
        return nodes;
    }
    // Applies one attribute to a range of the story's characters or
    // paragraphs.
    void Apply(UID story, int32_t start, int32_t length, IPMUnknown* attribute, ClassID strand = kCharAttrStrandBoss)
    {
        // Holds the attribute for the length of the call, so that callers can pass one they have
        // just created without releasing it themselves.
        InterfacePtr<IPMUnknown> held(attribute);
        AttributeBossList list;
        list.ApplyAttribute(held.get());
        InterfacePtr<ITextModel> text(fDb, story, IID_ITEXTMODEL);
        fDb->BeginTransaction();
        ASSERT_TRUE(text->ApplyAttributes(start, length, list, strand));
        fDb->EndTransaction();
    }
    void SetStartParagraph(UID story, int32_t at, int32_t kind)
    {
        // A length of 1 is enough: a paragraph attribute takes hold of the whole paragraph around
        // the position, not of one character. The paragraph strand has to be named, because
        // Apply() uses the character strand by default.
        Apply(story, at, 1, HostNewIntAttribute(HostTextAttr::kStartParagraph, kind), kParaAttrStrandBoss);
    }
    // The range written line by line, without formatting unless asked for.
    Strings Range(UID story, int32_t start, int32_t end, bool formatting = false)
    {
        CTwDLXMLGenerator generator(nullptr, Root(fDb));
        // The element is created by the generator's document but never attached to it. It lives
        // only as long as that document, so the nodes are turned into strings before the generator
        // goes out of scope.
        DOMElement* element = generator.GetDocument()->createElement(TwUCSConv("TEXT").GetText());
        generator.WriteTextRange(UIDRef(fDb, story), start, end, element, 0, 0);
        Strings nodes = Nodes(element);
        if (!formatting)
            std::erase_if(nodes, IsFormatting);
        return nodes;
    }
    // Box first, then frame, the order in which the marks open a story and a range.
    Strings BoxMarks(UID frame) { return {"?TEXTINBOX " + Id(TextBox(frame)), "?TEXTINFRAME " + Id(frame)}; }
    static Strings Join(Strings a, const Strings& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(CorvelStoryTest, StoriesAreWrittenLastFirstWithTheirStartMarks)
{
    const UID a = Story(Frame(L"alpha"));
    const UID frameB = Frame(L"");
    const UID b = Story(frameB);
    // A story that no frame shows. It is still in the document's story list, so it has to be
    // exported, although there is no box to mark and no page item to take a uuid from.
    const UID unplaced = HostLayout::NewStory(fDb);
    Export();
    Strings ids;
    for (const DOMElement* story : Stories())
        ids.push_back(Attr(story, "id"));
    InterfacePtr<IStoryList> list(Root(fDb), IID_ISTORYLIST);
    Strings expected;
    // Walks the story list from its last entry to its first; with three stories the index takes
    // the values 2, 1, 0. The decrement in the condition keeps it in range inside the body, also
    // for an empty list.
    for (int32_t i = list->Count(); i-- > 0;)
        expected.push_back(Id(list->GetNth(i)));
    EXPECT_EQ(ids, expected);
    ASSERT_EQ(ids.size(), 3u);
    // The return that ends a story is not written, so the text comes back bare.
    EXPECT_EQ(Text(a), Strings{"alpha"});
    // Only the final return: an empty story after its box marks.
    EXPECT_EQ(Nodes(StoryOf(b)), (Strings{"?TEXTINBOX " + Id(TextBox(frameB)), "?TEXTINFRAME " + Id(frameB)}));
    // The story's uuid is that of the frame that shows it, not one of its own.
    EXPECT_EQ(Attr(StoryOf(b), "uuid"), TwUTF8Conv::Narrow(DLPageItem(UIDRef(fDb, frameB)).GetUUID()));
    // Without frames: written, without marks or uuid.
    EXPECT_TRUE(Nodes(StoryOf(unplaced)).empty());
    EXPECT_FALSE(StoryOf(unplaced)->hasAttribute(TwUCSConv("uuid").GetText()));
}

TEST_F(CorvelStoryTest, StoriesOnMasterPagesAndHiddenLayersAreLeftOut)
{
    InterfacePtr<IMasterSpreadList> masters(Root(fDb), IID_IMASTERSPREADLIST);
    const UID onMaster = Story(Frame(L"master", LayerOn(fDb, masters->GetNthMasterSpreadUID(0))));
    HostLayout::NewLayer(fDb, PMString("Hidden"));
    const UID hidden = Story(Frame(L"hidden", LayerOn(fDb, Spread(fDb), "Hidden")));
    // The layer is named here because the spread has two by now, and this story must stay on the
    // visible one.
    const UID shown = Story(Frame(L"shown", LayerOn(fDb, Spread(fDb), "Layer 1")));
    SetLayerVisible("Hidden", false);
    Export();
    EXPECT_EQ(StoryOf(onMaster), nullptr);
    EXPECT_EQ(StoryOf(hidden), nullptr);
    EXPECT_EQ(Text(shown), Strings{"shown"});
}

TEST_F(CorvelStoryTest, SpecialCharactersBecomeInstructions)
{
    // Each case pairs a story's text with the nodes it should become. Returns, tabs and line feeds
    // stay in the text, as does a no-break space, while U+0017 and U+0004 vanish without dividing
    // it. The explicit length 7 is needed because that text contains a null character, at which
    // the string would otherwise end.
    const struct {
        std::wstring text;
        Strings nodes;
    } cases[] = {
        {L"a\u0001b", {"a", "?UNKNOWNCHAR", "b"}},
        {L"a\u00A0b\u00E9", {"a\u00A0b\u00E9"}},
        {L"x\uE00Dy\uE00Ez", {"x", "?BREAKFRAME", "y", "?BREAKFRAME", "z"}},
        {L"one\rtwo\tthree\nfour", {"one\rtwo\tthree\nfour"}},
        {std::wstring(L"\u2002\u00AD\u0018\u0000end", 7), {"?ENSPACE", "?DISCHYPHEN", "?PAGENUMBER", "?TEXTCHARNULL", "end"}},
        {L"\u0017a\u0004b", {"ab"}},
    };
    // The stories are made first and exported together, so stories[i] belongs to cases[i].
    std::vector<UID> stories;
    for (const auto& c : cases)
        stories.push_back(Story(Frame(c.text)));
    Export();
    for (size_t i = 0; i < stories.size(); ++i) {
        Strings expected;
        for (const std::string& node : cases[i].nodes)
            expected.push_back(TwUTF8Conv::Narrow(TwUTF8Conv::Wide(node)));
        EXPECT_EQ(Text(stories[i]), expected) << i;
    }
}

TEST_F(CorvelStoryTest, ATableIsASequenceOfInstructions)
{
    // The table goes in at index 1, between the two letters, so the expected list begins with "a"
    // and ends with "b".
    const UID story = Story(Frame(L"ab"));
    const UID table = HostLayout::NewTable(fDb, story, 1, 2, 2);
    ASSERT_NE(table, kInvalidUID);
    InterfacePtr<ITextModel> text(fDb, story, IID_ITEXTMODEL);
    // The table hangs on its place in the text, index 1, as an owned item. Instantiate() gives a
    // counted reference, released as soon as the model has been fetched from it.
    auto* frame = static_cast<ITableFrame*>(fDb->Instantiate(text->GetOwnedItemAt(1), IID_ITABLEFRAME));
    ASSERT_NE(frame, nullptr);
    InterfacePtr<ITableModel> model(frame->QueryModel());
    frame->Release();
    InterfacePtr<ITableTextModelRef> tableTextRef(fDb, ::GetUID(model), IID_ITABLETEXTMODELREF);
    InterfacePtr<ITextModel> tableText(fDb, tableTextRef->GetTextModelUID(), IID_ITEXTMODEL);
    InterfacePtr<ITableTextContainer> cells(fDb, ::GetUID(model), IID_ITABLETEXTCONTAINER);
    const std::wstring cellTexts[] = {L"A1", L"B1", L"A2", L"B2"};
    // Filled from the last cell to the first, so that inserting text does not shift a cell still
    // to come. The index gives row and column: 3 is row 1, column 1 and takes "B2"; 1 is row 0,
    // column 1 and takes "B1".
    for (int i = 3; i >= 0; --i) {
        int32_t start = 0, end = 0;
        ASSERT_TRUE(cells->GetCellTextRange({i / 2, i % 2}, start, end));
        fDb->BeginTransaction();
        tableText->Insert(start, cellTexts[i]);
        fDb->EndTransaction();
    }
    Export();

    const std::string t = Id(::GetUID(model));
    Strings nodes = Text(story);
    ASSERT_GE(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], "a");
    EXPECT_EQ(nodes[1], "<TABLEGRAPHIC>");
    // The last field of a cell's instruction is a text flow id. It is asked for from the same
    // model the cells were filled in, since it depends on the document and cannot be written down
    // here.
    ArdoTextModel flowIds(UIDRef(fDb, tableTextRef->GetTextModelUID()));
    auto cell = [&](int r, int c) {
        return "?TABLECELL on:" + std::to_string(r) + ":" + std::to_string(c) + ":1:1:" +
               std::to_string(flowIds.GetTextFlowId(static_cast<uint32_t>(::GetUID(model).Get()), r, c));
    };
    // The cells come row by row, and each "on" has its "off" before the enclosing one closes. The
    // TABLEGRAPHIC element stands ahead of the TABLE instruction, and the story's text goes on
    // right after the table's end.
    const Strings expected = {"a", "<TABLEGRAPHIC>", "?TABLE on:" + t + ":2:2:0:0", "?TATTR off:table",
                              "?TABLEROW on:0", cell(0, 0), "?TATTR off:cell", "A1", "?TABLECELL off",
                              cell(0, 1), "?TATTR off:cell", "B1", "?TABLECELL off", "?TABLEROW off",
                              "?TABLEROW on:1", cell(1, 0), "?TATTR off:cell", "A2", "?TABLECELL off",
                              cell(1, 1), "?TATTR off:cell", "B2", "?TABLECELL off", "?TABLEROW off",
                              "?TABLE off:" + t, "b"};
    EXPECT_EQ(nodes, expected);
    const DOMElement* graphic = Children(StoryOf(story), "TABLEGRAPHIC").at(0);
    EXPECT_EQ(Attr(graphic, "isinline"), "true");
    const std::string preview = Attr(graphic, "preview");
    // The fixed parts make 10 characters, so the name is 46 long. The 36 in between are not
    // compared, because the test has no value to hold them against.
    EXPECT_EQ(preview.size(), std::string("table_.png").size() + 36) << preview;
    EXPECT_EQ(preview.rfind("table_", 0), 0u);
}

TEST_F(CorvelStoryTest, ATaggedLastCharacterEndsTheStoryWithItsTag)
{
    std::string error;
    // The module's implementations are registered with the session before the fake tag utilities
    // are added and before any tag is applied.
    ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    RegisterFakeTagUtils(*fSession);
    const UID tagged = Story(Frame(L"Title text"));
    const UID taggedEarlier = Story(Frame(L"Title text"));
    // "Title text" has 10 characters, so a tag from 6 with length 4 reaches the last one, while
    // the tag on 0 to 4 of the other story does not. Just the first leaves a mark: it closes with
    // LABELFINISH, and the other story is plain text.
    FakeApplyTag(UIDRef(fDb, tagged), 6, 4, L"Title", 3, 6, 12);
    FakeApplyTag(UIDRef(fDb, taggedEarlier), 0, 5, L"Title", 3, 6, 12);
    Export();
    EXPECT_EQ(Text(tagged).back(), "?LABELFINISH 12:0:3:6:Title");
    EXPECT_EQ(Text(taggedEarlier), Strings{"Title text"});
}

TEST_F(CorvelStoryTest, MarksOfRunsBoxesAndHyperlinks)
{
    const UID frame = Frame(L"see the page at the address here");
    const UID story = Story(frame);
    Utils<IHyperlinkUtils> links;
    // The address and the destination's name both contain colons, which also divide the fields of
    // an instruction. They must come out as %3A, or a reader would split the value in the wrong
    // places; slashes stay as they are.
    const UID url = links->NewURLDestination(fDb, PMString("site"), PMString("http://host:8080/a:b"));
    const UID anchor = links->NewTextDestination(fDb, story, 20, PMString("to:c"), PMString(""));
    // The two sources touch: the first covers 10 to 14 and the second starts at 15. That shared
    // position is what the lookup further down is about.
    const UID toUrl = links->NewTextHyperlink(fDb, story, 10, 5, url, PMString("one"));
    const UID toAnchor = links->NewTextHyperlink(fDb, story, 15, 5, anchor, PMString("two"));
    ASSERT_NE(toUrl, kInvalidUID);
    ASSERT_NE(toAnchor, kInvalidUID);

    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    DOMDocument* xml = generator.GetDocument();
    DOMElement* element = xml->createElement(TwUCSConv("TEXT").GetText());
    // The two flags add HYPHEN and NEWLINE after the text, in that order.
    generator.WriteTextRun(L"line", true, true, element);
    generator.WriteBoxMarks(UIDRef(fDb, TextBox(frame)), element);
    auto hyperlinks = std::make_shared<std::vector<std::shared_ptr<IDHyperlink>>>();
    hyperlinks->push_back(std::make_shared<IDHyperlink>(fDb, toUrl));
    hyperlinks->push_back(std::make_shared<IDHyperlink>(fDb, toAnchor));
    // The last argument is the kind of mark: 0 opens a link, 1 closes it, and 2, tried last,
    // writes nothing. An opening mark tells a URL, with 1 and the address, from a text anchor,
    // with 2 and the anchor's id and name.
    generator.WriteHyperlinkMark(element, (*hyperlinks)[0], 0);
    generator.WriteHyperlinkMark(element, (*hyperlinks)[1], 0);
    generator.WriteHyperlinkMark(element, (*hyperlinks)[1], 1);
    generator.WriteHyperlinkMark(element, (*hyperlinks)[1], 2);
    // The number passed in becomes the prefix of the anchor's id, "7_" here, where the hyperlink
    // marks above have "0_".
    generator.WriteAnchorMark(7, element, std::make_shared<IDHyperlinkDestination>(fDb, anchor));
    EXPECT_EQ(Nodes(element), (Strings{"line", "?HYPHEN", "?NEWLINE", "?TEXTINBOX " + Id(TextBox(frame)),
                                       "?TEXTINFRAME " + Id(frame),
                                       "?HYPERLINK on:0_" + Id(toUrl) + ":1:http%3A//host%3A8080/a%3Ab",
                                       "?HYPERLINK on:0_" + Id(toAnchor) + ":2:0_" + Id(anchor) + ":to%3Ac:0",
                                       "?HYPERLINK off:0_" + Id(toAnchor), "?ANCHOR 7_" + Id(anchor) + ":to%3Ac:false"}));

    // Found where a source starts (kind 0) or ends (kind 1); the first in
    // the array wins, so the end of the first beats the start of the second.
    const struct {
        int32_t index;
        UID found;
        int32_t kind;
    } finds[] = {{10, toUrl, 0}, {15, toUrl, 1}, {20, toAnchor, 1}, {12, kInvalidUID, -1}};
    for (const auto& f : finds) {
        // Reset for each lookup, since a miss must leave it alone: position 12 lies inside the
        // first source, neither at its start nor at its end, and so the -1 has to survive.
        int32_t kind = -1;
        const auto hit = FindHyperlinkAt(hyperlinks, story, f.index, &kind);
        EXPECT_EQ(hit ? hit->GetUID() : kInvalidUID, f.found) << f.index;
        EXPECT_EQ(kind, f.kind) << f.index;
    }
    // The same position in another story finds nothing, and the kind may be left out by passing
    // null.
    EXPECT_EQ(FindHyperlinkAt(hyperlinks, Story(Frame(L"other")), 10, nullptr), nullptr);
}

TEST_F(CorvelStoryTest, FormattingIsWrittenWhereItChanges)
{
    const UID story = Story(Frame(L"plain bold\rnext"));
    // The positions follow from the text: "plain " takes 0 to 5, "bold" 6 to 9, the return is 10
    // and "next" starts at 11. The return keeps the old size, which is why 12 is written again
    // before it.
    Apply(story, 6, 4, HostNewRealAttribute(HostTextAttr::kPointSize, 18));
    Apply(story, 11, 1, HostNewIntAttribute(HostTextAttr::kAlignment, 1), kParaAttrStrandBoss);
    Export();
    Strings nodes = Text(story, true);
    // The first character gets the whole formatting, paragraph first.
    const auto firstText = std::find(nodes.begin(), nodes.end(), "plain ");
    // Stops here if the first text is missing, because the two lists below are cut at this point.
    ASSERT_NE(firstText, nodes.end());
    const Strings opening(nodes.begin(), firstText);
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(opening.front().rfind("?PSTYLENAME ", 0), 0u) << opening.front();
    for (const std::string& node : opening)
        EXPECT_TRUE(IsFormatting(node)) << node;
    EXPECT_NE(std::find(opening.begin(), opening.end(), "?CFONTSIZE 12"), opening.end());
    // Then only what changes, between the texts it divides.
    const Strings rest(firstText, nodes.end());
    ASSERT_EQ(rest.size(), 7u) << ::testing::PrintToString(rest);
    EXPECT_EQ(Strings(rest.begin(), rest.begin() + 5),
              (Strings{"plain ", "?CFONTSIZE 18", "bold", "?CFONTSIZE 12", "\r"}));
    // The value of the alignment is left open; what counts is that it comes after the return and
    // before the undivided text of the second paragraph.
    EXPECT_EQ(rest[5].rfind("?PALIGN ", 0), 0u) << rest[5];
    EXPECT_EQ(rest[6], "next");
}

TEST_F(CorvelStoryTest, AParagraphEndBreaksAsItsParagraphStarts)
{
    const UID story = Story(Frame(L"p0\rp1\rp2\rp3\rp4\rp5\rp6\rend"));
    // Each paragraph is three characters long including its return, so paragraph k starts at k * 3
    // and gets kind k. "p0" and "end" keep the default.
    for (int32_t kind = 1; kind <= 6; ++kind)
        SetStartParagraph(story, kind * 3, kind);
    Export();
    // Kinds 0 and 6 keep the return in the text (the text divides where
    // the keep options change).
    EXPECT_EQ(Text(story), (Strings{"p0\r", "p1", "?BREAKCOLUMN", "p2", "?BREAKPAGE", "p3", "?BREAKFRAME", "p4",
                                    "?BREAKFRAME", "p5", "?BREAKEVENPAGE", "p6\r", "end"}));
}

TEST_F(CorvelStoryTest, KeepOptionsAreWrittenWithTheParagraphsStartPosition)
{
    const UID story = Story(Frame(L"p0\rp1"));
    SetStartParagraph(story, 3, 2);
    Export();
    Strings keeps;
    // Formatting has to be asked for, since Text() drops it by default and the keep options would
    // go with it.
    for (const std::string& node : Text(story, true)) {
        if (node.rfind("?PKOPTIONS ", 0) == 0)
            keeps.push_back(node);
    }
    // Keep first and last lines, keep with next, keep lines together, the
    // start position, keep all lines: the second paragraph starts on the
    // next page.
    ASSERT_EQ(keeps.size(), 2u) << ::testing::PrintToString(Text(story, true));
    EXPECT_EQ(keeps[0], "?PKOPTIONS 2:2:0:0:0:0");
    EXPECT_EQ(keeps[1], "?PKOPTIONS 2:2:0:0:2:0");
}

TEST_F(CorvelStoryTest, FootnoteReferencesAreMarked)
{
    std::string error;
    ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    // The document's id becomes part of each footnote's name: "fn-12-", the footnote's UID, then
    // its number.
    ASSERT_TRUE(DLDocument(Root(fDb)).SetDocumentId(12));
    const UID frame = Frame(L"one two");
    const UID story = Story(frame);
    const UID first = HostLayout::NewFootnote(fDb, story, 3, L"first note");
    // The first reference has itself become a character of the story, so "one two" now has 8
    // characters and index 8 is its end.
    const UID second = HostLayout::NewFootnote(fDb, story, 8, L"second note");
    ASSERT_NE(first, kInvalidUID);
    ASSERT_NE(second, kInvalidUID);
    Export();
    // The story's own text only: the footnotes' texts are not part of it.
    const Strings expected = {"one", "?FOOTNOTEMARKER fn-12-" + Id(first) + ":1", " two",
                              "?FOOTNOTEMARKER fn-12-" + Id(second) + ":2"};
    // Numbers follow the position in the text. The return of the story's own text and the notes
    // that lie behind it do not appear.
    EXPECT_EQ(Text(story), expected);
    // Line by line too.
    EXPECT_EQ(Range(story, 0, 9), Join(BoxMarks(frame), expected));
}

TEST_F(CorvelStoryTest, TheMarkerInsideAFootnotesTextIsMarkedWithTheFootnote)
{
    std::string error;
    ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    ASSERT_TRUE(DLDocument(Root(fDb)).SetDocumentId(12));
    const UID story = Story(Frame(L"one two"));
    const UID first = HostLayout::NewFootnote(fDb, story, 3, L"first note");
    // Placed before the first one on purpose: it becomes number 1 and the older footnote number 2,
    // although the text of the older one still comes first in the model.
    const UID second = HostLayout::NewFootnote(fDb, story, 0, L"second note");
    ASSERT_NE(first, kInvalidUID);
    ASSERT_NE(second, kInvalidUID);
    // A thread of another kind of dictionary (the story's frame stands in
    // for one) holds a U+0004 too.
    const UID other = Frame(L"x");
    InterfacePtr<ITextStoryThreadDictHier> hier(fDb, story, IID_ITEXTSTORYTHREADDICTHIER);
    fDb->BeginTransaction();
    ASSERT_TRUE(hier->Register(other));
    ASSERT_TRUE(hier->InsertThread(other, other, L"\u0004other\r"));
    fDb->EndTransaction();
    InterfacePtr<ITextModel> text(fDb, story, IID_ITEXTMODEL);
    // Pins the layout that the indexes below are counted from. The story's own text fills 0 to 9,
    // the first note starts at 10, the second at 22 and the foreign thread at 35, each of them
    // with a U+0004.
    ASSERT_EQ(text->CopyRange(0, text->TotalLength()),
              L"\u0004one\u0004 two\r\u0004first note\r\u0004second note\r\u0004other\r");
    // A U+0004 that is neither a reference nor in a footnote's text.
    const UID plain = Story(Frame(L"a\u0004b"));
    InterfacePtr<ITextModel> plainText(fDb, plain, IID_ITEXTMODEL);

    const std::string number = "fn-12-";
    // The same character means different things by place: in the story's own text it is a
    // reference and gives FOOTNOTEMARKER, at the start of a note it gives FOOTNOTE, and elsewhere
    // it is not handled.
    const struct {
        const char* name;
        ITextModel* text;
        int32_t index;
        wchar_t character;
        Strings written;  // empty: nothing written, false answered
    } cases[] = {
        {"first footnote's marker", text, 10, 0x0004, {"ab", "?FOOTNOTE " + number + Id(first) + ":2"}},
        {"second footnote's marker", text, 22, 0x0004, {"ab", "?FOOTNOTE " + number + Id(second) + ":1"}},
        {"a reference", text, 4, 0x0004, {"ab", "?FOOTNOTEMARKER " + number + Id(first) + ":2"}},
        {"another character in a footnote", text, 11, L'f', {}},
        {"another thread's U+0004", text, 35, 0x0004, {}},
        {"a U+0004 in the story's own text", plainText, 1, 0x0004, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new generator for each case, so nothing one case leaves behind can influence the next.
        CTwDLXMLGenerator generator(nullptr, Root(fDb));
        DOMElement* element = generator.GetDocument()->createElement(TwUCSConv("TEXT").GetText());
        std::wstring pending = L"ab";
        EXPECT_EQ(generator.WriteFootnote(pending, c.text, c.index, c.character, element), !c.written.empty());
        EXPECT_EQ(Nodes(element), c.written);
        // The pending text is written first, or kept.
        EXPECT_EQ(pending, c.written.empty() ? L"ab" : L"");
    }
}

TEST_F(CorvelStoryTest, ARangeIsWrittenLineByLine)
{
    // Three lines: a forced line break, a paragraph end, the last line.
    const UID frame = Frame(L"first line\nsecond\rthird");
    // The text has 23 characters before its final return: the first line takes 0 to 10 with its
    // line feed, the second 11 to 17 with its return, and "third" 18 to 22. The range to 23 thus
    // stops short of the return, and no NEWLINE follows.
    const UID story = Story(frame);
    EXPECT_EQ(Range(story, 0, 23), Join(BoxMarks(frame), {"first line\n", "?NEWLINE", "second\r", "?NEWLINE", "third"}));
    // Part of a line: no NEWLINE after a range that ends inside it; a range
    // that starts mid-paragraph gets the paragraph's formatting there.
    EXPECT_EQ(Range(story, 6, 9), Join(BoxMarks(frame), {"lin"}));
    const Strings fromMiddle = Range(story, 6, 9, true);
    ASSERT_FALSE(fromMiddle.empty());
    // Range() does not strip the box marks, so this also shows that the formatting is written
    // ahead of them here, whereas an exported story opens with the marks.
    EXPECT_EQ(fromMiddle.front().rfind("?PSTYLENAME ", 0), 0u);

    // A page break ends its line with the instruction and the NEWLINE.
    const UID brokenFrame = Frame(L"a\rb");
    const UID broken = Story(brokenFrame);
    // The setting is on the first paragraph, so the break appears where that paragraph ends, in
    // place of its return.
    SetStartParagraph(broken, 0, 2);
    EXPECT_EQ(Range(broken, 0, 3), Join(BoxMarks(brokenFrame), {"a", "?BREAKPAGE", "?NEWLINE", "b"}));
}

TEST_F(CorvelStoryTest, AHyphenatedLineEndsWithHyphenThenNewline)
{
    // 40 points: "aaaa" and the discretionary hyphen fit, "aaaabb" does not.
    const UID layer = LayerOn(fDb, Spread(fDb));
    // Made directly because the frames from Frame() are 200 wide, which would hold the word on a
    // single line.
    const UID frame = HostLayout::NewTextFrame(fDb, layer, PMRect(0, 0, 40, 100), 1, L"aaaa\u00ADbbbb");
    const UID story = Story(frame);
    // DISCHYPHEN stands for the character in the text and HYPHEN for the line that was broken
    // there, so both appear. The range covers 9 characters, the soft hyphen among them.
    EXPECT_EQ(Range(story, 0, 9), Join(BoxMarks(frame), {"aaaa", "?DISCHYPHEN", "?HYPHEN", "?NEWLINE", "bbbb"}));
}

TEST_F(CorvelStoryTest, AHyperlinkInsideALineSplitsItsText)
{
    const UID frame = Frame(L"see the link here");
    const UID story = Story(frame);
    Utils<IHyperlinkUtils> links;
    const UID url = links->NewURLDestination(fDb, PMString("site"), PMString("http://host/"));
    // The link covers 8 to 11. The text is cut before 8 and again at 12, where the closing mark
    // goes in ahead of " here".
    const UID link = links->NewTextHyperlink(fDb, story, 8, 4, url, PMString("one"));
    ASSERT_NE(link, kInvalidUID);
    EXPECT_EQ(Range(story, 0, 17), Join(BoxMarks(frame), {"see the ", "?HYPERLINK on:0_" + Id(link) + ":1:http%3A//host/",
                                                          "link", "?HYPERLINK off:0_" + Id(link), " here"}));
}

TEST(CorvelDocumentIds, TheIdIsReadFromTheFileName)
{
    // The number is taken from between "-ID" and a following "-V", and spaces around it are
    // ignored. If either marker is missing, or the "-V" comes first as in the last path, there is
    // no id and the answer is 0.
    const std::pair<std::wstring, int32_t> ids[] = {
        {L"/srv/p-ID4711-V3.indd", 4711}, {L"/srv/p4711.indd", 0}, {L"/srv/p-ID 12 -V1.indd", 12},
        {L"/srv/p-ID12.indd", 0},         {L"/srv/a-V1-ID5.indd", 0}};
    for (const auto& [path, id] : ids)
        EXPECT_EQ(TwDocumentIdFromPath(path), id) << TwUTF8Conv::Narrow(path);
    // With both markers present, what stands between them has to be a number. Letters before or
    // after the digits, nothing at all, or a value too large for 32 bits throws, so a damaged name
    // is not mistaken for one without an id.
    for (const wchar_t* bad : {L"p-IDx1-V2.indd", L"p-ID-V2.indd", L"p-ID12x-V2.indd", L"p-ID99999999999-V1.indd"})
        EXPECT_THROW(TwDocumentIdFromPath(bad), std::runtime_error) << TwUTF8Conv::Narrow(bad);
}
