// The autotag engine: the tagging order over a spread's regions (columns,
// rows, order numbers, shared borders, items in no region), and whole runs
// on a document against the stand-in server, which lists the autotag types
// and makes the entities, whose content the model's content manager holds.

#include "ArdoAutotagEngine.h"
#include "ArdoAutotagLayer.h"
#include "ArdoAutotagRegionShape.h"
#include "ArdoLoginData.h"
#include "ArdoServerCall.h"
#include "CTwDLTagIterator.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocumentStructure.h"
#include "ILayout.h"
#include "OxPage.h"
#include "IArdoContentManager.h"
#include "IArdoSpreadAutotagData.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "StoreServer.h"
#include "TestSupport.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwUCSConv.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSessionId = 78;
constexpr int kUserId = 31;
constexpr int kCreateEI = 75;
constexpr int kAutotagTypes = 131;
constexpr int32_t kDocumentId = 500;
constexpr int32_t kPageId = 100;

ardopeer::StoreServer* gServer = nullptr;
ardopeer::EditorialContents* gContents = nullptr;

ArdoServerCall::SessionIds Session() { return {kSessionId, kUserId}; }

// A home of its own and the stand-in server with the autotag types and the
// entities' contents, for the whole program.
class ServerEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        unsetenv("DISPLAY");  // message boxes are logged
        xercesc::XMLPlatformUtils::Initialize();  // as ArdoUI's load does
        setenv("HOME", fHome.Path().c_str(), 1);
        const std::string fixture = "tests/ui/layers/fixtures/autotag";
        gServer = new ardopeer::StoreServer(fixture, "autotag-server");
        gContents = new ardopeer::EditorialContents(ardotest::SourceDir() + "/" + fixture);
        gContents->Install(gServer->Peer());
        gServer->Store().SetContents(gContents);
        ArdoServerCall::SetSessionSource(&Session);
    }
    void TearDown() override
    {
        ArdoServerCall::SetSessionSource(nullptr);
        delete gServer;
        delete gContents;
        xercesc::XMLPlatformUtils::Terminate();
    }

private:
    ardotest::TempDir fHome{"autotag-home"};
};

const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new ServerEnvironment);

// ---- The tagging order ----

ArdoAutotagItemEntry At(double left, double top) { return {DLPageItem(), left, top, 10, 10}; }

std::unique_ptr<ArdoAutotagRegionShape> Region(double x, double y, double w, double h, bool columns, int32_t cells,
                                               int32_t order)
{
    auto region = std::make_unique<ArdoAutotagRegionShape>(x, y, w, h);
    region->SetColumns(columns);
    region->SetCellCount(cells);
    region->SetOrderNumber(order);
    return region;
}

struct OrderCase {
    const char* what;
    std::vector<std::unique_ptr<ArdoAutotagRegionShape>> regions;
    std::vector<ArdoAutotagItemEntry> entries;
    std::vector<size_t> expected;
};

