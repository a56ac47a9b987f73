// The content package of a document's entities: its members and their
// order, the index, the layout and content members, the related editor
// document against the stand-in editorial server, and merging a package
// back (also packages that are not what they claim to be).

#include "ArdoCompression.h"
#include "ArdoContentManagerUtil.h"
#include "ArdoLoginData.h"
#include "ContentTestSupport.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DLRepositorioLocal.h"
#include "EditorialContents.h"
#include "FakeTagUtils.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocumentStructure.h"
#include "IArdoContentManager.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "PeerEnvironment.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxHostUtils.h"
#include "TwOxPageData.h"
#include "TwUCSConv.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <boost/filesystem.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

XERCES_CPP_NAMESPACE_USE

namespace {

// The reference binds to the pointer Install() hands back, so a value stored there after static
// initialisation is what the fixture sees. Copying the pointer here would freeze whatever it held
// at that moment.
ardopeer::EditorialPeer* const& gPeer = ardopeer::PeerEnvironment::Install("content-package-peer");

// One archive entry as stored: its permission bits and whether it is a regular file are kept
// beside the bytes, so a test can check the metadata as well as the content.
struct Member {
    std::string name;
    std::string bytes;
    int mode = 0;
    bool regular = false;
};

// Reads through libarchive itself instead of ArdoCompression, with gzip and tar as the enabled
// formats. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
// A package that cannot be opened records a failure and comes back as an empty list. The loop ends
// at the first status other than ARCHIVE_OK, be it the end, a warning or an error.
std::vector<Member> ReadPackage(const std::wstring& path)
{
    std::vector<Member> members;
    archive* reader = archive_read_new();
    archive_read_support_filter_gzip(reader);
    archive_read_support_format_tar(reader);
    EXPECT_EQ(archive_read_open_filename(reader, TwUTF8Conv::Narrow(path).c_str(), 10240), ARCHIVE_OK);
    archive_entry* header = nullptr;
    while (archive_read_next_header(reader, &header) == ARCHIVE_OK) {
        // The mask keeps the set-id and sticky bits next to the permissions, so a comparison with
        // 0644 also fails when one of those is set. Name and bytes are copied because libarchive
        // reuses the entry for the next header.
        Member member{archive_entry_pathname(header), std::string(), static_cast<int>(archive_entry_perm(header) & 07777),
                      archive_entry_filetype(header) == AE_IFREG};
        char buffer[4096];
        // archive_read_data() returns 0 at the end of the entry and a negative value on an error,
        // and both end the loop.
        for (la_ssize_t n; (n = archive_read_data(reader, buffer, sizeof buffer)) > 0;)
            member.bytes.append(buffer, static_cast<size_t>(n));
        members.push_back(member);
    }
    archive_read_free(reader);
    return members;
}

std::string Narrow(const XMLCh* text) { return TwUTF8Conv::Narrow(TwUCSConv::ToWString(text)); }

// Xerces returns an empty string for an absent attribute, so comparing with "" cannot tell missing
// from empty. Tests that need the difference call hasAttribute().
std::string Attr(const DOMElement* element, const char* name)
{
    return Narrow(element->getAttribute(TwUCSConv(name).GetText()));
}

// Finds descendants at any depth in document order, without the node itself. DOMNode has no
// getElementsByTagName(), hence the cast by node type: the argument must be a document or an
// element. The pointers belong to the DOM document and die with the Parsed that holds it.
std::vector<const DOMElement*> Elements(const DOMNode* under, const char* name)
{
    std::vector<const DOMElement*> found;
    DOMNodeList* list = under->getNodeType() == DOMNode::DOCUMENT_NODE
                            ? static_cast<const DOMDocument*>(under)->getElementsByTagName(TwUCSConv(name).GetText())
                            : static_cast<const DOMElement*>(under)->getElementsByTagName(TwUCSConv(name).GetText());
    for (XMLSize_t i = 0; i < list->getLength(); ++i)
        found.push_back(static_cast<const DOMElement*>(list->item(i)));
    return found;
}

// Lists direct element children in order. Text, comments and processing instructions are passed
// over, and deeper elements do not appear.
std::vector<std::string> ChildNames(const DOMElement* element)
{
    std::vector<std::string> names;
    for (auto* child = element->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling())
        names.push_back(Narrow(child->getTagName()));
    return names;
}

// A parsed member, released with the holder.
class Parsed {
public:
    // The last argument tells Xerces not to adopt the buffer. Parsing finishes inside the
    // constructor, so the bytes need to live no longer than this call, and a member of a temporary
    // list will do.
    explicit Parsed(const std::string& bytes)
    {
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "member", false);
        fParser.parse(source);
    }
    const DOMElement* Root() const { return fParser.getDocument()->getDocumentElement(); }

private:
    // Owns the DOM tree that Root() points into. It is mutable because getDocument() is not a
    // const function in Xerces.
    mutable XercesDOMParser fParser;
};

