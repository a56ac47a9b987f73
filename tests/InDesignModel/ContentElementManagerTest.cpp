// The content-element manager over a document and the stand-in editorial
// server's contents: frames of removed nodes kept by a merge and deleted by
// a server update, locked frames refusing an update that then changes
// nothing, insertion points matched or duplicated, text beyond the last
// frame reported, and content copied between entities.

#include "ArdoCompression.h"
#include "ArdoDPlaceProcessor.h"
#include "ArdoEIContentManager.h"
#include "ArdoLog.h"
#include "ArdoLoginData.h"
#include "ContentTestSupport.h"
#include "ArdoMergeDoc.h"
#include "DLDocument.h"
#include "DLDocumentEis.h"
#include "DLRepositorioLocal.h"
#include "DLPageItem.h"
#include "DLXMLContent.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "EditorialStore.h"
#include "FakeTagUtils.h"
#include "IArdoContentManager.h"
#include "IArdoEIContentManager.h"
#include "ITwDLDataTagTextAttr.h"
#include "NewEiFromLibraryCmd.h"
#include "ISession.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "OxPageItem.h"
#include "OxTestDocument.h"
#include "PeerEnvironment.h"
#include "StoreSupport.h"
#include "TestPrivileges.h"
#include "TestSupport.h"
#include "ITwXMLSnapshotInterface.h"
#include "TwDLTextUpdateManager.h"
#include "TwDocEiInfo.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxDocData.h"
#include "TwOxHostUtils.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "ILayout.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>
#include <functional>
#include <xercesc/dom/DOM.hpp>

using ardocontent::ContentRef;
using ardopeer::EditorialContents;

