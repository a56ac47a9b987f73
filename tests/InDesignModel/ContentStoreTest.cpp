// ArdoModel's content store against the stand-in editorial server's
// contents: fetching and caching by reference, staleness, documents that
// use a content, uploads of contents and of pending files (what the server
// refuses stays), the saved context, and the listeners.

#include "ArdoContentManager.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ContentTestSupport.h"
#include "DLDocument.h"
#include "DLRepositorioLocal.h"
#include "DLXMLContent.h"
#include "DLXMLContentFile.h"
#include "EditorialContents.h"
#include "EditorialPeer.h"
#include "PeerEnvironment.h"
#include "HostSession.h"
#include "IArdoContentManager.h"
#include "IDocument.h"
#include "ISession.h"
#include "ImplementationRegistry.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "TestSupport.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwMemSerializer.h"
#include "TwOxDocData.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"
#include "TwUserProfile.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <memory>
#include <string>
#include <vector>

using ardocontent::ContentRef;
using ardopeer::EditorialContents;

namespace {

// These two are the object types handed to the store; the two after them are the request numbers
// that the peer's log is counted by.
constexpr int kEntity = 6;
constexpr int kFunctionObject = 4;
constexpr int kGetSchemaAndContent = 112;
constexpr int kPutContentFiles = 2;

// The initializer runs before main starts the tests. gPeer refers to the pointer instead of
// copying it, and the code here dereferences it only while a test is running.
ardopeer::EditorialPeer* const& gPeer = ardopeer::PeerEnvironment::Install("content-store-peer");

// Writes each notification down as one text, in order of arrival, so that a single vector
// comparison checks kinds, ids and order together. CopyContent into 601, for example, leaves
// "replaced 601".
class Listener : public IArdoContentManager::Listener {
public:
    void ContentReplaced(DLXMLContent* content) override { events.push_back(L"replaced " + std::to_wstring(content->GetId())); }
    void ContentsChanged() override { events.push_back(L"changed"); }
    void EntityChanged(int objectId) override { events.push_back(L"entity " + std::to_wstring(objectId)); }
    std::vector<std::wstring> events;
};

// Each test gets a new session, an emptied repository and the fixture contents, and reaches the
// store through the session's workspace as a host plug-in would.
class ContentStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Registration happens in this call, so it has to come before the query for the store's
        // interface below.
        fRoot = ardocontent::StartContentSession(fHost, ardocontent::FixtureFolder(), *gPeer, fContents);
        // Whatever the start of the session sent is dropped from the log, so the request counts
        // and Requests().front() in the tests concern the test's own calls only.
        gPeer->ClearRequests();
        InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
        fStore = InterfacePtr<IArdoContentManager>(workspace, IID_IARDOCONTENTMANAGER);
        ASSERT_TRUE(fStore);
    }
    void TearDown() override
    {
        // The cached contents are released while the session and the login still exist, and only
        // then is the interface itself let go.
        fStore->ReleaseAll();
        fStore = InterfacePtr<IArdoContentManager>();
        ArdoLoginData::GetInstance().Disconnect();
    }

    // The result owns one reference and gives it back when it goes out of scope. A temporary such
    // as Get(kEntity, 601).get() is therefore good for comparing addresses only; after that
    // statement nothing but the store or another ContentRef keeps the object alive.
    ContentRef Get(int type, int id, bool useCache = true, bool drop = false)
    {
        return ContentRef(fStore->GetContent(type, id, useCache, drop));
    }

    // A file in the repository's "Temp" folder.
    std::wstring TempFile(const std::string& name, const std::string& bytes)
    {
        // Only the bare name is returned, because the store is given names relative to the Temp
        // folder and not full paths.
        const std::wstring folder = DLRepositorioLocal(fRoot).GetTempPath();
        ardotest::WriteFile(TwUTF8Conv::Narrow(folder) + "/" + name, bytes);
        return TwUTF8Conv::Wide(name);
    }

    // The paths keep the order in which the store lists its files, so the comparisons in the tests
    // check order as well as content.
    std::vector<std::wstring> PendingPaths()
    {
        std::vector<std::wstring> paths;
        for (const DLXMLContentFile* file : fStore->GetContentFiles())
            paths.push_back(file->GetPath());
        return paths;
    }

    // Declared first and so destroyed last: the interface pointer in fStore must not outlive the
    // session that it came from.
    HostSession fHost;
    std::wstring fRoot;
    std::unique_ptr<EditorialContents> fContents;
    InterfacePtr<IArdoContentManager> fStore;
};

