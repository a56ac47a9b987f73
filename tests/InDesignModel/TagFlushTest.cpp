// A flush of tagged content back into its entity's XML, against ArdoModel's
// content store and the stand-in server's contents: a story's tagged text
// is written with its formatting, an image frame's node with its graphic,
// as the document's XML writes them.

#include "ArdoContentUpdater.h"
#include "ArdoLoginData.h"
#include "ContentTestSupport.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "HostImages.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "IArdoContentManager.h"
#include "IArdoTagUtils.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "ITextModel.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "PeerEnvironment.h"
#include "TestSupport.h"
#include "TwContentXml.h"
#include "TwDomWriter.h"
#include "TwOxHostUtils.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>

#include <set>
#include <string>

using ardocontent::ContentRef;

namespace {

// Entity id passed both to the flush and to GetContent in NodeXml, so the node read back belongs
// to the content just written.
constexpr int kFlushEntity = 6;
constexpr int kStory = 650;  // TITLE node 2 (text), FIGURE node 4 (image)
constexpr int32_t kDocumentId = 77;

// Bound during static initialization, before any test starts. SetUp dereferences the pointer, so
// it must be set by then.
ardopeer::EditorialPeer* const& gFlushPeer = ardopeer::PeerEnvironment::Install("content-store-peer");

class TagFlushTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The session comes first, because the workspace and application queried below are reached
        // through the execution context's session.
        ardocontent::StartContentSession(fHost, ardocontent::FixtureFolder(), *gFlushPeer, fContents);
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        fStore = InterfacePtr<IArdoContentManager>(workspace, IID_IARDOCONTENTMANAGER);
        fTags = InterfacePtr<IArdoTagUtils>(workspace, IID_IARDOTAGUTILS);
        ASSERT_TRUE(fStore);
        ASSERT_TRUE(fTags);
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
        fDocument = files->NewDocument(PMString("Flush"));
        fDb = fDocument.GetDataBase();
        fDoc = DLDocument(fDocument);
        // The id has to be on the document before the flush: the image test expects it back as
        // docid="77" in the graphic's attributes.
        fDoc.SetDocumentId(kDocumentId);
        InterfacePtr<ISpreadList> spreads(fDocument, IID_ISPREADLIST);
        fLayer = HostLayout::GetSpreadLayer(fDb, spreads->GetNth(0), kInvalidUID);
    }
    void TearDown() override
    {
        // The document wrapper and the tag utilities are let go before the store is emptied.
        // ReleaseAll needs fStore still set, so that pointer is cleared after the call, and the
        // login is disconnected last.
        fDoc = DLDocument();
        fTags = InterfacePtr<IArdoTagUtils>();
        fStore->ReleaseAll();
        fStore = InterfacePtr<IArdoContentManager>();
        ArdoLoginData::GetInstance().Disconnect();
    }

    // The element of the entity's content with that name, as the content's
    // bytes hold it.
    std::string NodeXml(const char* name)
    {
        ContentRef content(fStore->GetContent(kFlushEntity, kStory, true, false));
        std::vector<uint8_t> bytes;
        // Serializes the DOM as it stands in the store, so the tests compare exact markup,
        // attribute order included.
        if (!content || !TwDomWriter::Write(content->GetDOMDocument(), bytes))
            return "no content";
        const std::string xml(bytes.begin(), bytes.end());
        // The space after the name keeps a longer name from matching: "<TITLE " does not find
        // "<TITLES ". It also means that an element without attributes is not found.
        const size_t start = xml.find(std::string("<") + name + " ");
        const std::string end = std::string("</") + name + ">";
        // When start is npos this search also yields npos. The element ends at the first closing
        // tag of its name, so a nested element of the same name would cut it short.
        const size_t stop = xml.find(end, start);
        // If either end is missing the whole XML is returned, so the failed comparison prints what
        // the content really holds.
        return start == std::string::npos || stop == std::string::npos ? xml
                                                                        : xml.substr(start, stop + end.size() - start);
    }

    HostSession fHost;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    InterfacePtr<IArdoContentManager> fStore;
    InterfacePtr<IArdoTagUtils> fTags;
    UIDRef fDocument;
    IDataBase* fDb = nullptr;
    DLDocument fDoc;
    UID fLayer;
};

}  // namespace