// Writes a package by hand: (name, bytes) in order.
void WriteArchive(const std::wstring& path, const std::vector<std::pair<std::wstring, std::string>>& members)
{
    // A failed ASSERT leaves this function but not the test that called it, so the caller carries
    // on with whatever is on disk.
    ArdoCompression archive(path);
    ASSERT_TRUE(archive.OpenForWriting());
    for (const auto& [name, bytes] : members)
        ASSERT_TRUE(archive.AddEntry(name, bytes.data(), bytes.size()));
    ASSERT_TRUE(archive.Close());
}

// One MergeContent() call together with the source announced before it. The root's name is stored
// instead of the DOM pointer, so a record does not depend on the document living on after the
// call.
struct MergeCall {
    bool fromPackage = false;
    std::wstring path;
    std::wstring source;
    int32_t documentId = 0;
    int32_t documentType = 0;
    int32_t eiId = 0;
    int32_t contentType = 0;
    std::string rootName;
};

// Stands in for the receiver of a merge. SetMergeSource() only stores its values, and each later
// MergeContent() copies them into its record, so a source announced too late shows up as a record
// with the old or empty source.
class RecordingTarget : public ArdoContentManagerUtil::MergeTarget {
public:
    void SetMergeSource(bool fromPackage, const std::wstring& path, const std::wstring& folder) override
    {
        fFrom = fromPackage;
        fPath = path;
        fSource = folder;
    }
    void MergeContent(int32_t documentId, DOMDocument* xml, TwDocType type, int32_t eiId, int32_t contentType) override
    {
        calls.push_back({fFrom, fPath, fSource, documentId, type, eiId, contentType,
                         xml->getDocumentElement() != nullptr ? Narrow(xml->getDocumentElement()->getTagName()) : ""});
    }
    std::vector<MergeCall> calls;

private:
    bool fFrom = false;
    std::wstring fPath;
    std::wstring fSource;
};

class ContentPackageTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterFakeTagUtils(fDoc.Session());
        ArdoLoginData::GetInstance().Connect();
        ArdoLoginData::GetInstance().SetUserName(L"ana");
        TwRemoveFolderContents(TwGetLocalFolder(L"ana"));
        fContents = std::make_unique<ardopeer::EditorialContents>(ardocontent::FixtureFolder());
        fContents->Install(*gPeer);
        // Cleared after the contents are installed, so request counts start at zero for the test
        // body.
        gPeer->ClearRequests();
        fDocument = DLDocument(fDoc.document);
        fDocument.SetDocumentId(500);
        fDocument.SetVersion(3);
        fDocument.SetLastTextFlowId(4);
        fDocument.SetCeId(12);
        fDocument.SetInstPubId(34);
        fDb = fDoc.document.GetDataBase();
    }
    void TearDown() override
    {
        // The content manager is reached through the session and may be absent, hence the check.
        // Its contents are released here so that they do not carry over into the next test.
        InterfacePtr<IArdoContentManager> store(TwQuerySessionInterface<IArdoContentManager>());
        if (store)
            store->ReleaseAll();
        ArdoLoginData::GetInstance().Disconnect();
    }

    // The rectangle is left, top, right, bottom: the default starts at x 10 and is 110 - 10 = 100
    // wide, which the layout test reads back. The entity id on the frame is what ties it to an
    // entity.
    UIDRef TextFrame(const std::wstring& text, int32_t eiId, const PMRect& bounds = PMRect(10, 20, 110, 220))
    {
        const UIDRef frame = fDoc.AddTextFrame(text, bounds);
        DLPageItem(frame).SetEiId(eiId);
        return frame;
    }
    // Sets the entity id and the tag index, but no tag object type or id. An index of 0 leaves the
    // frame in the entity without pointing it at a content node.
    UIDRef GraphicFrame(int32_t eiId, int32_t tagIndex, const PMRect& bounds = PMRect(0, 0, 50, 40))
    {
        const UID layer = HostLayout::GetSpreadLayer(fDb, fDoc.spread.GetUID(), kInvalidUID);
        const UIDRef frame(fDb, HostLayout::NewGraphicFrame(fDb, layer, bounds));
        DLPageItem(frame).SetEiId(eiId);
        DLPageItem(frame).SetTagIndex(tagIndex);
        return frame;
    }
    UIDRef StoryOf(const UIDRef& frame) { return UIDRef(fDb, HostLayout::GetStoryOfFrame(fDb, frame.GetUID())); }

    std::vector<Member> Write(ArdoContentManagerUtil& util)
    {
        EXPECT_TRUE(util.WritePackage());
        return ReadPackage(util.GetPackagePath());
    }
    // Returns a reference into the caller's list, which must outlive its use. A miss records a
    // failure and returns the static empty member, so the reference stays valid and the test runs
    // on. With equal names the first one wins.
    static const Member& Find(const std::vector<Member>& members, const std::string& name)
    {
        static const Member none;
        for (const Member& member : members)
            if (member.name == name)
                return member;
        ADD_FAILURE() << "no member " << name;
        return none;
    }
    std::wstring TempPath(const std::string& name) const
    {
        return DLRepositorioLocal(TwGetLocalFolder(L"ana")).GetTempPath() + L"/" + TwUTF8Conv::Wide(name);
    }

    // Declared first and therefore destroyed last, after the members that refer to this document.
    // fDb is borrowed from it and is not released separately.
    OxTestDocument fDoc;
    DLDocument fDocument;
    IDataBase* fDb = nullptr;
    std::unique_ptr<ardopeer::EditorialContents> fContents;
};

TEST_F(ContentPackageTest, MembersComeInOrderAsPlainFilesOfMode0644)
{
    fDocument.SetEiInfo(600, 600, 0, false, true);
    fDocument.SetEiInfo(602, 702, 0, false, true);  // linked under another id
    TextFrame(L"Harbour reopens", 600);
    ArdoContentManagerUtil util(fDocument, 77);
    const std::vector<Member> members = Write(util);
    std::vector<std::string> names;
    for (const Member& member : members) {
        names.push_back(member.name);
        EXPECT_TRUE(member.regular) << member.name;
        EXPECT_EQ(member.mode, 0644) << member.name;
    }
    // The index comes first, then each entity's layout before its content. File names use the
    // second id given to SetEiInfo(), so entity 602 linked as 702 appears as LAY-702.xml and
    // EI-702.xml.
    EXPECT_EQ(names, (std::vector<std::string>{"document.xml", "LAY-600.xml", "EI-600.xml", "LAY-702.xml",
                                                "EI-702.xml"}));
    const std::wstring path = util.GetPackagePath();
    // The file name "x" is arbitrary: only the parent folder is compared, to show that the package
    // is written to the user's temp folder.
    EXPECT_EQ(boost::filesystem::path(path).parent_path(), boost::filesystem::path(TempPath("x")).parent_path());
    const std::string name = boost::filesystem::path(path).filename().string();
    // A stem of 19 characters plus the 6 of ".ardoe" makes 25. The size check does not stop the
    // test, and substr(19) would throw on a name shorter than 19.
    EXPECT_EQ(name.size(), 19u + 6u) << name;
    EXPECT_EQ(name.substr(19), ".ardoe");
}