TEST_F(ContentStoreTest, CachedContentIsSharedUntilItTurnsStale)
{
    // A first request fetches from the server and leaves one reference with the store and one with
    // the caller.
    ContentRef first = Get(kEntity, 600);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetReferenceCount(), 2);  // the store's and ours
    EXPECT_EQ(first->GetTitle(), L"Lead story");
    EXPECT_FALSE(first->GetSchemaBytes().empty());
    EXPECT_EQ(first->GetLastId(), 41);
    // The second request is answered from the cache: same address, one more reference (store,
    // first, second), and still a single request at the server.
    ContentRef second = Get(kEntity, 600);
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(first->GetReferenceCount(), 3);
    EXPECT_EQ(gPeer->CountRequests(kGetSchemaAndContent), 1u);
    // The request names the object type in slot 0 and its id in slot 1.
    const auto request = gPeer->Requests().back();
    EXPECT_EQ(request.command->mParams->GetInt(0), kEntity);
    EXPECT_EQ(request.command->mParams->GetInt(1), 600);

    // Marks the cached contents as stale without fetching anything; the next Get does the fetching
    // and puts a new object in the old one's place.
    fStore->InvalidateAll();
    ContentRef fresh = Get(kEntity, 600);
    EXPECT_NE(fresh.get(), first.get());
    // Three references before, less the store's own, leaves those of `first` and `second`. Since
    // they keep the old object alive, its address cannot be reused and the comparison above is
    // meaningful.
    EXPECT_EQ(first->GetReferenceCount(), 2);  // the store let go of it
    EXPECT_EQ(gPeer->CountRequests(kGetSchemaAndContent), 2u);
    // The last argument makes the store discard even a content that is not stale, hence a third
    // request although `fresh` was just loaded.
    ContentRef dropped = Get(kEntity, 600, true, true);
    EXPECT_NE(dropped.get(), fresh.get());
    EXPECT_EQ(gPeer->CountRequests(kGetSchemaAndContent), 3u);
}

TEST_F(ContentStoreTest, UncachedAndEmptyFetchesLeaveTheCacheAlone)
{
    ContentRef cached = Get(kEntity, 601);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->GetContentType(), 1);  // an image entity
    // Without the cache the content is fetched anew and not stored, so the caller's reference is
    // the only one, and the cached object stays where it was.
    ContentRef copy = Get(kEntity, 601, false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), cached.get());
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    EXPECT_EQ(Get(kEntity, 601).get(), cached.get());

    // Empty XML, an unknown object: nothing.
    EXPECT_FALSE(Get(kEntity, 602));
    // An id that the server does not know gives a null content, just as empty XML does, so callers
    // need one check for both.
    EXPECT_FALSE(Get(kEntity, 699));
    // A function object without a schema has no title either.
    ContentRef function = Get(kFunctionObject, 300);
    ASSERT_TRUE(function);
    EXPECT_TRUE(function->GetSchemaBytes().empty());
    EXPECT_TRUE(function->GetTitle().empty());
    EXPECT_EQ(function->GetContentType(), 0);

    // One serializer writes into a buffer that it grows itself; the other reads those same bytes
    // back. The cast only satisfies the constructor's parameter type, since the second serializer
    // is opened for reading.
    TwMemSerializer out(nullptr, 0, true);
    fStore->WriteContext(out);  // nothing is used by a document yet
    TwMemSerializer in(const_cast<void*>(out.GetData()), out.GetSize(), false);
    int32_t version = 0;
    // Starts at -1 so that the expected 0 must really have been read. The context begins with a
    // version and then the number of contents.
    int32_t count = -1;
    ASSERT_TRUE(in.ReadInt32(version) && in.ReadInt32(count));
    // 601 and 300 have been fetched, but no document uses them, so neither counts as part of the
    // context.
    EXPECT_EQ(count, 0);
}