// Takes formatted XML into a story with ArdoContentUpdater, then flushes the story back out. The
// markup returned is fuller than the source, since the flush spells out the formatting that the
// source left implicit.
TEST_F(TagFlushTest, AStorysTextIsWrittenWithItsBoldAndItalicRuns)
{
    const UID frame = HostLayout::NewTextFrame(fDb, fLayer, PMRect(0, 0, 300, 200), 1, L"");
    const UIDRef story(fDb, HostLayout::GetStoryOfFrame(fDb, frame));
    std::string error;
    TwDOMDocumentPtr source = TwParseContentXml(
        "<TITLE>Harbour <?CBOLD on?>reopens<?CBOLD off?> after <?CITALIC on?>the storm</TITLE>", error);
    ASSERT_TRUE(source) << error;
    InterfacePtr<IDocument> document(fDocument, IID_IDOCUMENT);
    std::set<UID> reusable;
    ArdoContentUpdater(document.get()).UpdateStory(source->getDocumentElement(), story, kInvalidUID, 2, kFlushEntity, kStory,
                                                   reusable);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    // The total includes the story's final return, which is not part of the node's text. Without
    // it the sentence has 31 characters, so the range flushed below is 0 to 31.
    const int32_t length = text->TotalLength() - 1;
    ASSERT_EQ(text->CopyRange(0, length), L"Harbour reopens after the storm");

    fTags->UpdateContentFromItem(kFlushEntity, kStory, 2, story, TwRangeData{0, length, 0});

    // The node holds the text as the document's XML writes it: the
    // formatting at its start and wherever it changes, and the text box.
    InterfacePtr<IHierarchy> hierarchy(fDb, frame, IID_IHIERARCHY);
    // TEXTINBOX carries the UID of the frame's first hierarchy child, and TEXTINFRAME that of the
    // frame itself. Both are assigned at run time, so the expected string is built from them.
    const std::string box = std::to_string(hierarchy->GetChildUID(0).Get());
    // The run "Harbour " opens with the full set of formatting. Each later run restates the font
    // face, the bold or italic switch that changed and the font style, so "reopens" gets CBOLD on
    // with the style Bold.
    EXPECT_EQ(NodeXml("TITLE"),
              "<TITLE nodeType=\"text\" nodeid=\"2\"><?PSTYLENAME [Basic Paragraph]?><?PKOPTIONS 2:2:0:0:0:0?>"
              "<?PBN none?><?CSTYLENAME [None]?><?CFONTFACE DejaVu Sans?><?CBOLD off?><?CITALIC off?>"
              "<?CFONTSTYLE Book?><?CFONTSIZE 12?><?CLEADING auto?><?CCOLOR #000000:6:100?><?CUNDERLINE off?>"
              "<?CSTRIKETHROUGH off?><?CPI off?><?TEXTINBOX " +
                  box + "?><?TEXTINFRAME " + std::to_string(frame.Get()) +
                  "?>Harbour <?CFONTFACE DejaVu Sans?><?CBOLD on?><?CFONTSTYLE Bold?>reopens"
                  "<?CFONTFACE DejaVu Sans?><?CBOLD off?><?CFONTSTYLE Book?> after <?CFONTFACE DejaVu Sans?>"
                  "<?CITALIC on?><?CFONTSTYLE Italic?>the storm</TITLE>");
}

TEST_F(TagFlushTest, AnImageFramesNodeGetsItsGraphic)
{
    const UID frame = HostLayout::NewGraphicFrame(fDb, fLayer, PMRect(20, 30, 120, 90));
    HostPixels pixels;
    pixels.width = 4;
    pixels.height = 2;
    // Three samples for each pixel: 4 * 2 * 3 = 24 values, all 200.
    pixels.samples.assign(4 * 2 * 3, 200);
    // Creating the image item and hanging it into the frame are separate database changes, each
    // inside its own transaction, with the pixels set in between.
    fDb->BeginTransaction();
    const UID graphic = fDb->NewUID(kImageItemBoss);
    fDb->EndTransaction();
    ASSERT_TRUE(HostSetPlacedPixels(fDb, graphic, pixels));
    fDb->BeginTransaction();
    // The graphic has to be a child of the frame, because the flush is handed the frame and not
    // the graphic.
    InterfacePtr<IHierarchy>(fDb, frame, IID_IHIERARCHY)->AddChild(graphic);
    fDb->EndTransaction();

    // An image has no text, so the range is empty and the item is the frame rather than a story.
    // The expected boxid is therefore the frame's UID, and the preview name joins story 650 and
    // node 4.
    fTags->UpdateContentFromItem(kFlushEntity, kStory, 4, UIDRef(fDb, frame), TwRangeData{0, 0, 0});

    // Its graphic, inline, first in the node; the content nodes below it
    // stay.
    EXPECT_EQ(NodeXml("FIGURE"), "<FIGURE alpha=\"a\" nodeType=\"image\" nodeid=\"4\" zeta=\"z\"><GRAPHIC "
                                 "backgroundcolor=\"#000000\" binaryId=\"0\" boxid=\"" +
                                     std::to_string(frame.Get()) +
                                     "\" docid=\"77\" ismath=\"false\" pagewidth=\"612.000000\" "
                                     "preview=\"prev_650_4.png\" src=\"\"/><GRAPHIC nodeid=\"5\"/></FIGURE>");
}
