// The editorial document over the stand-in host with ArdoModel's
// implementations registered: the shared document data, its setters and EI
// table, the transient data, closing, the lookups over the open documents,
// and the pages of a document.

#include "OxTestDocument.h"

#include "CPMUnknown.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "DLPageItem.h"
#include "HostClassIDs.h"
#include "IArdoAutotagDoc.h"
#include "IDocument.h"
#include "ITwTransDocData.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "TestSupport.h"
#include "TwFileUtils.h"
#include "TwOxDocData.h"
#include "TwOxPageData.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <functional>

namespace {

// ArdoUI's autotag data of a document, counting the resets it is asked for.
constexpr ImplementationID kFakeAutotagDocImpl{0x7F2101};
// The counter is shared by the whole test process, so a test that reads it has to set it back to
// zero first.
int gAutotagResets = 0;

// ResetAutotagEi is the one method with an effect here. The other overrides exist because the
// interface needs them, and they return neutral values or leave their output vectors as they were.
class FakeAutotagDoc final : public CPMUnknown<IArdoAutotagDoc> {
public:
    explicit FakeAutotagDoc(IPMUnknown* boss) : CPMUnknown<IArdoAutotagDoc>(boss) {}
    void ResetAutotagEi() override { ++gAutotagResets; }
    void DeselectAll() override {}
    bool WriteFile() override { return false; }
    bool ReadFile() override { return false; }
    std::wstring GetFilePath() override { return {}; }
    void DeleteSelected() override {}
    void GetSelectedShapes(std::vector<ArdoAutotagShape*>&) override {}
    bool CanEdit() override { return false; }
    void InvalidateShape(ArdoAutotagShape*) override {}
    int32_t NextShapeId() override { return 0; }
    void GetAllShapes(std::vector<ArdoAutotagShape*>&) override {}
};

// The function-local static is built on the first call and keeps one address until the process
// ends, so the pointer handed to RegisterModule stays valid after the test that registered it.
const PluginResources& FakeAutotagResources()
{
    static const PluginResources resources{
        PluginID(0x7F2100), "FakeAutotagDoc", {}, {{kDocBoss, {{IID_IARDOAUTOTAGDOC, kFakeAutotagDocImpl}}}}};
    return resources;
}

class DLDocumentTest : public testing::Test {
protected:
    // Reads what is stored inside the document itself, past the wrappers and their shared data.
    // This is how the tests tell a value held in memory from one that has been written.
    std::string Stored(const UIDRef& document) const { return doc.BlackBox(document, 0xC1A00); }
    UIDRef NewDocument(const char* name) const { return doc.Files()->NewDocument(PMString(name)); }
    // A document whose data carries the server identity, written.
    UIDRef ServerDocument(const char* name, int32_t id, int32_t type, bool readOnly = false) const
    {
        const UIDRef document = NewDocument(name);
        // This is the sole wrapper on the new document, so its destruction at return is the last
        // release and writes the data. The caller gets a bare UIDRef with no wrapper left alive.
        DLDocument wrapper(document);
        wrapper.SetDocumentId(id);
        wrapper.SetDocumentType(type);
        wrapper.SetReadOnly(readOnly);
        return document;
    }
    // The count includes the fixture's own document, so compare it with an earlier count rather
    // than with a fixed number.
    static size_t OpenCount()
    {
        std::vector<OxDocument> open;
        OxDocument::GetOpenDocuments(open);
        return open.size();
    }
    // Looks the reference up in a fresh list of open documents, so it can be asked about a
    // document that has already been closed.
    static bool IsOpen(const UIDRef& document)
    {
        std::vector<OxDocument> open;
        OxDocument::GetOpenDocuments(open);
        for (const OxDocument& each : open)
            if (each.GetUIDRef() == document)
                return true;
        return false;
    }
    // Writes straight to the page's record without going through DLDocument. An eiId of 0 means
    // that the page belongs to no EI.
    void SetPageId(const UIDRef& page, int32_t id, int32_t eiId = 0) const
    {
        TwOxPageData record(page);
        record.SetPageId(id);
        record.SetEiId(eiId);
    }

