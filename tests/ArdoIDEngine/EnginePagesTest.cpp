// The engine's page commands: a document created from template pages (code
// 202) and templates, order and advertisements applied to pages (code 208),
// over the stand-in host with ArdoModel's implementations and the stand-in
// editorial server's store.

#include "ArdoEngineCommands.h"
#include "ArdoLoginData.h"
#include "ArdoModelRecords.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "DLDocument.h"
#include "DLPage.h"
#include "HostLayout.h"
#include "HostLayoutEdit.h"
#include "IDocument.h"
#include "ILayout.h"
#include "InterfacePtr.h"
#include "OxTestDocument.h"
#include "StoreServerEnvironment.h"
#include "TestSupport.h"
#include "TwException.h"
#include "TwFileUtils.h"
#include "TwLocalFolder.h"
#include "TwOxPageData.h"
#include "TwUTF8Conv.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace fs = boost::filesystem;

namespace {

constexpr int kRegisterDocument = 52;
constexpr int kPutDocument = 180;
constexpr int kTemplate = 70;       // pages left, right, left, right
constexpr int kPlainTemplate = 71;  // a styles document, no page document
constexpr int kDocument = 88;       // pages 345 and 346
constexpr int kPageA = 345;
constexpr int kPageB = 346;

// Nothing in the tests assigns this pointer; the environment registered below receives it and has
// to fill it before the first fixture is built, because the fixture's constructor already reaches
// the store through it without a null check.
ardopeer::StoreServer* gServer = nullptr;

ArdoServerCall::SessionIds Session()
{
    return {106, 5};
}

// The variable exists only so that its initializer registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(
    new ardopeer::StoreServerEnvironment(gServer, "tests/commonOx/fixtures/engine", "engine-pages", &Session));

const wchar_t* const kUser = L"engine";

// Fields left out of a braced list keep their defaults, so {701, kTemplate, 1} asks for order 1
// with neither template application nor advertisements. The last two flags matter to the apply
// tests; the create tests leave them false.
struct PageRecord {
    int page = 0;
    int templateId = 0;
    int order = 0;
    bool applyTemplate = false;
    bool placeAds = false;
};

// The template's id travels as the record's document id, and applyTemplate as its
// take-from-document flag. Rows and columns are the same for all records because no test varies
// them.
void Fill(SDApplyDocPage& record, const PageRecord& fields)
{
    record.SetPageId(fields.page);
    record.SetDocumentId(fields.templateId);
    record.SetPageOrder(fields.order);
    record.SetTakeFromDocument(fields.applyTemplate);
    record.SetPlaceAds(fields.placeAds);
    record.SetRows(4);
    record.SetColumns(2);
}

// An empty result means that nothing was thrown. Only TwSoapException is turned into text; an
// exception of another type passes through and fails the test by itself. The code check does not
// abort, so the text is still returned when the code differs.
std::wstring FailureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TwSoapException& error) {
        EXPECT_EQ(TwExceptionCode(error), SCErrInternal);
        const std::string* text = TwExceptionMessage(error);
        // The placeholder keeps a refusal without a message from looking like success, which is
        // the empty string.
        return text != nullptr ? TwUTF8Conv::Wide(*text) : std::wstring(L"(no text)");
    }
    return std::wstring();
}

// Where a command's refusal was thrown: "file (function)".
std::string ThrowPlaceOf(SoapCommandEng& command)
{
    try {
        command.Execute();
    } catch (const boost::exception& error) {
        // Boost hands back a null pointer when the exception carries no such information, as with
        // a plain throw instead of BOOST_THROW_EXCEPTION; the question marks then stand in and the
        // caller's search fails with a readable text.
        const char* const* file = boost::get_error_info<boost::throw_file>(error);
        const char* const* function = boost::get_error_info<boost::throw_function>(error);
        return std::string(file != nullptr ? *file : "?") + " (" + (function != nullptr ? *function : "?") + ")";
    }
    return "nothing thrown";
}

