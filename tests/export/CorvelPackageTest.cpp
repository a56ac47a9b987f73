// The Corvel document package: the generator's XML (read back with the XML
// library), the layout of spreads, pages and layers, the hide list for the
// PDF, and the archive's members (read with libarchive).

#include "CorvelFixture.h"
#include "DLExportStylesUtil.h"
#include "HostFontManager.h"
#include "TwDomWriter.h"

using CorvelPackageTest = CorvelTest;

TEST_F(CorvelPackageTest, MembersAreWrittenInOrderAndThePdfOnlyWhenItExists)
{
    // Export() returns the members as name and content in archive order, so comparing the whole
    // list of names checks both the choice and the sequence. It also leaves what it produced in
    // the fixture: the tests below read the parsed content through fRoot and the hide list through
    // fHidden, so both are meaningful only after an export.
    Members members = Export();
    std::vector<std::string> names;
    for (const auto& member : members)
        names.push_back(member.first);
    EXPECT_EQ(names, (std::vector<std::string>{"character.xml", "paragraph.xml", "content.xml"}));

    // The text is no valid PDF, and it need not be: the member has to come out byte for byte as it
    // was on disk. The archive gives it the fixed name "content.pdf", whatever the file was
    // called.
    ardotest::WriteFile(fDir / "Package.pdf", "%PDF-1.4 pretend");
    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    members = Export(generator, fDir / "Package.pdf");
    // A fatal check, because members[3] below would be read past the end if the PDF had been left
    // out.
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[3].first, "content.pdf");
    EXPECT_EQ(members[3].second, "%PDF-1.4 pretend");
}

TEST_F(CorvelPackageTest, RootLayoutAndSpreadsKeepTheirOrder)
{
    Export();
    EXPECT_EQ(Narrow(fRoot->getTagName()), "CorvelDoc");
    EXPECT_EQ(Attr(fRoot, "version"), "1");
    EXPECT_EQ(ChildNames(fRoot), (std::vector<std::string>{"CONTENT", "LAYOUT", "INTERACTIVE", "ENTITY"}));
    EXPECT_EQ(ChildNames(Layout()),
              (std::vector<std::string>{"PDFPREVIEW", "PAGESETTING", "BASELINEGRID", "TEXTOPTIONS", "VIEWS", "SECTION",
                                        "SPREAD", "FONTS"}));
    // The preview's name is written even in this export, which has no PDF member.
    EXPECT_EQ(Attr(Children(Layout(), "PDFPREVIEW").at(0), "src"), "Package.pdf");
    // The document's default font, with its face's names.
    InterfacePtr<IUsedFontList> used(Root(fDb), IID_IUSEDFONTLIST);
    ASSERT_GT(used->GetUsedFontCount(), 0);
    // QueryFont hands back a counted reference, which the Release() below balances. It must stay
    // held until the last of the three names has been compared.
    HostFont* face = HostFontManager::GetInstance().QueryFont(used->GetNthUsedFontName(0));
    ASSERT_NE(face, nullptr);
    const DOMElement* font = Children(Children(Layout(), "FONTS").at(0), "FONT").at(0);
    EXPECT_EQ(W(Attr(font, "fontname")), face->GetFamilyName());
    EXPECT_EQ(W(Attr(font, "fontface")), face->GetStyleName());
    EXPECT_EQ(W(Attr(font, "fontpsname")), face->GetPostScriptName());
    EXPECT_FALSE(Attr(font, "fontpsname").empty());
    face->Release();

    const DOMElement* setting = Children(Layout(), "PAGESETTING").at(0);
    // Both sides are sorted, so the order of the attributes does not matter, but an attribute
    // added, dropped or renamed fails the test. The order of child elements, in contrast, is
    // compared as it stands.
    EXPECT_EQ(AttributeNames(setting), Sorted({"width", "height", "facingpages", "columns", "gutter", "topmargin",
                                        "bottommargin", "leftmargin", "rightmargin", "spreadwidth", "spreadheight",
                                        "spreadcount", "shuffle"}));
    EXPECT_EQ(Attr(setting, "spreadcount"), "1");

    const DOMElement* section = Children(Layout(), "SECTION").at(0);
    EXPECT_EQ(AttributeNames(section), Sorted({"id", "name", "marker", "startpageid", "startpagenumber", "default",
                                        "continueprev", "pageincprefix"}));
    EXPECT_EQ(Attr(section, "startpageid"), "-1");

    // One content layer: the page, then exactly one spread layer.
    const DOMElement* spread = FirstSpread();
    // Ids in the XML are the UIDs of the database objects written as text, which is why the
    // expected values are built with Id() from the document instead of being fixed numbers.
    EXPECT_EQ(AttributeNames(spread), Sorted({"id", "ActiveLayer", "zorder"}));
    EXPECT_EQ(Attr(spread, "id"), Id(Spread(fDb)));
    EXPECT_EQ(Attr(spread, "zorder"), "0");
    EXPECT_EQ(ChildNames(spread), (std::vector<std::string>{"PAGE", "SPREADLAYER"}));
    const DOMElement* page = Children(spread, "PAGE").at(0);
    EXPECT_EQ(AttributeNames(page), Sorted({"id", "x", "y", "spread"}));
    EXPECT_EQ(Attr(page, "id"), Id(Page(fDb)));
    EXPECT_EQ(Attr(page, "spread"), Id(Spread(fDb)));
    const DOMElement* layer = Children(spread, "SPREADLAYER").at(0);
    EXPECT_EQ(AttributeNames(layer), Sorted({"id", "Name", "Locked", "IgnoreTextWrap", "PrintableLayer",
                                        "GuideLockedLayer", "GuideVisibleLayer", "DocLayer", "colour"}));
    EXPECT_EQ(Attr(layer, "Name"), "Layer 1");
    EXPECT_EQ(Attr(layer, "id"), Id(LayerOn(fDb, Spread(fDb))));
    // A "#" and six further characters make 7. The colour itself is not pinned, just its form.
    EXPECT_EQ(Attr(layer, "colour").size(), 7u);
    EXPECT_EQ(Attr(layer, "colour")[0], '#');
}

