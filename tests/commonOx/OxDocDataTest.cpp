// The document's data record, its cache in the model utilities, the text-flow
// ids of stories and cells, and the observer locker, over the stand-in host
// with ArdoModel's implementations registered.

#include "OxTestDocument.h"

#include "ArdoDBObserverLocker.h"
#include "ArdoModelUtilsAccess.h"
#include "ArdoTextModel.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "HostLayout.h"
#include "IArdoModelUtils.h"
#include "IDocument.h"
#include "ITwDataPersist.h"
#include "InterfacePtr.h"
#include "PMString.h"
#include "TestSupport.h"
#include "TwBlackBoxSerializer.h"
#include "TwModelIDs.h"
#include "TwOxDocData.h"
#include "TwOxItemData.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

std::string BlackBoxBlob(const std::string& payloadHex)
{
    const std::string payload = Bytes(payloadHex);
    std::string blob = Bytes("01000000");
    const auto length = static_cast<uint32_t>(payload.size());
    blob.append(reinterpret_cast<const char*>(&length), 4);
    return blob + payload;
}

// The parts of a document record, as stored.
const std::string kHead =
    "f4010000 01000000 01 07000000"  // DocumentId 500, DocumentType 1, LinkedToServer, LastId 7
    "00 00 00 00 03000000";          // four reserved flags, Version 3
// An entry holds, in order, the id, FlagA, EditFlag, EditFlag2, the page, the text with its length
// in bytes, the type, the placed flag, the linked id and FlagD. 58020000 is 0x258, or 600.
const std::string kEis =
    "02000000"                                                          // two entries, in id order:
    "58020000 01 01 00 64000000 020000005400 65000000 01 00000000 00"  // 600: FlagA, EditFlag, page 100, "T", type 101, placed
    "59020000 00 00 01 65000000 00000000 01000000 00 58020000 01";     // 601: EditFlag2, page 101, type 1, linked 600, FlagD
const std::string kTail =
    "01000000 0a000000 04000000 41006200 64000000";  // PublicationId 1, PublicationId2 10, DocumentName "Ab", FirstPageId 100
const std::string kTextFlow = "05000000";            // LastTextFlowId
const std::string kPreviews =
    "01000000 2a000000 0a000000 74002e0070006e006700 58020000 06000000";  // table 42, "t.png", object 600, type 6
const std::string kValue27 = "1b000000";

void Fill(TwOxDocData& data)
{
    data.SetDocumentId(500);
    data.SetDocumentType(1);
    data.SetLinkedToServer(true);
    data.SetLastId(7);
    data.SetVersion(3);
    TwDocEiInfo lead(600);
    lead.SetFlagA(true);
    lead.SetEditFlag(true);
    lead.SetPageId(100);
    lead.SetText(L"T");
    lead.SetType(101);
    lead.SetPlaced(true);
    TwDocEiInfo weather(601);
    weather.SetEditFlag2(true);
    weather.SetPageId(101);
    weather.SetType(1);
    weather.SetLinkedId(600);
    weather.SetFlagD(true);
    // Entry 601 goes in before 600, though the stored table has 600 first, so a match with kEis
    // shows that the table is ordered by id and not by insertion.
    data.PutEi(weather);
    data.PutEi(lead);
    data.SetPublicationId(1);
    data.SetPublicationId2(10);
    data.SetDocumentName(L"Ab");
    data.SetFirstPageId(100);
    data.SetLastTextFlowId(5);
    data.PutTablePreview(UIDRef(nullptr, UID(42)), L"t.png", 600, 6);
    data.SetServerValue27(27);
}

// googletest makes a new fixture for each test, so each starts with a new document that has no
// stored record. Stored and Store go to the raw entry under the key, around the record classes, so
// the tests can compare and plant exact bytes.
class DocDataTest : public testing::Test {
protected:
    std::string Stored() const { return doc.BlackBox(doc.document, 0xC1A00); }
    void Store(const std::string& payloadHex) const { doc.PutBlackBox(doc.document, 0xC1A00, BlackBoxBlob(payloadHex)); }
    // The InterfacePtr gives up its reference on return. The result is a borrowed pointer that
    // callers must not release.
    IArdoModelUtils* Utils() const
    {
        InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
        return utils.get();  // the workspace keeps it
    }

