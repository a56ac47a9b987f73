// GRAPHIC elements of image frames: their attributes and preview names on
// the page and in text, what they record in the item data, the listeners,
// math formulas, and inline graphics in story text and in the layout.

#include "CorvelFixture.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "ILayoutUtils.h"
#include "ITableModel.h"
#include "ImplementationRegistry.h"

using Strings = std::vector<std::string>;

namespace {

struct RecordingListener : CTwDLXMLGenerator::Listener {
    void GraphicWritten(const UIDRef& item, DOMElement* graphic) override { written.emplace_back(item, graphic); }
    std::vector<std::pair<UIDRef, DOMElement*>> written;
};

}  // namespace

class CorvelGraphicTest : public CorvelTest {
protected:
    void SetUp() override
    {
        CorvelTest::SetUp();
        std::string error;
        ASSERT_TRUE(fSession->RegisterModule(GetModuleResources(), GetModuleImplementationList(), error)) << error;
    }
    // The default bounds are left, top, right and bottom, which makes a frame 100 wide and 50
    // high.
    UID GraphicFrame(const PMRect& bounds = PMRect(10, 20, 110, 70))
    {
        return HostLayout::NewGraphicFrame(fDb, LayerOn(fDb, Spread(fDb)), bounds);
    }
    // The element is created by the generator's own document, because a DOM accepts only nodes of
    // the same document as children. It stays unattached, so a test can inspect what is written
    // into it on its own.
    DOMElement* NewElement(CTwDLXMLGenerator& generator, const char* name = "ELEMENT")
    {
        return generator.GetDocument()->createElement(TwUCSConv(name).GetText());
    }
    const DOMElement* StoryElement(UID story) const
    {
        for (const DOMElement* element : Children(Children(fRoot, "CONTENT").at(0), "STORY")) {
            if (Attr(element, "id") == Id(story))
                return element;
        }
        return nullptr;
    }
    // A text frame holding "ab" with an inline graphic frame anchored
    // after the "a".
    struct Inline {
        // The order of the members matters, because tests unpack them by position with structured
        // bindings. The holder is the item the story owns at the anchor, the frame is the graphic
        // frame itself, and the export names them in separate attributes.
        UID textFrame, story, frame, holder;
    };
    Inline NewInline(const PMRect& bounds)
    {
        Inline made;
        made.textFrame =
            HostLayout::NewTextFrame(fDb, LayerOn(fDb, Spread(fDb)), PMRect(0, 0, 200, 100), 1, L"ab");
        made.story = HostLayout::GetStoryOfFrame(fDb, made.textFrame);
        // Index 1 lies between a and b, so the anchor takes that place and b moves to index 2. The
        // same index then finds the holder.
        made.frame = HostLayout::NewInlineFrame(fDb, made.story, 1, bounds);
        InterfacePtr<ITextModel> text(fDb, made.story, IID_ITEXTMODEL);
        made.holder = text->GetOwnedItemAt(1);
        return made;
    }
};

// Calls WriteGraphic() directly, without a full export. The 7 comes back as docid, while 3 and 44
// are stored in the item data as object type and object id; 44 is also part of the preview name.
TEST_F(CorvelGraphicTest, APageGraphicIsDescribedAndRecordedInTheItemData)
{
    const UID frame = GraphicFrame();
    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    RecordingListener listener;
    generator.AddListener(&listener);
    generator.AddListener(&listener);
    DOMElement* parent = NewElement(generator);
    DOMElement* graphic = generator.WriteGraphic(UIDRef(fDb, frame), parent, 7, 3, 44, false);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(parent->getLastChild(), graphic);
    EXPECT_EQ(corveltest::AttributeNames(graphic), Sorted({"src", "preview", "docid", "boxid", "pagewidth", "backgroundcolor",
                                               "binaryId", "ismath"}));
    EXPECT_EQ(Attr(graphic, "src"), "");
    // The name joins the object id and the node id of the parent element; this parent has no
    // nodeid, so the second number is 0.
    EXPECT_EQ(Attr(graphic, "preview"), "prev_44_0.png");
    EXPECT_EQ(Attr(graphic, "docid"), "7");
    EXPECT_EQ(Attr(graphic, "boxid"), Id(frame));
    InterfacePtr<IPageSetupPrefs> setup(Root(fDb), IID_IPAGESETUPPREFS);
    char width[32];
    // The width is written with six decimals, so 612 would read 612.000000, and the expected value
    // has to be formatted alike.
    std::snprintf(width, sizeof width, "%.6f", static_cast<double>(setup->GetWidth()));
    EXPECT_EQ(Attr(graphic, "pagewidth"), width);
    EXPECT_EQ(Attr(graphic, "backgroundcolor").size(), 7u);
    EXPECT_EQ(Attr(graphic, "ismath"), "false");

    // A new DLPageItem is made from the frame after the call, so these checks see what
    // WriteGraphic() stored with the item.
    const DLPageItem data(UIDRef(fDb, frame));
    EXPECT_TRUE(data.HasPreview());
    EXPECT_TRUE(data.IsPreviewChanged());
    EXPECT_EQ(data.GetPreviewName(), L"prev_44_0.png");
    EXPECT_EQ(data.GetTagObjectType(), 3);
    EXPECT_EQ(data.GetTagObjectId(), 44);
    // Added twice, told once.
    ASSERT_EQ(listener.written.size(), 1u);
    EXPECT_EQ(listener.written[0].first, UIDRef(fDb, frame));
    EXPECT_EQ(listener.written[0].second, graphic);

    // The node id of the element it belongs to names the preview.
    DOMElement* node = NewElement(generator);
    // The frame already stores prev_44_0.png, yet the name is built anew; an inline graphic keeps
    // its stored one.
    node->setAttribute(TwUCSConv("nodeid").GetText(), TwUCSConv("5").GetText());
    EXPECT_EQ(Attr(generator.WriteGraphic(UIDRef(fDb, frame), node, 7, 3, 44, false), "preview"), "prev_44_5.png");
}