class EnginePagesTest : public testing::Test {
protected:
    EnginePagesTest()
    {
        // The login data is a singleton, so it is set again for each test. The name must be the
        // one TempFolder uses, or the tests would look for the new documents' files in another
        // user's folder.
        ArdoLoginData& login = ArdoLoginData::GetInstance();
        login.Connect();
        login.SetUserName(kUser);
        login.SetClientType(4);
        login.SetUserId(12);
        login.SetServerPref16(0);
        ServeTemplate();
    }
    ~EnginePagesTest() override
    {
        // Closes what a test left open, even one that ended early at an ASSERT. This body runs
        // before the members are destroyed, so the host and the folder with the served files still
        // exist while the documents close.
        std::vector<DLDocument> open;
        DLDocument::GetOpenDocumentsOfType(kTwDocTypePage, open);
        for (DLDocument& document : open)
            document.CloseSilently();
    }

    ardopeer::EditorialStore& Store() { return gServer->Store(); }
    ardopeer::EditorialPeer& Peer() { return gServer->Peer(); }

    // A page document of the host saved into the test folder, served by
    // the store under the id; `build` lays out its pages.
    void Serve(int id, int32_t type, const std::function<void(DLDocument&, IDataBase*)>& build)
    {
        const UIDRef made = fHost.Files()->NewDocument(PMString("Made"));
        DLDocument editorial(made);
        editorial.SetDocumentType(type);
        InterfacePtr<IPageSetupPrefs> setup(made, IID_IPAGESETUPPREFS);
        made.GetDataBase()->BeginTransaction();
        // Facing pages are switched on before build runs, since the tests depend on pages having a
        // left or right side. Changes to the host's database are made between BeginTransaction and
        // EndTransaction, here and in the builders.
        setup->SetFacingPages(true);
        made.GetDataBase()->EndTransaction();
        build(editorial, made.GetDataBase());
        editorial.SaveData();
        const std::string path = fFolder / ("served-" + std::to_string(id) + ".indd");
        EXPECT_TRUE(editorial.SaveAs(TwUTF8Conv::Wide(path)));
        editorial.Close();
        // The store starts the document at version 1, so a test that expects version 2 proves
        // exactly one put by the command.
        Store().PutDocument(id, 1, L"Doc-" + std::to_wstring(id) + L".indd", path);
    }

    // Template 70: four pages in one spread starting at number 2, so left,
    // right, left, right; their UIDs in order.
    void ServeTemplate()
    {
        Serve(kTemplate, kTwDocTypePage, [this](DLDocument& document, IDataBase* db) {
            InterfacePtr<ISectionList> sections(document.GetUIDRef(), IID_ISECTIONLIST);
            db->BeginTransaction();
            sections->SetSection({kInvalidUID, 2, ISectionList::kArabic, PMString(), false});
            db->EndTransaction();
            // The three pages are added to the spread of the page a new document already has,
            // which makes four pages numbered 2 to 5.
            const UID spread = document.GetPage(0).GetSpreadRef().GetUID();
            for (int i = 0; i < 3; ++i)
                HostLayout::AddPage(db, spread);
            fTemplatePages.clear();
            // Taken before the file is saved and closed. The UIDs stay valid as values, and the
            // first test compares them with those of the created document.
            for (int i = 0; i < 4; ++i)
                fTemplatePages.push_back(document.GetPage(i).GetUIDRef().GetUID());
        });
        Serve(kPlainTemplate, kTwDocTypeStyles, [](DLDocument&, IDataBase*) {});
    }

    // Document 88 with pages 345 (order 1) and 346 (order 2), open as the
    // user's page document.
    DLDocument OpenDocument()
    {
        // The page a new document starts with becomes 345 and the added one 346. Id and order are
        // written into the pages themselves, and the store gets matching page entries below, so
        // both sides agree before a command runs.
        Serve(kDocument, kTwDocTypePage, [](DLDocument& document, IDataBase* db) {
            HostLayout::AddPage(db, document.GetPage(0).GetSpreadRef().GetUID());
            TwOxPageData(document.GetPage(0).GetUIDRef()).SetPageId(kPageA);
            DLPage(document.GetPage(0)).SetOrder(1);
            TwOxPageData(document.GetPage(1).GetUIDRef()).SetPageId(kPageB);
            DLPage(document.GetPage(1)).SetOrder(2);
        });
        Store().PutPage(kPageA, 10, 1, kDocument);
        Store().PutPage(kPageB, 10, 2, kDocument);
        ArdoDocFromServer fetcher;
        fetcher.AddDocumentId(kDocument);
        fetcher.GetDocuments(false, false, false, false);
        DLDocument document(kDocument, kTwDocTypePage);
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns a document; callers get the document even when this check fails.
        EXPECT_TRUE(document.IsValid());
        return document;
    }