TEST_F(ContentPackageTest, TheIndexDescribesDocumentPagesAndEntities)
{
    TwOxPageData(fDoc.page).SetPageId(41);
    TwOxPageData(fDoc.page).SetEiId(600);
    const UIDRef second = fDoc.AddPage();
    TwOxPageData(second).SetPageId(42);
    HostLayout::NewSpread(fDb);  // a spread without pages
    fDocument.SetEiInfo(600, 600, 41, false, true);
    fDocument.SetEiInfo(601, 601, 0, false, true);
    // The id taken here must come back as lastid, so the test also fails if writing the package
    // takes another id before the index is written.
    const int32_t lastId = fDocument.AllocateId();
    ArdoContentManagerUtil util(fDocument, 77);
    const std::vector<Member> members = Write(util);
    Parsed index(Find(members, "document.xml").bytes);
    const DOMElement* root = index.Root();
    EXPECT_EQ(Narrow(root->getTagName()), "ArdoEiDoc");
    // Two document ids meet here: docid is the 77 passed to the utility, while relateddocid is the
    // document's own 500. The remaining values come from SetUp(), the first page's id and the id
    // allocated above.
    const std::map<std::string, std::string> expected = {
        {"docid", "77"},    {"LastTextFlowId", "4"}, {"lastid", std::to_string(lastId)},
        {"auxid", "0"},     {"firstpageid", "41"},   {"ceid", "12"},
        {"instpupid", "34"}, {"relateddocid", "500"}, {"version", "3"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Attr(root, name.c_str()), value) << name;
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"LAYOUT", "EIFILES"}));
    const auto spreads = Elements(root, "spread");
    // The spread without pages still gets its own element, so the count is 2 and the second one is
    // empty.
    ASSERT_EQ(spreads.size(), 2u);
    const auto pages = Elements(spreads[0], "PAGE");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Attr(pages[0], "id"), "41");
    EXPECT_EQ(Attr(pages[0], "idei"), "600");
    EXPECT_EQ(Attr(pages[1], "idei"), "0");
    EXPECT_EQ(Attr(pages[0], "width"), "612.000000");  // the stand-in host's letter page
    EXPECT_EQ(Attr(pages[0], "x"), "0.000000");
    EXPECT_TRUE(Elements(spreads[1], "PAGE").empty());
    const auto files = Elements(root, "EIFILE");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(Attr(files[0], "idei"), "600");
    EXPECT_EQ(Attr(files[0], "CONTENT"), "EI-600.xml");
    EXPECT_EQ(Attr(files[0], "LAYOUT"), "LAY-600.xml");
    EXPECT_EQ(Attr(files[0], "pageid"), "41");
    EXPECT_EQ(Attr(files[0], "contentid"), "0");
    // Entity 600 is written as type 0 and entity 601, the image entity, as type 1. The merge tests
    // use the same two values to decide what is skipped.
    EXPECT_EQ(Attr(files[0], "type"), "0");
    EXPECT_EQ(Attr(files[1], "type"), "1");
    EXPECT_EQ(Attr(files[1], "pageid"), "0");
}

TEST_F(ContentPackageTest, AnEntityWithoutContentGetsLastIdZero)
{
    fDocument.SetEiInfo(602, 602, 0, false, true);  // the server's XML has no root
    fDocument.SetEiInfo(699, 699, 0, false, true);  // the server does not know it
    ArdoContentManagerUtil util(fDocument, 77);
    const std::vector<Member> members = Write(util);
    // An empty answer and an unknown entity must look the same in the package: a CONTENT root
    // whose lastid is a written "0", since a missing attribute would read as "", and no child
    // elements.
    for (const char* name : {"EI-602.xml", "EI-699.xml"}) {
        Parsed content(Find(members, name).bytes);
        EXPECT_EQ(Narrow(content.Root()->getTagName()), "CONTENT");
        EXPECT_EQ(Attr(content.Root(), "lastid"), "0") << name;
        EXPECT_EQ(content.Root()->getFirstElementChild(), nullptr) << name;
    }
}