    // Google Test builds a new fixture for each test, so each one starts with its own
    // OxTestDocument.
    OxTestDocument doc;
};

// Sharing and persistence ----------------------------------------------------------------------

TEST_F(DLDocumentTest, WrappersShareTheDataWhichIsWrittenAtTheLastRelease)
{
    {
        // The nested scopes set the order of the releases: second goes first, and the last holders
        // go at the end of the outer block, before the stored data is checked again.
        DLDocument first(doc.document);
        {
            DLDocument second(doc.document);
            first.SetVersion(4);
            EXPECT_EQ(second.GetVersion(), 4);
            second.SetEiType(600, 101);
            EXPECT_EQ(first.GetEiType(600), 101);
            EXPECT_EQ(first.GetDocData(), second.GetDocData());
        }
        EXPECT_EQ(Stored(doc.document), "");  // one wrapper still holds it
        DLDocument copy(first);
        DLDocument assigned;
        assigned = copy;
        // Self-assignment must not drop the reference it is about to take again; the version and
        // the count below would show it.
        assigned = assigned;
        EXPECT_EQ(assigned.GetVersion(), 4);
        // The three holders are first, copy and assigned. The wrapper second has already gone out
        // of scope.
        EXPECT_EQ(assigned.GetDocData()->GetReferenceCount(), 3);
    }
    EXPECT_NE(Stored(doc.document), "");
    // With the earlier wrappers gone, this temporary has to load the version from what the last
    // release wrote.
    EXPECT_EQ(DLDocument(doc.document).GetVersion(), 4);
}

TEST_F(DLDocumentTest, SaveDataWritesAtOnce)
{
    DLDocument document(doc.document);
    document.SetDocumentId(77);
    EXPECT_EQ(Stored(doc.document), "");
    document.SaveData();
    EXPECT_NE(Stored(doc.document), "");
    // Saving also clears the dirty mark that the setters raise, although the wrapper is still
    // alive and holds the data.
    EXPECT_FALSE(document.GetDocData()->IsDirty());
}

TEST_F(DLDocumentTest, TheDataSurvivesSavingAndReopening)
{
    ardotest::TempDir dir;
    const std::wstring path = HostWideFromUTF8(dir / "page.indd");
    {
        DLDocument document(doc.document);
        document.SetDocumentId(500);
        document.SetDocumentType(kTwDocTypePage);
        document.SetVersion(3);
        // The arguments after the id are the linked id, the page id, the editable2 flag and the
        // editable flag. Entry 600 therefore has no link, sits on page 100 and is editable2 only.
        document.SetEiInfo(600, 0, 100, true, false);
        document.SetEiText(600, L"Lead");
        document.SetStylesDocName(L"styles");
        EXPECT_EQ(document.AllocateId(), 1);
        // The wrapper is still alive here, so no release has written the data yet. SaveData puts
        // it into the document before SaveAs makes the file.
        document.SaveData();
        ASSERT_TRUE(document.SaveAs(path));
        document.Close();
    }
    DLDocument reopened;
    ASSERT_TRUE(reopened.Open(path, true));
    EXPECT_EQ(reopened.GetDocumentId(), 500);
    EXPECT_EQ(reopened.GetDocumentType(), kTwDocTypePage);
    EXPECT_EQ(reopened.GetVersion(), 3);
    // The id counter is saved with the rest, so box ids handed out after reopening go on from 1
    // instead of repeating it.
    EXPECT_EQ(reopened.GetLastId(), 1);
    EXPECT_EQ(reopened.GetEiPageId(600), 100);
    // Starts as false, so the true checked below can only have come from the call.
    bool editable2 = false;
    EXPECT_TRUE(reopened.GetEiFlagEditable2(600, editable2));
    EXPECT_TRUE(editable2);
    reopened.Close();
    EXPECT_FALSE(reopened.IsValid());
}

TEST_F(DLDocumentTest, BindingToTheFrontDocumentOrAFileTakesItsData)
{
    const UIDRef other = NewDocument("Other");
    DLDocument(other).SetDocumentId(8);
    OxDocument front;
    ASSERT_TRUE(front.AttachToFrontDocument());
    // Bound to the fixture's document first, so that attaching has to swap the old data for that
    // of the front document.
    DLDocument document(doc.document);
    ASSERT_TRUE(document.AttachToFrontDocument());
    EXPECT_EQ(document.GetUIDRef(), front.GetUIDRef());
    // The temporary wrapper raises the reference count to 2 until the end of this statement. The
    // next line then finds document as the only holder; front is a plain OxDocument and holds no
    // shared data.
    EXPECT_EQ(document.GetDocData(), DLDocument(front.GetUIDRef()).GetDocData());
    EXPECT_EQ(document.GetDocData()->GetReferenceCount(), 1);

    // A file that does not open leaves the wrapper unbound, without data.
    DLDocument opened(doc.document);
    EXPECT_FALSE(opened.Open(L"/nonexistent/none.indd", true));
    EXPECT_FALSE(opened.IsValid());
    EXPECT_EQ(opened.GetDocData(), nullptr);
    EXPECT_EQ(opened.GetDocumentId(), 0);
}

TEST_F(DLDocumentTest, SettersMarkTheDataChangedByTheirRule)
{
    struct Case {
        const char* name;
        std::function<void(DLDocument&)> set;  // the value the fresh data already holds
        bool changed;
    };
    // The ids, the type, the version and the read-only flag compare first, so setting the value
    // already held leaves the data clean. The entries from the first page id to the cleared EI
    // table mark the data changed without such a comparison. A new value marks it in either group.
    const Case cases[] = {
        {"document id", [](DLDocument& d) { d.SetDocumentId(0); }, false},
        {"document type", [](DLDocument& d) { d.SetDocumentType(0); }, false},
        {"version", [](DLDocument& d) { d.SetVersion(0); }, false},
        {"text-flow id", [](DLDocument& d) { d.SetLastTextFlowId(0); }, false},
        {"read-only", [](DLDocument& d) { d.SetReadOnly(false); }, false},
        {"read-only, a new value", [](DLDocument& d) { d.SetReadOnly(true); }, true},
        {"first page id", [](DLDocument& d) { d.SetFirstPageId(0); }, true},
        {"styles reference 1", [](DLDocument& d) { d.SetStylesDocRef1(0); }, true},
        {"styles reference 2", [](DLDocument& d) { d.SetStylesDocRef2(0); }, true},
        {"styles name", [](DLDocument& d) { d.SetStylesDocName(L""); }, true},
        {"asset option", [](DLDocument& d) { d.SetAssetOption(0); }, true},
        {"table preview", [](DLDocument& d) { d.SetTablePreviewInfo(UIDRef(nullptr, UID(9)), L"t.png", 1, 6); }, true},
        {"EI table cleared", [](DLDocument& d) { d.ClearEiTable(); }, true},
        {"document id, a new value", [](DLDocument& d) { d.SetDocumentId(5); }, true},
    };
    for (const Case& c : cases) {
        // Each case gets its own document, so a dirty mark left by one setter cannot hide the
        // result of the next.
        const UIDRef fresh = NewDocument(c.name);
        DLDocument document(fresh);
        c.set(document);
        // The mark has to be read while the wrapper lives, because the release at the end of the
        // loop body writes changed data.
        EXPECT_EQ(document.GetDocData()->IsDirty(), c.changed) << c.name;
    }
}

TEST_F(DLDocumentTest, WithoutDataGettersAnswerZeroAndSettersDoNothing)
{
    DLDocument unbound;
    EXPECT_FALSE(unbound.SetDocumentId(3));
    EXPECT_EQ(unbound.GetDocumentId(), 0);
    EXPECT_EQ(unbound.AllocateId(), 0);
    unbound.SetEiType(5, 1);
    EXPECT_EQ(unbound.GetEiType(5), 0);
    // The linked id is the exception to the zero answers: an id without an entry is returned as it
    // came, so 5 gives 5.
    EXPECT_EQ(unbound.GetEiLinkedId(5), 5);
    unbound.SetCeId(4);
    EXPECT_EQ(unbound.GetCeId(), 0);
    // Reloading and closing must simply return when there is neither data nor a document.
    unbound.ReloadData();
    unbound.Close();
    unbound.CloseSilently();
}

TEST_F(DLDocumentTest, BoxIdsCountFromOne)
{
    DLDocument document(doc.document);
    EXPECT_EQ(document.AllocateId(), 1);
    // The counter lives in the shared data, so a second wrapper continues with 2 and the first one
    // sees it.
    EXPECT_EQ(DLDocument(doc.document).AllocateId(), 2);
    EXPECT_EQ(document.GetLastId(), 2);
}

// EI table ---------------------------------------------------------------------------------------

TEST_F(DLDocumentTest, ALinkedIdMovesTheEntryThatCarriesIt)
{
    DLDocument document(doc.document);
    document.SetEiInfo(5, 3, 100, true, false);
    document.SetEiText(5, L"Weather");
    document.SetEiType(5, 101);
    // Link 3 belongs to entry 5, so that entry is moved to id 7 with its type 101 and page 100. Id
    // 5 is gone afterwards, and 3 now resolves to 7.
    document.SetEiLinkedId(7, 3);
    std::set<int32_t> ids;
    document.GetEiIds(ids);
    EXPECT_EQ(ids, (std::set<int32_t>{7}));
    EXPECT_EQ(document.GetEiType(7), 101);
    EXPECT_EQ(document.GetEiPageId(7), 100);
    EXPECT_EQ(document.GetEiLinkedId(7), 3);
    EXPECT_EQ(document.ResolveEiId(3), 7);

    // Linked again under its own id: nothing changes.
    document.SetEiLinkedId(7, 3);
    // Cleared so that the next check sees nothing left over from the first query.
    ids.clear();
    document.GetEiIds(ids);
    EXPECT_EQ(ids, (std::set<int32_t>{7}));
}

// Entries filled from the server mostly carry no link (0): registering one
// must not move another unlinked entry to its id.
TEST_F(DLDocumentTest, EntriesWithoutLinkStaySeparate)
{
    DLDocument document(doc.document);
    document.SetEiInfo(5, 0, 100, false, true);
    document.SetEiInfo(7, 0, 101, true, false);
    std::set<int32_t> ids;
    document.GetEiIds(ids);
    EXPECT_EQ(ids, (std::set<int32_t>{5, 7}));
    EXPECT_EQ(document.GetEiPageId(5), 100);
    EXPECT_EQ(document.GetEiPageId(7), 101);
}

TEST_F(DLDocumentTest, EiIdsResolveThroughTheirLinks)
{
    DLDocument document(doc.document);
    document.SetEiInfo(8, 4, 0, false, false);
    document.SetEiInfo(6, 4, 0, false, false);  // moves entry 8 to 6
    document.SetEiInfo(2, 0, 0, false, false);
    struct Case {
        int32_t id, resolved, linked;
    };
    // Id 9 has no entry and comes back unchanged from both calls. Id 4 is a link, so it resolves
    // to entry 6, but as it is no entry itself its linked id is again 4. Entry 2 exists without a
    // link and answers 0, unlike the unknown 9.
    const Case cases[] = {{0, 0, 0}, {9, 9, 9}, {4, 6, 4}, {6, 6, 4}, {2, 2, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(document.ResolveEiId(c.id), c.resolved) << c.id;
        EXPECT_EQ(document.GetEiLinkedId(c.id), c.linked) << c.id;
    }
}

TEST_F(DLDocumentTest, TheEiTableAnswersItsQueries)
{
    DLDocument document(doc.document);
    document.SetEiInfo(1, 0, 100, false, true);
    document.SetEiInfo(2, 0, 100, true, false);
    document.SetEiInfo(3, 0, 200, false, false);
    // After this call and the next, entry 4 is editable, not editable2, and has flag A set. It was
    // given no page, so the page queries below leave it out.
    document.SetEiEditFlag(4, true, true);
    document.SetEiEditFlag2(4, true, false);
    document.SetEiRemoveFlag(3, true);
    document.SetEiType(3, 2);
    // FindEi gives access to the entry inside the shared data, so the change shows through the
    // document's own getters.
    document.GetDocData()->FindEi(2)->SetPlaced(true);

    std::set<int32_t> editable, editable2, onPage100, editableOnPage100;
    document.GetEiIdsWithFlagEditable(editable);
    document.GetEiIdsWithFlagEditable2(editable2);
    document.GetEisOfPages({100}, onPage100, false);
    // With the last argument true, entries without either edit flag are dropped. Entry 3 on page
    // 200 has neither, so adding that page brings nothing in.
    document.GetEisOfPages({100, 200}, editableOnPage100, true);
    EXPECT_EQ(editable, (std::set<int32_t>{1, 4}));
    EXPECT_EQ(editable2, (std::set<int32_t>{2}));
    EXPECT_EQ(onPage100, (std::set<int32_t>{1, 2}));
    EXPECT_EQ(editableOnPage100, (std::set<int32_t>{1, 2}));
    // Either flag counts: 1 and 4 are editable, 2 is editable2, and 3 is neither, which makes
    // three.
    EXPECT_EQ(document.CountEditableEis(), 3);
    EXPECT_TRUE(document.IsEiEditable(2));
    EXPECT_FALSE(document.IsEiEditable(3));
    EXPECT_FALSE(document.IsEiEditable(99));
    EXPECT_TRUE(document.IsEiPlaced(2));
    EXPECT_TRUE(document.GetEiRemoveFlag(3));
    EXPECT_EQ(document.GetEiType(3), 2);
    EXPECT_TRUE(document.GetDocData()->FindEi(4)->GetFlagA());
    // Starts as true because a false written for the missing entry 99 would otherwise go
    // unnoticed.
    bool flag = true;
    EXPECT_FALSE(document.GetEiFlagEditable(99, flag));
    EXPECT_TRUE(flag);  // left alone

    document.RemoveEi(3);
    // Removing an id that has no entry is allowed and does nothing.
    document.RemoveEi(99);
    EXPECT_EQ(document.GetEiType(3), 0);
    document.ClearEiTable();
    EXPECT_EQ(document.CountEditableEis(), 0);
}

// Transient data -------------------------------------------------------------------------------

TEST_F(DLDocumentTest, TransientIdsLiveOnTheDocumentUnsaved)
{
    // These ids go into the document's transient data, not the shared data. A second wrapper sees
    // them, yet the shared data stays clean and there is nothing to write.
    DLDocument document(doc.document);
    document.SetCeId(11);
    document.SetGroupId(12);
    document.SetInstPubId(13);
    DLDocument other(doc.document);
    EXPECT_EQ(other.GetCeId(), 11);
    EXPECT_EQ(other.GetGroupId(), 12);
    EXPECT_EQ(other.GetInstPubId(), 13);
    EXPECT_FALSE(document.GetDocData()->IsDirty());
}

// Closing --------------------------------------------------------------------------------------

TEST_F(DLDocumentTest, ADocumentClosesOnceHoweverManyAsk)
{
    const UIDRef page = ServerDocument("Page", 10, 1);
    // Taken after the page document was opened, so one close must lower the count by exactly one.
    const size_t before = OpenCount();
    DLDocument first(page);
    {
        DLDocument second(page);
        second.SetVersion(2);
        first.CloseSilently();
        EXPECT_EQ(OpenCount(), before - 1);
        EXPECT_FALSE(first.IsValid());
        // The wrapper was unbound by the first close, so asking again has no effect.
        first.CloseSilently();
        // The other wrapper keeps the data without its document.
        EXPECT_EQ(second.GetVersion(), 2);
        // The wrapper second still has data but its document is gone: this close finds nothing to
        // close, and the setter after it changes memory only.
        second.CloseAfterCheckin();
        second.SetVersion(3);
        // The transient ids lived on the closed document, so the getter falls back to 0 while the
        // shared data is still readable.
        EXPECT_EQ(second.GetCeId(), 0);
        EXPECT_EQ(OpenCount(), before - 1);
    }
    // A document opened now gets data of its own.
    DLDocument fresh(NewDocument("Fresh"));
    EXPECT_EQ(fresh.GetVersion(), 0);
}

TEST_F(DLDocumentTest, ACloseAlreadyBegunIsNotRepeated)
{
    const UIDRef page = ServerDocument("Page", 10, 1);
    InterfacePtr<ITwTransDocData> transient(page, IID_ITWTRANSDOCDATA);
    // Puts the document in the state of a close that is already under way.
    transient->SetClosing(true);
    DLDocument document(page);
    document.CloseAfterCheckin();
    EXPECT_TRUE(IsOpen(page));
    // The request still leaves its mark on the transient data although the document stays open,
    // and it marks only its own kind of close.
    EXPECT_TRUE(transient->IsClosedAfterCheckin());
    EXPECT_FALSE(transient->IsClosedSilently());
}

TEST_F(DLDocumentTest, ClosingAllServerDocumentsLeavesTheOthersOpen)
{
    const UIDRef a = ServerDocument("A", 1, 1);
    const UIDRef plain = NewDocument("Plain");
    // The three server documents have different types, 1, 9 and 10, to show that closing does not
    // depend on the type. The documents without a server id stay open.
    const UIDRef b = ServerDocument("B", 2, 9);
    const UIDRef c = ServerDocument("C", 3, 10);
    DLDocument::CloseAllServerDocuments();
    EXPECT_FALSE(IsOpen(a));
    EXPECT_FALSE(IsOpen(b));
    EXPECT_FALSE(IsOpen(c));
    EXPECT_TRUE(IsOpen(plain));
    EXPECT_TRUE(IsOpen(doc.document));
}

// Lookups --------------------------------------------------------------------------------------

TEST_F(DLDocumentTest, TheLookupByIdAndTypeSkipsReadOnlyCopies)
{
    // The read-only copy is opened first, so a lookup that took the first match on id 20 and type
    // 1 would return it instead of the editable one.
    ServerDocument("Copy", 20, 1, true);
    const UIDRef editable = ServerDocument("Editable", 20, 1);
    ServerDocument("Styles", 20, 9);
    EXPECT_EQ(DLDocument(20, 1).GetUIDRef(), editable);
    EXPECT_FALSE(DLDocument(20, 2).IsValid());
    EXPECT_FALSE(DLDocument(21, 1).IsValid());
    // Documents without data are of type 0 and id 0.
    EXPECT_EQ(DLDocument(0, 0).GetUIDRef(), doc.document);
}

TEST_F(DLDocumentTest, TheLookupByPathComparesFiles)
{
    ardotest::TempDir dir;
    boost::filesystem::create_directories(dir / "sub");
    const UIDRef saved = NewDocument("Saved");
    ASSERT_TRUE(DLDocument(saved).SaveAs(HostWideFromUTF8(dir / "sub/a.indd")));
    // The text differs from the saved path, but both name the same file, so comparing strings
    // would miss the match. The sub directory has to exist for the dots to resolve.
    const std::wstring sameFile = HostWideFromUTF8(dir / "sub/../sub/./a.indd");
    EXPECT_EQ(DLDocument(sameFile).GetUIDRef(), saved);
    EXPECT_FALSE(DLDocument(HostWideFromUTF8(dir / "sub/b.indd")).IsValid());
    EXPECT_FALSE(DLDocument(std::wstring()).IsValid());
}

TEST_F(DLDocumentTest, OpenDocumentsAreListedByTypeAndSearchedForEis)
{
    const UIDRef readOnly = ServerDocument("Copy", 1, 1, true);
    const UIDRef first = ServerDocument("First", 2, 1);
    const UIDRef second = ServerDocument("Second", 3, 1);
    ServerDocument("Styles", 4, 9);
    // Entry 50 is linked to 5 in the read-only copy and to 6 in the second document, so the
    // answers below reveal which document was used. Entry 60 gets a type but no link.
    DLDocument(readOnly).SetEiLinkedId(50, 5);
    DLDocument(second).SetEiLinkedId(50, 6);
    DLDocument(first).SetEiType(60, 1);

    std::vector<DLDocument> pages;
    DLDocument::GetOpenDocumentsOfType(1, pages);
    // Listing by type includes the read-only copy and keeps the order in which the documents were
    // opened.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].GetUIDRef(), readOnly);
    EXPECT_EQ(pages[2].GetUIDRef(), second);
    std::vector<DLDocument> plain;
    DLDocument::GetOpenDocumentsOfType(0, plain);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].GetUIDRef(), doc.document);

