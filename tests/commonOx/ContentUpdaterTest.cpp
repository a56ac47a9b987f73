// The content updater over a document with ArdoModel's data: previews
// placed with the content's matrix, frames and threads duplicated with
// their EI, the frame tagged.

#include "DLContentUpdater.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "FakeTagUtils.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwContentXml.h"

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "ILayout.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "TwOxHostUtils.h"

#include <Magick++.h>
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace {

// Fetches previews from a folder of the test instead of the server.
class LocalUpdater : public DLContentUpdater {
public:
    LocalUpdater(IDocument* document, std::string folder) : DLContentUpdater(document), fFolder(std::move(folder)) {}
    std::vector<std::wstring> fetched;

protected:
    std::wstring FetchPreview(const std::wstring& name) override
    {
        fetched.push_back(name);
        return std::wstring(fFolder.begin(), fFolder.end()) + L"/" + name;
    }

private:
    std::string fFolder;
};

class ContentUpdaterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { XERCES_CPP_NAMESPACE::XMLPlatformUtils::Initialize(); }
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        IDataBase* db = doc.document.GetDataBase();
        fDocument.reset(static_cast<IDocument*>(db->Instantiate(db->GetRootUID(), IID_IDOCUMENT)));
        fUpdater = std::make_unique<LocalUpdater>(fDocument.get(), fTemp.Path());
        Magick::InitializeMagick(nullptr);
        std::vector<uint8_t> pixels(20 * 10 * 3, 128);
        Magick::Image image(20, 10, "RGB", Magick::CharPixel, pixels.data());
        image.write(fTemp / "preview.png");
    }
    void TearDown() override
    {
        fUpdater.reset();
        fDocument.reset();
    }
    UIDRef NewGraphicFrame()
    {
        IDataBase* db = doc.document.GetDataBase();
        db->BeginTransaction();
        const UID layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), kInvalidUID);
        const UID frame = HostLayout::NewGraphicFrame(db, layer, PMRect(10, 10, 110, 60));
        db->EndTransaction();
        return UIDRef(db, frame);
    }
    const XERCES_CPP_NAMESPACE::DOMElement* Parse(const std::string& xml)
    {
        std::string error;
        fXml = TwParseContentXml(xml, error);
        EXPECT_TRUE(fXml) << error;
        return fXml ? fXml->getDocumentElement() : nullptr;
    }
    static PMMatrix GraphicMatrix(const UIDRef& frame)
    {
        InterfacePtr<ITransform> transform(DLContentUpdater::GetGraphicItems(frame), IID_ITRANSFORM);
        return transform ? transform->GetInnerToParentMatrix() : PMMatrix(0, 0, 0, 0, -1, -1);
    }
    static PMRect SpreadBounds(const UIDRef& item)
    {
        InterfacePtr<IGeometry> geometry(item, IID_IGEOMETRY);
        return InnerToSpreadMatrix(geometry).Transform(geometry->GetPathBoundingBox());
    }

    OxTestDocument doc;
    ardotest::TempDir fTemp{"content-updater"};
    InterfacePtr<IDocument> fDocument;
    std::unique_ptr<LocalUpdater> fUpdater;
    TwDOMDocumentPtr fXml;
};