    OxTestDocument doc;
};

TEST_F(DocDataTest, TheRecordIsWrittenAsVersion6)
{
    {
        TwOxDocData data(doc.document);
        Fill(data);
        data.Save();
        EXPECT_FALSE(data.IsDirty());
    }
    const std::string expected = BlackBoxBlob("06000000" + kHead + kEis + kTail + kTextFlow + kPreviews + kValue27);
    EXPECT_EQ(Hex(Stored()), Hex(expected));

    TwOxDocData back(doc.document);
    EXPECT_EQ(back.GetDocumentId(), 500);
    EXPECT_TRUE(back.GetLinkedToServer());
    EXPECT_EQ(back.GetDocumentName(), L"Ab");
    EXPECT_EQ(back.GetLastTextFlowId(), 5);
    EXPECT_EQ(back.GetServerValue27(), 27);
    ASSERT_NE(back.FindEi(600), nullptr);
    EXPECT_EQ(back.FindEi(600)->GetText(), L"T");  // the text comes back
    EXPECT_EQ(back.FindEiByLinkedId(600)->GetId(), 601);
    ASSERT_NE(back.FindTablePreview(42), nullptr);
    EXPECT_EQ(back.FindTablePreview(42)->GetFileName(), L"t.png");
    EXPECT_FALSE(back.IsDirty());
}