namespace {

constexpr int kEntity = 6;
// SetUp gives this id to the test document; kDocumentId + 1 therefore stands for a document that
// is not open.
constexpr int kDocumentId = 70;
constexpr int32_t kPageDocument = 1;

// Installed during static initialisation, before any test runs. The tests share this one peer, so
// one that installs a store on it has to put the plain contents back.
ardopeer::EditorialPeer* const& gPeer = ardopeer::PeerEnvironment::Install("content-element-peer");

// Each test builds frames on one page document, tags them with an entity and its nodes, and then
// has the manager apply another version of the content. Frames, the document's entity entries and
// the cached content must agree: AddEi makes the entry, TextOf and GraphicOf the frames, Cached
// and StoryText read the results. Entity 610 is usually updated with the content of 611, which is
// fetched under its own id and applied to 610.
class ContentElementManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(doc.Session());
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetUserName(L"ana");
        // Files left in the user's folder by an earlier test must not be taken for this test's
        // content.
        TwRemoveFolderContents(TwGetLocalFolder(L"ana"));
        fContents = std::make_unique<EditorialContents>(ardocontent::FixtureFolder());
        // The peer needs its replies before the first content is asked for.
        fContents->Install(*gPeer);
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        fStore = InterfacePtr<IArdoContentManager>(workspace, IID_IARDOCONTENTMANAGER);
        ASSERT_TRUE(fStore);
        DLDocument editorial(doc.document);
        ASSERT_NE(editorial.GetDocData(), nullptr);
        editorial.GetDocData()->SetDocumentId(kDocumentId);
        editorial.GetDocData()->SetDocumentType(kPageDocument);
    }
    void TearDown() override
    {
        // The content manager comes from the session's workspace and can outlive the test, so its
        // contents are released before the reference is dropped.
        fStore->ReleaseAll();
        fStore = InterfacePtr<IArdoContentManager>();
        ArdoLoginData::GetInstance().Disconnect();
    }
    // Enters the entity in the document's data, linked to itself. Frames alone do not make an
    // entity known to the document.
    void AddEi(int32_t eiId, int32_t type)
    {
        TwDocEiInfo entry(eiId);
        entry.SetType(type);
        entry.SetLinkedId(eiId);
        DLDocument(doc.document).GetDocData()->PutEi(entry);
    }
    // A graphic frame of the entity standing for the node.
    UIDRef GraphicOf(int32_t eiId, int32_t node, const PMRect& bounds = PMRect(300, 10, 400, 60))
    {
        IDataBase* db = doc.document.GetDataBase();
        // The new frame is a database change and so is made inside a transaction.
        db->BeginTransaction();
        const UID layer = HostLayout::GetSpreadLayer(db, doc.spread.GetUID(), kInvalidUID);
        const UID frame = HostLayout::NewGraphicFrame(db, layer, bounds);
        db->EndTransaction();
        DLPageItem item(UIDRef(db, frame));
        // The entity is written twice: here as the item's owner, and below as the object of the
        // tag, where type, id and index together name the node.
        item.SetEiId(eiId);
        item.SetEiType(3);
        item.SetTagIndex(node);
        item.SetTagObjectType(kEntity);
        item.SetTagObjectId(eiId);
        return item.GetUIDRef();
    }
    // A text frame of the entity whose runs are tagged with the nodes.
    UIDRef TextOf(int32_t eiId, const std::vector<std::pair<std::wstring, int32_t>>& runs,
                  const PMRect& bounds = PMRect(0, 0, 280, 400))
    {
        std::wstring all;
        for (const auto& run : runs)
            all += run.first;
        // The frame gets the whole text at once; the runs are tagged afterwards by position.
        const UIDRef frame = doc.AddTextFrame(all, bounds);
        DLPageItem item(frame);
        item.SetEiId(eiId);
        item.SetEiType(3);
        const UIDRef story = TwGetStoryRef(frame);
        // Start of the next run. With "Old title" and "Old body" the first tag covers positions 0
        // to 8 and the second starts at 9.
        int32_t at = 0;
        for (const auto& [text, node] : runs) {
            FakeApplyTag(story, at, static_cast<int32_t>(text.size()), L"T", node, kEntity, eiId);
            at += static_cast<int32_t>(text.size());
        }
        return frame;
    }
    // The entity's content as the manager holds it. Missing content gives an empty string, so a
    // search in it fails the expectation instead of dereferencing null.
    std::string Cached(int eiId)
    {
        ContentRef content(fStore->GetContent(kEntity, eiId, true, false));
        return content ? content->GetXmlBytes() : std::string();
    }
    static std::wstring StoryText(const UIDRef& frame)
    {
        InterfacePtr<ITextModel> text(TwGetStoryRef(frame), IID_ITEXTMODEL);
        // The last character is left out because a story ends with a paragraph mark of its own.
        // The question mark for a frame without text matches none of the expected texts.
        return text ? text->CopyRange(0, text->TotalLength() - 1) : L"?";
    }

    OxTestDocument doc;
    std::unique_ptr<EditorialContents> fContents;
    InterfacePtr<IArdoContentManager> fStore;
    ArdoEIContentManager fManager;
};

TEST_F(ContentElementManagerTest, ARemovedGraphicNodesFrameIsKeptByAMergeAndDeletedByAServerUpdate)
{
    AddEi(610, 3);
    // The text stands for nodes 2 and 4 and the picture for node 3, the one that the new version
    // no longer has.
    const UIDRef text = TextOf(610, {{L"Old title", 2}, {L"Old body", 4}});
    const UIDRef picture = GraphicOf(610, 3);
    IDataBase* db = doc.document.GetDataBase();
    ContentRef after(fStore->GetContent(kEntity, 611, false, true));
    ASSERT_TRUE(after);

    // The merge is handed a parsed document, whereas the server update below is given only the id
    // 611 and fetches the content itself.
    ASSERT_TRUE(fManager.MergeContent(kDocumentId, after->GetDOMDocument(), kPageDocument, 610, 0));
    EXPECT_TRUE(db->IsValidUID(picture.GetUID()));
    EXPECT_EQ(StoryText(text), L"New titleNew body");
    EXPECT_NE(Cached(610).find("New title"), std::string::npos);

    // Back to the old version, then the server's new one.
    fStore->InvalidateAll();
    (void)TextOf(610, {{L"Old title", 2}, {L"Old body", 4}}, PMRect(0, 420, 280, 500));
    // The same picture frame, kept by the merge, is the one that has to go now: the way the
    // content arrives decides, not the content.
    ASSERT_TRUE(fManager.UpdateEiFromServer(kDocumentId, 611, kPageDocument, 610));
    EXPECT_FALSE(db->IsValidUID(picture.GetUID()));
    ContentRef cached(fStore->GetContent(kEntity, 610, true, false));
    EXPECT_TRUE(cached->IsModified());
    EXPECT_FALSE(fManager.UpdateEiFromServer(kDocumentId + 1, 611, kPageDocument, 610));  // no such document
}

