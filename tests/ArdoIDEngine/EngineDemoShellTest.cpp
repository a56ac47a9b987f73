// The engine's commands through the host shell in engine mode with both
// plug-ins, against the stand-in server holding the demo publication:
// - create pages: the engine builds a new document from a page of the
//   demo's page document, registers it and puts it back, and the server
//   keeps it;
// - place entities: the server asks the engine to give the demo's story
//   entity the content of another entity, whose text holds an instruction
//   the importer cannot read. The engine fetches the page document and the
//   content, fails the update with the reason, logs which entity was not
//   updated, answers the server with the error and undoes the fetch:
//   nothing cut short goes back;
// - place entities: the placed content holds one more insertion point of
//   the tide table's entity than the story had; the engine copies the
//   table's frame for it, has the server create an entity for the copy,
//   and the document goes back with the insertion point on the new entity;
// - every command of the layout service on the demo publication as the
//   server keeps it (create, apply, pdf, docpdf, and the requests to place
//   entities, make and merge back the editor document and paste boxes),
//   each checked by what it left in the store, with the engine holding no
//   document between commands and the files put back holding no check-out.

#include "ArdoRecords.h"
#include "DLDocument.h"
#include "DLPageItem.h"
#include "DemoPublication.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IArdoInsPointDataAttr.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "TwModelIDs.h"
#include "EditorialContents.h"
#include "EditorialLayoutService.h"
#include "EditorialPeer.h"
#include "EditorialSessions.h"
#include "EditorialStore.h"
#include "IDocument.h"
#include "OxTestDocument.h"
#include "PeerReplies.h"
#include "ShellProcess.h"
#include "StoreSupport.h"
#include "TestSupport.h"
#include "TwOxDocData.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <map>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr int kEngineUserId = 40;
constexpr int kRegisterDocument = 52;
constexpr int kPutDocument = 180;
constexpr int kPlaceEis = 272;
constexpr int kGetDocuments = 172;
constexpr int kGetSchemaAndContent = 112;
constexpr int kUndoGetDocuments = 253;
constexpr int kEntity = 6;
constexpr int kUnreadableEntity = 650;
constexpr int kPageDocumentType = 1;
constexpr int kCreateEI = 75;
constexpr int kTideEntity = 602;
constexpr int kTwoTables = 651;
constexpr int kFirstNewEntity = 80000;  // the store's first new id
constexpr int kEditorDocumentType = 10;
constexpr int kPlacedEntity = 652;

class EngineDemoShellTest : public testing::Test {
protected:
    void SetUp() override { demo = ardodemo::MakeDemoPublication(publication); }

    // The server over the publication folder as it is now, and the engine's
    // configuration.
    void StartServer()
    {
        contents = std::make_unique<ardopeer::EditorialContents>(publication);
        store = std::make_unique<ardopeer::EditorialStore>(publication, dir / "store");
        store->SetContents(contents.get());
        sessions.AddUser(ardopeer::PeerUser(kEngineUserId, L"engine", L"pw", L"Layout engine"));
        sessions.Install(peer);
        contents->Install(peer);
        store->Install(peer);
        layout.Install(peer);
        peer.SetClientConnectCheck([this](int session) { return sessions.GetSessions().count(session) != 0; });
        ASSERT_TRUE(peer.Start());
        fs::create_directories(home);
        ardotest::WriteFile(home / "ArdoClient.cfg",
                            "[HOST]\nHost=127.0.0.1\nPort=" + std::to_string(peer.Port()) +
                                "\nLocalPort1=" + std::to_string(ardotest::ClosedLoopbackPort()) +
                                "\nConnectTimeout=5\nReceiveTimeout=20\n"
                                "[ArdoENGINE]\nEngineMode=true\nHost=127.0.0.1\nPort=0\nUsername=engine\nPassword=pw\n");
    }

