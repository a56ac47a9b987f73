// The context-menu actions of entities, template documents and libraries,
// reached through the item displays as ArdoUI installs them, against the
// stand-in editorial server's store over SOAP and the stand-in host with
// ArdoModel's implementations: which entries each selection enables, and
// what the library, template and entity entries do on the server, in the
// repository and in the front document.

#include "ArdoErrorManager.h"
#include "ArdoItemDisplay.h"
#include "ArdoItemMenuActions.h"
#include "ArdoItemTypes.h"
#include "ArdoLibrary.h"
#include "ArdoLoginData.h"
#include "ArdoPrivileges.h"
#include "CTwDLTagIterator.h"
#include "DLActionHelpers.h"
#include "DLDocument.h"
#include "DLRepositorioLocal.h"
#include "EditorialStore.h"
#include "HostUtils.h"
#include "IDocument.h"
#include "IArdoTagUtils.h"
#include "ILibrary.h"
#include "ITextModel.h"
#include "ITwDLDataTagTextAttr.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "OxPageItem.h"
#include "OxTestDocument.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwLocalFolder.h"
#include "TwItemsList.h"
#include "TwOxHostUtils.h"
#include "TwOxItemData.h"
#include "TwUTF8Conv.h"

#include <gtest/gtest.h>

#include <xercesc/util/PlatformUtils.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace itemstest;

constexpr int kUser = 4730;
constexpr int kTemplateCe = 5;
constexpr int kCheckOut = 48;
constexpr int kGetPagesToCheckout = 133;
constexpr int kCheckinLibraries = 161;
constexpr int kDeleteLibraries = 162;
constexpr int kSetProperty = 171;

struct Report {
    int code;
    std::wstring message;
};
std::vector<Report> gReports;

bool Present(int code, const std::wstring& message, const std::vector<ArdoErrorInfo>&)
{
    gReports.push_back({code, message});
    return true;
}