TEST_F(ContentElementManagerTest, ALockedFrameRefusesTheUpdateWithNothingChanged)
{
    AddEi(620, 3);
    AddEi(630, 5);
    const UIDRef held = GraphicOf(630, 0);
    const UIDRef text = TextOf(620, {{L"ab", 2}});
    // Taken before the attempt, so that the comparisons below show a refusal that left the content
    // untouched.
    const std::string before = Cached(620);
    OxPageItem(text).SetLockState(true);
    try {
        fManager.UpdateEiFromServer(kDocumentId, 621, kPageDocument, 620);
        // Reached only if the update returns normally; the failure is recorded without throwing,
        // so the checks after the block still run.
        ADD_FAILURE() << "no exception";
    } catch (const TwException& e) {
        const std::string* message = TwExceptionMessage(e);
        // The lookup yields a pointer that may be null, so it is checked before it is read.
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(*message, "Content locked");
    }
    EXPECT_EQ(Cached(620), before);
    EXPECT_EQ(StoryText(text), L"ab");
    EXPECT_TRUE(doc.document.GetDataBase()->IsValidUID(held.GetUID()));  // the inserted entity stays
    ContentRef after(fStore->GetContent(kEntity, 611, false, true));
    // A merge is refused by the same lock, even with different content.
    EXPECT_THROW(fManager.MergeContent(kDocumentId, after->GetDOMDocument(), kPageDocument, 620, 0), TwException);
    EXPECT_EQ(Cached(620), before);
}

TEST_F(ContentElementManagerTest, ThreeNewInsertionPointsReuseOneAndDuplicateTwo)
{
    AddEi(620, 3);
    // All four are known to the document, but only 630 gets a frame on the page below. Entity 699
    // is deliberately not entered.
    for (int32_t ei : {630, 640, 641, 642})
        AddEi(ei, 5);
    (void)TextOf(620, {{L"ab", 2}});
    const UIDRef held = GraphicOf(630, 0);
    // The server creates the entities of the two copies (from 80000 on).
    ardotest::TempDir work("content-element-store");
    ardopeer::EditorialStore store(ardocontent::FixtureFolder(), work.Path());
    // The store is given the same contents, so the versions used by the update can still be
    // fetched while it is installed.
    store.SetContents(fContents.get());
    store.Install(*gPeer);
    // Forgets what was asked so far, so that the count below covers this update alone.
    gPeer->ClearRequests();
    ASSERT_TRUE(fManager.UpdateEiFromServer(kDocumentId, 621, kPageDocument, 620));
    const std::string xml = Cached(620);
    EXPECT_NE(xml.find("<?ArdoINSPOINT 1:630?>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<?ArdoINSPOINT 1:80000?>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<?ArdoINSPOINT 1:80001?>"), std::string::npos) << xml;
    // An insertion point of an entity the document does not know goes.
    EXPECT_EQ(xml.find("699"), std::string::npos) << xml;
    // One request for each entity created, 80000 and 80001; reusing 630 needs none.
    EXPECT_EQ(gPeer->CountRequests(75), 2u);
    EXPECT_TRUE(store.EntityExists(80000) && store.EntityExists(80001));
    EXPECT_TRUE(doc.document.GetDataBase()->IsValidUID(held.GetUID()));
    // Each copy (one frame) carries its new entity.
    DLDocument editorial(doc.document);
    for (int32_t created : {80000, 80001}) {
        std::vector<DLPageItem> copies;
        editorial.GetPageItemsOfEis({created}, copies, false, false);
        EXPECT_EQ(copies.size(), 1u) << created;
    }
    // The store goes with this test: the peer answers without it again.
    gPeer->ClearReplies();
    fContents->Install(*gPeer);
}