    // A create request: the document to extend (0: a new one), the pages,
    // the key pages and the order-zero rule.
    std::unique_ptr<SCCreateDocPages> CreateRequest(int documentId, const std::vector<PageRecord>& pages,
                                                    int firstKey = 0, int secondKey = 0, bool orderZero = false)
    {
        auto request = std::make_unique<SCCreateDocPages>();
        request->SetIntParam(0, documentId);
        // With no pages the loop adds nothing to parameter 1; this is how the tests produce the
        // refusal "Invalid data".
        for (const PageRecord& page : pages) {
            SDApplyDocPage record;
            Fill(record, page);
            request->AddRecordParam(1, record);
        }
        request->AppendIntParam(2, 901);
        // The values 12 and 3 come back as integer parameters 1 and 2 of the registration request,
        // where the first test checks them; change both places together.
        request->SetIntParam(3, 12);
        request->SetIntParam(4, 3);
        request->SetIntParam(5, firstKey);
        request->SetIntParam(6, secondKey);
        request->SetBoolParam(7, orderZero);
        return request;
    }

    std::unique_ptr<SCApplyDocPages> ApplyRequest(const std::vector<PageRecord>& pages, int firstKey = 0,
                                                  int secondKey = 0)
    {
        // The layout differs from the create request: records are parameter 0 and the key pages 2
        // and 3. There is no order-zero flag, so naming both key pages is enough to ask for that
        // rule.
        auto request = std::make_unique<SCApplyDocPages>();
        for (const PageRecord& page : pages) {
            SDApplyDocPage record;
            Fill(record, page);
            request->AddRecordParam(0, record);
        }
        request->SetIntParam(2, firstKey);
        request->SetIntParam(3, secondKey);
        return request;
    }

    // Runs the engine command over the request as the engine idle task
    // does: Execute, then the release, whatever happened.
    template <class Engine, class Request>
    std::wstring Run(Request& request)
    {
        // Engine comes first among the template parameters because callers must name it, while
        // Request is deduced from the argument.
        Engine command(request.GetRequest());
        // FailureOf catches the refusal, so the two calls below also run after a failed command
        // and its templates do not stay open for the next case.
        const std::wstring failure = FailureOf([&] { command.Execute(); });
        command.CloseDocuments();
        command.ReleaseDocuments();
        return failure;
    }

    // The result points into the vector passed in, so that vector must outlive it. Tests that read
    // a found request keep Peer().Requests() in a local first; a temporary will do only where just
    // the size is used. Entries without a parsed command are skipped.
    std::vector<const ardopeer::RecordedRequest*> Sent(const std::vector<ardopeer::RecordedRequest>& requests,
                                                       int code) const
    {
        std::vector<const ardopeer::RecordedRequest*> found;
        for (const ardopeer::RecordedRequest& request : requests)
            if (request.command && request.command->mCommandType == code)
                found.push_back(&request);
        return found;
    }

    static fs::path TempFolder() { return TwWidePath(TwGetLocalFolder(kUser)) / L"Temp"; }

    // The one open page document that is not document 88.
    static DLDocument CreatedDocument()
    {
        // Returns the first match, or an invalid document when there is none. A test that creates
        // several documents must therefore close each one before creating the next, or it could
        // get the earlier one back.
        std::vector<DLDocument> open;
        DLDocument::GetOpenDocumentsOfType(kTwDocTypePage, open);
        for (DLDocument& document : open)
            if (document.GetDocumentId() != kDocument)
                return document;
        return DLDocument();
    }

    // The document's pages as (server id, order), in page order.
    static std::vector<std::pair<int, int>> IdsAndOrders(const DLDocument& document)
    {
        std::vector<DLPage> pages;
        document.GetPages(pages);
        std::vector<std::pair<int, int>> result;
        for (const DLPage& page : pages)
            result.emplace_back(page.GetId(), page.GetOrder());
        return result;
    }

    // Declared first, so the host is built before the other members and destroyed after them.
    OxTestDocument fHost;
    ardotest::TempDir fFolder{"engine-pages"};
    std::vector<UID> fTemplatePages;
};