TEST_F(CorvelPackageTest, ASpreadWithoutPagesHasOnlyItsSpreadLayers)
{
    // The new spread gets no page, so it has no PAGE child, while the document's content layer
    // still shows up on it as a SPREADLAYER. Its zorder is "1" because spreads are counted from 0.
    HostLayout::NewSpread(fDb);
    Export();
    const auto spreads = Children(Layout(), "SPREAD");
    ASSERT_EQ(spreads.size(), 2u);
    EXPECT_EQ(Attr(spreads[1], "zorder"), "1");
    EXPECT_EQ(ChildNames(spreads[1]), (std::vector<std::string>{"SPREADLAYER"}));
}

TEST_F(CorvelPackageTest, AHiddenLayerIsEmptyAndItsFramesAreHiddenForThePdf)
{
    // Placed before the second layer is added, so that LayerOn() without a name has a single
    // content layer to choose from.
    const UID shown = HostLayout::NewGraphicFrame(fDb, LayerOn(fDb, Spread(fDb)), PMRect(10, 20, 110, 70));
    HostLayout::NewLayer(fDb, PMString("Hidden"));
    const UID hiddenLayer = LayerOn(fDb, Spread(fDb), "Hidden");
    const UID single = HostLayout::NewGraphicFrame(fDb, hiddenLayer, PMRect(0, 0, 50, 50));
    const UID nestedA = HostLayout::NewGraphicFrame(fDb, hiddenLayer, PMRect(60, 0, 90, 30));
    const UID nestedB = HostLayout::NewTextFrame(fDb, hiddenLayer, PMRect(60, 40, 90, 80));
    // Grouping puts two of the hidden frames one level deeper. This shows that the hide list is
    // filled by walking down into groups: the frames inside are listed one by one, and the group's
    // own UID is not.
    const UID group = HostLayout::NewGroup(fDb, {nestedA, nestedB});
    ASSERT_NE(group, kInvalidUID);
    SetLayerVisible("Hidden", false);

    Export();
    const auto layers = Children(FirstSpread(), "SPREADLAYER");
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(Attr(layers[1], "Name"), "Hidden");
    // The hidden layer keeps its element and its name but has no children. A reader can therefore
    // still match layers by position, although nothing on this one is exported as a box.
    EXPECT_EQ(layers[1]->getFirstChild(), nullptr);
    for (UID frame : {single, nestedA, nestedB})
        EXPECT_TRUE(fHidden.Contains(frame)) << frame.Get();
    EXPECT_FALSE(fHidden.Contains(group));
    EXPECT_FALSE(fHidden.Contains(shown));

    // The visible layer's frame is a box with its entity entry.
    const auto boxes = Children(layers[0], "GRAPHICFRAMEITEM").size() + Children(layers[0], "FRAMEITEMBOX").size();
    // A graphic frame may come out under either of two element names. The counts are added so that
    // the test asks for one box without deciding which name it gets.
    EXPECT_EQ(boxes, 1u);
    const auto entities = Children(Children(fRoot, "ENTITY").at(0), "EIITEM");
    // One entry for four frames: those on the hidden layer get no entity entry either. For a
    // graphic frame, "id" and "box" are both the frame's own UID; a text box uses the UID of its
    // text content instead.
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(AttributeNames(entities[0]), Sorted({"id", "ei", "box", "automatic", "type"}));
    EXPECT_EQ(Attr(entities[0], "id"), Id(shown));
    EXPECT_EQ(Attr(entities[0], "box"), Id(shown));
    EXPECT_EQ(Attr(entities[0], "ei"), "0");
}

