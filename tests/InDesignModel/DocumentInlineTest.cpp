// What a document sends with its check-in besides itself: the inline
// previews of its boxes (PNG files registered with their contents) and the
// "inlineUID" that ties an EI placed inline in another EI's text to the
// document, against ArdoModel's content store and the stand-in server.

#include "ArdoLoginData.h"
#include "ContentTestSupport.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "DLXMLContent.h"
#include "DLXMLContentFile.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "HostSession.h"
#include "IArdoContentManager.h"
#include "IDocument.h"
#include "IDocumentStructure.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "PeerEnvironment.h"
#include "TestSupport.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxDocData.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOM.hpp>

using ardocontent::ContentRef;

namespace {

// Object type passed to each content lookup below and written into the tag of a box and into the
// table preview, so these all address the same group of contents.
constexpr int kInlineEntity = 6;

// Initialised before main runs. SetUp dereferences the pointer, so it must be set by the time the
// first test's SetUp starts.
ardopeer::EditorialPeer* const& gInlinePeer = ardopeer::PeerEnvironment::Install("content-store-peer");

// Each test builds frames through HostLayout in a new document, gives them EI data with Box and
// then calls one operation on fDoc. The result is read back from the document's items, from the
// content store or from disk.
class DocumentInlineTest : public testing::Test {
protected:
    // The content session comes first because the store is then queried from the session's
    // workspace. The document id 77 set here is the first half of the stamp that StampInlineUIDs
    // is expected to write.
    void SetUp() override
    {
        fRoot = ardocontent::StartContentSession(fHost, ardotest::SourceDir() + "/tests/InDesignModel/fixtures/inline", *gInlinePeer, fContents);
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        fStore = InterfacePtr<IArdoContentManager>(workspace, IID_IARDOCONTENTMANAGER);
        ASSERT_TRUE(fStore);
        InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
        InterfacePtr<IDocFileHandler> files(static_cast<IDocFileHandler*>(app->QueryInterface(IID_IDOCFILEHANDLER)));
        fDocument = files->NewDocument(PMString("Inline"));
        fDb = fDocument.GetDataBase();
        fDoc = DLDocument(fDocument);
        fDoc.SetDocumentId(77);
        InterfacePtr<ISpreadList> spreads(fDocument, IID_ISPREADLIST);
        fLayer = HostLayout::GetSpreadLayer(fDb, spreads->GetNth(0), kInvalidUID);
    }
    // The document wrapper is dropped first, and the contents are released while fStore still
    // points at the store. The login is closed last.
    void TearDown() override
    {
        fDoc = DLDocument();
        fStore->ReleaseAll();
        fStore = InterfacePtr<IArdoContentManager>();
        ArdoLoginData::GetInstance().Disconnect();
    }

    // The values go into the item behind the uid, so a caller may discard the returned wrapper and
    // read them later through a new DLPageItem on the same uid. Zero for both id and type leaves
    // the box without an EI of its own.
    DLPageItem Box(UID uid, int32_t eiId, int32_t eiType)
    {
        DLPageItem box(UIDRef(fDb, uid));
        box.SetEiId(eiId);
        box.SetEiType(eiType);
        return box;
    }
    // The "inlineUID" of the EI's CONTENT element ("-" when it has none).
    std::string InlineUID(int eiId)
    {
        ContentRef content(fStore->GetContent(kInlineEntity, eiId, true, false));
        if (!content)
            return "no content";
        // Takes the first CONTENT element in document order, so the fixture's XML must contain
        // one.
        auto* element = static_cast<xercesc::DOMElement*>(
            content->GetDOMDocument()->getElementsByTagName(u"CONTENT")->item(0));
        // In the DOM getAttribute gives an empty string for a missing attribute too. Asking
        // hasAttribute first keeps a removed stamp ("-") apart from one that is present but empty.
        if (!element->hasAttribute(u"inlineUID"))
            return "-";
        return TwUTF8Conv::Narrow(TwUCSConv::ToWString(element->getAttribute(u"inlineUID")));
    }
    // Also false when the store has no such content, so a true result shows both that it exists
    // and that it is marked.
    bool Modified(int eiId)
    {
        ContentRef content(fStore->GetContent(kInlineEntity, eiId, true, false));
        return content && content->IsModified();
    }