TEST_F(ContentPackageTest, ContentMemberCarriesTheTreeWithSchemaDefaultsAndTheDocumentsContent)
{
    fDocument.SetEiInfo(650, 650, 0, false, true);
    // "New title" takes positions 0 to 8, so the range 0-9 tags exactly that and leaves out the
    // paragraph end at 9. The body text stays untagged, and the paragraph node below accordingly
    // keeps the server's text.
    const UIDRef frame = TextFrame(L"New title\rBody text", 650);
    FakeApplyTag(StoryOf(frame), 0, 9, L"TITLE", 2, 6, 650);
    const UIDRef figure = GraphicFrame(650, 4);
    ArdoContentManagerUtil util(fDocument, 77);
    const std::vector<Member> members = Write(util);
    Parsed content(Find(members, "EI-650.xml").bytes);
    const DOMElement* root = content.Root();
    EXPECT_EQ(Attr(root, "lastid"), "20");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"TITLE", "P", "FIGURE", "NOTE"}));
    // Text comes from the document, external and manual text from the server.
    const DOMElement* title = root->getFirstElementChild();
    EXPECT_EQ(Attr(title, "nodeid"), "2");
    EXPECT_FALSE(title->hasAttribute(TwUCSConv("nodeType").GetText()));
    // Both directions are tested: the document's words must be there and the server's old title
    // must be gone. Searching for a substring leaves room for other text around the words.
    const std::string titleText = Narrow(title->getTextContent());
    EXPECT_NE(titleText.find("New title"), std::string::npos) << titleText;
    EXPECT_EQ(titleText.find("Old title"), std::string::npos) << titleText;
    const DOMElement* paragraph = title->getNextElementSibling();
    EXPECT_EQ(Attr(paragraph, "style"), "Lead");  // the server's value over the default
    EXPECT_EQ(Attr(paragraph, "align"), "left");  // the schema's fixed value
    EXPECT_EQ(Narrow(paragraph->getTextContent()), "Server text");
    // The image node's graphic is written anew from its frame.
    const DOMElement* image = paragraph->getNextElementSibling();
    EXPECT_EQ(Attr(image, "alpha"), "a");
    const auto graphics = Elements(image, "GRAPHIC");
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_EQ(Attr(graphics[0], "boxid"), std::to_string(figure.GetUID().Get()));
    // Writing the package also changes the document: the frame now carries a preview name made
    // from entity 650 and tag index 4.
    EXPECT_EQ(DLPageItem(figure).GetPreviewName(), L"prev_650_4.png");
    const DOMElement* note = image->getNextElementSibling();
    EXPECT_EQ(Attr(note, "kind"), "x");
    EXPECT_EQ(ChildNames(note), (std::vector<std::string>{"P"}));
    EXPECT_EQ(Narrow(note->getFirstElementChild()->getTextContent()), "Kept");
}

TEST_F(ContentPackageTest, AnImageEntityGivesTwimageAndALayoutWithOnlyItsId)
{
    fDocument.SetEiInfo(601, 601, 0, false, true);
    GraphicFrame(601, 3);
    GraphicFrame(601, 0, PMRect(60, 0, 100, 40));
    ArdoContentManagerUtil util(fDocument, 77);
    const std::vector<Member> members = Write(util);
    Parsed layout(Find(members, "LAY-601.xml").bytes);
    EXPECT_EQ(Attr(layout.Root(), "idei"), "601");
    EXPECT_EQ(layout.Root()->getFirstElementChild(), nullptr);
    Parsed content(Find(members, "EI-601.xml").bytes);
    EXPECT_FALSE(content.Root()->hasAttribute(TwUCSConv("lastid").GetText()));
    // Each graphic frame of the entity yields one twimage, whether its tag index is 3 or 0.
    EXPECT_EQ(ChildNames(content.Root()), (std::vector<std::string>{"twimage", "twimage"}));
    const auto graphics = Elements(content.Root(), "GRAPHIC");
    ASSERT_EQ(graphics.size(), 2u);
    // This docid is the document's own 500, not the 77 given to the utility, unlike the docid on
    // the index's root.
    EXPECT_EQ(Attr(graphics[0], "docid"), "500");
    EXPECT_EQ(Attr(graphics[0], "preview"), "");  // an empty frame has no image to preview
}