    // The page document as a client keeps it on the server: a page
    // document by its data.
    void MarkPageDocument()
    {
        OxTestDocument host;
        const std::string file = publication / "page-500.indd";
        DLDocument page;
        ASSERT_TRUE(page.Open(TwUTF8Conv::Wide(file), false));
        page.GetDocData()->SetDocumentType(kPageDocumentType);
        page.SaveData();
        const std::string typed = publication / "page-500-typed.indd";
        ASSERT_EQ(host.Files()->SaveACopy(page.GetUIDRef(), typed), kSuccess);
        page.CloseSilently();  // (which lets its file go)
        fs::rename(typed, file);
    }

    // The engine places the content of `source` in the placed entity; its
    // answer.
    ardopeer::EngineAnswer Place(int source, int placed)
    {
        ardotest::ShellProcess shell({"--serve"}, home.string(), "C", false);
        EXPECT_TRUE(shell.Running());
        EXPECT_TRUE(layout.WaitForEngine(60000)) << shell.Output();
        // One pair: the entity whose content is placed, the placed one, the
        // kind of document.
        tws__array* pairs = ardopeer::List({});
        ardopeer::Append(*pairs, ardopeer::List({ardopeer::Int(source), ardopeer::Int(placed),
                                                 ardopeer::Int(kPageDocumentType)}));
        const ardopeer::EngineAnswer answer = layout.Send(kPlaceEis, ardopeer::List({pairs}));
        shell.Interrupt();
        EXPECT_EQ(shell.Wait(), 0) << shell.Output();
        return answer;
    }

    // The document as the store keeps its latest version, opened in this
    // process's host (a copy, so the store's file stays as it is).
    DLDocument OpenStored(int documentId, OxTestDocument&)
    {
        const fs::path copy = dir / ("stored-" + std::to_string(documentId) + "-" +
                                     std::to_string(store->DocumentVersion(documentId)) + ".indd");
        fs::copy_file(store->DocumentFile(documentId), copy, fs::copy_options::overwrite_existing);
        DLDocument stored;
        EXPECT_TRUE(stored.Open(TwUTF8Conv::Wide(copy.string()), false)) << copy;
        return stored;
    }

    // The entities whose records the last put carried.
    std::set<int> LastPutEntities() const
    {
        std::set<int> entities;
        for (const ardopeer::RecordedRequest& request : peer.Requests()) {
            if (!request.command || request.command->mCommandType != kPutDocument)
                continue;
            entities.clear();
            const tws__array* records = ardopeer::Params(request)->GetArray(1);
            for (int i = 0; records != nullptr && i < records->__sizeitem; ++i)
                if (const tws__array* record = records->GetArray(static_cast<uint64_t>(i)))
                    entities.insert(record->GetInt(0));
        }
        return entities;
    }

    std::string ModelLog() const
    {
        std::string text;
        if (!fs::exists(home / "ArdoLogs"))
            return text;
        for (const auto& entry : fs::directory_iterator(home / "ArdoLogs"))
            if (entry.path().filename().string().rfind("ArdoIDModelPlugin", 0) == 0)
                text += ardotest::ReadFile(entry.path());
        return text;
    }

    ardotest::TempDir dir{"engine-demo-shell"};
    fs::path publication = dir / "publication";
    fs::path home = dir / "home";
    ardodemo::DemoFacts demo;
    std::unique_ptr<ardopeer::EditorialContents> contents;
    std::unique_ptr<ardopeer::EditorialStore> store;
    ardopeer::EditorialSessions sessions;
    ardopeer::EditorialPeer peer{TwUTF8Conv::Wide((fs::create_directories(dir / "peer"), dir / "peer"))};
    ardopeer::EditorialLayoutService layout{dir / "results"};
};