TEST_F(CorvelPackageTest, AGroupIsABoxWithoutEntityEntry)
{
    const UID layer = LayerOn(fDb, Spread(fDb));
    const UID a = HostLayout::NewGraphicFrame(fDb, layer, PMRect(0, 0, 50, 50));
    const UID b = HostLayout::NewGraphicFrame(fDb, layer, PMRect(60, 0, 90, 30));
    // The group's bounds span both frames, from 0 to 50 and from 60 to 90, so its width is 90,
    // including the gap of 10 between them.
    const UID group = HostLayout::NewGroup(fDb, {a, b});
    Export();
    const DOMElement* spreadLayer = Children(FirstSpread(), "SPREADLAYER").at(0);
    const auto groups = Children(spreadLayer, "GROUPBOX");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(AttributeNames(groups[0]), Sorted({"uuid", "id", "height", "width", "x", "y",
                                                                   "ownerpage", "drawingpage"}));
    EXPECT_EQ(Attr(groups[0], "id"), Id(group));
    EXPECT_EQ(Attr(groups[0], "width"), "90");
    EXPECT_EQ(Attr(groups[0], "ownerpage"), Id(Page(fDb)));
    // The group's own TEXTWRAP and TRANSFORM come before its members, which are nested as ordinary
    // boxes. A group has no PATHGEOMETRY or GRAPHICSATTR; each frame inside it carries its own.
    EXPECT_EQ(ChildNames(groups[0]),
              (std::vector<std::string>{"TEXTWRAP", "TRANSFORM", "FRAMEITEMBOX", "FRAMEITEMBOX"}));
    EXPECT_EQ(ChildNames(Children(groups[0], "FRAMEITEMBOX").at(0)),
              (std::vector<std::string>{"TEXTWRAP", "PATHGEOMETRY", "TRANSFORM", "GRAPHICSATTR"}));
    std::vector<std::string> entityIds;
    for (const DOMElement* entity : Children(Children(fRoot, "ENTITY").at(0), "EIITEM"))
        entityIds.push_back(Attr(entity, "id"));
    // The entries follow the order of the frames in the group, and the group's UID does not appear
    // among them.
    EXPECT_EQ(entityIds, (std::vector<std::string>{Id(a), Id(b)}));
}