TEST_F(ContentPackageTest, AContinuationFrameIsNotAnItemAndItsChainHasOneTextFlow)
{
    fDocument.SetEiInfo(600, 600, 0, false, true);
    const UIDRef first = TextFrame(L"Harbour reopens after the storm", 600);
    const UIDRef next = TextFrame(L"", 600, PMRect(200, 20, 300, 220));
    // Once threaded, both frames show the same story. The test stops if that fails, because two
    // separate stories would make the counts of text boxes and flows below meaningless.
    ASSERT_TRUE(HostLayout::ThreadFrames(fDb, first.GetUID(), next.GetUID()));
    GraphicFrame(600, 5, PMRect(0, 300, 40, 340));
    GraphicFrame(600, 0, PMRect(50, 300, 90, 340));
    FakeApplyTag(StoryOf(first), 0, 7, L"TITLE", 2, 6, 600);
    ArdoContentManagerUtil util(fDocument, 77);
    const std::vector<Member> members = Write(util);
    Parsed layout(Find(members, "LAY-600.xml").bytes);
    EXPECT_EQ(ChildNames(layout.Root()), (std::vector<std::string>{"ITEMS", "TEXTFLOWS"}));
    const auto textBoxes = Elements(layout.Root(), "TEXTBOX");
    ASSERT_EQ(textBoxes.size(), 1u);
    EXPECT_EQ(Attr(textBoxes[0], "id"), std::to_string(first.GetUID().Get()));
    EXPECT_EQ(Attr(textBoxes[0], "x"), "10.000000");
    EXPECT_EQ(Attr(textBoxes[0], "width"), "100.000000");
    const auto images = Elements(layout.Root(), "IMAGEBOX");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(Attr(images[0], "nodeid"), "5");
    EXPECT_EQ(Attr(images[1], "nodeid"), "0");
    EXPECT_EQ(Attr(images[0], "ismath"), "false");
    const auto flows = Elements(layout.Root(), "TEXTFLOW");
    ASSERT_EQ(flows.size(), 1u);
    // The box refers to its flow by id, and the flow lists the tagged nodes of the story. The
    // single NODE has id 2, the index of the tag put on "Harbour" above.
    EXPECT_EQ(Attr(flows[0], "id"), Attr(textBoxes[0], "TextFlowId"));
    const auto nodes = Elements(flows[0], "NODE");
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(Attr(nodes[0], "id"), "2");
}

TEST_F(ContentPackageTest, TheTextFlowCounterEndsAboveEveryIdWritten)
{
    fDocument.SetEiInfo(600, 600, 0, false, true);
    fDocument.SetEiInfo(602, 602, 0, false, true);
    TextFrame(L"one", 600);
    TextFrame(L"two", 602, PMRect(200, 20, 300, 220));
    ArdoContentManagerUtil util(fDocument, 77);
    const std::vector<Member> members = Write(util);
    int32_t highest = 0;
    for (const char* name : {"LAY-600.xml", "LAY-602.xml"}) {
        Parsed layout(Find(members, name).bytes);
        for (const DOMElement* flow : Elements(layout.Root(), "TEXTFLOW"))
            highest = std::max(highest, std::stoi(Attr(flow, "id")));
    }
    // Guards the next check: if no flow had been written, highest would still be 0 and a counter
    // of 4 would pass without proving anything.
    EXPECT_GT(highest, 0);
    EXPECT_GT(fDocument.GetLastTextFlowId(), highest);
    // The index was written before the layouts handed the ids out.
    Parsed index(Find(members, "document.xml").bytes);
    EXPECT_EQ(Attr(index.Root(), "LastTextFlowId"), "4");
}

// ---- The related editor document ----

TEST_F(ContentPackageTest, RelatedEditorDocumentIsCreatedUploadedAndItsPackageDeleted)
{
    fDocument.SetEiInfo(600, 600, 0, false, true);
    // Starts with id 0 because the editor document does not exist yet. GetDocId() must afterwards
    // return the id the server gave out, and the index inside the uploaded package must carry that
    // same id.
    ArdoContentManagerUtil util(fDocument, 0);
    ASSERT_TRUE(util.CreateRelatedEditorDocument());
    const auto documents = fContents->EditorDocuments();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].documentId, 500);
    EXPECT_DOUBLE_EQ(documents[0].width, 612.0);
    EXPECT_DOUBLE_EQ(documents[0].height, 792.0);
    EXPECT_EQ(documents[0].secondValue, 5);
    EXPECT_EQ(documents[0].fileType, "EIEditorDoc");
    EXPECT_EQ(util.GetDocId(), documents[0].editorId);
    EXPECT_FALSE(boost::filesystem::exists(util.GetPackagePath()));
    // What arrived is the package, with the new editor document's id.
    const std::wstring copy = TempPath("received.ardoe");
    ardotest::WriteFile(TwUTF8Conv::Narrow(copy), documents[0].package);
    // The list returned by ReadPackage() is a temporary that lives to the end of this statement,
    // which is long enough because Parsed has read the bytes by then.
    Parsed index(Find(ReadPackage(copy), "document.xml").bytes);
    EXPECT_EQ(Attr(index.Root(), "docid"), std::to_string(documents[0].editorId));
}