    // The search passes over the read-only copy, although it comes first and also has entry 50.
    EXPECT_EQ(DLDocument::FindOpenDocumentWithEi(50, 1).GetUIDRef(), second);
    EXPECT_EQ(DLDocument::FindOpenDocumentWithEi(60, 1).GetUIDRef(), first);
    EXPECT_FALSE(DLDocument::FindOpenDocumentWithEi(70, 1).IsValid());
    // Mapping does not skip read-only documents.
    EXPECT_EQ(DLDocument::MapEiId(50, 1), 5);
    // Entry 60 is found and its missing link is returned as 0, while 70 is in no open document and
    // comes back as itself.
    EXPECT_EQ(DLDocument::MapEiId(60, 1), 0);
    EXPECT_EQ(DLDocument::MapEiId(70, 1), 70);
}

// Reloading and clearing -----------------------------------------------------------------------

TEST_F(DLDocumentTest, ReloadingEmptiesTheDataForEveryWrapperAndLaterChangesAreKept)
{
    DLDocument(doc.document).SetDocumentId(30);  // written at release
    ASSERT_NE(Stored(doc.document), "");
    {
        DLDocument first(doc.document);
        DLDocument second(doc.document);
        // The reload goes through one wrapper, but both keep the same data object, so first must
        // see the id drop from 30 to 0 as well.
        second.ReloadData();
        EXPECT_EQ(Stored(doc.document), "");
        EXPECT_EQ(first.GetDocumentId(), 0);
        EXPECT_EQ(first.GetDocData(), second.GetDocData());
        // Data that has been reloaded must still be written at the last release, which the new
        // wrapper after this block confirms by reading 31.
        first.SetDocumentId(31);
    }
    EXPECT_EQ(DLDocument(doc.document).GetDocumentId(), 31);
}