TEST_F(ContentStoreTest, ReleasingTheLastDocumentRemovesTheContentAndItsFiles)
{
    // The content has two references here, the store's and ours; the document ids 7 and 8 are kept
    // beside that count and do not add to it.
    ContentRef content = Get(kEntity, 600);
    content->AddDocument(7);
    content->AddDocument(8);
    // The same path for the same object is entered twice and must be listed once. The entry for
    // 601 belongs to another object, which was never fetched, and serves to show what the release
    // leaves alone.
    fStore->AddLocalContentFile(kEntity, 600, L"a.png");
    fStore->AddLocalContentFile(kEntity, 600, L"a.png");
    fStore->AddServerContentFile(kEntity, 601, L"/srv/b.png");
    EXPECT_EQ(PendingPaths(), (std::vector<std::wstring>{L"a.png", L"/srv/b.png"}));

    // Document 8 still uses the content, so the store keeps its reference and the pending file.
    fStore->ReleaseDocument(7);
    EXPECT_EQ(content->GetReferenceCount(), 2);
    EXPECT_TRUE(content->IsUsedBy(8));
    // With the last user gone the store drops its reference and also the pending a.png of 600. The
    // file of 601 stays.
    fStore->ReleaseDocument(8);
    EXPECT_EQ(content->GetReferenceCount(), 1);  // ours only
    EXPECT_EQ(PendingPaths(), std::vector<std::wstring>{L"/srv/b.png"});
    // Our reference still holds the old object, so a different address proves that 600 was fetched
    // again.
    EXPECT_NE(Get(kEntity, 600).get(), content.get());
}

TEST_F(ContentStoreTest, SavedContextRoundTripsTheUsedContentsAndPendingFiles)
{
    // Without a saved file the store stays as it is.
    ContentRef used = Get(kEntity, 600);
    // A use by a document is what brings a content into the saved context. The modified flag is
    // set to see that it is restored too.
    used->AddDocument(7);
    used->SetModified(true);
    ContentRef unused = Get(kEntity, 601);
    ContentRef function = Get(kFunctionObject, 300);
    function->AddDocument(9);
    // A missing file is no error: the answer is true, and the content keeps its two references.
    EXPECT_TRUE(fStore->LoadContext());
    EXPECT_EQ(used->GetReferenceCount(), 2);
    fStore->AddLocalContentFile(kEntity, 600, L"a.png");
    fStore->AddServerContentFile(kFunctionObject, 300, L"/srv/b.png");

    TwMemSerializer out(nullptr, 0, true);
    ASSERT_TRUE(fStore->WriteContext(out));
    ASSERT_TRUE(fStore->SaveContext());
    const std::string path = TwUTF8Conv::Narrow(fRoot) + "/SavedContext.bin";
    // SaveContext must put exactly the bytes of WriteContext into the file, with no header or
    // trailer of its own.
    EXPECT_EQ(ardotest::ReadFile(path),
              std::string(static_cast<const char*>(out.GetData()), out.GetSize()));
    const std::string expectedXml = used->GetXmlBytes();
    // Emptying the store makes sure that everything found after the load came from the file.
    fStore->ReleaseAll();
    EXPECT_TRUE(fStore->GetContentFiles().empty());

    ASSERT_TRUE(fStore->LoadContext());
    ContentRef restored = Get(kEntity, 600);
    ASSERT_TRUE(restored);
    // `used` still holds the object from before the save, so the restored one has to be a second
    // object with equal contents.
    EXPECT_NE(restored.get(), used.get());
    EXPECT_TRUE(restored->IsModified());
    EXPECT_TRUE(restored->IsUsedBy(7));
    EXPECT_EQ(restored->GetXmlBytes(), expectedXml);
    // The three requests are those for 600, 601 and 300 at the start of the test; asking for 600
    // after the load adds none.
    EXPECT_EQ(gPeer->CountRequests(kGetSchemaAndContent), 3u);  // from the file, not the server
    EXPECT_EQ(PendingPaths(), (std::vector<std::wstring>{L"a.png", L"/srv/b.png"}));
    // The kind of a pending file is saved along with its path: the second one is still a path on
    // the server, not a file in Temp.
    EXPECT_EQ(fStore->GetContentFiles()[1]->GetState(), DLXMLContentFile::kServerPath);

    // A cut file answers false and keeps what was read before the cut.
    const std::string whole = ardotest::ReadFile(path);
    // Three bytes less damage the end of the file, where the second pending file is recorded. One
    // entry remains afterwards, which also shows that loading replaces the list: appending to the
    // two loaded before would give more.
    ardotest::WriteFile(path, whole.substr(0, whole.size() - 3));
    EXPECT_FALSE(fStore->LoadContext());
    EXPECT_EQ(fStore->GetContentFiles().size(), 1u);
}