std::vector<OrderCase> OrderCases()
{
    std::vector<OrderCase> cases;
    auto add = [&](const char* what, std::vector<std::unique_ptr<ArdoAutotagRegionShape>> regions,
                   std::vector<ArdoAutotagItemEntry> entries, std::vector<size_t> expected) {
        cases.push_back({what, std::move(regions), std::move(entries), std::move(expected)});
    };
    std::vector<std::unique_ptr<ArdoAutotagRegionShape>> r;
    // Three columns of 100 from x 0: corners in the second column only,
    // tagged top to bottom; the one outside every region comes last.
    r.push_back(Region(0, 0, 300, 300, true, 3, 1));
    add("the second of three columns, top to bottom", std::move(r),
        {At(150, 200), At(500, 10), At(120, 20), At(180, 100)}, {2, 3, 0, 1});
    // Order numbers 2 and 1: region 1's items first.
    r.clear();
    r.push_back(Region(0, 0, 100, 100, true, 1, 2));
    r.push_back(Region(200, 0, 100, 100, true, 1, 1));
    add("order number before list order", std::move(r), {At(10, 10), At(210, 10)}, {1, 0});
    // A corner on the border between two columns belongs to the left one;
    // the right column's item lies higher but comes later.
    r.clear();
    r.push_back(Region(0, 0, 200, 200, true, 2, 1));
    add("the border goes to the left column", std::move(r), {At(150, 5), At(100, 50), At(20, 150)}, {1, 2, 0});
    // Rows: left to right inside a row, row by row.
    r.clear();
    r.push_back(Region(0, 0, 300, 200, false, 2, 1));
    add("rows, left to right", std::move(r), {At(200, 150), At(250, 10), At(10, 120), At(20, 20)}, {3, 1, 2, 0});
    // A region without cells takes nothing.
    r.clear();
    r.push_back(Region(0, 0, 300, 300, true, 0, 1));
    add("a region without cells", std::move(r), {At(50, 50), At(10, 10)}, {0, 1});
    return cases;
}

TEST(AutotagOrder, RegionsCellsAndTheRestGiveTheTaggingOrder)
{
    for (const OrderCase& c : OrderCases()) {
        std::vector<const ArdoAutotagShape*> shapes;
        for (const auto& region : c.regions)
            shapes.push_back(region.get());
        EXPECT_EQ(ArdoAutotagTaggingOrder(c.entries, ArdoAutotagCells(shapes)), c.expected) << c.what;
    }
}

TEST(AutotagOrder, CellsComeByOrderNumberThenIndexWithTheirRectangles)
{
    auto later = Region(0, 0, 300, 90, false, 3, 2);
    auto first = Region(400, 0, 300, 90, true, 3, 1);
    const std::vector<ArdoAutotagCell> cells = ArdoAutotagCells({later.get(), first.get()});
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[0].orderNumber, 1);
    EXPECT_EQ(cells[1].index, 1);
    EXPECT_DOUBLE_EQ(cells[1].x, 500);  // the second column of the first region
    EXPECT_DOUBLE_EQ(cells[1].width, 100);
    EXPECT_EQ(cells[5].orderNumber, 2);
    EXPECT_DOUBLE_EQ(cells[5].y, 60);  // the third row of the later region
    EXPECT_DOUBLE_EQ(cells[5].height, 30);
}

// ---- Runs on a document ----