TEST_F(EnginePagesTest, ANewDocumentTakesTheTemplatePagesOfTheRecordsSidesUnderTheNextFreeName)
{
    // Orders 1, 2, 3 want right, left, right: the first left page goes.
    auto request = CreateRequest(0, {{701, kTemplate, 1}, {702, kTemplate, 2}, {703, kTemplate, 3}});
    Peer().ClearRequests();
    ASSERT_EQ(Run<SCCreateDocPagesEng>(*request), L"");

    DLDocument created = CreatedDocument();
    ASSERT_TRUE(created.IsValid());
    EXPECT_EQ(IdsAndOrders(created), (std::vector<std::pair<int, int>>{{701, 1}, {702, 2}, {703, 3}}));
    std::vector<DLPage> pages;
    created.GetPages(pages);
    std::vector<UID> uids;
    for (const DLPage& page : pages) {
        uids.push_back(page.GetUIDRef().GetUID());
        EXPECT_TRUE(page.IsOrderApplied());
    }
    // The UIDs are those of template pages two to four: the new document keeps the template's own
    // pages and drops the unwanted one, instead of receiving copies.
    EXPECT_EQ(uids, (std::vector<UID>{fTemplatePages[1], fTemplatePages[2], fTemplatePages[3]}));

    // Registered under the new name with the request's values, then put
    // back once; the temporary file is gone.
    const auto requests = Peer().Requests();
    const auto registered = Sent(requests, kRegisterDocument);
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0]->command->mParams->GetString(6), L"newdoc-1.indd");
    EXPECT_EQ(registered[0]->command->mParams->GetInt(1), 12);
    EXPECT_EQ(registered[0]->command->mParams->GetInt(2), 3);
    EXPECT_EQ(Sent(requests, kPutDocument).size(), 1u);
    // One put brings a newly registered document to version 1, whereas document 88, served as
    // version 1, reaches 2 after its single put.
    EXPECT_EQ(Store().DocumentVersion(created.GetDocumentId()), 1);
    EXPECT_FALSE(fs::exists(TempFolder() / "newdoc-1.indd"));
    // The templates were closed.
    EXPECT_FALSE(DLDocument(kTemplate, kTwDocTypePage).IsValid());

    // A file of the next name is left alone: the next free number.
    created.CloseSilently();
    ardotest::WriteFile((TempFolder() / "newdoc-2.indd").string(), "mine");
    Peer().ClearRequests();
    auto again = CreateRequest(0, {{711, kTemplate, 2}});
    ASSERT_EQ(Run<SCCreateDocPagesEng>(*again), L"");
    const auto secondRequests = Peer().Requests();
    const auto second = Sent(secondRequests, kRegisterDocument);
    ASSERT_EQ(second.size(), 1u);
    // Number 1 is not used again although newdoc-1.indd has gone from the folder, and 2 is taken
    // by the file written above, so the name gets 3.
    EXPECT_EQ(second[0]->command->mParams->GetString(6), L"newdoc-3.indd");
    EXPECT_EQ(ardotest::ReadFile((TempFolder() / "newdoc-2.indd").string()), "mine");
    // Order 2 wants a left page: the first page is kept, the rest go.
    EXPECT_EQ(IdsAndOrders(CreatedDocument()), (std::vector<std::pair<int, int>>{{711, 2}}));
}

TEST_F(EnginePagesTest, TheSecondKeyPageTakesOrderZeroOnlyWhenBothKeyPagesAreListed)
{
    struct Case {
        int firstKey;
        int secondKey;
        bool rule;
        std::vector<std::pair<int, int>> expected;  // sorted by order
    };
    // In the first case 702 is the second key page and both are listed, so it takes order 0 and
    // sorts ahead of 701. In the second, 799 is not among the records, so the requested orders
    // stand. In the third both are listed but the request's flag is off.
    const Case cases[] = {
        {701, 702, true, {{702, 0}, {701, 1}}},
        {701, 799, true, {{701, 1}, {702, 2}}},
        {701, 702, false, {{701, 1}, {702, 2}}},
    };
    for (const Case& c : cases) {
        auto request = CreateRequest(0, {{701, kTemplate, 1}, {702, kTemplate, 2}}, c.firstKey, c.secondKey, c.rule);
        ASSERT_EQ(Run<SCCreateDocPagesEng>(*request), L"") << c.secondKey << c.rule;
        DLDocument created = CreatedDocument();
        EXPECT_EQ(IdsAndOrders(created), c.expected) << c.secondKey << c.rule;
        // Closed before the next round so that CreatedDocument finds that round's document.
        created.CloseSilently();
    }
}