TEST_F(CorvelPackageTest, ThreadedTextBoxesNameEachOther)
{
    const UID layer = LayerOn(fDb, Spread(fDb));
    const UID first = HostLayout::NewTextFrame(fDb, layer, PMRect(0, 0, 100, 50), 1, L"some text");
    const UID second = HostLayout::NewTextFrame(fDb, layer, PMRect(0, 100, 100, 150));
    const UID unthreaded = HostLayout::NewTextFrame(fDb, layer, PMRect(200, 0, 300, 50), 1, L"alone");
    ASSERT_TRUE(HostLayout::ThreadFrames(fDb, first, second));
    Export();
    const auto boxes = Children(Children(FirstSpread(), "SPREADLAYER").at(0), "TEXTBOX");
    ASSERT_EQ(boxes.size(), 3u);
    // Text boxes are known in the XML by the UID of the frame's text content, not by the frame's
    // UID. The links, the ids and the entity entries below use this value, while the hide list
    // uses the frame's.
    auto textBox = [&](UID frame) {
        InterfacePtr<IGraphicFrameData> data(fDb, frame, IID_IGRAPHICFRAMEDATA);
        return Id(data->GetTextContentUID());
    };
    EXPECT_EQ(AttributeNames(boxes[0]),
              Sorted({"uuid", "id", "prevbox", "nextbox", "height", "width", "x", "y", "ownerpage", "drawingpage",
                      "InsertLock", "AttributeLock"}));
    // Pairs of expected previous and next box, in the order of the frames array; "0" stands for no
    // neighbour. The first box therefore has {0, second}, the second {first, 0}, and the box
    // outside the thread has "0" on both sides.
    const std::pair<std::string, std::string> links[] = {
        {"0", textBox(second)}, {textBox(first), "0"}, {"0", "0"}};
    const UID frames[] = {first, second, unthreaded};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Attr(boxes[i], "id"), textBox(frames[i]));
        EXPECT_EQ(Attr(boxes[i], "prevbox"), links[i].first) << i;
        EXPECT_EQ(Attr(boxes[i], "nextbox"), links[i].second) << i;
        EXPECT_EQ(Attr(boxes[i], "ownerpage"), Attr(boxes[i], "drawingpage"));
        // Text frames go on the hide list even though their layer is visible. A graphic frame on a
        // visible layer stays off it, as the hidden layer test checks.
        EXPECT_TRUE(fHidden.Contains(frames[i]));
    }
    // The frame runs from 200 to 300, so a width of 100 shows that the size is taken from the
    // bounds and not from the right edge.
    EXPECT_EQ(Attr(boxes[2], "width"), "100");
    EXPECT_EQ(ChildNames(boxes[2]), (std::vector<std::string>{"TEXTWRAP", "COLUMNS", "INSET", "BASELINE", "VALIGNMENT",
                                                               "PATHGEOMETRY", "TRANSFORM", "GRAPHICSATTR"}));
    // Each text box has its entity entry under the text box's id.
    std::vector<std::string> entityIds;
    for (const DOMElement* entity : Children(Children(fRoot, "ENTITY").at(0), "EIITEM"))
        entityIds.push_back(Attr(entity, "id"));
    EXPECT_EQ(entityIds, (std::vector<std::string>{textBox(first), textBox(second), textBox(unthreaded)}));
}

TEST_F(CorvelPackageTest, ColumnsOfATextBox)
{
    const UID frame = HostLayout::NewTextFrame(fDb, LayerOn(fDb, Spread(fDb)), PMRect(0, 0, 300, 50), 3, L"text");
    Export();
    const DOMElement* box = Children(Children(FirstSpread(), "SPREADLAYER").at(0), "TEXTBOX").at(0);
    const DOMElement* columns = Children(box, "COLUMNS").at(0);
    EXPECT_EQ(AttributeNames(columns), Sorted({"fixed", "number", "gutter", "width"}));
    InterfacePtr<IGraphicFrameData> data(fDb, frame, IID_IGRAPHICFRAMEDATA);
    // The column settings belong to the text content, so the sizer is asked for on that UID and
    // not on the frame's.
    InterfacePtr<ITextColumnSizer> sizer(fDb, data->GetTextContentUID(), IID_ITEXTCOLUMNSIZER);
    EXPECT_EQ(Attr(columns, "number"), "3");
    EXPECT_EQ(Attr(columns, "fixed"), "0");
    // Three columns and two gutters fill the width.
    const double gutter = std::stod(Attr(columns, "gutter"));
    EXPECT_DOUBLE_EQ(gutter, static_cast<double>(sizer->GetGutter()));
    // The written width is that of one column. With a gutter of 12, for example, it would be (300
    // - 2 * 12) / 3 = 92. The tolerance allows for the number's way through text and the division
    // by three.
    EXPECT_NEAR(3 * std::stod(Attr(columns, "width")) + 2 * gutter, 300, 1e-6);
}