class AutotagRun : public testing::Test {
protected:
    void SetUp() override
    {
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserId(kUserId);
        login.SetNotLoggedIn(false);
        db = doc.document.GetDataBase();
        layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), UID(), false);
        DLDocument server(doc.document);
        server.SetDocumentId(kDocumentId);
        server.SetDocumentType(1);
        server.SetInstPubId(30);
        TwOxPageData(doc.page).SetPageId(kPageId);
        gServer->Peer().ClearRequests();
    }
    void TearDown() override
    {
        gServer->Store().Install(gServer->Peer());  // the types again
        ArdoLoginData::GetInstance().Disconnect();
    }

    UIDRef Frame(const std::wstring& text, double top, int32_t type)
    {
        const UIDRef frame = doc.AddTextFrame(text, PMRect(20, top, 200, top + 30));
        DLPageItem(frame).SetAutotagId(type);
        return frame;
    }
    // A column region around the spread's items, first in order.
    void AddRegion(const std::vector<UIDRef>& inside)
    {
        PMRect all = DLPageItem(inside.front()).GetBoundsInSpread();
        for (const UIDRef& item : inside) {
            const PMRect b = DLPageItem(item).GetBoundsInSpread();
            all = PMRect(std::min(all.Left(), b.Left()), std::min(all.Top(), b.Top()),
                         std::max(all.Right(), b.Right()), std::max(all.Bottom(), b.Bottom()));
        }
        auto region = Region(all.Left() - 1, all.Top() - 1, all.Width() + 2, all.Height() + 2, true, 1, 1);
        Layer().AddShape(std::move(region));
        Layer().Save();
    }
    ArdoAutotagLayer& Layer()
    {
        InterfacePtr<IArdoSpreadAutotagData> data(doc.spread, IID_IARDOSPREADAUTOTAGDATA);
        return *data->GetLayer();
    }
    void Run() { ArdoAutotagEngine(doc.document).Run(); }

    // The EI's elements: name, node id and text, in document order.
    std::vector<std::wstring> Elements(int32_t eiId)
    {
        InterfacePtr<IArdoContentManager> contents(TwQuerySessionInterface<IArdoContentManager>());
        DLXMLContent* content = contents ? contents->GetContent(6, eiId, true, false) : nullptr;
        std::vector<std::wstring> found;
        if (content == nullptr)
            return found;
        for (auto* node = content->GetDOMDocument()->getDocumentElement()->getFirstElementChild(); node != nullptr;
             node = node->getNextElementSibling())
            found.push_back(TwUCSConv::ToWString(node->getTagName()) + L"#" +
                            std::to_wstring(DLXMLContent::GetNodeId(node)) + L":" +
                            TwUCSConv::ToWString(node->getTextContent()));
        content->Release();
        return found;
    }
    // The tag index of the frame's story text (0 when untagged).
    int32_t StoryTag(const UIDRef& frame)
    {
        const UIDRef story = TwGetStoryRef(frame);
        InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
        CTwDLTagIterator tags(story, 0, text ? text->TotalLength() : 0);
        return tags.Next() ? tags.GetTagIndex() : 0;
    }
    size_t Created() const { return gServer->Peer().CountRequests(kCreateEI); }

    OxTestDocument doc;
    IDataBase* db = nullptr;
    UID layer;
};

// Node ids follow the region order; an unknown type is not tagged, a frame
// of one character gets an empty element and no tag, a graphic gets the
// element's tag fields. A story is tagged and written over its whole
// length, its final return included.
TEST_F(AutotagRun, ItemsAreTaggedInRegionOrderIntoANewEntity)
{
    const UIDRef low = Frame(L"Second in the column", 200, 2);
    const UIDRef high = Frame(L"Harbour news", 100, 1);
    const UIDRef empty = Frame(L"", 150, 2);
    const UIDRef unknown = Frame(L"No such type", 250, 9);
    const UIDRef outside = Frame(L"Outside", 600, 2);
    const UIDRef picture(db, HostLayout::NewGraphicFrame(db, layer, PMRect(20, 300, 200, 380)));
    DLPageItem(picture).SetAutotagId(3);
    AddRegion({low, high, empty, unknown, picture});

    // What the open content palette is handed at the end of the spread.
    static std::vector<int> handed;
    handed.clear();
    gArdoAutotagContentTagged = [](DLXMLContent* content) { handed.push_back(content->GetId()); };
    Run();
    gArdoAutotagContentTagged = nullptr;
    const int32_t ei = Layer().GetAutotagEiId();
    ASSERT_NE(ei, 0);
    EXPECT_EQ(handed, std::vector<int>{ei}) << "the palette gets the content tagged into";
    EXPECT_EQ(Created(), 1u);
    const std::vector<std::wstring> elements = Elements(ei);
    ASSERT_EQ(elements.size(), 5u) << "the unknown type makes no element";
    EXPECT_EQ(elements[0], L"TITLE#2:Harbour news\r");
    EXPECT_EQ(elements[1], L"P#3:");
    EXPECT_EQ(elements[2], L"P#4:Second in the column\r");
    EXPECT_EQ(elements[3].rfind(L"IMAGE#5:", 0), 0u) << elements[3];
    EXPECT_EQ(elements[4], L"P#6:Outside\r");
    EXPECT_EQ(StoryTag(high), 2);
    EXPECT_EQ(StoryTag(low), 4);
    EXPECT_EQ(StoryTag(empty), 0) << "one character is not tagged";
    EXPECT_EQ(StoryTag(unknown), 0);
    EXPECT_EQ(StoryTag(outside), 6);
    const DLPageItem graphic(picture);
    EXPECT_EQ(graphic.GetTagObjectType(), 6);
    EXPECT_EQ(graphic.GetTagObjectId(), DLDocument::MapEiId(ei, 1));
    EXPECT_EQ(graphic.GetTagIndex(), 5);
    EXPECT_EQ(graphic.GetEiIdRaw(), ei);
}