TEST_F(EnginePagesTest, PagesAddedToAnOpenDocumentAreCopiedFromTheirTemplateAndPutOnce)
{
    DLDocument document = OpenDocument();
    Peer().ClearRequests();
    // 345 exists and is left as it is; 347 and 348 (orders 3, 4: right,
    // left) come from the template's second and third pages.
    auto request = CreateRequest(kDocument, {{kPageA, kTemplate, 1}, {347, kTemplate, 3}, {348, kTemplate, 4}});
    ASSERT_EQ(Run<SCCreateDocPagesEng>(*request), L"");
    // Page 346 is not named in the request and still stays: creation only adds the ids the
    // document lacks.
    EXPECT_EQ(IdsAndOrders(document), (std::vector<std::pair<int, int>>{{kPageA, 1}, {kPageB, 2}, {347, 3}, {348, 4}}));
    const auto requests = Peer().Requests();
    EXPECT_EQ(Sent(requests, kRegisterDocument).size(), 0u);
    EXPECT_EQ(Sent(requests, kPutDocument).size(), 1u);
    EXPECT_EQ(Store().DocumentVersion(kDocument), 2);
}

TEST_F(EnginePagesTest, FailuresOfTheCreationNameWhatIsMissing)
{
    DLDocument document = OpenDocument();
    struct Case {
        const char* name;
        int documentId;
        std::vector<PageRecord> pages;
        std::wstring text;
    };
    // The same unusable template gives two texts: with document 88 as the target the page is what
    // is missing, while with id 0 there is no document to start from.
    const Case cases[] = {
        {"no records", 0, {}, L"Invalid data"},
        // A template that is no page document is not open: the page is
        // never made.
        {"template not open", kDocument, {{360, kPlainTemplate, 1}}, L"Page not found"},
        {"new from a template that is not open", 0, {{360, kPlainTemplate, 1}}, L"Invalid document"},
    };
    for (const Case& c : cases) {
        auto request = CreateRequest(c.documentId, c.pages);
        EXPECT_EQ(Run<SCCreateDocPagesEng>(*request), c.text) << c.name;
    }
    // Checked after all the cases, so none of the refusals may have added or reordered a page of
    // the open document.
    EXPECT_EQ(IdsAndOrders(document), (std::vector<std::pair<int, int>>{{kPageA, 1}, {kPageB, 2}}));
    // A refusal names the command's own check, not a helper they share.
    auto empty = CreateRequest(0, {});
    SCCreateDocPagesEng create(empty->GetRequest());
    const std::string created = ThrowPlaceOf(create);
    // The searched text joins the end of the file path to the function signature as GCC and Clang
    // spell it. Moving the check into a helper, or changing the signature of Execute, changes the
    // recorded place and fails this test.
    EXPECT_NE(created.find("SCCreateDocPagesEng.cpp (virtual void SCCreateDocPagesEng::Execute()"), std::string::npos)
        << created;
    auto none = ApplyRequest({});
    SCApplyDocPagesEng apply(none->GetRequest());
    const std::string applied = ThrowPlaceOf(apply);
    EXPECT_NE(applied.find("SCApplyDocPagesEng.cpp (virtual void SCApplyDocPagesEng::Execute()"), std::string::npos)
        << applied;
}

TEST_F(EnginePagesTest, ATemplateWithoutAPageOfTheWantedSideIsRefused)
{
    // Template 72: a single right-hand page; order 2 wants a left-hand one.
    Serve(72, kTwDocTypePage, [](DLDocument&, IDataBase*) {});
    DLDocument document = OpenDocument();
    auto request = CreateRequest(kDocument, {{370, 72, 2}});
    // The comparison is case-sensitive: this command's text starts with a small letter, the apply
    // command's similar one with a capital.
    EXPECT_EQ(Run<SCCreateDocPagesEng>(*request), L"template page not found");
    EXPECT_EQ(IdsAndOrders(document), (std::vector<std::pair<int, int>>{{kPageA, 1}, {kPageB, 2}}));
}