TEST_F(ContentElementManagerTest, AnEntityIsDuplicatedTwentyPointsOnOrNotAtAllAndItsItemsDeleted)
{
    AddEi(630, 5);
    const UIDRef original = GraphicOf(630, 0, PMRect(300, 10, 400, 60));
    // A preview name on the original lets the checks below tell whether the copy inherits it.
    DLPageItem(original).SetPreviewName(L"preview-630.jpg");
    ardotest::TempDir work("content-element-store");
    ardopeer::EditorialStore store(ardocontent::FixtureFolder(), work.Path());
    store.SetContents(fContents.get());
    store.Install(*gPeer);
    gPeer->ClearRequests();
    DLDocument editorial(doc.document);
    const size_t entities = editorial.GetDocData()->GetEiCount();
    // Searches the document again at each call, so it shows frames added or deleted since the last
    // one.
    const auto itemsOf = [&editorial](int32_t ei) {
        std::vector<DLPageItem> items;
        editorial.GetPageItemsOfEis({ei}, items, false, false);
        return items;
    };

    // Refused by the server: no copy stays, nothing is recorded.
    gPeer->SetFailure({75, 1, std::nullopt, ardopeer::FailureSwitch::Way::kRefuse, 36, L"No more entities"});
    // Zero is the result for a refused duplication, not an exception.
    EXPECT_EQ(DLDuplicateEi(editorial, 630), 0);
    gPeer->ClearFailure();
    // The request did go out, so the refusal came from the server and not from an earlier check.
    EXPECT_EQ(gPeer->CountRequests(75), 1u);
    // The copy is made before the server is asked and still carries 630 at that time; a copy left
    // behind would be counted here as a second item.
    EXPECT_EQ(itemsOf(630).size(), 1u);
    EXPECT_EQ(editorial.GetDocData()->GetEiCount(), entities);
    EXPECT_EQ(DLPageItem(original).GetPreviewName(), L"preview-630.jpg");

    UIDList copies;
    const int32_t created = DLDuplicateEi(editorial, 630, &copies);
    // The refused attempt used up no number: the first entity created is still 80000.
    ASSERT_EQ(created, 80000);
    ASSERT_EQ(copies.Length(), 1);
    // A UID means something only within its database, so the pair is rebuilt from the list.
    const UIDRef copy(copies.GetDataBase(), copies[0]);
    const PMRect at = OxPageItem(copy).GetBoundsInSpread();
    const PMRect from = OxPageItem(original).GetBoundsInSpread();
    // Both bounds are read in spread coordinates, so only the shift counts: 20 points to the right
    // and 20 down.
    EXPECT_EQ(at.Left(), from.Left() + 20);
    EXPECT_EQ(at.Top(), from.Top() + 20);
    EXPECT_EQ(DLPageItem(copy).GetEiId(), created);
    EXPECT_EQ(DLPageItem(copy).GetPreviewName(), L"");
    EXPECT_EQ(DLPageItem(original).GetPreviewName(), L"preview-630.jpg");
    EXPECT_TRUE(editorial.GetDocData()->HasEi(created));
    // The copies still carried the entity they copy: it is the source.
    const tws__array* sent = nullptr;
    // The loop keeps the last match. The refused request was recorded too and comes first, so this
    // ends at the one that succeeded.
    for (const ardopeer::RecordedRequest& request : gPeer->Requests())
        if (request.command && request.command->mCommandType == 75)
            sent = ardopeer::Params(request);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetInt(9), 630);
    EXPECT_EQ(sent->GetInt(15), 0);

    // Deletion goes by entity: the original goes, while the copy, now carrying 80000, stays.
    EXPECT_TRUE(DLDeleteEiItems(editorial, 630));
    EXPECT_TRUE(itemsOf(630).empty());
    EXPECT_FALSE(doc.document.GetDataBase()->IsValidUID(original.GetUID()));
    EXPECT_EQ(itemsOf(created).size(), 1u);
    gPeer->ClearReplies();
    fContents->Install(*gPeer);
}