TEST_F(ContentUpdaterTest, APreviewIsPlacedWithTheContentsMatrix)
{
    struct Case {
        const char* attributes;
        PMReal dx;
    };
    const Case cases[] = {{"", 0}, {" mat02=\"10.5\"", 10.5}, {" mat02=\"ten\" mat00=\"\"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The matrix of the same preview placed without one.
        const UIDRef reference = NewGraphicFrame();
        fUpdater->UpdateGraphic(reference, Parse("<IMG><GRAPHIC preview=\"preview.png\"/></IMG>"), 4, 6, 77);
        const PMMatrix placed = GraphicMatrix(reference);

        const UIDRef frame = NewGraphicFrame();
        fUpdater->UpdateGraphic(frame, Parse(std::string("<IMG><GRAPHIC preview=\"preview.png\"") + c.attributes +
                                             "/></IMG>"),
                                4, 6, 77);
        const PMMatrix matrix = GraphicMatrix(frame);
        EXPECT_DOUBLE_EQ(matrix.A(), placed.A());
        EXPECT_DOUBLE_EQ(matrix.D(), placed.D());
        EXPECT_DOUBLE_EQ(matrix.Tx(), placed.Tx() + c.dx);
        EXPECT_DOUBLE_EQ(matrix.Ty(), placed.Ty());
        DLPageItem item(frame);
        EXPECT_EQ(item.GetTagObjectType(), 6);
        EXPECT_EQ(item.GetTagObjectId(), 77);
        EXPECT_EQ(item.GetTagIndex(), 4);
        EXPECT_EQ(item.GetEiIdRaw(), 77);
    }
}

TEST_F(ContentUpdaterTest, WithoutAPreviewTheFrameIsOnlyTagged)
{
    for (const char* xml : {"<IMG/>", "<IMG><GRAPHIC preview=\"\"/></IMG>"}) {
        const UIDRef frame = NewGraphicFrame();
        fUpdater->UpdateGraphic(frame, Parse(xml), 2, 6, 5);
        EXPECT_EQ(DLPageItem(frame).GetTagIndex(), 2);
        EXPECT_EQ(DLContentUpdater::GetGraphicItems(frame), UIDRef::gNull) << xml;
    }
    EXPECT_TRUE(fUpdater->fetched.empty());
}

TEST_F(ContentUpdaterTest, ADuplicateKeepsTheStoredEiAndSitsTwentyPointsOff)
{
    DLDocument document(doc.document);
    document.SetEiInfo(10, 0, 0, false, false);
    document.SetEiInfo(20, 10, 0, false, false);  // a stored 10 now means EI 20
    const UIDRef frame = NewGraphicFrame();
    DLPageItem source(frame);
    source.SetEiId(10);
    source.SetEiType(3);
    ASSERT_EQ(source.GetEiId(), 20);

    const UIDRef copy = fUpdater->DuplicateFrame(frame);
    ASSERT_NE(copy, UIDRef::gNull);
    EXPECT_NE(copy, frame);
    EXPECT_EQ(DLPageItem(copy).GetEiIdRaw(), 10);
    EXPECT_EQ(DLPageItem(copy).GetEiType(), 3);
    const PMRect from = SpreadBounds(frame), to = SpreadBounds(copy);
    EXPECT_DOUBLE_EQ(to.Left(), from.Left() + 20);
    EXPECT_DOUBLE_EQ(to.Top(), from.Top() + 20);

    EXPECT_EQ(fUpdater->DuplicateFrame(UIDRef::gNull), UIDRef::gNull);
}

TEST_F(ContentUpdaterTest, DuplicatedStoryFramesGetAnEmptyStory)
{
    const UIDRef first = doc.AddTextFrame(L"Some text that flows");
    DLPageItem(first).SetEiId(8);
    const UIDRef story = TwGetStoryRef(first);
    const UIDRef copyStory = fUpdater->DuplicateTextFrames(story);
    ASSERT_NE(copyStory, UIDRef::gNull);
    EXPECT_NE(copyStory, story);
    InterfacePtr<ITextModel> text(copyStory, IID_ITEXTMODEL);
    EXPECT_EQ(text->TotalLength(), 1);
    InterfacePtr<ITextModel> original(story, IID_ITEXTMODEL);
    EXPECT_GT(original->TotalLength(), 1);
    EXPECT_EQ(DLPageItem(TwGetFirstFrameOfStory(copyStory)).GetEiIdRaw(), 8);
    EXPECT_EQ(fUpdater->DuplicateTextFrames(UIDRef::gNull), UIDRef::gNull);
}

}  // namespace