TEST_F(DLDocumentTest, ClearingServerDataZeroesEveryPage)
{
    std::string error;
    // Without this registration the document would have no autotag data from this test to receive
    // the reset.
    ASSERT_TRUE(doc.Session().RegisterModule(&FakeAutotagResources(), nullptr, error)) << error;
    gAutotagResets = 0;
    const UIDRef secondPage = doc.AddPage();
    SetPageId(doc.page, 100, 5);
    SetPageId(secondPage, 101);
    TwOxPageData(secondPage).SetOrder(2);
    DLDocument document(doc.document);
    document.SetDocumentId(7);
    document.SetEiType(5, 1);

    document.ClearServerData();
    std::vector<DLPage> pages;
    // Clearing zeroes the records of the pages but does not remove the pages, so both are still
    // listed.
    document.GetPages(pages);
    ASSERT_EQ(pages.size(), 2u);
    for (const DLPage& page : pages) {
        EXPECT_EQ(page.GetId(), 0);
        EXPECT_EQ(page.GetOrder(), 0);
        EXPECT_EQ(page.GetEiIdRaw(), 0);
    }
    EXPECT_EQ(document.GetDocumentId(), 0);
    EXPECT_EQ(document.GetDocData()->GetEiCount(), 0u);
    // The reset is asked for once for the document, not once for each of its two pages.
    EXPECT_EQ(gAutotagResets, 1);
}

