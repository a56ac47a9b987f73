// ArdoModel's persistence: the blob holders and their stream operation, the
// transient document and page data, the story's undo-aware tag history, and
// the plug-in itself loaded by the host.

#include "OxTestDocument.h"

#include "HostDump.h"
#include "HostLayout.h"
#include "IDocumentStructure.h"
#include "HostMemStream.h"
#include "ICommand.h"
#include "IDocument.h"
#include "ISession.h"
#include "ITwDataPersist.h"
#include "ITwPageData.h"
#include "ITwTransDocData.h"
#include "ITwTransPageData.h"
#include "ITwXMLSnapshotInterface.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TestSupport.h"
#include "TwBlackBoxSerializer.h"
#include "TwDLTextUpdateManager.h"
#include "TwDataPersist.h"
#include "TwModelIDs.h"
#include "TwOxItemData.h"
#include "TwOxMathData.h"
#include "TwOxPageData.h"

#include <gtest/gtest.h>

using ardotest::RunProcess;
using ardotest::TempDir;

namespace {

// The cast is unchecked, so the holder must be an ITwDataPersist pointer passed as its base. The
// buffer size is clamped at zero, while GetData still gets the capacity as given. The result is
// the number of bytes GetData reports, and bytes, when wanted, is cut to that count so that unused
// zero padding never enters a comparison.
int32_t Get(const IPMUnknown* holder, int32_t capacity, std::string* bytes = nullptr)
{
    std::string buffer(static_cast<size_t>(std::max(capacity, 0)), '\0');
    const auto* persist = static_cast<const ITwDataPersist*>(holder);
    const int32_t count = persist->GetData(buffer.data(), capacity);
    if (bytes != nullptr)
        *bytes = buffer.substr(0, static_cast<size_t>(count));
    return count;
}

TEST(ModelPersistence, BlobHoldersKeepWhatTheyAreGiven)
{
    OxTestDocument doc;
    IDataBase* db = doc.document.GetDataBase();
    InterfacePtr<ITwDataPersist> story(doc.story, IID_ITWTEXTMODELDATAPERSIST);
    InterfacePtr<ITwPageData> page(doc.page, IID_ITWPAGEDATA);
    ASSERT_TRUE(story && page);

    // Twelve bytes, read as three little-endian 32-bit words: 1, then the payload length 4, then a
    // payload of four bytes. The 8 byte header plus 4 gives the 12 passed to SetData.
    const std::string blob = Bytes("01000000 04000000 2a000000");
    db->BeginTransaction();
    story->SetData(blob.data(), 12);
    db->EndTransaction();
    std::string got;
    // The capacity caps the read: 5 of the 12 held bytes come back, and they are the first five. A
    // capacity of 100 returns only the 12 that exist, so the return value is the count copied and
    // not the room offered.
    EXPECT_EQ(Get(story, 5, &got), 5);
    EXPECT_EQ(got, blob.substr(0, 5));
    EXPECT_EQ(Get(story, 100, &got), 12);
    EXPECT_EQ(got, blob);
    EXPECT_TRUE(db->IsModified());

    // A length of zero empties the holder even though the pointer is valid; the length decides,
    // not the pointer.
    story->SetData(blob.data(), 0);
    EXPECT_EQ(Get(story, 100), 0);
    // This holder was never filled, so clearing it must also work when there is nothing to drop.
    // The buffer got still has 12 bytes from the read above, enough for the capacity of 4.
    page->SetData(blob.data(), 0);
    EXPECT_EQ(page->GetData(got.data(), 4), 0);
}

TEST(ModelPersistence, TheStreamOperationMovesTheBlobAsItIsAndDistrustsItsLength)
{
    OxTestDocument doc;
    InterfacePtr<ITwDataPersist> persist(doc.spread, IID_ITWSPREADAUTOTAGDATAPERSIST);
    // ReadWrite is called on the implementation class, so the interface pointer is cast down. This
    // holds only while TwDataPersist is what implements this interface on the spread.
    auto* holder = static_cast<TwDataPersist*>(persist.get());
    const std::string blob = Bytes("01000000 04000000 2a000000");
    holder->SetData(blob.data(), 12);

    HostMemWriteStream out;
    holder->ReadWrite(&out, kArdoAutotagDataPersistImpl);
    // The stream holds exactly the blob, with no extra length in front: the length word inside the
    // blob is what a later read has to go by.
    EXPECT_EQ(std::string(out.GetBytes().begin(), out.GetBytes().end()), blob);

    // Each stream is read into a holder that already has 12 bytes, so 12 or 0 afterwards tells
    // "left alone" from "emptied". Two bytes cannot fill the 8 byte header and leave the old blob
    // in place. Once the header is complete, a bad length empties the holder: ffffffff is -1, and
    // ffffff7f announces 2147483647 bytes where only 4 follow.
    const struct {
        const char* name;
        std::string stream;
        int32_t held;  // bytes held afterwards
    } cases[] = {
        {"whole blob", blob, 12},
        {"short header keeps what was held", Bytes("0100"), 12},
        {"payload length 0", Bytes("01000000 00000000 2a000000"), 0},
        {"negative payload length", Bytes("01000000 ffffffff 2a000000"), 0},
        {"payload cut short", Bytes("01000000 ffffff7f 2a000000"), 0},
    };
    for (const auto& item : cases) {
        // Refilled for every case, because an earlier case may have emptied the holder and would
        // hide what this one does.
        holder->SetData(blob.data(), 12);
        HostMemReadStream in(reinterpret_cast<const uint8_t*>(item.stream.data()), item.stream.size());
        holder->ReadWrite(&in, kArdoAutotagDataPersistImpl);
        EXPECT_EQ(Get(holder, 100), item.held) << item.name;
    }

    // Nothing held writes nothing.
    holder->SetData(nullptr, 0);
    HostMemWriteStream empty;
    holder->ReadWrite(&empty, kArdoAutotagDataPersistImpl);
    EXPECT_TRUE(empty.GetBytes().empty());
}

TEST(ModelPersistence, TransientDataIsNeverSavedAndStartsZeroedOnOpen)
{
    TempDir dir;
    OxTestDocument doc;
    {
        // The inner scope releases both interfaces before the document is saved and closed, so
        // none of them outlives its database.
        InterfacePtr<ITwTransDocData> docData(doc.document, IID_ITWTRANSDOCDATA);
        InterfacePtr<ITwTransPageData> pageData(doc.page, IID_ITWTRANSPAGEDATA);
        docData->SetCeId(12);
        docData->SetClosing(true);
        docData->SetClosedAfterCheckin(true);
        pageData->SetSecondFlag(true);
        EXPECT_EQ(docData->GetCeId(), 12);
        EXPECT_TRUE(pageData->GetSecondFlag());
        // The two page flags are independent: setting the second leaves the first down.
        EXPECT_FALSE(pageData->GetFirstFlag());
    }
    const std::string path = dir / "t.ardodoc";
    ASSERT_EQ(doc.Files()->SaveAs(doc.document, path), kSuccess);
    ASSERT_EQ(doc.Files()->Close(doc.document), kSuccess);
    const UIDRef opened = doc.Files()->Open(path);
    ASSERT_NE(opened, UIDRef::gNull);
    InterfacePtr<ITwTransDocData> docData(opened, IID_ITWTRANSDOCDATA);
    // Only the UID number is taken from the closed document; it is paired with the newly opened
    // database, since the page keeps its UID through save and open.
    InterfacePtr<ITwTransPageData> pageData(UIDRef(opened.GetDataBase(), doc.page.GetUID()), IID_ITWTRANSPAGEDATA);
    EXPECT_EQ(docData->GetCeId(), 0);
    EXPECT_FALSE(docData->IsClosing());
    EXPECT_FALSE(docData->IsClosedAfterCheckin());
    EXPECT_FALSE(pageData->GetSecondFlag());
    EXPECT_EQ(HostDumpDocument(opened.GetDataBase()).find("0xC1A29"), std::string::npos);
}

// Everything but the tag index is fixed for a given story, so two entries with the same index are
// equal field by field. The test relies on this for its duplicate.
TwDLTextUpdateEntry Entry(const UIDRef& story, int32_t tagIndex)
{
    TwDLTextUpdateEntry entry;
    entry.objectType = 6;
    entry.objectId = 100;
    entry.tagIndex = tagIndex;
    entry.rootUID = story.GetDataBase()->GetRootUID();
    entry.storyUID = story.GetUID();
    entry.story = story;
    return entry;
}

// Taking empties the queue of the shared manager, so each call shows only what was queued since
// the previous one.
std::vector<int32_t> TakeTagIndexes()
{
    std::vector<int32_t> indexes;
    for (const auto& entry : TwDLTextUpdateManager::GetInstance().TakeQueued())
        indexes.push_back(entry.tagIndex);
    return indexes;
}

TEST(ModelPersistence, TheTagHistoryOfAStoryFollowsUndoAndRedo)
{
    OxTestDocument doc;
    IDataBase* db = doc.document.GetDataBase();
    // The manager is a singleton and may still hold entries queued earlier in the process; they
    // are dropped so that the first expectation starts from an empty queue.
    TakeTagIndexes();
    InterfacePtr<ITwXMLSnapshotInterface> history(doc.story, IID_ITWXMLSNAPSHOTINTERFACE);
    ASSERT_TRUE(history);
    // Undo steps are counted from here, since setting up the document may already have left some.
    const int32_t level = doc.Undo()->GetUndoLevel(db);

    auto commit = [&](std::initializer_list<int32_t> tags) {
        db->BeginTransaction();
        for (int32_t tag : tags)
            history->AddChange(Entry(doc.story, tag));
        history->CommitChanges();
        db->EndTransaction();
    };
    commit({1, 1, 2});  // the same entry twice is one entry
    commit({3});
    commit({});         // nothing pending: no change, no step
    // Three commits, two steps: {1, 1, 2} and {3} each add one, the empty commit none.
    EXPECT_EQ(doc.Undo()->GetUndoLevel(db), level + 2);
    history->ReplayChanges();
    EXPECT_EQ(TakeTagIndexes(), (std::vector<int32_t>{1, 2, 3}));
    // The first replay moved the position to the end of the history, so a second one has nothing
    // left to hand over.
    history->ReplayChanges();
    EXPECT_TRUE(TakeTagIndexes().empty());

    // Undo restores the position: the step in between is handed over again.
    ASSERT_EQ(doc.Undo()->Undo(db), kSuccess);
    // The interface is queried again after the undo, and forget passes the new reference on to
    // history instead of releasing it.
    history.reset(InterfacePtr<ITwXMLSnapshotInterface>(doc.story, IID_ITWXMLSNAPSHOTINTERFACE).forget());
    history->ReplayChanges();
    EXPECT_EQ(TakeTagIndexes(), (std::vector<int32_t>{3}));
    // Redo crosses the same step in the other direction, so again only 3 is handed over; 1 and 2
    // lie before both positions.
    ASSERT_EQ(doc.Undo()->Redo(db), kSuccess);
    history->ReplayChanges();
    EXPECT_EQ(TakeTagIndexes(), (std::vector<int32_t>{3}));

    // A reset commits and hands over what is pending, on an empty history.
    history->AddChange(Entry(doc.story, 4));
    history->Reset();
    EXPECT_EQ(TakeTagIndexes(), (std::vector<int32_t>{4}));
    history->Reset();
    EXPECT_TRUE(TakeTagIndexes().empty());
    // An undo now restores a position beyond the emptied history: nothing
    // is handed over, and no set that is gone is read.
    ASSERT_EQ(doc.Undo()->Undo(db), kSuccess);
    history->ReplayChanges();
    EXPECT_TRUE(TakeTagIndexes().empty());
}

// Cuts the document dump out of the shell's whole output. Without a "root " line everything is
// returned, so a failed comparison shows what the shell printed. Without the shutdown line the cut
// runs to the end.
std::string DumpOf(const std::string& output)
{
    const auto start = output.find("root ");
    const auto end = output.find("ardo-host: shut down");
    return start == std::string::npos ? output : output.substr(start, end - start);
}

TEST(ArdoModelPlugin, RegistersItsImplementationsAndTheHostInstantiatesThem)
{
    HostSession session;
    std::string error;
    ASSERT_TRUE(session.LoadPlugin(ardotest::RuntimeDir() + "/ArdoModel.so", error)) << error;
    InterfacePtr<IObjectModel> model(session.GetSession(), IID_IOBJECTMODEL);
    const std::vector<ImplementationID> expected = {
        kTwPageDataPersistImpl,         kArdoAutotagDataPersistImpl, kArdoAutotagDocDataPersistImpl,
        kArdoAutotagPageDataPersistImpl, kTwTransDocDataImpl,         kTwTransPageDataImpl,
        kTwXMLSnapshotInterfaceImpl,    kArdoTextModelDataPersistImpl};
    const auto registered = model->GetRegisteredImplementations(kArdoModelPluginID);
    // Every expected id must be present, but further registered ones are accepted.
    for (ImplementationID id : expected)
        EXPECT_NE(std::find(registered.begin(), registered.end(), id), registered.end()) << std::hex << id.Get();
    EXPECT_EQ(model->GetImplementation(kPageBoss, IID_ITWPAGEDATA), kTwPageDataPersistImpl);

    InterfacePtr<IApplication> app(session.GetSession()->QueryApplication());
    InterfacePtr<IDocFileHandler> files(app, IID_IDOCFILEHANDLER);
    const UIDRef document = files->NewDocument(PMString("Model"));
    IDataBase* db = document.GetDataBase();
    const UID page = InterfacePtr<IPageList>(document, IID_IPAGELIST)->GetNth(0);
    const UID spread = InterfacePtr<ISpreadList>(document, IID_ISPREADLIST)->GetNth(0);
    const UID story = HostLayout::NewStory(db);
    const struct {
        UID uid;
        PMIID interfaceId;
    } wanted[] = {{page, IID_ITWPAGEDATA},
                  {page, IID_ITWPAGEAUTOTAGDATAPERSIST},
                  {page, IID_ITWTRANSPAGEDATA},
                  {spread, IID_ITWSPREADAUTOTAGDATAPERSIST},
                  {story, IID_ITWTEXTMODELDATAPERSIST},
                  {story, IID_ITWXMLSNAPSHOTINTERFACE},
                  {db->GetRootUID(), IID_ITWDOCAUTOTAGDATAPERSIST},
                  {db->GetRootUID(), IID_ITWTRANSDOCDATA}};
    for (const auto& item : wanted)
        EXPECT_TRUE(InterfacePtr<IPMUnknown>(db, item.uid, item.interfaceId)) << std::hex << item.interfaceId.Get();

    // The plug-in's page data holds what the records write.
    { TwOxPageData(UIDRef(db, page)).SetPageId(77); }
    EXPECT_EQ(TwOxPageData(UIDRef(db, page)).GetPageId(), 77);
}

TEST(ArdoModelPlugin, EveryBlobReadsBackTheSameInASecondRunOfTheShell)
{
    TempDir dir;
    const std::string path = dir / "layout.ardodoc";
    std::string before;
    {
        OxTestDocument doc;
        const UIDRef page2 = doc.AddPage();
        const UIDRef item2 = doc.AddItem();
        // One counter runs through both loops: the pages get ids 1001 and 1002, indexes 0 and 1
        // and entity ids 51 and 52, then the items get box ids 3 and 4. Distinct values make a
        // mix-up between objects visible in the dump.
        int32_t n = 0;
        for (const UIDRef& page : {doc.page, page2}) {
            TwOxPageData data(page);
            data.SetPageId(1000 + ++n);
            data.SetIndex(n - 1);
            data.SetEiId(50 + n);
        }
        for (const UIDRef& item : {doc.item, item2}) {
            TwOxItemData data(item);
            data.SetBoxId(++n);
            data.SetTagName(L"Titular \u00f1");
            data.SetUUID(TwOxItemData::NewUUIDBytes());
            TwOxMathData math(item);
            math.SetIsMath(true);
            math.SetEquation("a+b");
        }
        {
            // The serializers live in a block of their own, so they are destroyed before the
            // document is saved.
            TwBlackBoxSerializer story(doc.story, true, IID_ITWTEXTMODELDATAPERSIST);
            story.WriteInt32(1);
            story.WriteInt32(99);
            TwBlackBoxSerializer autotag(doc.spread, true, IID_ITWSPREADAUTOTAGDATAPERSIST);
            autotag.WriteInt32(1);
            TwDocBlackBoxSerializer docData(doc.document, true, 1, kTwDocDataKey);
            docData.WriteInt32(4);
            docData.WriteString("server document");
        }
        ASSERT_EQ(doc.Files()->SaveAs(doc.document, path), kSuccess);
        before = HostDumpDocument(doc.document.GetDataBase());
        ASSERT_EQ(doc.Files()->Close(doc.document), kSuccess);
    }
    // Makes sure the blobs are in the first dump at all; otherwise two dumps that both lack them
    // would compare equal.
    for (const char* key : {"black box 0xC1A01", "black box 0xC1A14", "black box 0xC1A00", "0xC1A03 (0xC1A07)",
                            "0xC1A3D (0xC1AA2)", "0xC1A25 (0xC1A81)"})
        EXPECT_NE(before.find(key), std::string::npos) << key << "\n" << before;

    TempDir home("home");
    // A separate process shares no memory with this one, so its dump can only come from the saved
    // file. The temporary HOME keeps the user's own settings out of the run.
    auto second = RunProcess({ardotest::RuntimeDir() + "/ardo-host", "--open", path, "--dump"}, {{"HOME", home.Path()}});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("ArdoModel.so"), std::string::npos);
    EXPECT_EQ(DumpOf(second.output), before);
}

}  // namespace