TEST_F(CorvelPackageTest, TransformTellsScaleSkewAndRotation)
{
    const UID frame = HostLayout::NewRectangle(fDb, LayerOn(fDb, Spread(fDb)), PMRect(0, 0, 100, 50));
    InterfacePtr<ITransform> transform(fDb, frame, IID_ITRANSFORM);
    PMMatrix matrix = transform->GetInnerToParentMatrix();
    // Uneven scaling along the item's own axes followed by a rotation leaves no skew. Scaling
    // unevenly after the turn by 30 degrees would shear the item, and the expected ItemSkewAngle
    // of 0 would no longer hold.
    matrix.PreScale(2, 0.5);
    matrix.Rotate(30);
    fDb->BeginTransaction();
    transform->SetInnerToParentMatrix(matrix);
    fDb->EndTransaction();
    Export();
    // Takes the layer's first child whatever its name, so the test does not depend on which box
    // element a rectangle is given.
    const DOMElement* box = Children(FirstSpread(), "SPREADLAYER").at(0)->getFirstElementChild();
    ASSERT_NE(box, nullptr);
    const DOMElement* element = Children(box, "TRANSFORM").at(0);
    EXPECT_NEAR(std::stod(Attr(element, "ItemScaleX")), 2, 1e-9);
    EXPECT_NEAR(std::stod(Attr(element, "ItemScaleY")), 0.5, 1e-9);
    EXPECT_NEAR(std::stod(Attr(element, "ItemSkewAngle")), 0, 1e-9);
    // Compared with the matrix's own answer and not with 30, so the test follows the matrix class
    // in the sign and range of its angles.
    EXPECT_NEAR(std::stod(Attr(element, "ItemRotationAngle")), matrix.GetRotationAngle(), 1e-9);
}

TEST_F(CorvelPackageTest, DrawingValues)
{
    // Gradient angles combine with minus the item's rotation.
    const struct {
        double gradient, rotation, expected;
    } angles[] = {{0, 30, -30}, {0, -30, 30}, {170, -20, -170}, {180, 0, 180}};
    // The result is gradient minus rotation, brought back into one turn: 170 - (-20) = 190, which
    // becomes 190 - 360 = -170. The last case pins the edge: 180 stays 180 and does not flip to
    // -180.
    for (const auto& c : angles) {
        PMMatrix matrix;
        matrix.Rotate(c.rotation);
        EXPECT_NEAR(CTwDLXMLGenerator::GradientAngle(c.gradient, matrix), c.expected, 1e-9)
            << c.gradient << " " << c.rotation;
    }

    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    // The components run from 0 to 1 and are written as two hexadecimal digits each: 1 is FF, 0 is
    // 00, and 128/255 is 80.
    const UID pink = HostLayout::NewColorSwatch(fDb, PMString("Pink"), 1, 0, 128.0 / 255);
    InterfacePtr<ISwatchList> swatches(Root(fDb), IID_ISWATCHLIST);
    // Starts with leftover text to prove that a plain colour clears the gradient output. A caller
    // can reuse the same string from one swatch to the next.
    std::wstring gradient = L"stale";
    EXPECT_EQ(generator.GetSwatchText(fDb, pink, &gradient), L"#FF0080");
    EXPECT_EQ(gradient, L"");
    EXPECT_EQ(generator.GetSwatchText(fDb, swatches->GetNoneSwatchUID(), &gradient), L"None");
    // An invalid UID and the UID of something that is no swatch, here a page, both give white
    // instead of failing. The None swatch is told apart from them by its own text.
    EXPECT_EQ(generator.GetSwatchText(fDb, kInvalidUID, &gradient), L"#FFFFFF");
    EXPECT_EQ(generator.GetSwatchText(fDb, Page(fDb), &gradient), L"#FFFFFF");

    // Without geometry: empty bounds and the identity matrix.
    EXPECT_EQ(CTwDLXMLGenerator::GetBoundsInSpread(Root(fDb)).Width(), 0);
    EXPECT_TRUE(CTwDLXMLGenerator::GetSpreadMatrix(Root(fDb)).IsIdentity());
    // An object that is no page item at all still gets a name, TEXTBOX, so callers need not expect
    // a null pointer here. The strings are compared by content, not by address.
    EXPECT_STREQ(CTwDLXMLGenerator::GetBoxElementName(Root(fDb)), L"TEXTBOX");
}