TEST_F(ContentPackageTest, ADocumentWithoutPagesAsksForAZeroSizeAndAFailedUploadStillDeletesThePackage)
{
    {
        // The block releases the page list before the document is used again, and the page is
        // removed inside a transaction.
        InterfacePtr<IPageList> pages(fDoc.document, IID_IPAGELIST);
        fDb->BeginTransaction();
        pages->Remove(pages->GetNth(0));
        fDb->EndTransaction();
    }
    ASSERT_EQ(fDocument.GetPageCount(), 0);
    fContents->SetRefusing(true);
    ArdoContentManagerUtil util(fDocument, 0);
    EXPECT_FALSE(util.CreateRelatedEditorDocument());
    const auto documents = fContents->EditorDocuments();
    // The refusal strikes after creation: the server has the editor document with its zero size,
    // but no package bytes reached it.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].width, 0.0);
    EXPECT_EQ(documents[0].height, 0.0);
    EXPECT_TRUE(documents[0].package.empty());
    // Checked before the file's absence, because an empty path does not exist either and the next
    // line would then pass with no package ever written.
    EXPECT_FALSE(util.GetPackagePath().empty());
    EXPECT_FALSE(boost::filesystem::exists(util.GetPackagePath()));
    EXPECT_EQ(gPeer->CountRequests(284), 1u);
}

// ---- Merging ----

class ContentMergeTest : public ContentPackageTest {
protected:
    // Uses one fixed path, so a package has to be merged before the next one is made.
    std::wstring Package(const std::vector<std::pair<std::wstring, std::string>>& members)
    {
        const std::wstring path = TempPath("merge.ardoe");
        WriteArchive(path, members);
        return path;
    }
    static std::string Index(const std::string& files)
    {
        return "<ArdoEiDoc docid=\"1\"><LAYOUT/><EIFILES>" + files + "</EIFILES></ArdoEiDoc>";
    }
    // Takes strings instead of numbers so that a test can write an entry whose id is not a number,
    // such as "six".
    static std::string Entry(const std::string& idei, const std::string& type, const std::string& contentId)
    {
        return "<EIFILE idei=\"" + idei + "\" type=\"" + type + "\" contentid=\"" + contentId + "\"/>";
    }
    // The exclusions, the id map, the source and the target are all set before MakeMerge() reads
    // the package. Each call uses a new utility, while fTarget keeps collecting calls across
    // merges within one test.
    void Merge(const std::wstring& path)
    {
        ArdoContentManagerUtil util(fDocument, 0);
        util.SetExcludedEis(fExcluded);
        util.SetEIMap(fMap);
        util.SetSource(1, L"extract");
        util.SetMergeTarget(&fTarget);
        util.MakeMerge(path);
    }
    std::set<int32_t> fExcluded;
    std::map<int32_t, int32_t> fMap;
    RecordingTarget fTarget;
};

TEST_F(ContentMergeTest, AMissingPathOrAFolderIsAnInvalidFile)
{
    for (const std::wstring& path : {TempPath("missing.ardoe"), DLRepositorioLocal(TwGetLocalFolder(L"ana")).GetTempPath()}) {
        // Makes sure the second path really is an existing folder. Without this it could be
        // missing too, and both rounds would test the same case.
        boost::filesystem::create_directories(DLRepositorioLocal(TwGetLocalFolder(L"ana")).GetTempPath());
        try {
            Merge(path);
            ADD_FAILURE() << "no exception for " << TwUTF8Conv::Narrow(path);
        } catch (const TwException& e) {
            const std::string* message = TwExceptionMessage(e);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(*message, "Invalid file: " + TwUTF8Conv::Narrow(path));
            EXPECT_NE(boost::diagnostic_information(e).find("MakeMerge"), std::string::npos);
        }
    }
    EXPECT_TRUE(fTarget.calls.empty());
}