class ItemMenuActions : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        xercesc::XMLPlatformUtils::Initialize();
        fHost = std::make_unique<OxTestDocument>();
        ArdoLoginData::GetInstance().Connect();
        sessiontest::Sessions().AddUser({kUser, L"lucia", L"secret", L"Lucia Gil"});
        const fs::path fixture = fFixture.Path();
        const UIDRef page = fHost->Files()->NewDocument(PMString("Template"));
        ASSERT_EQ(kSuccess, fHost->Files()->SaveAs(page, fixture / "template.indd"));
        DLDocument(page).Close();
        for (const char* name : {"adverts.indl", "maps.indl", "logos.indl"}) {
            UIDRef library;
            ASSERT_EQ(kSuccess, Utils<ILibraryUtils>()->CreateLibrary(
                                    IDFile(TwUTF8Conv::Wide((fixture / name).string())), &library));
            OxLibrary(library).Close();
        }
        // Template document 70 has pages 702 (number 1) and 701 (number 2).
        ardotest::WriteFile((fixture / "store.txt").string(),
                            "publication|1|Harbour Times\nissue|1|1|Monday\n"
                            "document|70|1|Template.indd|template.indd\n"
                            "page|701|1|2|70\npage|702|1|1|70\n"
                            "entity|601|701|Body\nentity|602|702|Caption\n"
                            "library|40|Adverts(40).indl|adverts.indl\nlibrary|41|Maps(41).indl|maps.indl\n"
                            "library|42|Logos(42).indl|logos.indl\n");
        fStore = std::make_unique<ardopeer::EditorialStore>(fixture, fixture / "work");
        fStore->Install(sessiontest::Peer());
        ASSERT_NE(sessiontest::LogIn(kUser), 0);
        ArdoLoginData::GetInstance().SetUserName(L"lucia");

        DLUIPrompts prompts;
        prompts.askYesNo = [this](int, const std::wstring&, const std::wstring& text) {
            questions.push_back(text);
            return answer;
        };
        prompts.showMessage = [this](int, const std::wstring&, const std::wstring& text) {
            messages.push_back(text);
        };
        prompts.askText = [this](int, const std::wstring&, const std::wstring& text, std::wstring& value) {
            questions.push_back(text + L" [" + value + L"]");
            value = typed;
            return answer;
        };
        SetDLUIPrompts(prompts);
        DLInstallOrderUISteps(true);
        gReports.clear();
        ArdoErrorManager::SetPresenter(&Present);
        ArdoItemDisplay::SetMenuRunner([this](const juce::PopupMenu& menu) {
            shown.clear();
            for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
                shown.push_back(it.getItem().isSeparator ? '-' : (it.getItem().isEnabled ? '1' : '0'));
            return choice;
        });
        ArdoInstallItemMenuActions();
        sessiontest::Peer().ClearRequests();
    }

    void TearDown() override
    {
        ArdoRemoveItemMenuActions();
        ArdoItemDisplay::SetMenuRunner(nullptr);
        ArdoErrorManager::SetPresenter(nullptr);
        SetDLUIPrompts({});
        DLInstallOrderUISteps(false);
        fStore.reset();
        ArdoLoginData::GetInstance().Disconnect();
        fHost.reset();
        JuceTest::TearDown();
    }

    // Global privileges (group 0) and those of the template CE; the first
    // grant of a session holds for it.
    void Grant(const std::vector<int>& global, const std::vector<int>& inCe = {})
    {
        ardopeer::PeerPrivilegeGroup everywhere;
        for (int privilege : global)
            everywhere.privileges.emplace_back(privilege, 1);
        ardopeer::PeerPrivilegeGroup ce;
        ce.groupId = kTemplateCe;
        for (int privilege : inCe)
            ce.privileges.emplace_back(privilege, 1);
        sessiontest::Sessions().SetPrivileges(kUser, {everywhere, ce}, {});
        ArdoPrivileges::GetInstance().Refresh();
        sessiontest::Peer().ClearRequests();
    }

    static Held Ei(int id, const wchar_t* name)
    {
        return Take(itemstest::Record(6, id, {{8, Text(name)}, {11, Int(kTemplateCe)}}));
    }
    static Held Library(int id) { return Take(itemstest::Record(8, id, {{5, Text(L"Library")}})); }
    static Held Template(int id) { return Take(itemstest::Record(7, id, {{5, Text(L"Template.indd")}})); }

    // The enabled flags of the menu the type's display shows for the items
    // ('-' a separator), empty when it shows none.
    std::string Menu(int type, const std::vector<ArdoItem*>& items)
    {
        shown.clear();
        ArdoItemDisplay::GetDisplay(type)->ShowContextMenu(items);
        return shown;
    }
    void Run(int type, int entry, const std::vector<ArdoItem*>& items)
    {
        ArdoItemDisplay::GetDisplay(type)->RunMenuCommand(entry, items, 0);
    }

    std::vector<int> Commands() const
    {
        std::vector<int> commands;
        for (const ardopeer::RecordedRequest& request : sessiontest::Peer().Requests())
            if (request.command)
                commands.push_back(request.command->mCommandType);
        return commands;
    }
    std::vector<ardopeer::RecordedRequest> Requests(int command) const
    {
        std::vector<ardopeer::RecordedRequest> found;
        for (const ardopeer::RecordedRequest& request : sessiontest::Peer().Requests())
            if (request.command && request.command->mCommandType == command)
                found.push_back(request);
        return found;
    }

    fs::path Repository() const { return fs::path(TwUTF8Conv::Narrow(TwGetLocalFolder(L"lucia"))); }
    static bool IsOpen(int libraryId, int kind = ArdoLibrary::kEditable)
    {
        return ArdoLibrary(libraryId, kind).GetUIDRef() != UIDRef::gNull;
    }
    static fs::path FileOf(int libraryId, int kind)
    {
        std::wstring path;
        ArdoLibrary(libraryId, kind).GetFilePath(path);
        return TwUTF8Conv::Narrow(path);
    }
    // The front document with the entities' entries (both editing flags as
    // given).
    DLDocument Front(std::initializer_list<std::pair<int, bool>> eis)
    {
        DLDocument document;
        EXPECT_TRUE(document.AttachToFrontDocument());
        for (const auto& [id, editable] : eis)
            document.SetEiInfo(id, 0, 701, editable, editable);
        return document;
    }

    std::vector<std::wstring> questions;
    std::vector<std::wstring> messages;
    int answer = 1;
    std::wstring typed;
    std::string shown;
    int choice = 0;  // the entry the menus answer

    ardotest::TempDir fFixture{"item-menus"};
    std::unique_ptr<OxTestDocument> fHost;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
};

}  // namespace