TEST_F(ContentStoreTest, TwoPendingFilesOfOneObjectGoInOneCall)
{
    // Four entries for two objects: three for 600 and one for 300. Uploading groups them by
    // object, so two calls are expected.
    fStore->AddLocalContentFile(kEntity, 600, TempFile("map.png", "PNG bytes"));
    fStore->AddServerContentFile(kEntity, 600, L"/srv/shared.png");
    fStore->AddLocalContentFile(kFunctionObject, 300, TempFile("v.txt", "12"));
    // No such file exists in Temp. The entry is dropped without being sent; it neither stays
    // pending nor stops the other files of 600.
    fStore->AddLocalContentFile(kEntity, 600, L"missing.png");
    fStore->UploadContentFiles(0, 0);
    EXPECT_EQ(gPeer->CountRequests(kPutContentFiles), 2u);
    EXPECT_TRUE(fStore->GetContentFiles().empty());
    const auto files = fContents->Files(kEntity, 600);
    // Only map.png travels as a file with bytes. The server path goes as text, because the server
    // has that file already.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, L"map.png");
    EXPECT_EQ(files[0].bytes, "PNG bytes");
    EXPECT_EQ(fContents->Texts(kEntity, 600), std::vector<std::wstring>{L"/srv/shared.png"});
    EXPECT_EQ(fContents->Files(kFunctionObject, 300).size(), 1u);
    // The content id in slot 0, its type in slot 1.
    const auto request = gPeer->Requests().front();
    EXPECT_EQ(request.command->mParams->GetInt(0), 600);
    EXPECT_EQ(request.command->mParams->GetInt(1), kEntity);
}

TEST_F(ContentStoreTest, RefusedFilesStayPendingUntilTheServerTakesThem)
{
    fStore->AddLocalContentFile(kEntity, 600, TempFile("map.png", "PNG"));
    fStore->AddLocalContentFile(kEntity, 699, TempFile("lost.png", "x"));  // an object the server does not know
    fContents->SetRefusing(true);
    // Nothing is taken, so both entries stay in their order and can be sent by a later call.
    fStore->UploadContentFiles(1, 0);
    EXPECT_EQ(PendingPaths(), (std::vector<std::wstring>{L"map.png", L"lost.png"}));
    EXPECT_TRUE(fContents->Files(kEntity, 600).empty());

    fContents->SetRefusing(false);
    // The server accepts files again but still does not know object 699. Success is therefore
    // decided for each object: map.png leaves the list and lost.png stays.
    fStore->UploadContentFiles(0, 0);
    EXPECT_EQ(PendingPaths(), std::vector<std::wstring>{L"lost.png"});
    EXPECT_EQ(fContents->Files(kEntity, 600).size(), 1u);
}

TEST_F(ContentStoreTest, PendingNamesNeverReachFilesOutsideTheTempFolder)
{
    // Files that a crafted saved state or item data could name.
    ardotest::WriteFile(TwUTF8Conv::Narrow(fRoot) + "/secret.txt", "repository secret");
    ardotest::TempDir outside("content-outside");
    ardotest::WriteFile(outside / "secret.txt", "outside secret");
    TempFile("inside.png", "inside");
    // The link has a plain name and lies in Temp, so its name alone does not tell that it leads to
    // a file elsewhere.
    boost::filesystem::create_symlink(outside / "secret.txt",
                                      TwUTF8Conv::Narrow(DLRepositorioLocal(fRoot).GetTempPath()) + "/link.png");
    // Seen from Temp, "sub/../../secret.txt" is the secret.txt in the repository's root, ".." is
    // the root folder itself, and "../Temp/inside.png" comes back to a file that is in Temp. Each
    // name is queued for the same object, so one look at its files covers all six.
    for (const std::wstring& name : {std::wstring(L"../secret.txt"), TwUTF8Conv::Wide(outside / "secret.txt"), std::wstring(L".."),
                                     std::wstring(L"link.png"), std::wstring(L"sub/../../secret.txt"),
                                     std::wstring(L"../Temp/inside.png")})
        fStore->AddLocalContentFile(kEntity, 600, name);
    fStore->UploadContentFiles(0, 0);
    const auto files = fContents->Files(kEntity, 600);
    ASSERT_EQ(files.size(), 1u);  // only the plain name inside Temp
    EXPECT_EQ(files[0].bytes, "inside");
}