TEST_F(EngineDemoShellTest, ANewDocumentFromTheDemoPublicationsTemplatePageReachesTheStore)
{
    StartServer();
    const int templateVersion = store->DocumentVersion(demo.document);

    ardotest::ShellProcess shell({"--serve"}, home.string(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(layout.WaitForEngine(60000)) << shell.Output();
    const ardopeer::EngineAnswer answer = layout.CreateDocumentPages(0, {{701, demo.document, 1, false}});
    shell.Interrupt();
    EXPECT_EQ(shell.Wait(), 0) << shell.Output();

    EXPECT_EQ(answer.status, SOAP_OK) << answer.fault;
    EXPECT_EQ(answer.runStatus, 3);
    EXPECT_EQ(answer.errorCode, 0) << TwUTF8Conv::Narrow(answer.errorText);
    // The document the engine built from the demo's page reached the store:
    // registered once under its new name with the page of the request, and
    // put back as its first version; the template is left as it was.
    EXPECT_EQ(peer.CountRequests(kRegisterDocument), 1u);
    int created = 0;
    for (int id = 1; id < 100000 && created == 0; ++id)
        if (id != demo.document && store->RegisteredPages(id) == std::vector<int>{701})
            created = id;
    ASSERT_NE(created, 0);
    EXPECT_EQ(store->RegisteredPages(created), std::vector<int>{701});
    EXPECT_EQ(store->DocumentVersion(created), 1);
    EXPECT_EQ(store->DocumentVersion(demo.document), templateVersion);
}

TEST_F(EngineDemoShellTest, ContentWithAnUnreadableInstructionFailsThePlacementAndIsReported)
{
    // This test's own entity: the demo's story with an instruction in its
    // body whose value is no number.
    ardotest::WriteFile(publication / "ei-650.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EI nodeid=\"1\" lastid=\"3\">"
                        "<TITLE nodeid=\"2\">New title</TITLE>"
                        "<P nodeid=\"3\" style=\"Body\">New <?TEXTINBOX many?>body</P></EI>\n");
    std::ofstream(publication / "contents.txt", std::ios::app)
        << "content|6|" << kUnreadableEntity << "|0|ei-650.xml|ei.xsd|Unreadable story\n";
    MarkPageDocument();
    StartServer();
    const int version = store->DocumentVersion(demo.document);
    const std::string storyContent = contents->Content(kEntity, demo.entity);

    const ardopeer::EngineAnswer answer = Place(kUnreadableEntity, demo.entity);

    // The server hears of the failure and why.
    EXPECT_EQ(answer.status, SOAP_OK) << answer.fault;
    EXPECT_TRUE(answer.hasReply);
    EXPECT_NE(answer.errorCode, 0);
    EXPECT_NE(answer.errorText.find(L"TEXTINBOX"), std::wstring::npos) << TwUTF8Conv::Narrow(answer.errorText);
    const std::string log = ModelLog();
    EXPECT_NE(log.find("The content of EI " + std::to_string(demo.entity) +
                       " was not updated: The text of node 3 cannot be read"),
              std::string::npos)
        << log;

    // The document was fetched, the content asked for, and the fetch undone:
    // no version cut short went back, and the story's content is the same.
    std::vector<int> sent;
    for (const ardopeer::RecordedRequest& request : peer.Requests()) {
        if (!request.command)
            continue;
        const int code = request.command->mCommandType;
        if (code == kGetDocuments || code == kUndoGetDocuments || code == kPutDocument)
            sent.push_back(code);
        else if (code == kGetSchemaAndContent && ardopeer::Params(request)->GetInt(1) == kUnreadableEntity)
            sent.push_back(code);
    }
    EXPECT_EQ(sent, (std::vector<int>{kGetDocuments, kGetSchemaAndContent, kUndoGetDocuments}));
    EXPECT_EQ(store->DocumentVersion(demo.document), version);
    EXPECT_EQ(contents->Content(kEntity, demo.entity), storyContent);
}

TEST_F(EngineDemoShellTest, AnExtraInsertionPointGetsAnEntityOfItsOwn)
{
    // This test's own fixture: the story's content ends with an insertion
    // point of the tide table's entity, and entity 651's with two of them.
    const auto story = [](const std::string& points) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EI nodeid=\"1\" lastid=\"3\">"
               "<TITLE nodeid=\"2\">Title</TITLE><P nodeid=\"3\" style=\"Body\">Body" + points + "</P></EI>\n";
    };
    const std::string point = "<?ArdoINSPOINT 1:602?>";
    ardotest::WriteFile(publication / "ei-601.xml", story(point));
    ardotest::WriteFile(publication / "ei-651.xml", story(point + point));
    std::ofstream(publication / "contents.txt", std::ios::app)
        << "content|6|" << kTwoTables << "|0|ei-651.xml|ei.xsd|Two tables\n";
    MarkPageDocument();
    StartServer();

    const int version = store->DocumentVersion(demo.document);
    const ardopeer::EngineAnswer answer = Place(kTwoTables, demo.entity);
    EXPECT_EQ(answer.errorCode, 0) << TwUTF8Conv::Narrow(answer.errorText) << ModelLog();

    // The second insertion point takes a copy of the tide table's frame with
    // a new entity (75, from the table's entity), whose content is fetched
    // (112) before the document goes back (180).
    std::vector<std::pair<int, int>> sent;  // (code, slot looked at)
    for (const ardopeer::RecordedRequest& request : peer.Requests()) {
        if (!request.command)
            continue;
        const int code = request.command->mCommandType;
        if (code == kCreateEI)
            sent.emplace_back(code, ardopeer::Params(request)->GetInt(9));
        else if (code == kGetSchemaAndContent && ardopeer::Params(request)->GetInt(1) >= kFirstNewEntity)
            sent.emplace_back(code, ardopeer::Params(request)->GetInt(1));
        else if (code == kPutDocument)
            sent.emplace_back(code, 0);
    }
    const std::vector<std::pair<int, int>> expected = {
        {kCreateEI, kTideEntity}, {kGetSchemaAndContent, kFirstNewEntity}, {kPutDocument, 0}};
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(store->EntityExists(kFirstNewEntity));
    ASSERT_EQ(store->DocumentVersion(demo.document), version + 1);

    // The document put back knows the new entity and holds its frame.
    const fs::path copy = dir / "put-back.indd";
    fs::copy_file(store->DocumentFile(demo.document), copy);
    OxTestDocument host;
    DLDocument page;
    ASSERT_TRUE(page.Open(TwUTF8Conv::Wide(copy.string()), false));
    EXPECT_EQ(page.GetEiLinkedId(kFirstNewEntity), kFirstNewEntity);
    std::vector<DLPageItem> frames;
    page.GetPageItemsOfEis({kFirstNewEntity}, frames, false, false);
    EXPECT_FALSE(frames.empty());
    // The story's insertion points: the table's, then the new entity's.
    IDataBase* db = page.GetUIDRef().GetDataBase();
    InterfacePtr<ITextModel> body(db, HostLayout::GetStoryOfFrame(db, UID(demo.bodyFrame)), IID_ITEXTMODEL);
    ASSERT_TRUE(body);
    InterfacePtr<IAttributeStrand> strand(body->QueryStrand(kCharAttrStrandBoss));
    ASSERT_TRUE(strand);
    std::vector<int32_t> points;
    for (int32_t at = 0; at < body->TotalLength(); ++at) {
        InterfacePtr<IArdoInsPointDataAttr> point(static_cast<IArdoInsPointDataAttr*>(
            strand->GetLocalOverrides(at).QueryByClassID(kArdoInsPointAttrBoss, IID_IARDOINSPOINTDATAATTR)));
        if (point)
            points.push_back(point->GetId());
    }
    EXPECT_EQ(points, (std::vector<int32_t>{kTideEntity, kFirstNewEntity}));
    page.CloseSilently();
}

// The answer came back from a command that did its work.
void ExpectDone(const ardopeer::EngineAnswer& answer, const char* what)
{
    EXPECT_EQ(answer.status, SOAP_OK) << what << ": " << answer.fault;
    EXPECT_TRUE(answer.hasReply) << what;
    EXPECT_EQ(answer.runStatus, 3) << what;
    EXPECT_EQ(answer.errorCode, 0) << what << ": " << TwUTF8Conv::Narrow(answer.errorText);
}

TEST_F(EngineDemoShellTest, EachLayoutServiceCommandDoesItsWorkOnTheDemoPublication)
{
    // This test's own entity, whose body the engine places in the story.
    ardotest::WriteFile(publication / "ei-652.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EI nodeid=\"1\" lastid=\"3\">"
                        "<TITLE nodeid=\"2\">Storm over</TITLE>"
                        "<P nodeid=\"3\" style=\"Body\">Ferries sail again from noon</P></EI>\n");
    std::ofstream(publication / "contents.txt", std::ios::app)
        << "content|6|" << kPlacedEntity << "|0|ei-652.xml|ei.xsd|Storm over\n";
    StartServer();
    int version = store->DocumentVersion(demo.document);
    OxTestDocument host;

    ardotest::ShellProcess shell({"--serve"}, home.string(), "C", false);
    ASSERT_TRUE(shell.Running());
    ASSERT_TRUE(layout.WaitForEngine(60000)) << shell.Output();

    // create: a new document from the demo's page, then a page more from
    // the demo's template, then one whose template is the document itself.
    ExpectDone(layout.CreateDocumentPages(0, {{701, demo.document, 1, false}}), "create");
    const int created = store->FindDocument(L"newdoc-1.indd");
    ASSERT_NE(created, 0);
    EXPECT_EQ(store->RegisteredPages(created), std::vector<int>{701});
    EXPECT_EQ(store->DocumentVersion(created), 1);
    ExpectDone(layout.CreateDocumentPages(created, {{702, demo.document, 2, false}}), "create into it");
    EXPECT_EQ(store->DocumentVersion(created), 2);
    const ardopeer::EngineAnswer self = layout.CreateDocumentPages(created, {{703, created, 3, false}});
    EXPECT_EQ(self.status, SOAP_OK) << self.fault;
    EXPECT_TRUE(self.errorCode != 0 || store->DocumentVersion(created) == 3) << TwUTF8Conv::Narrow(self.errorText);

    // apply: the template of page 101 applied again; a new version.
    ExpectDone(layout.ApplyDocumentPages({{101, demo.document, 1, true}}), "apply");
    EXPECT_EQ(store->DocumentVersion(demo.document), ++version);

    // pdf: the pages' PDFs, named by user, page and preset, with the version.
    ExpectDone(layout.MakePdf({101, 102}), "pdf");
    ASSERT_EQ(store->DocumentVersion(demo.document), ++version);
    std::vector<std::wstring> pdfs;
    for (const auto& [kind, name] : store->VersionFiles(demo.document, version))
        pdfs.push_back(name);
    std::sort(pdfs.begin(), pdfs.end());
    EXPECT_EQ(pdfs, (std::vector<std::wstring>{L"PDF_40_101.pdf", L"PDF_40_101OP_(P41).pdf", L"PDF_40_101OP_(P42).pdf",
                                               L"PDF_40_102.pdf", L"PDF_40_102OP_(P41).pdf"}));

    // docpdf: the document's PDF for the user; the document goes back
    // unchanged (no version).
    const ardopeer::EngineAnswer documentPdf = layout.MakeDocumentPdf(demo.document, kEngineUserId, L"none.ardoe");
    ExpectDone(documentPdf, "docpdf");
    ASSERT_FALSE(documentPdf.results.empty());
    EXPECT_EQ(documentPdf.results[0], "\"PDF_U40_D500.pdf\"");
    ASSERT_EQ(store->DocumentPreviews().size(), 1u);
    EXPECT_EQ(store->DocumentPreviews()[0].first, kEngineUserId);
    EXPECT_EQ(store->DocumentVersion(demo.document), version);

    // 282: the editor document of 500 reaches the server; 500 is unchanged.
    ExpectDone(layout.MakeRelatedEditor(demo.document), "282");
    const auto editors = contents->EditorDocuments();
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0].documentId, demo.document);
    ASSERT_FALSE(editors[0].package.empty());
    EXPECT_EQ(store->DocumentVersion(demo.document), version);

    // 285: that editor document merged back; the document goes back with
    // its entities' content.
    const fs::path editorFile = dir / "editor-500.ardoe";
    ardotest::WriteFile(editorFile, editors[0].package);
    store->PutDocument(editors[0].editorId, kEditorDocumentType, L"editor-500.ardoe", editorFile);
    ExpectDone(layout.MergeRelatedEditor(demo.document, L"editor-500.ardoe", kEngineUserId, false), "285");
    ASSERT_EQ(store->DocumentVersion(demo.document), ++version);
    EXPECT_EQ(LastPutEntities(), (std::set<int>{demo.entity, kTideEntity}));

    // 272: entity 652's content placed in the story's frames.
    ExpectDone(layout.PlaceEntities({{kPlacedEntity, demo.entity}}), "272");
    ASSERT_EQ(store->DocumentVersion(demo.document), ++version);
    EXPECT_EQ(LastPutEntities(), std::set<int>{demo.entity});
    const std::string placed =
        ardotest::ReadFile(store->DocumentFile(demo.document).parent_path() / ("ei-" + std::to_string(demo.entity) + ".xml"));
    EXPECT_NE(placed.find("Ferries sail again from noon"), std::string::npos) << placed;
    {
        DLDocument stored = OpenStored(demo.document, host);
        IDataBase* db = stored.GetUIDRef().GetDataBase();
        InterfacePtr<ITextModel> body(db, HostLayout::GetStoryOfFrame(db, UID(demo.bodyFrame)), IID_ITEXTMODEL);
        ASSERT_TRUE(body);
        EXPECT_NE(body->CopyRange(0, body->TotalLength()).find(L"Ferries sail again from noon"), std::wstring::npos);
        stored.CloseSilently();
    }

    // 293 with one document as source and target: the copies of its boxes
    // are in the version put back, each registered with the server as an
    // entity of its own (the story's own boxes stay as they were).
    const auto boxesByEntity = [&] {
        DLDocument stored = OpenStored(demo.document, host);
        std::vector<DLPageItem> items;
        stored.GetPageItems(items, false, false, false, false);
        std::map<int32_t, size_t> boxes;
        for (const DLPageItem& item : items)
            if (item.GetEiIdRaw() != 0)
                ++boxes[item.GetEiIdRaw()];
        stored.CloseSilently();
        return boxes;
    };
    const std::map<int32_t, size_t> before = boxesByEntity();
    ASSERT_GT(before.count(demo.entity), 0u);
    ExpectDone(layout.PasteBoxes(demo.document, demo.document, {demo.page}, 2), "293");
    ASSERT_EQ(store->DocumentVersion(demo.document), ++version);
    const std::map<int32_t, size_t> after = boxesByEntity();
    size_t copies = 0;
    for (const auto& [entity, count] : after) {
        if (before.count(entity) != 0)
            EXPECT_EQ(count, before.at(entity)) << "entity " << entity;
        else
            copies += count;
    }
    EXPECT_GE(copies, before.at(demo.entity));

    // More of the same, to twenty commands; every command's documents are
    // closed when it ends.
    int commands = 10;
    for (; commands < 20; commands += 2) {
        ExpectDone(layout.MakePdf({102}), "pdf again");
        ExpectDone(layout.ApplyDocumentPages({{102, demo.document, 2, true}}), "apply again");
    }
    version += 10;
    EXPECT_EQ(store->DocumentVersion(demo.document), version);

    shell.Interrupt();
    EXPECT_EQ(shell.Wait(), 0) << shell.Output();
    const std::string log = ModelLog();
    size_t done = 0;
    for (size_t at = log.find("documents open"); at != std::string::npos; at = log.find("documents open", at + 1)) {
        ++done;
        EXPECT_EQ(log.compare(at - 4, 4, "; 0 "), 0) << log.substr(log.rfind('\n', at) + 1, 80);
    }
    EXPECT_EQ(done, static_cast<size_t>(commands));

    // What went back holds no entity's check-out.
    for (const int document : {demo.document, created}) {
        DLDocument stored = OpenStored(document, host);
        std::set<int32_t> entities;
        stored.GetEiIds(entities);
        for (int32_t entity : entities)
            EXPECT_FALSE(stored.IsEiEditable(entity)) << document << ": " << entity;
        stored.CloseSilently();
    }
}

}  // namespace