// What each selection enables, by the front document, the entities'
// editing flags, the privileges (the entity's in its CE) and the open
// libraries; the other types show no menu.
TEST_F(ItemMenuActions, EntriesAreEnabledByDocumentPrivilegesAndOpenLibraries)
{
    Grant({10, 1088, 1092}, {50});
    Held body = Ei(601, L"Body");
    Held caption = Ei(602, L"Caption");
    Held elsewhere = Take(itemstest::Record(6, 603, {{8, Text(L"Other")}, {11, Int(kTemplateCe + 1)}}));
    Held adverts = Library(40);
    Held maps = Library(41);
    Held issue = Take(itemstest::Record(3, 1));

    // No front document: "Remove" and "Rename" are disabled.
    DLDocument(fHost->document).Close();
    EXPECT_EQ(Menu(6, {body.get()}), "00");

    fHost->Files()->NewDocument(PMString("Front"));
    Front({{601, true}, {602, true}, {603, true}, {604, false}});
    struct Case {
        const char* name;
        int type;
        std::vector<ArdoItem*> selection;
        std::string expected;
    };
    Held notEditable = Ei(604, L"Locked");
    Held unknown = Ei(605, L"Unknown");
    const Case cases[] = {
        {"one editable entity", 6, {body.get()}, "11"},
        {"two entities: no rename", 6, {body.get(), caption.get()}, "10"},
        {"remove needs the privilege in the entity's CE", 6, {elsewhere.get()}, "01"},
        {"an entity not editable in the document", 6, {body.get(), notEditable.get()}, "00"},
        {"an entity the document does not hold", 6, {unknown.get()}, "00"},
        {"no library open", 8, {adverts.get(), maps.get()}, "100-00-1"},
        {"template documents", 7, {Template(70).get()}, "10"},
        {"issues have no menu", 3, {issue.get()}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Menu(c.type, c.selection), c.expected) << c.name;

    // One library of the selection open: undo and both check-ins too; so
    // does a copy opened read-only.
    Run(8, ArdoMenuActionLibrary::kCheckOut, {maps.get()});
    ASSERT_TRUE(IsOpen(41));
    EXPECT_EQ(Menu(8, {adverts.get(), maps.get()}), "101-11-1");
    Run(8, ArdoMenuActionLibrary::kCheckOutReadOnly, {adverts.get()});
    ASSERT_TRUE(IsOpen(40, ArdoLibrary::kReadOnly));
    EXPECT_EQ(Menu(8, {adverts.get()}), "101-11-1");
    EXPECT_TRUE(gReports.empty());
}

// Check-in of a library that is not open: error 9 with its id, nothing
// sent. "Check in" closes the library, keeps a copy in the repository's
// copies and deletes the file; "Check in version" leaves it open and
// checked out, for a check-in later.
TEST_F(ItemMenuActions, LibraryCheckInUploadsAndClosesOrKeepsItOpen)
{
    Held twelve = Library(12);
    Run(8, ArdoMenuActionLibrary::kCheckIn, {twelve.get()});
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].code, 9);
    EXPECT_NE(gReports[0].message.find(L"Library Id 12"), std::wstring::npos) << gReports[0].message;
    EXPECT_TRUE(Commands().empty());

    Held adverts = Library(40);
    Held maps = Library(41);
    Run(8, ArdoMenuActionLibrary::kCheckOut, {adverts.get(), maps.get()});
    ASSERT_TRUE(IsOpen(40));
    ASSERT_TRUE(IsOpen(41));
    // The server names each file after its version.
    const fs::path advertsFile = Repository() / "Libraries/40/Adverts-V1.indl";
    ASSERT_TRUE(fs::exists(advertsFile));
    sessiontest::Peer().ClearRequests();

    Run(8, ArdoMenuActionLibrary::kCheckIn, {adverts.get()});
    EXPECT_FALSE(IsOpen(40));
    EXPECT_FALSE(fs::exists(advertsFile));
    EXPECT_TRUE(fs::exists(Repository() / "Copias/Libraries/40/Adverts-V1.indl"));
    ASSERT_EQ(Requests(kCheckinLibraries).size(), 1u);
    EXPECT_FALSE(Requests(kCheckinLibraries)[0].command->mParams->GetBool(2));
    EXPECT_EQ(fStore->LibraryHolder(40), 0);
    EXPECT_EQ(fStore->LibraryVersion(40), 1);

    Run(8, ArdoMenuActionLibrary::kCheckInVersion, {maps.get()});
    EXPECT_TRUE(IsOpen(41));
    EXPECT_TRUE(fs::exists(Repository() / "Libraries/41/Maps-V1.indl"));
    ASSERT_EQ(Requests(kCheckinLibraries).size(), 2u);
    EXPECT_TRUE(Requests(kCheckinLibraries)[1].command->mParams->GetBool(2));
    EXPECT_EQ(fStore->LibraryVersion(41), 2);
    EXPECT_EQ(fStore->LibraryHolder(41), kUser) << "the new version stays checked out, open for editing";
    // Then "Check in" takes it back in.
    Run(8, ArdoMenuActionLibrary::kCheckIn, {maps.get()});
    EXPECT_FALSE(IsOpen(41));
    EXPECT_EQ(fStore->LibraryHolder(41), 0);
    EXPECT_EQ(fStore->LibraryVersion(41), 2);
    EXPECT_EQ(gReports.size(), 1u);  // the error 9 only
}