// Every run makes a new entity, which the layer keeps alone; a run whose
// type list cannot be had still takes the last run's tags off.
TEST_F(AutotagRun, EachRunMakesANewEntityAndAFailedTypeFetchStillUntags)
{
    const UIDRef title = Frame(L"Harbour news", 100, 1);
    AddRegion({title});
    Run();
    const int32_t first = Layer().GetAutotagEiId();
    Run();
    const int32_t second = Layer().GetAutotagEiId();
    EXPECT_EQ(Created(), 2u);
    EXPECT_NE(first, second);
    EXPECT_EQ(Elements(second), std::vector<std::wstring>{L"TITLE#2:Harbour news\r"});
    EXPECT_EQ(DLPageItem(title).GetEiIdRaw(), second);
    EXPECT_EQ(StoryTag(title), 2);

    gServer->Peer().SetHandler(kAutotagTypes, [](const ardopeer::RecordedRequest&) {
        auto reply = ardopeer::Reply(kAutotagTypes);
        ardopeer::SetError(*reply, 20, L"No types today");
        return ardopeer::CannedReply{reply};
    });
    Run();
    const int32_t third = Layer().GetAutotagEiId();
    EXPECT_EQ(Created(), 3u) << "the entity is made all the same";
    EXPECT_TRUE(Elements(third).empty());
    EXPECT_EQ(StoryTag(title), 0) << "the last run's tag is gone";
}

// A master page's region shows on the document page that uses it: its
// columns give the order of the page's typed items.
TEST_F(AutotagRun, AMasterRegionOnThePageOrdersItsItems)
{
    const UIDRef master(db, HostLayout::NewMasterSpread(db, PMString("B"), PMString("Master"), 1));
    InterfacePtr<ISpread> masterSpread(master, IID_ISPREAD);
    double ml = 0, mt = 0, mw = 0, mh = 0;
    OxPage(UIDRef(db, masterSpread->GetNthPageUID(0))).GetBounds(ml, mt, mw, mh);
    InterfacePtr<IArdoSpreadAutotagData> masterData(master, IID_IARDOSPREADAUTOTAGDATA);
    masterData->GetLayer()->AddShape(Region(ml, mt, 400, 400, true, 2, 1));
    db->BeginTransaction();
    InterfacePtr<IMasterPage> pageMaster(doc.page, IID_IMASTERPAGE);
    pageMaster->SetMaster(master.GetUID(), 0);
    db->EndTransaction();
    double left = 0, top = 0, width = 0, height = 0;
    OxPage(doc.page).GetBounds(left, top, width, height);
    // The right column's frame lies higher, the left column's comes first.
    const UIDRef right = doc.AddTextFrame(L"Right", PMRect(left + 250, top + 10, left + 380, top + 40));
    const UIDRef leftFrame = doc.AddTextFrame(L"Left", PMRect(left + 10, top + 100, left + 180, top + 130));
    DLPageItem(right).SetAutotagId(1);
    DLPageItem(leftFrame).SetAutotagId(1);

    Run();
    EXPECT_EQ(Elements(Layer().GetAutotagEiId()), (std::vector<std::wstring>{L"TITLE#2:Left\r", L"TITLE#3:Right\r"}));
}

}  // namespace
