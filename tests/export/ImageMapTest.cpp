// Image maps in the content XML before check-in: the geometry of the frames
// that place a map's main image, rectangles and circles, against the
// stand-in editorial server's contents.

#include "ArdoContentProcess.h"
#include "ArdoLoginData.h"
#include "ContentTestSupport.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "EditorialContents.h"
#include "FakeTagUtils.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoContentManager.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerEnvironment.h"
#include "TwOxHostUtils.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>

#include <map>
#include <memory>
#include <string>

// Runs ArdoContentProcess on a document whose frames are tagged with an object id and a node id,
// and checks the attributes it writes into the cached content of the image map. SetUp connects the
// login data, installs the contents on the peer and registers the two entities, all before any
// content is fetched. A test then places frames, calls Process and reads the nodes back through
// the same content manager. The last test looks at the index of node locations directly.
XERCES_CPP_NAMESPACE_USE

namespace {

// Install runs during static initialisation, before any test starts. The name is a reference to a
// pointer, so a peer that is set later is still seen through it.
ardopeer::EditorialPeer* const& gImageMapPeer = ardopeer::PeerEnvironment::Install("image-map-peer");

// Object ids of the two registered entities; PlaceMap can lay out the same frames for either.
constexpr int32_t kMap = 660;
constexpr int32_t kNotEditable = 661;

class ImageMapTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(fDoc.Session());
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetUserName(L"ana");
        fContents = std::make_unique<ardopeer::EditorialContents>(ardocontent::FixtureFolder());
        fContents->Install(*gImageMapPeer);
        fDb = fDoc.document.GetDataBase();
        DLDocument document(fDoc.document);
        // Apart from the ids, the two entries differ in the last flag: true here, false for
        // kNotEditable. It decides whether the content may be changed.
        document.SetEiInfo(kMap, kMap, 0, false, true);
        document.SetEiInfo(kNotEditable, kNotEditable, 0, false, false);
        fStore = InterfacePtr<IArdoContentManager>(TwQuerySessionInterface<IArdoContentManager>());
        ASSERT_TRUE(fStore);
    }
    void TearDown() override
    {
        fStore->ReleaseAll();
        // The login data is a singleton that outlives the fixture, so the connection made in SetUp
        // is undone here.
        ArdoLoginData::GetInstance().Disconnect();
    }

    // A frame placing the node of the object.
    UIDRef Frame(int32_t objectId, int32_t nodeId, const PMRect& bounds)
    {
        const UID layer = HostLayout::GetSpreadLayer(fDb, fDoc.spread.GetUID(), kInvalidUID);
        const UIDRef frame(fDb, HostLayout::NewGraphicFrame(fDb, layer, bounds));
        DLPageItem item(frame);
        // The object type has to be the 6 that Node passes to GetContent and that the text tags
        // use, or the frame and the content would not refer to the same object.
        item.SetTagObjectType(6);
        item.SetTagObjectId(objectId);
        // The node id is stored as the tag index; together with the object id it forms the key
        // under which FindLocation finds the frame.
        item.SetTagIndex(nodeId);
        return frame;
    }
    // The main image at (100, 200), 300 × 150; a rectangle at (150, 230),
    // 40 × 20; a circle 30 × 20 at (160, 260); the grandchild rectangle and
    // the main image of the map whose flag differs in case are placed too.
    void PlaceMap(int32_t objectId, bool withMain = true)
    {
        if (withMain)
            Frame(objectId, 3, PMRect(100, 200, 400, 350));
        // PMRect takes left, top, right, bottom, so this one is 190 - 150 = 40 wide and 250 - 230
        // = 20 high.
        Frame(objectId, 4, PMRect(150, 230, 190, 250));
        Frame(objectId, 5, PMRect(160, 260, 190, 280));
        // Nodes 12 and 8 do have frames, so if they stay untouched the reason is their position in
        // the content and not a missing frame.
        Frame(objectId, 12, PMRect(0, 0, 10, 10));
        Frame(objectId, 8, PMRect(0, 0, 10, 10));
    }

    // The attributes of the node in the cached content ("" when absent).
    std::map<std::string, std::string> Node(int32_t objectId, int32_t nodeId)
    {
        // Kept until the end of the method, because the element and its attribute map belong to
        // the content's DOM. Missing content or an unknown node gives an empty map.
        ardocontent::ContentRef content(fStore->GetContent(6, objectId, true, false));
        std::map<std::string, std::string> attributes;
        const DOMElement* element = content ? content->FindNodeById(nodeId) : nullptr;
        if (element == nullptr)
            return attributes;
        const DOMNamedNodeMap* map = element->getAttributes();
        for (XMLSize_t i = 0; i < map->getLength(); ++i)
            attributes[TwUTF8Conv::Narrow(TwUCSConv::ToWString(map->item(i)->getNodeName()))] =
                TwUTF8Conv::Narrow(TwUCSConv::ToWString(map->item(i)->getNodeValue()));
        // These two are taken out so that the expected maps need to list just the geometry,
        // resolution and scale.
        attributes.erase("nodeid");
        attributes.erase("twwidget");
        return attributes;
    }
    void Process(double scale, double resolution, int32_t targetWidth)
    {
        // A new object for each call, made after the test has placed its frames and tags.
        ArdoContentProcess(fDoc.document, scale, resolution, targetWidth).ProcessImageMaps();
    }

    // Members are destroyed in reverse order, so the content manager is released before the
    // contents and the document.
    OxTestDocument fDoc;
    IDataBase* fDb = nullptr;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    InterfacePtr<IArdoContentManager> fStore;
};