    // Declared first and therefore destroyed last, after the contents, the store pointer and the
    // document wrapper below it.
    HostSession fHost;
    std::wstring fRoot;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
    InterfacePtr<IArdoContentManager> fStore;
    UIDRef fDocument;
    IDataBase* fDb = nullptr;
    DLDocument fDoc;
    UID fLayer;
};

}  // namespace

// The text frame belongs to EI 603 and holds two inline boxes, one of EI 604 and one of 603
// itself. The first is inline in another EI's text and gets the stamp; the second is not, so the
// stamp of 603 is taken away.
TEST_F(DocumentInlineTest, AnInlineBoxOfAnotherEiIsStampedAndOneOfTheFramesEiLosesItsStamp)
{
    const UID frame = HostLayout::NewTextFrame(fDb, fLayer, PMRect(0, 0, 300, 200), 1, L"ab cd");
    Box(frame, 603, 2);
    const UID story = HostLayout::GetStoryOfFrame(fDb, frame);
    const UID other = HostLayout::NewInlineFrame(fDb, story, 1, PMRect(0, 0, 20, 20));
    const UID same = HostLayout::NewInlineFrame(fDb, story, 4, PMRect(0, 0, 20, 20));
    Box(other, 604, 2);
    Box(same, 603, 2);
    // Read back through a new wrapper, because the expected stamp is built from it. An inline box
    // has a nonzero id, while the frame that stands on the page itself reports 0.
    const int32_t inlineId = DLPageItem(UIDRef(fDb, other)).GetInlineUID();
    ASSERT_NE(inlineId, 0);
    EXPECT_EQ(DLPageItem(UIDRef(fDb, frame)).GetInlineUID(), 0);
    // The fixture's content starts with a stamp. Without this check the "-" expected later could
    // just mean that there had been none to remove.
    ASSERT_EQ(InlineUID(603), "1_1");

    // Both EIs are checked out for editing.
    fDoc.SetEiInfo(603, 0, 0, true, true);
    fDoc.SetEiInfo(604, 0, 0, true, true);
    fDoc.StampInlineUIDs();
    // Document id, underscore, inline id: an inline id of 12 would give "77_12".
    EXPECT_EQ(InlineUID(604), "77_" + std::to_string(inlineId));
    EXPECT_TRUE(Modified(604));
    // The old stamp goes, and the content is marked so that it is saved.
    EXPECT_EQ(InlineUID(603), "-");
    EXPECT_TRUE(Modified(603));
}