TEST_F(EnginePagesTest, AppliedOrdersSortTheDocumentOnceAndPutItBackOnce)
{
    DLDocument document = OpenDocument();
    Peer().ClearRequests();
    // Both pages take the template and swap their orders; 346 is the
    // second key page with both listed: order 0.
    auto request = ApplyRequest({{kPageA, kTemplate, 3, true}, {kPageB, kTemplate, 2, true, true}}, kPageA, kPageB);
    ASSERT_EQ(Run<SCApplyDocPagesEng>(*request), L"");
    // Page 346 asked for order 2 but gets 0 by the key page rule, and 345 takes its 3, so 346 now
    // comes first in the document.
    EXPECT_EQ(IdsAndOrders(document), (std::vector<std::pair<int, int>>{{kPageB, 0}, {kPageA, 3}}));
    std::vector<DLPage> pages;
    document.GetPages(pages);
    for (const DLPage& page : pages) {
        EXPECT_TRUE(page.IsTemplateApplied());
        EXPECT_TRUE(page.IsOrderApplied());
    }
    // After the sort index 0 is page 346, the only record that asked for advertisements.
    EXPECT_TRUE(pages[0].IsAdvertisingPlaced());
    EXPECT_FALSE(pages[1].IsAdvertisingPlaced());
    EXPECT_EQ(Sent(Peer().Requests(), kPutDocument).size(), 1u);
    EXPECT_EQ(Store().DocumentVersion(kDocument), 2);
    EXPECT_FALSE(DLDocument(kTemplate, kTwDocTypePage).IsValid());
}

TEST_F(EnginePagesTest, WithoutANamedTemplateNoOrderIsAppliedButAdvertisementsAre)
{
    DLDocument document = OpenDocument();
    Peer().ClearRequests();
    auto request = ApplyRequest({{kPageA, 0, 5, true, true}});
    ASSERT_EQ(Run<SCApplyDocPagesEng>(*request), L"");
    // The record asks for order 5 with its apply flag set, but template id 0 names no template, so
    // page 345 keeps order 1. The advertisements alone still cause one put.
    EXPECT_EQ(IdsAndOrders(document), (std::vector<std::pair<int, int>>{{kPageA, 1}, {kPageB, 2}}));
    std::vector<DLPage> pages;
    document.GetPages(pages);
    EXPECT_FALSE(pages[0].IsOrderApplied());
    EXPECT_TRUE(pages[0].IsAdvertisingPlaced());
    EXPECT_EQ(Sent(Peer().Requests(), kPutDocument).size(), 1u);
}

TEST_F(EnginePagesTest, FailuresOfTheApplicationNameWhatIsMissing)
{
    // Template 73 has lost its only spread: no page to take.
    Serve(73, kTwDocTypePage, [](DLDocument& template73, IDataBase* db) {
        InterfacePtr<ISpreadList> spreads(template73.GetUIDRef(), IID_ISPREADLIST);
        InterfacePtr<IPageList> pages(template73.GetUIDRef(), IID_IPAGELIST);
        db->BeginTransaction();
        // The page leaves the page list before its spread leaves the spread list, both within one
        // transaction, so the document is served with neither.
        pages->Remove(pages->GetNth(0));
        spreads->Remove(spreads->GetNth(0));
        db->EndTransaction();
    });
    DLDocument document = OpenDocument();
    struct Case {
        const char* name;
        std::vector<PageRecord> pages;
        std::wstring text;
    };
    // Page 999 is refused both when a template is to be applied and when only advertisements are
    // wanted. The last two cases tell apart a template that is not open as a page document from
    // one that is open but has no page.
    const Case cases[] = {
        {"no records", {}, L"Invalid data"},
        {"page of no open document", {{999, kTemplate, 1, true}}, L"Page not found"},
        {"advertisements on a missing page", {{999, 0, 0, false, true}}, L"Page not found"},
        {"template not open", {{kPageA, kPlainTemplate, 1, true}}, L"Document page not found"},
        {"template without pages", {{kPageA, 73, 1, true}}, L"Template page not found"},
    };
    for (const Case& c : cases) {
        auto request = ApplyRequest(c.pages);
        EXPECT_EQ(Run<SCApplyDocPagesEng>(*request), c.text) << c.name;
    }
    EXPECT_EQ(IdsAndOrders(document), (std::vector<std::pair<int, int>>{{kPageA, 1}, {kPageB, 2}}));
}

}  // namespace