// Older records: what each version holds, and the record written back after
// a change, version 6 with every field.
TEST_F(DocDataTest, OlderVersionsAreReadAndWrittenBackAsVersion6)
{
    // The member rest is what follows the head in the stored record; the last four members are
    // what a load must give for it. A part that a version lacks is expected as 0 or as an empty
    // table.
    struct Case {
        const char* version;
        std::string rest;
        size_t eis;
        int32_t textFlow;
        size_t previews;
        int32_t value27;
    };
    const Case cases[] = {
        {"01000000", kEis + kTail, 0, 0, 0, 0},  // version-1 entries are read past and dropped
        {"02000000", kEis + kTail, 2, 0, 0, 0},
        {"03000000", kEis + kTail + kTextFlow, 2, 5, 0, 0},
        {"04000000", kEis + kTail + kTextFlow + kPreviews, 2, 5, 1, 0},
        {"05000000", kEis + kTail + kTextFlow + kPreviews, 2, 5, 1, 0},
        {"06000000", kEis + kTail + kTextFlow + kPreviews + kValue27, 2, 5, 1, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Store(c.version + kHead + c.rest);
        TwOxDocData data(doc.document);
        EXPECT_EQ(data.GetDocumentId(), 500);
        EXPECT_EQ(data.GetEiCount(), c.eis);
        // FirstPageId is the last field of the tail, behind the entries and the name. It comes out
        // as 100 only if those were passed over with their right lengths, even for version 1,
        // whose entries are dropped.
        EXPECT_EQ(data.GetFirstPageId(), 100);  // read from the right place
        EXPECT_EQ(data.GetDocumentName(), L"Ab");
        EXPECT_EQ(data.GetLastTextFlowId(), c.textFlow);
        EXPECT_EQ(data.GetTablePreviews().size(), c.previews);
        EXPECT_EQ(data.GetServerValue27(), c.value27);
        // This is the Version field within the head, 3 before, and not the record's own version.
        // The change is what makes the record dirty; without one, Save would write nothing and the
        // old bytes would remain.
        data.SetVersion(4);
        data.Save();
        const std::string eis = c.eis != 0 ? kEis : "00000000";
        const std::string head = kHead.substr(0, kHead.size() - 8) + "04000000";
        // Parts the old version lacked are written out all the same, as a zero int: an empty table
        // is just its count, 00000000.
        EXPECT_EQ(Hex(Stored()), Hex(BlackBoxBlob("06000000" + head + eis + kTail + (c.textFlow != 0 ? kTextFlow : "00000000") +
                                          (c.previews != 0 ? kPreviews : "00000000") +
                                          (c.value27 != 0 ? kValue27 : "00000000"))));
    }
}

TEST_F(DocDataTest, DirtyRulesDecideWhatASaveWrites)
{
    {
        TwOxDocData data(doc.document);
        data.SetDocumentId(0);  // unchanged: not dirty
        data.Save();
        EXPECT_EQ(Stored(), "");
        data.SetLinkedToServer(true);  // a change of the flag is saved like any other
        EXPECT_TRUE(data.IsDirty());
        data.Save();
        EXPECT_NE(Stored(), "");
    }
    EXPECT_TRUE(TwOxDocData(doc.document).GetLinkedToServer());

    TwOxDocData data(doc.document);
    data.SetFirstPageId(0);  // always dirty
    EXPECT_TRUE(data.IsDirty());
    data.Save();
    data.EraseTablePreview(999);  // dirty even when there was none
    EXPECT_TRUE(data.IsDirty());
    data.Save();
    data.EraseEi(5);  // nothing erased: not dirty
    EXPECT_FALSE(data.IsDirty());

    // Once removed, the record is never written again.
    data.RemoveBlob();
    EXPECT_EQ(Stored(), "");
    // The object still takes new values after the removal, but Save no longer stores them, so a
    // holder that goes on working can't bring the record back.
    data.SetDocumentId(77);
    data.Save();
    EXPECT_EQ(Stored(), "");
}

TEST_F(DocDataTest, TheEiTableAnswersByIdFlagsAndPages)
{
    TwOxDocData data(doc.document);
    Fill(data);
    std::set<int32_t> ids;
    data.GetEiIds(ids);
    EXPECT_EQ(ids, (std::set<int32_t>{600, 601}));
    ids.clear();
    data.GetEiIdsWithEditFlag(ids);
    EXPECT_EQ(ids, (std::set<int32_t>{600}));
    ids.clear();
    data.GetEiIdsWithEditFlag2(ids);
    EXPECT_EQ(ids, (std::set<int32_t>{601}));
    EXPECT_EQ(data.CountEditableEis(), 2);
    ids.clear();
    data.GetEisOfPages({101}, ids, false);
    EXPECT_EQ(ids, (std::set<int32_t>{601}));
    // The new entry replaces the old one whole rather than field by field: its page is the default
    // 0, so page 101 no longer finds 601, and the count stays at 2.
    TwDocEiInfo changed(601);
    data.PutEi(changed);  // replaces the entry of its id
    ids.clear();
    data.GetEisOfPages({101}, ids, true);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(data.GetEiCount(), 2u);

    // Whether an entry loses its page depends on its type: 600 of type 101 loses page 100, while
    // 602 of type 1, added below, keeps page 9.
    data.ResetEiPlacements();
    EXPECT_EQ(data.FindEi(600)->GetPageId(), 0);  // type 101
    EXPECT_FALSE(data.FindEi(600)->GetPlaced());
    TwDocEiInfo typeOne(602);
    typeOne.SetType(1);
    typeOne.SetPageId(9);
    data.PutEi(typeOne);
    data.ResetEiPlacements();
    EXPECT_EQ(data.FindEi(602)->GetPageId(), 9);  // types 0 and 1 keep their page
    data.ClearEiTable();
    EXPECT_FALSE(data.HasEi(600));
}

TEST_F(DocDataTest, ARecordWithTwoEntriesOfOneIdKeepsTheLater)
{
    // Both entries have id 600 and differ only in the page, 1 and then 2. The stored count says
    // two, but the table is keyed by id, so one remains.
    const std::string twice = "02000000"
                              "58020000 00 00 00 01000000 00000000 00000000 00 00000000 00"
                              "58020000 00 00 00 02000000 00000000 00000000 00 00000000 00";
    Store("06000000" + kHead + twice + kTail + kTextFlow + "00000000" + kValue27);
    TwOxDocData data(doc.document);
    ASSERT_EQ(data.GetEiCount(), 1u);
    EXPECT_EQ(data.FindEi(600)->GetPageId(), 2);
}

// The cache: one object per document, counted; the last release saves it
// and takes it out of the cache.
TEST_F(DocDataTest, AcquiredDataIsSharedCountedAndSavedByTheLastRelease)
{
    // Each acquire adds one to the count and needs its own release. No save is called here:
    // DocumentId 500 waits in the shared object until the count reaches 0.
    TwOxDocData* first = ArdoAcquireDocData(doc.document);
    TwOxDocData* second = ArdoAcquireDocData(doc.document);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    first->SetDocumentId(500);
    ArdoReleaseDocData(second);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(Stored(), "");  // saving is the last release's, or explicit
    // This takes the count from 1 to 0. Both first and second point to the same object and must
    // not be used from here on.
    ArdoReleaseDocData(first);
    EXPECT_NE(Stored(), "");

    TwOxDocData* again = ArdoAcquireDocData(doc.document);
    EXPECT_EQ(again->GetReferenceCount(), 1);  // a new object, loaded from the document
    EXPECT_EQ(again->GetDocumentId(), 500);
    ArdoReleaseDocData(again);
}

TEST_F(DocDataTest, TheCacheKeysDataByTheDocumentsDatabase)
{
    IArdoModelUtils* utils = Utils();
    ASSERT_NE(utils, nullptr);
    const UIDRef other = doc.Files()->NewDocument(PMString("Other"));
    TwOxDocData* first = utils->GetDocData(doc.document);
    TwOxDocData* second = utils->GetDocData(other);
    EXPECT_NE(first, second);
    // Asking through the page gives the document's object, since the key is the database that both
    // share, and it adds a reference: the count goes from 1 to 2.
    EXPECT_EQ(utils->GetDocData(doc.page), first);  // any object of the document
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // Taking the entry out leaves the object to its holders.
    EXPECT_EQ(utils->ReleaseDocData(first->GetDataBaseKey()), 1);
    EXPECT_EQ(utils->ReleaseDocData(first->GetDataBaseKey()), 0);
    TwOxDocData* fresh = utils->GetDocData(doc.document);
    EXPECT_NE(fresh, first);
    ArdoReleaseDocData(fresh);
    ArdoReleaseDocData(second);
    delete first;
}

// The record saved through the host goes into the document's file and comes
// back when the file is opened again.
TEST_F(DocDataTest, TheRecordSurvivesSavingAndReopeningTheDocument)
{
    ardotest::TempDir dir;
    const std::wstring path = HostWideFromUTF8(dir / "courier.indd");
    {
        DLDocument document(doc.document);
        ASSERT_NE(document.GetDocData(), nullptr);
        // Three steps in this order: Fill changes the object in memory, Save puts the record into
        // the document, and SaveAs writes the document with it to the file. A record saved after
        // SaveAs wouldn't be in that file.
        Fill(*document.GetDocData());
        document.GetDocData()->Save();
        ASSERT_TRUE(document.SaveAs(path));
        document.Close();
    }
    DLDocument reopened;
    ASSERT_TRUE(reopened.Open(path, true));
    EXPECT_EQ(reopened.GetDocumentId(), 500);
    EXPECT_EQ(reopened.GetLastTextFlowId(), 5);
    ASSERT_NE(reopened.GetDocData(), nullptr);
    EXPECT_EQ(reopened.GetDocData()->GetDocumentName(), L"Ab");
    EXPECT_EQ(reopened.GetDocData()->GetEiCount(), 2u);
    // The entry with linked id 600 is 601, so 600 resolves to 601. No entry is linked under 9,
    // which stands for itself. Entry 600 has linked id 0, yet 0 must stay 0 and not resolve to
    // 600.
    EXPECT_EQ(reopened.ResolveEiId(600), 601);  // linked under 600
    EXPECT_EQ(reopened.ResolveEiId(9), 9);
    EXPECT_EQ(reopened.ResolveEiId(0), 0);
    reopened.Close();
}

TEST_F(DocDataTest, PageItemsTakeBoxIdsFromTheirDocument)
{
    DLDocument document(doc.document);
    // LastId isn't saved at this point, but the item still counts on from 7, because it works on
    // the same shared data object as document.
    document.GetDocData()->SetLastId(7);
    DLPageItem item(doc.item);
    EXPECT_EQ(item.AssignNewBoxId(), 8);
    EXPECT_EQ(item.AssignNewBoxId(document), 9);
    EXPECT_EQ(item.GetBoxId(), 9);
    EXPECT_EQ(document.GetDocData()->GetLastId(), 9);
    EXPECT_EQ(TwOxItemData(doc.item).GetBoxId(), 9);

    TwDocEiInfo linked(601);
    linked.SetLinkedId(600);
    document.GetDocData()->PutEi(linked);
    item.SetEiId(600);
    EXPECT_EQ(item.GetEiIdRaw(), 600);
    EXPECT_EQ(item.GetEiId(), 601);
    std::vector<DLPageItem> items;
    document.GetPageItemsOfEis({601}, items, true, true);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].GetUIDRef(), doc.item);
}