TEST_F(ContentStoreTest, RefusedContentUploadKeepsTheChange)
{
    ContentRef function = Get(kFunctionObject, 300);
    ContentRef entity = Get(kEntity, 600);
    function->AddDocument(7);
    entity->AddDocument(7);
    // The entity is changed as well, yet the upload below answers false: it sends function objects
    // only, and the one here is still unmodified.
    entity->SetModified(true);
    EXPECT_FALSE(fStore->UploadDocumentContents(7));  // an unmodified function object is not sent

    // Adding a node marks the content as modified, which makes it due for the next upload.
    function->AddNode(L"V");
    fContents->SetRefusing(true);
    EXPECT_FALSE(fStore->UploadDocumentContents(7));
    // The flag is cleared only after the server has accepted the content. Clearing it on a refusal
    // would lose the change, since the next upload would skip it.
    EXPECT_TRUE(function->IsModified());
    fContents->SetRefusing(false);
    EXPECT_TRUE(fStore->UploadDocumentContents(7));
    EXPECT_FALSE(function->IsModified());
    EXPECT_EQ(fContents->Content(kFunctionObject, 300), function->GetXmlBytes());
    EXPECT_EQ(fContents->ImportCount(kEntity, 600), 0);  // entities go separately
    // An entity is sent by naming it, and only if the store holds it; 601 was never fetched in
    // this test, so below there is nothing to send.
    EXPECT_TRUE(fStore->UploadContent(kEntity, 600));
    EXPECT_EQ(fContents->ImportCount(kEntity, 600), 1);
    EXPECT_FALSE(fStore->UploadContent(kEntity, 601));  // not cached
}

TEST_F(ContentStoreTest, GraphicGeometryIsWrittenInFixedNotation)
{
    // The store fetches 600 by itself here. The call names node 4, and the values end up at the
    // GRAPHIC element with node id 5; the 7 is the document that is then recorded as a user.
    fStore->SetGraphicGeometry(kEntity, 600, 4, 7, 120.5, 80.25, 300, 1);
    ContentRef content = Get(kEntity, 600);
    const xercesc::DOMElement* graphic = content->FindNodeById(5);
    ASSERT_NE(graphic, nullptr);
    // The converter is a temporary that lives until the end of the whole expression, so the text
    // it hands to getAttribute is still valid during the call.
    auto attribute = [&](const char* name) { return TwUCSConv::ToWString(graphic->getAttribute(TwUCSConv(name).GetText())); };
    // Six decimals are written even for whole numbers: 300 becomes "300.000000".
    EXPECT_EQ(attribute("width"), L"120.500000");
    EXPECT_EQ(attribute("height"), L"80.250000");
    EXPECT_EQ(attribute("res"), L"300.000000");
    EXPECT_EQ(attribute("scale"), L"1.000000");
    EXPECT_TRUE(content->IsModified());
    EXPECT_TRUE(content->IsUsedBy(7));
}