// With one version to keep (the server's preference), a check-in removes
// the library's older local versions: the copy of version 1 goes once
// version 2 has been checked out and in; a file that is no version stays.
TEST_F(ItemMenuActions, LibraryCheckInRemovesOlderLocalVersions)
{
    ArdoLoginData::GetInstance().SetServerPref36(1);
    Held maps = Library(41);
    Run(8, ArdoMenuActionLibrary::kCheckOut, {maps.get()});
    Run(8, ArdoMenuActionLibrary::kCheckInVersion, {maps.get()});  // the server's version 2
    ASSERT_EQ(fStore->LibraryVersion(41), 2);
    ArdoLibrary(41, ArdoLibrary::kEditable).Close();
    ardotest::WriteFile((Repository() / "Copias/Libraries/41/Maps notes.indl").string(), "notes");
    EXPECT_EQ(ardotest::ListFolder((Repository() / "Copias/Libraries/41").string()),
              (std::vector<std::string>{"Maps notes.indl", "Maps-V1.indl"}));

    Run(8, ArdoMenuActionLibrary::kCheckOut, {maps.get()});
    ASSERT_TRUE(fs::exists(Repository() / "Libraries/41/Maps-V2.indl"));
    Run(8, ArdoMenuActionLibrary::kCheckIn, {maps.get()});
    ArdoLoginData::GetInstance().SetServerPref36(0);
    EXPECT_EQ(ardotest::ListFolder((Repository() / "Copias/Libraries/41").string()),
              (std::vector<std::string>{"Maps notes.indl", "Maps-V2.indl"}));
    // The checked-in file went; the one version left in the open folder stays.
    EXPECT_EQ(ardotest::ListFolder((Repository() / "Libraries/41").string()),
              std::vector<std::string>{"Maps-V1.indl"});
    EXPECT_TRUE(gReports.empty()) << (gReports.empty() ? std::string() : TwUTF8Conv::Narrow(gReports[0].message));
}