// Observer locker ---------------------------------------------------------------------------

TEST_F(DocDataTest, NestedLockersRestoreTheStateEachFound)
{
    IArdoModelUtils* utils = Utils();
    ASSERT_NE(utils, nullptr);
    // Both starting states are tried, because a locker that simply switched the flag off at the
    // end would pass with false and fail with true.
    for (bool before : {false, true}) {
        utils->SetObserversSuspended(before);
        {
            ArdoDBObserverLocker outer;
            EXPECT_TRUE(utils->GetObserversSuspended());
            {
                ArdoDBObserverLocker inner;
                EXPECT_TRUE(utils->GetObserversSuspended());
            }
            EXPECT_TRUE(utils->GetObserversSuspended());  // still the outer one's
        }
        EXPECT_EQ(utils->GetObserversSuspended(), before);
    }
}

TEST(ModelUtilsFlags, StartClearAndKeepWhatIsSet)
{
    OxTestDocument doc;
    InterfacePtr<IArdoModelUtils> utils(ArdoQueryModelUtils());
    ASSERT_TRUE(utils);
    IArdoModelUtils& u = *utils;
    struct Flag {
        std::function<void(bool)> set;
        std::function<bool()> get;
    };
    const Flag flags[] = {
        {[&](bool v) { u.SetItemCheckSuspended(v); }, [&] { return u.GetItemCheckSuspended(); }},
        {[&](bool v) { u.SetUpdatingDocument(v); }, [&] { return u.GetUpdatingDocument(); }},
        {[&](bool v) { u.SetLinkWarningPending(v); }, [&] { return u.GetLinkWarningPending(); }},
        {[&](bool v) { u.SetObserversSuspended(v); }, [&] { return u.GetObserversSuspended(); }},
        {[&](bool v) { u.SetPlacingFiles(v); }, [&] { return u.GetPlacingFiles(); }},
        {[&](bool v) { u.SetPlacingFormula(v); }, [&] { return u.GetPlacingFormula(); }},
    };
    const size_t count = std::size(flags);
    // Flags are set one after another and not reset. After step 2, flags 0 to 2 must be on and 3
    // to 5 off, so a setter that touched another flag would show.
    for (size_t i = 0; i < count; ++i) {
        EXPECT_FALSE(flags[i].get()) << i;
        flags[i].set(true);
        for (size_t j = 0; j < count; ++j)
            EXPECT_EQ(flags[j].get(), j <= i) << i << " " << j;
    }
    EXPECT_EQ(utils->GetPlaceProcessorValue(), 0);
    utils->SetPlaceProcessorValue(3);
    EXPECT_EQ(utils->GetPlaceProcessorValue(), 3);
}