// Pages of a document ------------------------------------------------------------------------

TEST_F(DLDocumentTest, PagesAreFoundByTheirServerId)
{
    const UIDRef secondPage = doc.AddPage();
    SetPageId(secondPage, 101);
    DLDocument document(doc.document);
    EXPECT_EQ(document.FindPageById(101).GetUIDRef(), secondPage);
    EXPECT_FALSE(document.FindPageById(102).IsValid());
    // The locator is given a pointer to the document, so the document has to outlive it.
    DLDocument::LocatePage locator(&document);
    EXPECT_EQ(locator.Locate(101).GetUIDRef(), secondPage);
}

TEST_F(DLDocumentTest, APageIsFoundInTheFirstOpenDocumentThatHasIt)
{
    const UIDRef first = ServerDocument("First", 1, 1);
    const UIDRef second = ServerDocument("Second", 2, 1);
    // Both documents get a page with id 300, so only the search order decides which one is
    // returned.
    for (const UIDRef& document : {first, second})
        SetPageId(DLDocument(document).GetPage(0).GetUIDRef(), 300);

    DLDocument found;
    const DLPage page = DLDocument::FindPageInOpenDocuments(300, 1, found);
    EXPECT_EQ(found.GetUIDRef(), first);
    EXPECT_EQ(page.GetUIDRef(), DLDocument(first).GetPage(0).GetUIDRef());

    // Bound to a document beforehand to show that a failed search leaves the output wrapper as it
    // was.
    DLDocument untouched(doc.document);
    EXPECT_FALSE(DLDocument::FindPageInOpenDocuments(301, 1, untouched).IsValid());
    EXPECT_EQ(untouched.GetUIDRef(), doc.document);
}