// Undo sends one command for the selection and closes the open ones,
// deleting their files, a read-only copy as well; a refused undo leaves
// them open.
TEST_F(ItemMenuActions, UndoCheckOutClosesTheLibrariesWhenTheServerAgrees)
{
    Held adverts = Library(40);
    Held maps = Library(41);
    Run(8, ArdoMenuActionLibrary::kCheckOut, {adverts.get()});
    ASSERT_TRUE(IsOpen(40));
    sessiontest::Peer().ClearRequests();

    // Library 41 is not checked out: the server refuses, nothing closes.
    Run(8, ArdoMenuActionLibrary::kUndoCheckOut, {adverts.get(), maps.get()});
    EXPECT_TRUE(IsOpen(40));
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].code, ardopeer::EditorialStore::kNotCheckedOut);

    const fs::path advertsFile = FileOf(40, ArdoLibrary::kEditable);
    ASSERT_TRUE(fs::exists(advertsFile));
    Run(8, ArdoMenuActionLibrary::kUndoCheckOut, {adverts.get()});
    EXPECT_FALSE(IsOpen(40));
    EXPECT_FALSE(fs::exists(advertsFile));
    const auto undo = Requests(kCheckinLibraries);
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(undo[0].command->mParams->GetArray(0)->__sizeitem, 2);
    EXPECT_TRUE(undo[1].command->mParams->GetBool(1));
    EXPECT_EQ(fStore->LibraryHolder(40), 0);

    Run(8, ArdoMenuActionLibrary::kCheckOutReadOnly, {maps.get()});
    const fs::path mapsFile = FileOf(41, ArdoLibrary::kReadOnly);
    ASSERT_TRUE(fs::exists(mapsFile));
    Run(8, ArdoMenuActionLibrary::kUndoCheckOut, {maps.get()});
    EXPECT_FALSE(IsOpen(41, ArdoLibrary::kReadOnly));
    EXPECT_FALSE(fs::exists(mapsFile));
    EXPECT_EQ(gReports.size(), 1u) << "the first refusal only";
}

// One confirmation, then one delete command per library (a library
// selected twice once); a "No" sends nothing.
TEST_F(ItemMenuActions, DeleteAsksOnceAndSendsOneCommandPerLibrary)
{
    Held adverts = Library(40);
    Held maps = Library(41);
    Held logos = Library(42);
    answer = 2;
    Run(8, ArdoMenuActionLibrary::kDelete, {adverts.get(), maps.get(), logos.get()});
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(Commands().empty());

    answer = 1;
    Run(8, ArdoMenuActionLibrary::kCheckOut, {maps.get()});
    ASSERT_TRUE(IsOpen(41));
    sessiontest::Peer().ClearRequests();
    Run(8, ArdoMenuActionLibrary::kDelete, {adverts.get(), maps.get(), logos.get(), maps.get()});
    EXPECT_EQ(questions, (std::vector<std::wstring>(2, L"Are you sure you want to delete all selected libraries.")));
    const auto deletes = Requests(kDeleteLibraries);
    ASSERT_EQ(deletes.size(), 3u);
    const int expected[] = {40, 41, 42};
    for (size_t i = 0; i < deletes.size(); ++i) {
        EXPECT_EQ(deletes[i].command->mParams->GetArray(0)->__sizeitem, 1);
        EXPECT_EQ(deletes[i].command->mParams->GetArray(0)->GetInt(0), expected[i]);
        EXPECT_FALSE(fStore->LibraryExists(expected[i]));
    }
    EXPECT_FALSE(IsOpen(41));
}