TEST_F(CorvelGraphicTest, AnInlineGraphicGoesFirstAndKeepsItsPreviewName)
{
    const auto [textFrame, story, frame, holder] = NewInline(PMRect(0, 0, 20, 20));
    ASSERT_NE(frame, kInvalidUID);
    ASSERT_TRUE(DLDocument(Root(fDb)).SetDocumentId(9));

    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    DOMElement* parent = NewElement(generator);
    // With a child already there, a graphic put in front can be told from one that was appended,
    // as page graphics are.
    parent->appendChild(NewElement(generator, "FIRST"));
    DOMElement* graphic = generator.WriteGraphic(UIDRef(fDb, frame), parent, 9, 0, 0, true);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(parent->getFirstChild(), graphic);
    EXPECT_EQ(Attr(graphic, "isinline"), "true");
    EXPECT_EQ(Attr(parent, "inlineref"), "9_" + Id(holder));
    const std::string preview = Attr(graphic, "preview");
    // The fixed parts take 8 characters and the middle 36, so the whole name has 44. The test pins
    // only the length and the prefix, not the middle.
    EXPECT_EQ(preview.size(), std::string("inl_.png").size() + 36) << preview;
    EXPECT_EQ(preview.rfind("inl_", 0), 0u);
    // Written again: the stored name stays.
    EXPECT_EQ(Attr(generator.WriteGraphic(UIDRef(fDb, frame), NewElement(generator), 9, 0, 0, true), "preview"),
              preview);
}

TEST_F(CorvelGraphicTest, AMathFormulaFollowsItsGraphicWhenItParses)
{
    const UID frame = GraphicFrame();
    // The second equation lacks its closing tag. The third is well formed, but it has a document
    // type declaration with an entity, and it is left out as well.
    const struct {
        const char* equation;
        bool written;
    } cases[] = {
        {"<math><mi>x</mi></math>", true},
        {"<math><mi>x</mi>", false},
        {"<!DOCTYPE math [<!ENTITY e \"x\">]><math>&e;</math>", false},
    };
    for (const auto& c : cases) {
        DLPageItem(UIDRef(fDb, frame)).SetMathEquation(c.equation);
        CTwDLXMLGenerator generator(nullptr, Root(fDb));
        DOMElement* parent = NewElement(generator);
        DOMElement* graphic = generator.WriteGraphic(UIDRef(fDb, frame), parent, 0, 0, 0, false);
        ASSERT_NE(graphic, nullptr);
        // An equation being set is enough for this flag, even if it can't be parsed. The formula
        // itself is a sibling after the graphic, not its child.
        EXPECT_EQ(Attr(graphic, "ismath"), "true") << c.equation;
        EXPECT_EQ(ChildNames(parent), c.written ? (Strings{"GRAPHIC", "math"}) : Strings{"GRAPHIC"}) << c.equation;
    }
}