TEST_F(ContentMergeTest, ImageEntitiesExcludedEntitiesAndRepeatsAreSkipped)
{
    fDocument.SetEiInfo(610, 710, 0, false, true);  // the package's 710 is this document's 610
    fExcluded = {620};
    fMap = {{630, 631}};
    const std::string ei = "<?xml version=\"1.0\"?><CONTENT lastid=\"3\"><TITLE nodeid=\"2\">x</TITLE></CONTENT>";
    // Of the six entries two are merged. 701 is an image entity, 710 becomes 610, and the plain
    // 610 after it is a repeat; 620 is excluded and 630 becomes 631. 640 has no type and is passed
    // over, although it has no content member either; an entry of type 0 without its member
    // raises, as the next test shows.
    const std::wstring path = Package({
        {L"document.xml", Index(Entry("701", "1", "0") + Entry("710", "0", "7") + Entry("610", "0", "8") +
                                Entry("620", "0", "0") + Entry("630", "0", "0") + "<EIFILE idei=\"640\"/>")},
        {L"EI-710.xml", ei},
        {L"EI-620.xml", ei},
        {L"EI-630.xml", ei},
    });
    Merge(path);
    ASSERT_EQ(fTarget.calls.size(), 2u);
    EXPECT_EQ(fTarget.calls[0].eiId, 610);       // the first entry of 610 wins
    EXPECT_EQ(fTarget.calls[0].contentType, 7);  // from contentid
    EXPECT_EQ(fTarget.calls[0].documentType, kTwDocTypeContent);
    EXPECT_EQ(fTarget.calls[0].documentId, 500);
    EXPECT_EQ(fTarget.calls[0].rootName, "CONTENT");
    EXPECT_TRUE(fTarget.calls[0].fromPackage);
    EXPECT_EQ(fTarget.calls[0].path, path);
    EXPECT_EQ(fTarget.calls[0].source, L"extract");
    EXPECT_EQ(fTarget.calls[1].eiId, 631);  // redirected, found under its own name
}

TEST_F(ContentMergeTest, PackagesThatAreNotWhatTheyClaimRaiseAndMergeNothing)
{
    const std::string ei = "<CONTENT lastid=\"1\"/>";
    struct Case {
        const char* what;
        std::vector<std::pair<std::wstring, std::string>> members;
    };
    // Each case breaks one thing. The last two have a well-formed index, so they fail on what an
    // entry says or refers to and not on parsing.
    const std::vector<Case> cases = {
        {"no index", {{L"EI-650.xml", ei}}},
        {"malformed index", {{L"document.xml", "<ArdoEiDoc><EIFILES>"}}},
        {"a document type declaration",
         {{L"document.xml", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ArdoEiDoc>&e;</ArdoEiDoc>"}}},
        {"a number that is none", {{L"document.xml", Index(Entry("six", "0", "0"))}}},
        {"a missing content member", {{L"document.xml", Index(Entry("650", "0", "0"))}}},
    };
    for (const Case& c : cases) {
        const std::wstring path = Package(c.members);
        // Accepts any exception type, since the cases fail at different stages. The check after
        // the loop covers all rounds, because the target is never reset between them.
        EXPECT_ANY_THROW(Merge(path)) << c.what;
    }
    EXPECT_TRUE(fTarget.calls.empty());
}

TEST_F(ContentMergeTest, OnlyTarArchivesAreRead)
{
    // A zip archive holding a valid index is not a package.
    const std::wstring path = TempPath("zipped.ardoe");
    // The zip is built with libarchive directly and holds a regular document.xml with a valid,
    // empty index, which leaves the container format as the difference from the tar package below.
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    ASSERT_EQ(archive_write_open_filename(writer, TwUTF8Conv::Narrow(path).c_str()), ARCHIVE_OK);
    const std::string index = Index("");
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "document.xml");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size belongs to the entry's header, so it is set before the header is written, and the
    // data follows the header.
    archive_entry_set_size(entry, static_cast<la_int64_t>(index.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, index.data(), index.size());
    archive_entry_free(entry);
    archive_write_close(writer);
    archive_write_free(writer);
    EXPECT_THROW(Merge(path), TwException);
    // The same index in a tar archive merges (nothing to merge).
    EXPECT_NO_THROW(Merge(Package({{L"document.xml", index}})));
    EXPECT_TRUE(fTarget.calls.empty());
}

}  // namespace