// A template without pages shows the message and runs no order; otherwise
// the check-out order asks for the pages in the server's order, layout and
// content, with all entities.
TEST_F(ItemMenuActions, TemplateCheckOutGivesTheOrderThePagesInOrder)
{
    Held empty = Template(99);
    Run(7, ArdoMenuActionDocument::kCheckOutReadOnly, {empty.get()});
    EXPECT_EQ(messages, std::vector<std::wstring>{L"The documents has no pages"});
    EXPECT_EQ(Commands(), std::vector<int>{kGetPagesToCheckout});
    const tws__array* asked = Requests(kGetPagesToCheckout)[0].command->mParams->GetArray(0);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->GetArray(0)->GetInt(0), 99);
    EXPECT_EQ(asked->GetArray(0)->GetInt(1), 7);

    messages.clear();
    sessiontest::Peer().ClearRequests();
    Held page70 = Template(70);
    Run(7, ArdoMenuActionDocument::kCheckOut, {page70.get()});
    const auto checkOuts = Requests(kCheckOut);
    ASSERT_EQ(checkOuts.size(), 1u);
    const tws__array* params = checkOuts[0].command->mParams;
    EXPECT_FALSE(params->GetBool(0));
    EXPECT_TRUE(params->GetBool(1));
    EXPECT_TRUE(params->GetBool(2));
    EXPECT_TRUE(params->GetBool(7));
    ASSERT_NE(params->GetArray(3), nullptr);
    ASSERT_EQ(params->GetArray(3)->__sizeitem, 2);
    EXPECT_EQ(params->GetArray(3)->GetInt(0), 702);
    EXPECT_EQ(params->GetArray(3)->GetInt(1), 701);
    EXPECT_EQ(fStore->DocumentHolder(70), kUser);
}

// Remove marks the entity removed in the front document and unlinks its
// page items, after a confirmation and without a server command; Rename
// sends the new name and the item takes it from the reply.
TEST_F(ItemMenuActions, RemoveUnlinksThePageItemsAndRenameSetsTheName)
{
    DLDocument document = Front({{601, true}});
    const UIDRef frame = fHost->item;
    {
        TwOxItemData data(frame);
        data.SetEiId(601);
        data.SetEiType(101);
        data.SetPreviewName(L"p601.jpg");
    }
    // Text frames of the entity and of entity 602, each with its text
    // tagged with a node of its entity.
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    ASSERT_TRUE(tags);
    std::vector<UIDRef> texts;
    for (int32_t entity : {601, 602}) {
        const UIDRef text = fHost->AddTextFrame(L"Harbour news today", PMRect(0, 320, 300, 400));
        TwOxItemData data(text);
        data.SetEiId(entity);
        data.SetEiType(101);
        InterfacePtr<ITextModel> model(TwGetStoryRef(text), IID_ITEXTMODEL);
        InterfacePtr<ITwDLDataTagTextAttr> tag(tags->CreateTag(PMString("node"), 3, 6, entity));
        ASSERT_EQ(tags->ApplyTag(model.get(), 0, 7, tag.get()), kSuccess);
        texts.push_back(text);
    }
    const auto taggedEntities = [](const UIDRef& text) {
        std::vector<int32_t> found;
        const UIDRef story = TwGetStoryRef(text);
        InterfacePtr<ITextModel> model(story, IID_ITEXTMODEL);
        CTwDLTagIterator runs(story, 0, model->TotalLength());
        while (runs.Next())
            found.push_back(runs.GetObjectId());
        return found;
    };
    ASSERT_EQ(taggedEntities(texts[0]), std::vector<int32_t>{601});
    Held body = Ei(601, L"Body");

    answer = 2;
    Run(6, ArdoMenuActionEI::kRemove, {body.get()});
    EXPECT_FALSE(document.GetEiRemoveFlag(601));
    EXPECT_EQ(TwOxItemData(frame).GetEiId(), 601);

    answer = 1;
    Run(6, ArdoMenuActionEI::kRemove, {body.get()});
    EXPECT_EQ(questions.back(), L"Do you want to remove selected EI?");
    EXPECT_TRUE(document.GetEiRemoveFlag(601));
    {
        TwOxItemData data(frame);
        EXPECT_EQ(data.GetEiId(), 0);
        EXPECT_EQ(data.GetEiType(), 0);
        EXPECT_EQ(data.GetPreviewName(), L"");
    }
    EXPECT_EQ(TwOxItemData(texts[0]).GetEiId(), 0);
    EXPECT_TRUE(taggedEntities(texts[0]).empty()) << "the removed entity's tags went with it";
    EXPECT_EQ(taggedEntities(texts[1]), std::vector<int32_t>{602});
    EXPECT_TRUE(Commands().empty()) << testing::PrintToString(Commands());

    // Cancelled: nothing is sent.
    typed = L"Harbour news";
    answer = 2;
    Run(6, ArdoMenuActionEI::kRename, {body.get()});
    EXPECT_EQ(questions.back(), L"Enter the new name for the IE: [Body]");
    EXPECT_TRUE(Commands().empty());

    answer = 1;
    Run(6, ArdoMenuActionEI::kRename, {body.get()});
    const auto sets = Requests(kSetProperty);
    ASSERT_EQ(sets.size(), 1u);
    const tws__array* params = sets[0].command->mParams;
    EXPECT_EQ(params->GetInt(0), 6);
    ASSERT_NE(params->GetArray(1), nullptr);
    EXPECT_EQ(params->GetArray(1)->GetInt(0), 601);
    EXPECT_EQ(params->GetCString(2), "Ei.ItemName");
    EXPECT_EQ(params->GetString(3), L"Harbour news");
    EXPECT_EQ(fStore->EntityName(601), L"Harbour news");
    EXPECT_EQ(body->GetName(), L"Harbour news");
    EXPECT_TRUE(gReports.empty());
}