TEST_F(DLDocumentTest, PagesOfEisResolveTheirStoredIds)
{
    const UIDRef secondPage = doc.AddPage();
    const UIDRef thirdPage = doc.AddPage();
    SetPageId(doc.page, 1, 40);  // 40 is linked to entry 41
    SetPageId(secondPage, 2, 42);
    SetPageId(thirdPage, 3, 0);
    DLDocument document(doc.document);
    // Entry 41 carries link 40, the id stored on the first page. That page is therefore found
    // through 41 only if its stored 40 is resolved first.
    document.SetEiInfo(41, 40, 1, false, true);
    document.SetEiInfo(42, 0, 2, false, false);

    // Reduces the pages to their references in list order, so the comparisons check the order as
    // well as the content.
    const auto uids = [](const std::vector<DLPage>& pages) {
        std::vector<UIDRef> refs;
        for (const DLPage& page : pages)
            refs.push_back(page.GetUIDRef());
        return refs;
    };
    std::vector<DLPage> none, ofEis, editable;
    document.GetPagesOfEis({}, none);
    // The first page resolves from 40 to 41 and the second matches 42 directly. The third stores
    // 0, belongs to no EI and is left out.
    document.GetPagesOfEis({41, 42}, ofEis);
    // Of the two entries only 41 has an edit flag, so the page of 42 drops out.
    document.GetEditablePages(editable);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(uids(ofEis), (std::vector<UIDRef>{doc.page, secondPage}));
    EXPECT_EQ(uids(editable), (std::vector<UIDRef>{doc.page}));
}

TEST_F(DLDocumentTest, UnlockingFreesEveryItem)
{
    DLPageItem item(doc.item);
    item.SetLocked(true);
    item.SetLockState(true);
    // Makes sure the item really is locked, since otherwise the check after unlocking would pass
    // without proving anything.
    ASSERT_TRUE(item.GetLockState());
    DLDocument(doc.document).UnlockAllPageItems();
    EXPECT_FALSE(item.GetLockState());
}

}  // namespace

// Ties the class to the implementation id that the resources list for kDocBoss; the two ids have
// to stay the same.
CREATE_PMINTERFACE(FakeAutotagDoc, kFakeAutotagDocImpl.Get());