using Attributes = std::map<std::string, std::string>;

TEST_F(ImageMapTest, FramesGiveSizesPositionsAndTheImagesResolution)
{
    PlaceMap(kMap);
    Process(0.5, 150, 0);
    // The main image is the origin of the map, so it gets a size, 400 - 100 by 350 - 200, but no x
    // or y. The scale of 0.5 is written down and does not shrink the size.
    EXPECT_EQ(Node(kMap, 3), (Attributes{{"width", "300.000000"}, {"height", "150.000000"}, {"res", "150.000000"},
                                         {"scale", "0.500000"}}));
    // Positions are relative to the main image's top left corner: 150 - 100 = 50 and 230 - 200 =
    // 30.
    EXPECT_EQ(Node(kMap, 4), (Attributes{{"width", "40.000000"}, {"height", "20.000000"}, {"x", "50.000000"},
                                         {"y", "30.000000"}, {"res", "150.000000"}, {"scale", "0.500000"}}));
    // For a circle x and y are the centre: 175 - 100 = 75 and 270 - 200 = 70. The frame is 30 by
    // 20, and the radius is 10, half the height and not half the width.
    EXPECT_EQ(Node(kMap, 5), (Attributes{{"x", "75.000000"}, {"y", "70.000000"}, {"radius", "10.000000"},
                                         {"res", "150.000000"}, {"scale", "0.500000"}}));
    // Unplaced, not a child of the map, or under a map flagged in another
    // letter case: untouched.
    EXPECT_EQ(Node(kMap, 6), Attributes());
    EXPECT_EQ(Node(kMap, 12), Attributes());
    EXPECT_EQ(Node(kMap, 8), Attributes());
}

TEST_F(ImageMapTest, ATargetWidthGivesEachElementItsOwnResolution)
{
    PlaceMap(kMap);
    // Left and right are equal, so there is no width to divide by, and this node falls back to the
    // resolution passed in, 150.
    Frame(kMap, 6, PMRect(150, 230, 150, 250));  // no width
    Process(0.5, 150, 600);
    // The resolution is the target width divided by the element's own width: 600 / 300 = 2, 600 /
    // 40 = 15, 600 / 30 = 20. The scale becomes 1 in place of the 0.5 passed in.
    const struct {
        int32_t node;
        const char* res;
    } cases[] = {{3, "2.000000"}, {4, "15.000000"}, {5, "20.000000"}, {6, "150.000000"}};
    for (const auto& c : cases) {
        const Attributes node = Node(kMap, c.node);
        EXPECT_EQ(node.at("res"), c.res) << c.node;
        EXPECT_EQ(node.at("scale"), "1.000000") << c.node;
    }
}

// Positions are measured from the main image's frame, so without that frame the other elements
// have no origin and are skipped, even though they are placed.
TEST_F(ImageMapTest, AMainImageNotPlacedInAFrameLeavesTheWholeMapAlone)
{
    PlaceMap(kMap, false);
    // Placed only in tagged text, the main image has no frame.
    const UIDRef text = fDoc.AddTextFrame(L"Main image");
    // Tags the first four characters as node 3 of type 6 in the map, the same identity the main
    // image's frame would carry.
    FakeApplyTag(UIDRef(fDb, HostLayout::GetStoryOfFrame(fDb, text.GetUID())), 0, 4, L"IMG", 3, 6, kMap);
    Process(1, 72, 0);
    for (int32_t node : {3, 4, 5})
        EXPECT_EQ(Node(kMap, node), Attributes()) << node;
}

TEST_F(ImageMapTest, EntitiesThatAreNotEditableKeepTheirContent)
{
    // The same frames as for the editable map, so the flag given in SetUp is what keeps the
    // content unchanged.
    PlaceMap(kNotEditable);
    Process(1, 72, 0);
    EXPECT_EQ(Node(kNotEditable, 3), Attributes());
    EXPECT_EQ(Node(kNotEditable, 4), Attributes());
}

TEST_F(ImageMapTest, TextIsIndexedBeforeFramesAndTheFirstLocationStays)
{
    // The frame for node 3 is made before the text that is tagged with the same node, so the order
    // of creation cannot explain why the text location wins.
    Frame(kMap, 3, PMRect(100, 200, 400, 350));
    const UIDRef second = Frame(kMap, 9, PMRect(0, 0, 5, 5));
    Frame(kMap, 9, PMRect(10, 0, 15, 5));
    const UIDRef text = fDoc.AddTextFrame(L"Main image");
    FakeApplyTag(UIDRef(fDb, HostLayout::GetStoryOfFrame(fDb, text.GetUID())), 0, 4, L"IMG", 3, 6, kMap);
    // Made after all frames and tags are in place. FindLocation answers without a call of
    // ProcessImageMaps.
    ArdoContentProcess process(fDoc.document, 1, 72, 0);
    const ArdoContentProcess::NodeLocation* inText = process.FindLocation(kMap, 3);
    ASSERT_NE(inText, nullptr);
    // Kind 1 is a location in text, where start and end span the tagged characters; kind 2 below
    // is a frame, given by item.
    EXPECT_EQ(inText->kind, 1);
    EXPECT_EQ(inText->end - inText->start, 4);
    const ArdoContentProcess::NodeLocation* framed = process.FindLocation(kMap, 9);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->kind, 2);
    // Node 9 is placed twice, and the later frame must not replace the location already stored.
    EXPECT_EQ(framed->item, second);
}

}  // namespace