// Text-flow ids --------------------------------------------------------------------------------

std::string StoryBlob(const UIDRef& story)
{
    InterfacePtr<ITwDataPersist> persist(story, IID_ITWTEXTMODELDATAPERSIST);
    std::string bytes(4096, '\0');
    bytes.resize(static_cast<size_t>(persist->GetData(bytes.data(), static_cast<int32_t>(bytes.size()))));
    return bytes;
}

TEST_F(DocDataTest, ADocumentHandsOutTextFlowIdsInTurn)
{
    ArdoTextModel text(doc.story);
    EXPECT_EQ(text.GetStoryTextFlowId(), 1);
    EXPECT_EQ(text.GetTextFlowId(0, 1, 2), 2);
    // The counter holds the next id to give out: it stands at 3 after 1 and 2 have been used, and
    // the second story below gets that 3.
    EXPECT_EQ(DLDocument(doc.document).GetLastTextFlowId(), 3);
    // The record holds version 1, the story's id 1, a count of one cell, then table 0, row 1,
    // column 2 and the cell's id 2.
    EXPECT_EQ(Hex(StoryBlob(doc.story)), Hex(BlackBoxBlob("01000000 01000000 01000000 00000000 01000000 02000000 02000000")));

    // Asked again: the stored ids, nothing written, the counter unchanged.
    const std::string before = StoryBlob(doc.story);
    EXPECT_EQ(text.GetStoryTextFlowId(), 1);
    EXPECT_EQ(text.GetTextFlowId(0, 1, 2), 2);
    EXPECT_EQ(StoryBlob(doc.story), before);
    DLDocument document(doc.document);
    EXPECT_EQ(document.GetLastTextFlowId(), 3);
    EXPECT_FALSE(document.GetDocData()->IsDirty());

    // A second story of the document continues the count.
    const UIDRef other = UIDRef(doc.document.GetDataBase(), HostLayout::NewStory(doc.document.GetDataBase()));
    EXPECT_EQ(ArdoTextModel(other).GetStoryTextFlowId(), 3);
    EXPECT_EQ(document.GetLastTextFlowId(), 4);
}