TEST_F(ContentElementManagerTest, TextBeyondTheLastFrameIsReported)
{
    AddEi(610, 3);
    std::wstring words;
    // Eighty times five characters make 400, far more than the small frame below can show.
    for (int i = 0; i < 80; ++i)
        words += L"word ";
    const UIDRef frame = TextOf(610, {{words, 2}}, PMRect(0, 0, 120, 40));
    const UIDRef story = TwGetStoryRef(frame);
    InterfacePtr<ITextModel> text(story, IID_ITEXTMODEL);
    InterfacePtr<IFrameList> columns(text->QueryFrameList());
    ASSERT_TRUE(columns->IsOverset());
    // Start plus span is the position just after the shown text, so one less is the last character
    // shown.
    const int32_t lastShown = columns->GetTextStart(0) + columns->GetTextSpan(0) - 1;
    // The last tagged run ends 12 characters after the last one shown.
    FakeApplyTag(story, 0, lastShown + 13, L"T", 7, kEntity, 610);
    std::vector<ArdoEIContentManager::overflow> report;
    fManager.GetBoxOverflowInfo(kDocumentId, 610, report);
    // Tagging the front of the story with node 7 leaves the rest to node 2, so two runs reach
    // beyond the frame and are reported in text order.
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], (ArdoEIContentManager::overflow{7, 7, 12}));
    EXPECT_EQ(report[1].tagIndex, 2);
    // An unknown document is an exception here, while UpdateEiFromServer answers it with false.
    EXPECT_THROW(fManager.GetBoxOverflowInfo(kDocumentId + 1, 610, report), TwSoapException);
    fManager.GetBoxOverflowInfo(kDocumentId, 999, report);  // not on the server: nothing
    // The earlier two entries are still there: for an unknown entity the report is neither filled
    // nor cleared.
    EXPECT_EQ(report.size(), 2u);
}

TEST_F(ContentElementManagerTest, AnEditorDocumentsTextIsRetaggedByTheModelsUpdater)
{
    // Replaces the page type set by SetUp; the merge below is given the same type.
    DLDocument(doc.document).GetDocData()->SetDocumentType(kTwDocTypeContent);
    AddEi(610, 3);
    const UIDRef text = TextOf(610, {{L"Old title", 2}, {L"Old body", 4}});
    ContentRef after(fStore->GetContent(kEntity, 611, false, true));
    ASSERT_TRUE(fManager.MergeContent(kDocumentId, after->GetDOMDocument(), kTwDocTypeContent, 610, 0));
    EXPECT_EQ(StoryText(text), L"New titleNew body");
    const UIDRef story = TwGetStoryRef(text);
    // "New title" has nine characters, so position 0 lies in the title and position 10 in the
    // body.
    InterfacePtr<ITwDLDataTagTextAttr> title(FakeQueryTag(story, 0));
    InterfacePtr<ITwDLDataTagTextAttr> body(FakeQueryTag(story, 10));
    ASSERT_TRUE(title && body);
    EXPECT_EQ(title->GetTagIndex(), 2);
    EXPECT_EQ(body->GetTagIndex(), 4);
    // TextOf tagged every run with the name T, so this name can only have come from the new
    // content.
    EXPECT_EQ(body->GetName().GetWideString(), L"BODY");
}

TEST_F(ContentElementManagerTest, UnsentModificationsSurviveAMerge)
{
    AddEi(610, 3);
    (void)TextOf(610, {{L"Old title", 2}});
    {
        // The inner block gives up this reference before the merge, which then works on what the
        // manager itself holds.
        ContentRef cached(fStore->GetContent(kEntity, 610, true, false));
        cached->AddNode(L"LOCAL");
        // Marks the added node as a change not yet sent, the state that the merge must not lose.
        cached->SetModified(true);
    }
    ContentRef after(fStore->GetContent(kEntity, 611, false, true));
    ASSERT_TRUE(fManager.MergeContent(kDocumentId, after->GetDOMDocument(), kPageDocument, 610, 0));
    ContentRef cached(fStore->GetContent(kEntity, 610, true, false));
    EXPECT_TRUE(cached->IsModified());
}