// Covers three boxes: one linked to its content by a tag, one by its EI id, and one whose preview
// has not changed. The first two are written and registered, the third is skipped.
TEST_F(DocumentInlineTest, ChangedPreviewsAreWrittenUnderTheirPlainNamesAndRegistered)
{
    const std::wstring folder = DLRepositorioLocal(fRoot).GetTempPath();
    // The box runs from 10 to 110 across, which is the width of 100 expected in the GRAPHIC
    // element further down.
    const UID tagged = HostLayout::NewGraphicFrame(fDb, fLayer, PMRect(10, 10, 110, 60));
    const UID plain = HostLayout::NewGraphicFrame(fDb, fLayer, PMRect(200, 10, 250, 60));
    const UID unchanged = HostLayout::NewGraphicFrame(fDb, fLayer, PMRect(300, 10, 350, 60));
    // With EI id and type 0, the tag alone links this box to a content. That is why its preview is
    // expected under 600, the tag's object id.
    DLPageItem first = Box(tagged, 0, 0);
    first.SetTagObjectType(kInlineEntity);
    first.SetTagObjectId(600);
    first.SetTagIndex(3);
    DLPageItem second = Box(plain, 603, 2);
    DLPageItem third = Box(unchanged, 604, 2);
    // Holds pointers to the wrappers, so the loop changes the items themselves. The first name
    // climbs out of the folder on purpose, to show that just its last part is used.
    const std::pair<DLPageItem*, const wchar_t*> previews[] = {
        {&first, L"../outside.png"}, {&second, L"plain.png"}, {&third, L"unchanged.png"}};
    for (const auto& [item, name] : previews) {
        item->SetHasPreview(true);
        item->SetPreviewName(name);
        // Compares addresses: true for first and second, false for third.
        item->SetPreviewChanged(item != &third);
    }
    // A table entry whose snapshot fails (no table there) stays.
    fDoc.SetTablePreviewInfo(UIDRef(fDb, plain), L"table_1.png", 600, kInlineEntity);

    // The result is true although the table's snapshot fails, so such an entry does not make the
    // whole export fail.
    EXPECT_TRUE(fDoc.ExportInlinePreviews(folder, 1.0, 72, 0));
    const std::string dir = TwUTF8Conv::Narrow(folder);
    EXPECT_TRUE(boost::filesystem::is_regular_file(dir + "/outside.png"));
    EXPECT_FALSE(boost::filesystem::exists(dir + "/../outside.png"));
    EXPECT_TRUE(boost::filesystem::is_regular_file(dir + "/plain.png"));
    EXPECT_FALSE(boost::filesystem::exists(dir + "/unchanged.png"));
    // The export clears the flag of each preview it wrote, and that is what lets the second export
    // skip them.
    EXPECT_FALSE(first.IsPreviewChanged());
    EXPECT_FALSE(second.IsPreviewChanged());

    // Collected into a set so that the order in which the store lists its files does not matter.
    std::set<std::pair<int, std::wstring>> pending;
    for (const DLXMLContentFile* file : fStore->GetContentFiles())
        pending.emplace(file->GetId(), TwPathWide(TwWidePath(file->GetPath()).filename()));
    // 600 comes from the first box's tag and 603 from the second box's EI id. 604 is absent
    // because its preview was not marked changed.
    EXPECT_EQ(pending, (std::set<std::pair<int, std::wstring>>{{600, L"outside.png"}, {603, L"plain.png"}}));
    // The tagged box's size went into its GRAPHIC with the given resolution.
    ContentRef content(fStore->GetContent(kInlineEntity, 600, true, false));
    auto* graphic = static_cast<xercesc::DOMElement*>(content->FindNodeById(5));
    EXPECT_EQ(TwUCSConv::ToWString(graphic->getAttribute(u"width")), L"100.000000");
    EXPECT_EQ(TwUCSConv::ToWString(graphic->getAttribute(u"res")), L"72.000000");
    // The entry is looked up by the uid it was set with, here the plain box.
    EXPECT_NE(fDoc.GetDocData()->FindTablePreview(static_cast<int32_t>(plain.Get())), nullptr);

    // A second export writes nothing again.
    boost::filesystem::remove(dir + "/plain.png");
    // The file was deleted just before, so its absence afterwards proves that it was not written
    // again. The table entry is still there and again does not turn the result false.
    EXPECT_TRUE(fDoc.ExportInlinePreviews(folder, 1.0, 72, 0));
    EXPECT_FALSE(boost::filesystem::exists(dir + "/plain.png"));
}

// Marking the previews changed reaches every item that carries one, inline
// frames in text too, and leaves the others alone.
TEST_F(DocumentInlineTest, MarkingPreviewsChangedReachesEveryItemWithAPreviewOnly)
{
    const UID graphic = HostLayout::NewGraphicFrame(fDb, fLayer, PMRect(10, 10, 110, 60));
    const UID without = HostLayout::NewGraphicFrame(fDb, fLayer, PMRect(200, 10, 250, 60));
    const UID frame = HostLayout::NewTextFrame(fDb, fLayer, PMRect(0, 100, 300, 300), 1, L"ab cd");
    const UID inlined = HostLayout::NewInlineFrame(fDb, HostLayout::GetStoryOfFrame(fDb, frame), 1, PMRect(0, 0, 20, 20));
    // These wrappers are made before the call and asked after it, so they must show the item's
    // current flag and not a value kept from their creation.
    DLPageItem withPreview = Box(graphic, 603, 2);
    DLPageItem inlinePreview = Box(inlined, 603, 2);
    DLPageItem plain = Box(without, 603, 2);
    for (DLPageItem* item : {&withPreview, &inlinePreview}) {
        item->SetHasPreview(true);
        item->SetPreviewName(L"p.png");
    }

    fDoc.MarkPreviewsChanged();
    EXPECT_TRUE(withPreview.IsPreviewChanged());
    EXPECT_TRUE(inlinePreview.IsPreviewChanged());
    EXPECT_FALSE(plain.IsPreviewChanged());
    // The frame has no preview of its own; the one on the box inside its text does not count for
    // it.
    EXPECT_FALSE(DLPageItem(UIDRef(fDb, frame)).IsPreviewChanged());
}