TEST_F(CorvelPackageTest, TheDocumentAskedForIsWrittenWhateverIsInFront)
{
    const UID frame = HostLayout::NewGraphicFrame(fDb, LayerOn(fDb, Spread(fDb)), PMRect(0, 0, 50, 50));
    IDataBase* other = NewDocument("Other");
    ASSERT_EQ(::GetDataBase(GetActiveContext()->GetContextDocument()), other);

    // Without a document the generator takes the one in front, which the check above has just
    // confirmed to be the other one. Export() must not fall back on this.
    CTwDLXMLGenerator front(nullptr);
    EXPECT_EQ(front.GetHostDocument().GetDataBase(), other);

    Export();
    EXPECT_EQ(Attr(FirstSpread(), "id"), Id(Spread(fDb)));
    // UIDs are unique just within one database, so the spread's id alone could match in both
    // documents. The frame was made in the first document only, and at(0) throws if no entity
    // entry was written.
    EXPECT_EQ(Attr(Children(Children(fRoot, "ENTITY").at(0), "EIITEM").at(0), "id"), Id(frame));
}

TEST_F(CorvelPackageTest, AFailingArchiveFailsTheExport)
{
    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    // The steps are called by hand, stories, layout, then package, to get at WritePackage's own
    // result. The target folder does not exist and is not created: the call answers false, fills
    // the error text and leaves no file.
    generator.WriteStories();
    generator.WriteLayout(L"Package.pdf");
    std::string error;
    EXPECT_FALSE(generator.WritePackage(W(fDir / "no/folder/Package.zip"), L"", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(boost::filesystem::exists(fDir / "no/folder/Package.zip"));
}

TEST_F(CorvelPackageTest, ACallersDocumentIsWrittenIntoAndNotReleased)
{
    DOMImplementation* impl = DOMImplementationRegistry::getDOMImplementation(TwUCSConv("Core").GetText());
    DOMDocument* document = impl->createDocument(nullptr, TwUCSConv("TEXT").GetText(), nullptr);
    {
        // The inner block ends the generator's life before the document is looked at again. If the
        // generator released a document it was handed, the checks below would read freed memory
        // and the release at the end would be a second one.
        CTwDLXMLGenerator generator(document, Root(fDb));
        EXPECT_EQ(generator.GetDocument(), document);
    }
    EXPECT_EQ(Narrow(document->getDocumentElement()->getTagName()), "TEXT");
    // Constructing a generator on a caller's document adds nothing to it. A document the generator
    // makes for itself, in contrast, has children under its root from the start, which the next
    // test relies on.
    EXPECT_EQ(document->getDocumentElement()->getFirstChild(), nullptr);
    document->release();
}

TEST_F(CorvelPackageTest, LineBreaksAndTabsAreCharacterReferencesInTheMember)
{
    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    DOMDocument* xml = generator.GetDocument();
    // The root's first child is the CONTENT element. The text is put there directly, before the
    // export, so that it meets the writer without passing through the story code.
    auto* content = static_cast<DOMElement*>(xml->getDocumentElement()->getFirstChild());
    content->appendChild(xml->createTextNode(TwUCSConv(L"one\ntwo\tthree\r").GetText()));
    const Members members = Export(generator);
    const std::string& text = members.at(2).second;
    // An XML parser turns a bare carriage return into a line feed when it reads a file. Written as
    // references, the three characters survive, which is what lets the last check read back the
    // "\r" unchanged.
    EXPECT_NE(text.find("one&#xA;two&#x9;three&#xD;"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Narrow(Children(fRoot, "CONTENT").at(0)->getTextContent()), "one\ntwo\tthree\r");
}

// The members' XML goes out through the package's own writer, not the XML
// library's serialiser, and with the library's very bytes.
TEST_F(CorvelPackageTest, TheMembersXmlIsWrittenByTheWriterWithTheLibrarysBytes)
{
    const UID layer = LayerOn(fDb, Spread(fDb));
    // The sample mixes characters of one to four bytes in UTF-8, those that XML must escape,
    // quotes that may stay as they are in text, a tab, and a soft hyphen and an en space, which
    // the story code turns into instructions.
    const std::wstring paragraph = L"Caf\u00e9 \u20ac 5 < 6 & \"quoted\" 'single' >\tTab \U0001F600 \u00ad\u2002end.\r";
    const UID frame = HostLayout::NewTextFrame(fDb, layer, PMRect(0, 0, 300, 200), 1, paragraph + paragraph);
    // Inserted at the length of one paragraph, the table lands exactly between the two copies, so
    // there is text before and after it.
    HostLayout::NewTable(fDb, HostLayout::GetStoryOfFrame(fDb, frame), static_cast<int32_t>(paragraph.size()), 2, 2);
    HostLayout::NewGraphicFrame(fDb, layer, PMRect(0, 220, 100, 300));

    CTwDLXMLGenerator generator(nullptr, Root(fDb));
    const Members members = Export(generator);
    ASSERT_EQ(members.size(), 3u);
    std::vector<uint8_t> own;
    std::vector<uint8_t> library;
    // The same DOM that the export filled is written twice more, once by each writer. Comparing
    // the two results checks the bytes, and comparing with the member below checks that the export
    // used the same output.
    ASSERT_TRUE(TwDomWriter::WriteOwn(generator.GetDocument(), own));
    ASSERT_TRUE(TwDomWriter::WriteWithLibrary(generator.GetDocument(), library));
    EXPECT_EQ(own, library);
    EXPECT_EQ(members[2].second, std::string(own.begin(), own.end()));
    EXPECT_NE(members[2].second.find("Caf\xc3\xa9 \xe2\x82\xac 5 &lt; 6 &amp; \"quoted\" 'single' &gt;&#x9;Tab \xf0\x9f\x98\x80"),
              std::string::npos);

    for (const int selection : {DLExportStylesUtil::kCharacterStyles, DLExportStylesUtil::kParagraphStyles}) {
        DLExportStylesUtil styles(Root(fDb));
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(styles.ExportStyles(selection, bytes));
        // Must follow ExportStyles(), which fills the document written here. The vectors are used
        // again in each round, and the comparison with bytes holds only if the writer replaces
        // their contents instead of adding to them.
        ASSERT_TRUE(TwDomWriter::WriteOwn(styles.GetDocument(), own));
        ASSERT_TRUE(TwDomWriter::WriteWithLibrary(styles.GetDocument(), library));
        EXPECT_EQ(own, library);
        EXPECT_EQ(bytes, own);
    }
}

TEST(CorvelOutputTarget, KeepsItsBufferAsTextAndCopy)
{
    // This test has no fixture, so it starts and stops the XML library itself. The memory manager
    // exists only between the two calls, hence the inner block: the target has to be destroyed
    // before Terminate().
    XMLPlatformUtils::Initialize();
    {
        CvMemBufFormatTarget target(1023, XMLPlatformUtils::fgMemoryManager);
        // Set to 99 so that the 0 below proves the length is written even when there is nothing to
        // copy and the result is null.
        XMLSize_t length = 99;
        EXPECT_EQ(target.CopyRawBuffer(&length), nullptr);
        EXPECT_EQ(length, 0u);
        const std::string bytes = "a\tb\r\n\xc3\xa9";
        target.writeChars(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), nullptr);
        EXPECT_EQ(target.GetText(), L"a&#x9;b&#xD;&#xA;\u00e9");
        XMLByte* copy = target.CopyRawBuffer(&length);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy)), "a&#x9;b&#xD;&#xA;\xc3\xa9");
        // Counted in bytes: "a" 1, the tab's reference 5, "b" 1, two more references of 5 each,
        // and 2 for the accented letter, 19 in all. The terminating null that lets the copy be
        // read as a C string is not included.
        EXPECT_EQ(length, 19u);
        // The copy belongs to the caller and goes back to the manager that was given to the
        // target.
        XMLPlatformUtils::fgMemoryManager->deallocate(copy);
    }
    XMLPlatformUtils::Terminate();
}

TEST(CorvelIds, UnsignedValuesAreDecimalText)
{
    // 1234567 would show up grouping marks between the digits. 4294967295 is the largest 32-bit
    // value and would become -1 if it passed through a signed type.
    const std::pair<uint32_t, std::wstring> cases[] = {{0, L"0"}, {1234567, L"1234567"}, {4294967295u, L"4294967295"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TwUIntToWString(value, "C"), text);
}