TEST_F(ContentElementManagerTest, LibraryContentJoinsTheSelectedEntity)
{
    AddEi(610, 3);
    // Entity 0 means that the item belongs to no entity yet.
    const UIDRef item = GraphicOf(0, 0);
    // The processor is not handed a manager, so this first makes sure that the session provides
    // one.
    InterfacePtr<IArdoEIContentManager> manager(TwQuerySessionInterface<IArdoEIContentManager>());
    ASSERT_TRUE(manager);
    NewEiFromLibraryCmdData data(doc.document, item);
    data.SetItems(UIDList(item));
    const std::string before = Cached(610);
    // The first number is the library content, the second the entity that receives it.
    ArdoDPlaceProcessor::GetInstance().ApplyLibraryContent(data, 611, 610);
    EXPECT_FALSE(data.GetIds().empty());
    EXPECT_TRUE(data.HasContent());
    EXPECT_NE(Cached(610), before);
    EXPECT_NE(Cached(610).find("New body"), std::string::npos);
    // The placed item has moved from entity 0 to the target.
    EXPECT_EQ(DLPageItem(item).GetEiIdRaw(), 610);
}

TEST_F(ContentElementManagerTest, ImportedNodesAreNumberedInTheTarget)
{
    // The target's last used id is 5, so imported nodes are numbered from 6 on.
    ContentRef target = ardocontent::Parsed("<EI nodeid=\"1\" lastid=\"5\"><A nodeid=\"5\"/></EI>");
    // Written without white space, so that the first child of the root is the element B and not a
    // text node, as the cast below requires.
    ContentRef source = ardocontent::Parsed("<EI nodeid=\"1\"><B nodeid=\"3\"><C nodeid=\"4\"/><D nodeid=\"x\"/></B></EI>");
    std::map<int32_t, int32_t> idMap;
    auto* from = static_cast<const xercesc::DOMElement*>(
        source->GetDOMDocument()->getDocumentElement()->getFirstChild());
    const int32_t copied =
        ArdoEIContentManager::ImportNode(*target, target->GetDOMDocument()->getDocumentElement(), from, idMap);
    // The result is the new id of the topmost copied node: B, formerly 3.
    EXPECT_EQ(copied, 6);
    // B goes from 3 to 6 and C from 4 to 7. D has no numeric id and so gets no entry in the map.
    EXPECT_EQ(idMap, (std::map<int32_t, int32_t>{{3, 6}, {4, 7}}));
    EXPECT_NE(target->FindNodeById(7), nullptr);
}

}  // namespace

// A downloaded content document goes the whole way: the document merge reads
// the package and the session's manager applies each entity's content to its
// frames.
TEST_F(ContentElementManagerTest, ADownloadedContentDocumentMergesIntoTheEntitysFrames)
{
    AddEi(610, 3);
    const UIDRef text = TextOf(610, {{L"Old title", 2}, {L"Old body", 4}});
    ContentRef after(fStore->GetContent(kEntity, 611, false, true));
    ASSERT_TRUE(after);
    const std::wstring folder = DLRepositorioLocal(TwGetLocalFolder(L"ana")).GetTempPath();
    // SetUp emptied the user's folder, so the temporary folder may have to be created again.
    boost::filesystem::create_directories(folder);
    const std::wstring path = folder + L"/edited.ardoe";
    // The package list names document 70 and entity 610. The second member carries the content of
    // 611 under the name of 610, so it reads as an edited version of that entity.
    const std::vector<std::pair<std::wstring, std::string>> members = {
        {L"document.xml", "<ArdoEiDoc docid=\"70\"><LAYOUT/><EIFILES><EIFILE idei=\"610\" type=\"0\" "
                          "contentid=\"0\"/></EIFILES></ArdoEiDoc>"},
        {L"EI-610.xml", after->GetXmlBytes()}};
    {
        // The archive is closed and destroyed at the end of this block, so the merge opens a
        // finished file.
        ArdoCompression archive(path);
        ASSERT_TRUE(archive.OpenForWriting());
        for (const auto& [name, bytes] : members)
            ASSERT_TRUE(archive.AddEntry(name, bytes.data(), bytes.size()));
        ASSERT_TRUE(archive.Close());
    }

    DLDocument target(doc.document);
    EXPECT_TRUE(ArdoMergeDoc().MergeContentDocument(path, target));
    EXPECT_EQ(StoryText(text), L"New titleNew body");
}