TEST_F(DocDataTest, CellIdsAreKeptInUnsignedTableRowColumnOrder)
{
    ArdoTextModel text(doc.story);
    // Ids go by the order of asking, 1 to 3, and the stored cells by table, row and column, here
    // the exact reverse. Row 0x80000000 comes after row 1 only when compared unsigned; as a signed
    // number it would be negative and come first in its table.
    EXPECT_EQ(text.GetTextFlowId(1, 0x80000000u, 0), 1);
    EXPECT_EQ(text.GetTextFlowId(1, 1, 5), 2);
    EXPECT_EQ(text.GetTextFlowId(0, 9, 9), 3);
    EXPECT_EQ(Hex(StoryBlob(doc.story)), Hex(BlackBoxBlob("01000000 00000000 03000000"
                                                  "00000000 09000000 09000000 03000000"
                                                  "01000000 01000000 05000000 02000000"
                                                  "01000000 00000080 00000000 01000000")));
}

TEST_F(DocDataTest, AStoryRecordWithMissingEntriesKeepsThoseItHas)
{
    InterfacePtr<ITwDataPersist> persist(doc.story, IID_ITWTEXTMODELDATAPERSIST);
    // The record announces three cells but holds one: table 0, row 0, column 1, with id 9.
    const std::string blob = BlackBoxBlob("01000000 07000000 03000000 00000000 00000000 01000000 09000000");
    persist->SetData(blob.data(), static_cast<int32_t>(blob.size()));
    ArdoTextModel text(doc.story);
    EXPECT_EQ(text.GetStoryTextFlowId(), 7);
    EXPECT_EQ(text.GetTextFlowId(0, 0, 1), 9);
    // Both ids came from the record, so none was drawn from the document and its counter is still
    // 0; loading doesn't move it up past 7 or 9.
    EXPECT_EQ(DLDocument(doc.document).GetLastTextFlowId(), 0);
}

}  // namespace