TEST_F(CorvelGraphicTest, InlineGraphicsAreWrittenInTheTextAndAfterTheirTextBox)
{
    const auto [textFrame, story, frame, holder] = NewInline(PMRect(0, 0, 20, 30));
    ASSERT_NE(frame, kInvalidUID);
    Export();

    const DOMElement* storyElement = StoryElement(story);
    ASSERT_NE(storyElement, nullptr);
    Strings nodes = Nodes(storyElement);
    // Formatting instructions could stand between the placeholder and the graphic; with them
    // removed the two must be neighbours.
    std::erase_if(nodes, IsFormatting);
    // The part before the underscore is the document id, 0 here because this test sets none.
    const auto at = std::find(nodes.begin(), nodes.end(), "?OBJECTREPLACEMENTCHAR 0_" + Id(holder));
    ASSERT_NE(at, nodes.end()) << ::testing::PrintToString(nodes);
    ASSERT_NE(at + 1, nodes.end());
    EXPECT_EQ(*(at + 1), "<GRAPHIC>");
    const DOMElement* graphic = Children(storyElement, "GRAPHIC").at(0);
    EXPECT_EQ(Attr(graphic, "itemid"), Id(frame));
    EXPECT_EQ(Attr(graphic, "inlineid"), Id(holder));
    EXPECT_EQ(Attr(graphic, "INDDinlineUID"), Id(holder));
    EXPECT_EQ(Attr(graphic, "width"), "20.000000");
    EXPECT_EQ(Attr(graphic, "height"), "30.000000");
    EXPECT_FALSE(graphic->hasAttribute(TwUCSConv("relatednodeid").GetText()));

    // In the layout the inline frame follows its text box.
    const DOMElement* layer = Children(FirstSpread(), "SPREADLAYER").at(0);
    // Every child element of the layer is listed, whatever its tag, so the comparison fails on an
    // extra box as well as on a wrong order.
    Strings ids;
    for (const DOMElement* box = layer->getFirstElementChild(); box != nullptr; box = box->getNextElementSibling())
        ids.push_back(Narrow(box->getTagName()) + " " + Attr(box, "id"));
    // A text box carries the UID of the frame's text content as its id, not that of the frame,
    // whereas the graphic box uses the frame's own.
    InterfacePtr<IGraphicFrameData> frameData(fDb, textFrame, IID_IGRAPHICFRAMEDATA);
    EXPECT_EQ(ids, (Strings{"TEXTBOX " + Id(frameData->GetTextContentUID()),
                            std::string(TwUTF8Conv::Narrow(CTwDLXMLGenerator::GetBoxElementName(UIDRef(fDb, frame)))) +
                                " " + Id(frame)}));
}

TEST_F(CorvelGraphicTest, AGraphicCellHasItsGraphicBeforeItsFormatting)
{
    const UID layer = LayerOn(fDb, Spread(fDb));
    const UID story = HostLayout::GetStoryOfFrame(
        fDb, HostLayout::NewTextFrame(fDb, layer, PMRect(0, 0, 300, 200), 1, L"ab"));
    // One row of two columns, so {0, 1} below is the second cell, and its address shows up in the
    // instruction as on:0:1.
    const UID table = HostLayout::NewTable(fDb, story, 1, 1, 2);
    const UID picture = HostLayout::NewGraphicFrame(fDb, layer, PMRect(10, 20, 50, 80), PMString("picture.png"));
    fDb->BeginTransaction();
    ASSERT_TRUE(InterfacePtr<ITableModel>(fDb, table, IID_ITABLEMODEL)->SetCellGraphic({0, 1}, picture));
    fDb->EndTransaction();
    Export();

    const DOMElement* storyElement = StoryElement(story);
    ASSERT_NE(storyElement, nullptr);
    Strings nodes = Nodes(storyElement);
    std::erase_if(nodes, IsFormatting);
    const auto cell = std::find_if(nodes.begin(), nodes.end(),
                                   [](const std::string& node) { return node.rfind("?TABLECELL on:0:1:1:1", 0) == 0; });
    ASSERT_NE(cell, nodes.end()) << ::testing::PrintToString(nodes);
    // Three nodes after the cell are compared, so at least 4 must remain counting the cell itself;
    // otherwise the range would run past the end.
    ASSERT_GE(nodes.end() - cell, 4);
    EXPECT_EQ(Strings(cell + 1, cell + 4), (Strings{"<GRAPHIC>", "?TATTR off:cell", "?TABLECELL off"}));

    const DOMElement* graphic = Children(storyElement, "GRAPHIC").at(0);
    // Unlike the page graphic, this one has no ismath, but it does have a matrix and the size of
    // its preview.
    EXPECT_EQ(corveltest::AttributeNames(graphic),
              Sorted({"src", "preview", "docid", "boxid", "pagewidth", "backgroundcolor", "binaryId", "mat00", "mat10",
                      "mat01", "mat11", "mat02", "mat12", "previewwidth", "previewheight"}));
    EXPECT_EQ(Attr(graphic, "boxid"), "0");
    const std::string preview = Attr(graphic, "preview");
    EXPECT_EQ(preview.rfind("inl_", 0), 0u);
    // The name in the XML must be the one stored with the picture, so the item data leads to the
    // same preview.
    EXPECT_EQ(TwUTF8Conv::Wide(preview), DLPageItem(UIDRef(fDb, picture)).GetPreviewName());
    // Neither turned nor scaled (72 pixels an inch without image data).
    EXPECT_EQ((Strings{Attr(graphic, "mat00"), Attr(graphic, "mat10"), Attr(graphic, "mat01"), Attr(graphic, "mat11")}),
              (Strings{"1", "0", "0", "1"}));
}