// Content whose text holds a value the importer cannot read fails the
// update, by a merge or from the server: the caller gets the reason, the
// log says which entity was not updated, and the page and the cached
// content are as they were (no story cut short).
TEST_F(ContentElementManagerTest, UnreadableContentFailsTheUpdateAndKeepsThePage)
{
    AddEi(610, 3);
    const UIDRef text = TextOf(610, {{L"Old title", 2}, {L"Old body", 4}});
    const std::string cached = Cached(610);
    ContentRef unreadable(fStore->GetContent(kEntity, 612, false, true));
    ASSERT_TRUE(unreadable);
    // The results are ignored because the failure has to arrive as an exception. Both calls aim at
    // the same entity and frame.
    const std::function<void()> updates[] = {
        [&] { fManager.MergeContent(kDocumentId, unreadable->GetDOMDocument(), kPageDocument, 610, 0); },
        [&] { fManager.UpdateEiFromServer(kDocumentId, 612, kPageDocument, 610); }};
    // The second update starts from what the first one left, so it also depends on the first
    // failure having changed nothing.
    for (const auto& update : updates) {
        // Stays empty if nothing is thrown, and the search below then fails.
        std::wstring reason;
        try {
            update();
        } catch (const TwException& error) {
            reason = TwExceptionText(error);
        }
        EXPECT_NE(reason.find(L"TEXTINBOX"), std::wstring::npos) << TwUTF8Conv::Narrow(reason);
        EXPECT_EQ(StoryText(text), L"Old titleOld body");
        // "Old body" starts at position 9, so position 10 shows whether its tag survived along
        // with the text.
        InterfacePtr<ITwDLDataTagTextAttr> body(FakeQueryTag(TwGetStoryRef(text), 10));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->GetTagIndex(), 4);
        EXPECT_EQ(Cached(610), cached);
    }
    const std::string log = ardotest::ReadFile(ArdoLogFilePath());
    EXPECT_NE(log.find("The content of EI 610 was not updated: The text of node 4 cannot be read"),
              std::string::npos)
        << log;
}

// A user who may not edit element text (privilege 1121) still gets the
// server's text: the update's deletions and insertions are the system's,
// and none of them is queued to be written back into the content.
TEST_F(ContentElementManagerTest, AnUpdateUnderPrivilege1121RewritesTheTextAndQueuesNothing)
{
    std::string error;
    ASSERT_TRUE(RegisterTestPrivileges(doc.Session(), error)) << error;
    TestPrivilegesHeld() = {1121};
    // With this setting off, an empty queue at the end would prove nothing.
    ArdoLoginData::GetInstance().SetServerPref42(true);  // edits would be queued
    TwDLTextUpdateManager& queue = TwDLTextUpdateManager::GetInstance();
    // The queue is a single shared instance; taking its entries here drops those of earlier work.
    queue.TakeQueued();
    AddEi(610, 3);
    const UIDRef text = TextOf(610, {{L"Old title", 2}, {L"Old body", 4}});
    ASSERT_TRUE(fManager.UpdateEiFromServer(kDocumentId, 611, kPageDocument, 610));
    EXPECT_EQ(StoryText(text), L"New titleNew body");

    const UIDRef story = TwGetStoryRef(text);
    InterfacePtr<ITwXMLSnapshotInterface> history(story, IID_ITWXMLSNAPSHOTINTERFACE);
    ASSERT_TRUE(history);
    story.GetDataBase()->BeginTransaction();
    // The changes are first committed to the story's history, inside a transaction, and replayed
    // after it has ended. The queue is read only then, so that edits queued by the replay would
    // show up as well.
    history->CommitChanges();
    story.GetDataBase()->EndTransaction();
    history->ReplayChanges();
    EXPECT_TRUE(queue.TakeQueued().empty());
    // The login data outlives the test, so the setting is put back for the tests that follow.
    ArdoLoginData::GetInstance().SetServerPref42(false);
}