// Remove takes the entity's tags off a frame whose content is locked (an
// entity checked out for its layout only) as off any other, leaves no error
// pending (a refused edit would leave its error for every later command to
// fail on: the check-in's page PDFs did), and the frame, of no entity now,
// without the lock.
TEST_F(ItemMenuActions, RemoveTakesTheTagsOffAFrameWhoseContentIsLocked)
{
    DLDocument document = Front({{602, true}});
    InterfacePtr<IArdoTagUtils> tags(TwQuerySessionInterface<IArdoTagUtils>());
    ASSERT_TRUE(tags);
    for (const bool locked : {false, true}) {
        const UIDRef text = fHost->AddTextFrame(L"High water 06:12", PMRect(0, 320, 300, 400));
        {
            TwOxItemData data(text);
            data.SetEiId(602);
            data.SetEiType(103);
        }
        const UIDRef story = TwGetStoryRef(text);
        InterfacePtr<ITextModel> model(story, IID_ITEXTMODEL);
        InterfacePtr<ITwDLDataTagTextAttr> tag(tags->CreateTag(PMString("cell"), 2, 6, 602));
        ASSERT_EQ(tags->ApplyTag(model.get(), 0, 10, tag.get()), kSuccess);
        OxPageItem(text).SetLockState(locked);
        Held table = Ei(602, L"Tides");

        answer = 1;
        Run(6, ArdoMenuActionEI::kRemove, {table.get()});
        EXPECT_EQ(TwOxItemData(text).GetEiId(), 0) << "locked " << locked;
        CTwDLTagIterator runs(story, 0, model->TotalLength());
        EXPECT_FALSE(runs.Next() && runs.GetObjectId() == 602) << "locked " << locked << ": the tag stayed";
        EXPECT_FALSE(OxPageItem(text).GetLockState()) << "locked " << locked;
        EXPECT_EQ(ErrorUtils::PMGetGlobalErrorCode(), kSuccess)
            << "locked " << locked << ": " << ErrorUtils::PMGetGlobalErrorString().GetUTF8String();
        ErrorUtils::PMSetGlobalErrorCode(kSuccess);
    }
}

// A right click on a list of libraries: the list's selection goes to the
// action the library display makes, and the entry chosen runs on it.
TEST_F(ItemMenuActions, TheListsMenuRunsTheChosenEntryOnItsSelection)
{
    Grant({1092});
    Held adverts = Library(40);
    Held maps = Library(41);
    TwItemsList list(8, 0, 0);
    ASSERT_TRUE(list.AddItem(adverts.get()));
    ASSERT_TRUE(list.AddItem(maps.get()));
    ASSERT_TRUE(list.SelectItem(41));
    choice = ArdoMenuActionLibrary::kDelete;
    list.ShowContextMenu();
    EXPECT_EQ(shown, "000-00-1");
    const auto deletes = Requests(kDeleteLibraries);
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].command->mParams->GetArray(0)->GetInt(0), 41);
    EXPECT_TRUE(fStore->LibraryExists(40));
    EXPECT_FALSE(fStore->LibraryExists(41));
}