TEST_F(ContentStoreTest, NodesFoundAreThoseOfTheStoredContent)
{
    struct Case {
        const char* what;
        int type;
        int id;
        int node;
        // The type matches the characters Xerces uses for tag names, so the two can be compared
        // without conversion.
        const char16_t* name;  // null: no node
    };
    const Case cases[] = {
        {"the document element", kEntity, 600, 1, u"EI"},
        {"a nested node", kEntity, 600, 5, u"GRAPHIC"},
        {"a node id the content lacks", kEntity, 600, 99, nullptr},
        {"empty XML", kEntity, 602, 1, nullptr},
        {"an unknown object", kEntity, 699, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const xercesc::DOMElement* node = fStore->FindContentNode(c.type, c.id, c.node);
        if (c.name == nullptr) {
            // For empty XML and for an unknown object alike the answer is a null node, the same as
            // for a missing node id.
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(std::u16string(node->getTagName()), c.name);
        // The node lives in the store's own copy, which a later request
        // answers.
        ContentRef content = Get(c.type, c.id);
        EXPECT_EQ(content->FindNodeById(c.node), node);
    }
    // 600, 602 and 699 are asked for once each. The three cases on 600 and the Get calls in the
    // loop share one fetched content.
    EXPECT_EQ(gPeer->CountRequests(kGetSchemaAndContent), 3u);  // 600 fetched once
}

TEST_F(ContentStoreTest, ContentAttributesAreSetAndRemovedInTheStoredContent)
{
    struct Case {
        const char* what;
        int id;
        const wchar_t* element;
        const wchar_t* value;
        // Two answers are kept apart: whether the element was there, and whether the content
        // changed. Removing an attribute that is already gone finds the element but changes
        // nothing.
        bool found;
        bool modified;
        const wchar_t* after;  // the first P's "mark" afterwards, "-" for none
    };
    // In order, on one stored content: set, set again, remove, remove what
    // is gone, an element or an object that is not there.
    const Case cases[] = {
        {"set on the first of its name", 600, L"P", L"7_12", true, true, L"7_12"},
        {"set again", 600, L"P", L"7_13", true, true, L"7_13"},
        {"removed", 600, L"P", L"", true, true, L"-"},
        {"nothing to remove", 600, L"P", L"", true, false, L"-"},
        {"no such element", 600, L"CONTENT", L"7_14", false, false, L"-"},
        {"no content", 699, L"P", L"7_15", false, false, L"-"},
    };
    ContentRef content = Get(kEntity, 600);
    ASSERT_TRUE(content);
    // Node 3 is the first P and node 4 the second. The pointer belongs to the content's own tree
    // and stays valid through the loop because `content` holds a reference.
    const xercesc::DOMElement* first = content->FindNodeById(3);
    ASSERT_NE(first, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case, so that the flag shows the effect of this call and not of an
        // earlier one.
        content->SetModified(false);
        EXPECT_EQ(fStore->SetContentAttribute(kEntity, c.id, c.element, L"mark", c.value), c.found);
        EXPECT_EQ(content->IsModified(), c.modified);
        // getAttribute gives an empty string for a missing attribute, so hasAttribute is needed to
        // tell "removed" from "set to empty".
        const std::wstring after = first->hasAttribute(u"mark")
                                       ? TwUCSConv::ToWString(first->getAttribute(u"mark"))
                                       : std::wstring(L"-");
        EXPECT_EQ(after, c.after);
        EXPECT_FALSE(content->FindNodeById(4)->hasAttribute(u"mark"));  // the second P keeps none
    }
}

TEST_F(ContentStoreTest, CopiesAndNotificationsReachTheListeners)
{
    Listener first;
    Listener second;
    fStore->AddListener(&first);
    fStore->AddListener(&second);
    // A second registration of the same listener is accepted, and RemoveListener takes away just
    // one of them, so `first` is still told of everything below, once per event.
    fStore->AddListener(&first);
    fStore->RemoveListener(&first);
    fStore->CopyContent(kEntity, 600, 601);
    fStore->NotifyRefresh();
    fStore->NotifyContentChanged(600);
    EXPECT_EQ(second.events, (std::vector<std::wstring>{L"replaced 601", L"changed", L"entity 600"}));
    EXPECT_EQ(first.events, second.events);  // its second registration stays
    ContentRef copy = Get(kEntity, 601);
    // The title is not the "Lead story" of the source 600, while the last id of 41 is the same as
    // that of 600.
    EXPECT_EQ(copy->GetTitle(), L"Weather");
    EXPECT_EQ(copy->GetLastId(), 41);
    // The listeners are local objects and the store lives longer than this function, so both must
    // be taken off before it returns.
    fStore->RemoveListener(&first);
    fStore->RemoveListener(&second);

    SDInfoEI record;
    fStore->PutEiContentXml(601, record);
    int size = 0;
    // The field comes as a pointer and a size, so the string below is built from the length and
    // not up to a terminating zero.
    const unsigned char* bytes = record.GetBinaryField(13, size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)), copy->GetXmlBytes());
}

}  // namespace

namespace {

// ArdoModel's responder drives the store: a saved server document sends its
// modified function-object contents and the store saves its state.
TEST(ContentStoreHooks, SavingADocumentSendsItsContentsAndSavesTheContext)
{
    OxTestDocument doc;
    // The same start as in StartContentSession, but on the session that the test document brings
    // along.
    ArdoLoginData::GetInstance().Connect();
    ArdoLoginData::GetInstance().SetUserName(L"ana");
    const std::wstring root = TwGetLocalFolder(L"ana");
    TwRemoveFolderContents(root);
    EditorialContents contents(ardocontent::FixtureFolder());
    contents.Install(*gPeer);
    {
        DLDocument editorial(doc.document);
        ASSERT_NE(editorial.GetDocData(), nullptr);
        // The document's id is the link between the two sides: saving document 7 sends the
        // contents that were marked as used by 7 below.
        editorial.GetDocData()->SetDocumentId(7);
    }
    InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<IArdoContentManager> store(workspace, IID_IARDOCONTENTMANAGER);
    ContentRef function(store->GetContent(kFunctionObject, 300, true, false));
    ASSERT_TRUE(function);
    function->AddDocument(7);
    function->AddNode(L"V");

    ardotest::TempDir dir("content-hooks");
    // Saving under a new name leaves the change unsent; the plain Save after it is the one that
    // uploads and writes the context file.
    ASSERT_EQ(doc.Files()->SaveAs(doc.document, dir / "doc.indd"), kSuccess);
    EXPECT_TRUE(function->IsModified());  // only a save sends
    ASSERT_EQ(doc.Files()->Save(doc.document), kSuccess);
    EXPECT_FALSE(function->IsModified());
    EXPECT_EQ(contents.Content(kFunctionObject, 300), function->GetXmlBytes());
    EXPECT_TRUE(boost::filesystem::exists(TwUTF8Conv::Narrow(root) + "/SavedContext.bin"));
    ArdoLoginData::GetInstance().Disconnect();
}

}  // namespace

namespace {

// Entities the document may not edit (third editing flag off, or not in the
// document at all) are fetched again before their next use.
TEST(ContentStoreHooks, EntitiesTheDocumentMayNotEditTurnStale)
{
    OxTestDocument doc;
    EditorialContents contents(ardocontent::FixtureFolder());
    contents.Install(*gPeer);
    InterfacePtr<IPMUnknown> workspace(GetExecutionContextSession()->QueryWorkspace());
    InterfacePtr<IArdoContentManager> store(workspace, IID_IARDOCONTENTMANAGER);
    ContentRef editable(store->GetContent(kEntity, 600, true, false));
    ContentRef locked(store->GetContent(kEntity, 601, true, false));
    ContentRef function(store->GetContent(kFunctionObject, 300, true, false));
    ASSERT_TRUE(editable && locked && function);

    DLDocument editorial(doc.document);
    ASSERT_NE(editorial.GetDocData(), nullptr);
    // 600 gets the flag that counts. 601 has it off and another editing flag on, which shows that
    // the other flag does not keep a content from turning stale.
    TwDocEiInfo entry(600);
    entry.SetEditFlag2(true);
    editorial.GetDocData()->PutEi(entry);
    entry.SetId(601);
    entry.SetEditFlag2(false);
    entry.SetEditFlag(true);
    editorial.GetDocData()->PutEi(entry);
    store->InvalidateDocumentEis(editorial);
    EXPECT_FALSE(editable->IsStale());
    EXPECT_TRUE(locked->IsStale());
    EXPECT_FALSE(function->IsStale());

    // A document object without a document has no entity data, so no entity can be shown to be
    // editable and all of them turn stale. Function objects are left out of this check in both
    // calls.
    DLDocument unbound;
    store->InvalidateDocumentEis(unbound);  // no data: every entity
    EXPECT_TRUE(editable->IsStale());
    EXPECT_FALSE(function->IsStale());
}

}  // namespace
