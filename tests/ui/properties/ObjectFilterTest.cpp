// The filter bar, its saved filters, the property panel that saves and the
// palette's content, with a user logged in to the stand-in editorial server
// (the name dialog and the message boxes in windows of their own): the
// search an apply sends, saved filters stored, listed, selected and
// restored, the messages that stop a save or a removal, the SCSetProperty
// of an edit in the form of its kind with its accepted or reverted editor,
// the binary file type that rebuilds the stages, and the types offered.

#include "ArdoItemTypes.h"
#include "ArdoLoginData.h"
#include "ArdoObjectFilterComponent.h"
#include "ArdoObjectPropertyComponent.h"
#include "ArdoObjectPropertyMgr.h"
#include "ArdoObjectPropertyPalette.h"
#include "ArdoOperatorFilterComponent.h"
#include "ArdoPrivileges.h"
#include "ArdoPropertyEditors.h"
#include "ArdoPropertyItemPanel.h"
#include "EditorialStore.h"
#include "ItemRecords.h"
#include "JuceTestSupport.h"
#include "PeerReplies.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwItemsList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace itemstest;

constexpr int kFilterUser = 4730;
constexpr int kLibraryType = 8;
constexpr int kSearchLibraries = 159;
constexpr int kSetProperty = 171;
constexpr int kSaveFilter = 192;
constexpr int kDeleteFilter = 193;
constexpr int kBinaryType = 16;

// Two libraries the store holds (one listed by the search as well), and two
// binary file types, each with stages of its own.
const char* const kFilterStore =
    "library|800|Harbour ads.indl|ads.indl\nlibrary|801|Weather.indl|weather.indl\n"
    "list|296|*|i:1|s:Image\nlist|296|*|i:2|s:Text\n"
    "list|297|1|i:11|s:Shot|i:0|i:0|i:0|b:0|b:0\nlist|297|1|i:12|s:Retouched|i:0|i:0|i:0|b:0|b:0\n"
    "list|297|2|i:21|s:Set|i:0|i:0|i:0|b:0|b:0\n";

// What the user's typing leaves in a text editor before it commits.
void Type(ArdoPropertyComponent* editor, const wchar_t* text)
{
    dynamic_cast<ArdoTextPropertyComponent&>(*editor).GetField().setText(text, false);
}

class ObjectFilterTest : public uitest::JuceTest {
protected:
    void SetUp() override
    {
        JuceTest::SetUp();
        fSession = std::make_unique<sessiontest::ModelSession>();
        ArdoLoginData::GetInstance().Connect();
        sessiontest::Sessions().AddUser({kFilterUser, L"marta", L"secret", L"Marta Ruiz"});
        ardotest::WriteFile(fFixture.Path() + "/store.txt", kFilterStore);
        ardotest::WriteFile(fFixture.Path() + "/ads.indl", "ads\n");
        ardotest::WriteFile(fFixture.Path() + "/weather.indl", "weather\n");
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixture.Path(), fs::path(fFixture.Path()) / "work");
        fStore->Install(sessiontest::Peer());
        ASSERT_NE(sessiontest::LogIn(kFilterUser), 0);
        std::vector<ardopeer::PeerPrivilegeGroup> groups(1);
        for (int privilege : Privileges())
            groups[0].privileges.emplace_back(privilege, 1);
        sessiontest::Sessions().SetPrivileges(kFilterUser, groups, {});
        ArdoPrivileges::GetInstance().Refresh();
        fList = std::make_unique<TwItemsList>(kLibraryType, 0, 0);
        fBar = std::make_unique<ArdoObjectFilterComponent>(*fList);
        fBar->SetPage(ArdoObjectPropertyMgr::GetInstance().GetPage(kLibraryType));
        sessiontest::Peer().ClearRequests();
    }
    void TearDown() override
    {
        fBar.reset();
        fList.reset();
        fStore.reset();
        fSession.reset();
        JuceTest::TearDown();
    }

    // The panel's, editing libraries, a binary's stage and file type.
    virtual std::vector<int> Privileges() const { return {1087, 1091, 1129, 1130}; }
    ArdoPropertyComponent& Field(size_t index) { return *fBar->GetFilterEditors().at(index); }
    static const tws__array* LastParams(int command)
    {
        const auto requests = sessiontest::Peer().Requests();
        for (auto request = requests.rbegin(); request != requests.rend(); ++request)
            if (request->command->mCommandType == command)
                return request->command->mParams;
        return nullptr;
    }

    ardotest::TempDir fFixture{"object-filter"};
    std::unique_ptr<sessiontest::ModelSession> fSession;
    std::unique_ptr<ardopeer::EditorialStore> fStore;
    std::unique_ptr<TwItemsList> fList;
    std::unique_ptr<ArdoObjectFilterComponent> fBar;
};

TEST_F(ObjectFilterTest, UnusedFieldsSearchWithoutConditionsAndAUsedFieldSendsItsCondition)
{
    ASSERT_GE(fBar->GetFilterEditors().size(), 2u);
    fBar->ApplyFilter();
    EXPECT_FALSE(fBar->HasSearched());
    const tws__array* none = LastParams(kSearchLibraries)->GetArray(0);
    EXPECT_TRUE(none == nullptr || none->__sizeitem == 0);
    EXPECT_EQ(fList->GetItems().size(), 2u);

    Field(0).SetOperator(kArdoOpContain);
    Field(0).SetValueText(L"Harb", L"");
    fBar->ApplyFilter();
    EXPECT_TRUE(fBar->HasSearched());
    const tws__array* filters = LastParams(kSearchLibraries)->GetArray(0);
    ASSERT_EQ(filters->__sizeitem, 1);
    EXPECT_EQ(filters->GetArray(0)->GetInt(0), kArdoOpContain);
    EXPECT_EQ(filters->GetArray(0)->GetCString(6), "l.NAME");
    ASSERT_EQ(fList->GetItems().size(), 1u);
    EXPECT_EQ(fList->GetItems()[0]->GetId(), 800);
}

// A search fills the list with objects of the list's type only: an object
// of another type with the same id is not one of the page's.
TEST_F(ObjectFilterTest, TheSearchListTakesObjectsOfItsOwnTypeOnly)
{
    ArdoItemsListResults results(*fList);
    Held entity = Take(Record(6, 800, {{8, Text(L"Harbour")}}));
    Held library = Take(Record(kLibraryType, 800, {{5, Text(L"Harbour ads.indl")}}));
    results.AddItem(entity.get());
    results.AddItem(library.get());
    ASSERT_EQ(fList->GetItems().size(), 1u);
    EXPECT_EQ(fList->GetItems()[0], library.get());
}

// A hidden filter keeps the fields; it is never listed, and a state without
// a current filter puts its values back without a search. A named filter is
// listed and, chosen, applied.
TEST_F(ObjectFilterTest, HiddenFiltersComeBackWithoutASearchAndNamedOnesAreListed)
{
    Field(0).SetOperator(kArdoOpContain);
    Field(0).SetValueText(L"Weath", L"");
    fBar->SaveCurrentFilter(true);
    const tws__array* saved = LastParams(kSaveFilter)->GetArray(0)->GetArray(0);
    EXPECT_EQ(saved->GetInt(2), kFilterUser);
    EXPECT_EQ(saved->GetInt(3), kLibraryType);
    EXPECT_TRUE(saved->GetBool(4));
    EXPECT_TRUE(saved->GetBool(5));
    EXPECT_EQ(saved->GetArray(6)->GetArray(0)->GetCString(3), "l.NAME");

    fBar->SetPage(ArdoObjectPropertyMgr::GetInstance().GetPage(kLibraryType));
    EXPECT_EQ(fBar->GetCombo().getNumItems(), 0) << "hidden";
    EXPECT_EQ(Field(0).GetOperator(), ArdoObjectFilterComponent::kUnused);
    sessiontest::Peer().ClearRequests();
    fBar->SetStatus(L"<OBJECTFILTERCOMPONENT currentFilter=\"0\"/>");
    EXPECT_EQ(Field(0).GetOperator(), kArdoOpContain);
    EXPECT_EQ(Field(0).GetProperty().GetValueText(), L"Weath");
    EXPECT_EQ(sessiontest::Peer().CountRequests(kSearchLibraries), 0u);

    const int named = fBar->GetFilterManager().SaveFilter(false, L"Weather only", kFilterUser, kLibraryType,
                                                           fBar->GetFilterEditors());
    ASSERT_NE(named, 0);
    fBar->GetFilterManager().FillCombo();
    ASSERT_EQ(fBar->GetCombo().getNumItems(), 1);
    EXPECT_EQ(fBar->GetCombo().getItemText(0), "Weather only");
    Field(0).SetOperator(ArdoObjectFilterComponent::kUnused);
    fBar->SetStatus(L"<OBJECTFILTERCOMPONENT currentFilter=\"" + std::to_wstring(named) + L"\"/>");
    EXPECT_EQ(fBar->GetCurrentFilterId(), named);
    ASSERT_EQ(fList->GetItems().size(), 1u);
    EXPECT_EQ(fList->GetItems()[0]->GetId(), 801);
    EXPECT_EQ(fBar->GetStatus(), L"<OBJECTFILTERCOMPONENT currentFilter=\"" + std::to_wstring(named) + L"\"/>");
}

// One SCSetProperty for both shown libraries; a refused save reverts the
// editor; a pending edit is saved before other items are shown.
TEST_F(ObjectFilterTest, AnEditIsSavedForAllShownItemsAndARefusedOneReverts)
{
    fBar->ApplyFilter();
    ASSERT_EQ(fList->GetItems().size(), 2u);
    ArdoPropertyItemPanel panel;
    panel.SetItems(fList->GetItems());
    std::vector<ArdoPropertyComponent*> editors;
    panel.GetPropertyComponents(editors);
    ASSERT_FALSE(editors.empty());
    ArdoPropertyComponent* name = editors[0];
    ASSERT_EQ(name->GetProperty().GetBaseKey(), "Library.ItemName");
    EXPECT_TRUE(name->GetProperty().GetValueText().empty()) << "the two names differ";

    Type(name, L"Both.indl");
    name->StoreValue();
    ASSERT_TRUE(name->IsModified());
    panel.PropertyChanged(name);
    const tws__array* params = LastParams(kSetProperty);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->GetInt(0), kLibraryType);
    ASSERT_EQ(params->GetArray(1)->__sizeitem, 2);
    EXPECT_EQ(params->GetArray(1)->GetInt(1), 801);
    EXPECT_EQ(params->GetCString(2), "Library.ItemName");
    EXPECT_EQ(params->GetString(3), L"Both.indl");
    EXPECT_EQ(fStore->LibraryName(801), L"Both.indl");

    // An item the store does not hold: the save is refused and reverted.
    Held unknown = Take(Record(kLibraryType, 999, {{5, Text(L"Gone.indl")}}));
    panel.SetItem(unknown.get());
    editors.clear();
    panel.GetPropertyComponents(editors);
    Type(editors[0], L"Back.indl");
    editors[0]->StoreValue();
    panel.PropertyChanged(editors[0]);
    EXPECT_FALSE(editors[0]->IsModified());
    EXPECT_EQ(dynamic_cast<ArdoTextPropertyComponent&>(*editors[0]).GetField().getText(), "Gone.indl");

    // A pending edit goes before the next items are shown.
    panel.SetItems({fList->GetItems()[0]});
    editors.clear();
    panel.GetPropertyComponents(editors);
    Type(editors[0], L"Pending.indl");
    panel.SetItems({});
    EXPECT_EQ(fStore->LibraryName(800), L"Pending.indl");
    editors.clear();
    panel.GetPropertyComponents(editors);
    EXPECT_TRUE(editors.empty());
}

// The server takes every property.
void AcceptEveryProperty()
{
    sessiontest::Peer().SetHandler(kSetProperty, [](const ardopeer::RecordedRequest&) {
        return ardopeer::CannedReply{ardopeer::Reply(kSetProperty)};
    });
}

// The user's edit of one editor's control, committed as its control would.
template <class Editor>
void Edit(ArdoPropertyComponent& editor, const std::function<void(Editor&)>& change)
{
    change(dynamic_cast<Editor&>(editor));
    editor.StoreValue();
    editor.NotifyListeners();
}

struct KindCase {
    const char* what;
    ArdoProperty property;
    std::function<void(ArdoPropertyComponent&)> edit;
    std::function<void(const tws__array& params)> sent;
};

// Each kind travels in slot 3 in its own form, for both shown libraries.
TEST_F(ObjectFilterTest, EachKindIsSentInItsOwnFormForEveryShownItem)
{
    AcceptEveryProperty();
    fBar->ApplyFilter();
    ASSERT_EQ(fList->GetItems().size(), 2u);
    ArdoPropertyChoices sizes;
    ArdoProperty::AddChoice(sizes, 1, L"Small");
    ArdoProperty::AddChoice(sizes, 2, L"Large");
    const std::unique_ptr<xsd__anyType> desk(ardopeer::Text(L"Sports"));
    const auto number = [](const char* text) {
        return [text](ArdoPropertyComponent& editor) {
            Edit<ArdoNumberPropertyComponent>(editor, [text](auto& e) { e.GetField().setText(text, false); });
        };
    };
    const auto text = [](ArdoPropertyComponent& editor) {
        Edit<ArdoTextPropertyComponent>(editor, [](auto& e) { e.GetField().setText("News", false); });
    };
    const KindCase cases[] = {
        {"integer", ArdoProperty(kArdoPropInteger, L"Pages", "Library.Pages", true, 3, true, false), number("42"),
         [](const tws__array& p) { EXPECT_EQ(p.GetInt(3), 42); }},
        {"decimal", ArdoProperty(kArdoPropDecimal, L"Price", "Library.Price", true, 1.5, true, false), number("2.25"),
         [](const tws__array& p) { EXPECT_DOUBLE_EQ(p.GetDouble(3), 2.25); }},
        {"date", ArdoProperty(kArdoPropDate, L"Due", "Library.Due", true, std::string("2026-03-05"), true, false),
         [](ArdoPropertyComponent& editor) {
             Edit<ArdoDatePropertyComponent>(editor,
                                             [](auto& e) { e.GetDateField().SetDate(juce::Time(2026, 11, 24, 12, 0)); });
         },
         [](const tws__array& p) { EXPECT_EQ(p.GetDate(3), "2026-12-24") << "a date item"; }},
        {"boolean", ArdoProperty(kArdoPropBoolean, L"Shared", "Library.Shared", true, false, true, false),
         [](ArdoPropertyComponent& editor) {
             Edit<ArdoBooleanPropertyComponent>(
                 editor, [](auto& e) { e.GetToggle().setToggleState(true, juce::dontSendNotification); });
         },
         [](const tws__array& p) { EXPECT_EQ(p.GetInt(3), 1); }},
        {"list", ArdoProperty(sizes, kArdoPropList, L"Size", "Library.Size", true, 1, true, false),
         [](ArdoPropertyComponent& editor) {
             Edit<ArdoListPropertyComponent>(editor, [](auto& e) {
                 e.GetComboBox().setSelectedItemIndex(e.GetComboBox().getNumItems() - 1, juce::dontSendNotification);
             });
         },
         [](const tws__array& p) { EXPECT_EQ(p.GetInt(3), 2); }},
        {"colour", ArdoProperty(kArdoPropColour, L"Tint", "Library.Tint", true, 0x102030, true, false),
         [](ArdoPropertyComponent& editor) {
             Edit<ArdoColourPropertyComponent>(editor,
                                               [](auto& e) { e.GetSwatch().SetColour(juce::Colour(0x40, 0x50, 0x60)); });
         },
         [](const tws__array& p) { EXPECT_EQ(p.GetInt(3), 0x405060); }},
        {"text", ArdoProperty(kArdoPropText, L"Notes", "Library.Notes", true, std::wstring(L"old"), true, false), text,
         [](const tws__array& p) { EXPECT_EQ(p.GetString(3), L"News"); }},
        {"aux-data text", ArdoProperty(3, kArdoPropText, L"Desk", "Library.AuxData", 0, true, desk.get(), true, false),
         text,
         [](const tws__array& p) {
             ASSERT_NE(p.GetArray(3), nullptr) << "a record, not the text";
             EXPECT_EQ(p.GetArray(3)->GetInt(0), 3);
             EXPECT_EQ(p.GetArray(3)->GetString(1), L"News");
         }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        ArdoPropertyItemPanel panel;
        panel.SetItems(fList->GetItems());
        panel.SetProperties({c.property});
        std::vector<ArdoPropertyComponent*> editors;
        panel.GetPropertyComponents(editors);
        ASSERT_EQ(editors.size(), 1u);
        sessiontest::Peer().ClearRequests();
        c.edit(*editors[0]);
        ASSERT_EQ(sessiontest::Peer().CountRequests(kSetProperty), 1u);
        const tws__array* params = LastParams(kSetProperty);
        EXPECT_EQ(params->GetInt(0), kLibraryType);
        ASSERT_EQ(params->GetArray(1)->__sizeitem, 2);
        EXPECT_EQ(params->GetArray(1)->GetInt(0), 800);
        EXPECT_EQ(params->GetArray(1)->GetInt(1), 801);
        EXPECT_EQ(params->GetCString(2), c.property.GetBaseKey()) << "never the aux-data suffix";
        c.sent(*params);
        EXPECT_FALSE(editors[0]->IsModified()) << "accepted";
    }
}

// A photo of the file type "Image" in the stage "Shot"; the server answers
// the change to "Text" with the binary in its new type and stage.
TEST_F(ObjectFilterTest, ANewBinaryFileTypeRebuildsTheStagesOfThatType)
{
    constexpr int kPhoto = 23;
    sessiontest::Peer().SetHandler(kSetProperty, [](const ardopeer::RecordedRequest&) {
        auto reply = ardopeer::Reply(kSetProperty);
        ardopeer::SetUpdateGroup(
            *reply, List({Fields(kBinaryType, kPhoto, {{3, Text(L"Photo")}, {14, Int(21)}, {15, Int(2)}})}), List({}),
            List({}));
        return ardopeer::CannedReply{reply};
    });
    Held photo = Take(Record(kBinaryType, kPhoto, {{3, Text(L"Photo")}, {14, Int(11)}, {15, Int(1)}}));
    ArdoPropertyItemPanel panel;
    panel.SetItem(photo.get());
    const auto editorOf = [&panel](const std::string& key) -> ArdoListPropertyComponent* {
        std::vector<ArdoPropertyComponent*> editors;
        panel.GetPropertyComponents(editors);
        for (ArdoPropertyComponent* editor : editors)
            if (editor->GetProperty().GetBaseKey() == key)
                return dynamic_cast<ArdoListPropertyComponent*>(editor);
        return nullptr;
    };
    const auto stages = [&] {
        std::vector<int> ids;
        for (const ArdoPropertyChoice& choice : editorOf("Binary.Stage")->GetProperty().GetChoices())
            ids.push_back(choice.id);
        return ids;
    };
    ASSERT_NE(editorOf("Binary.ID_BINFILETYPE"), nullptr);
    ASSERT_NE(editorOf("Binary.Stage"), nullptr);
    EXPECT_EQ(stages(), (std::vector<int>{11, 12}));

    ArdoListPropertyComponent* type = editorOf("Binary.ID_BINFILETYPE");
    Edit<ArdoListPropertyComponent>(*type, [](auto& e) {
        e.GetComboBox().setSelectedItemIndex(e.GetComboBox().getNumItems() - 1, juce::dontSendNotification);
    });
    ASSERT_EQ(sessiontest::Peer().CountRequests(kSetProperty), 1u);
    EXPECT_EQ(LastParams(kSetProperty)->GetInt(3), 2);
    ASSERT_NE(editorOf("Binary.Stage"), nullptr);
    EXPECT_EQ(stages(), (std::vector<int>{21})) << "the stages of the new type";
    EXPECT_EQ(editorOf("Binary.ID_BINFILETYPE")->GetProperty().GetIntValue(), 2);
    EXPECT_EQ(editorOf("Binary.Stage")->GetProperty().GetIntValue(), 21);
}

// What the user is told: the box's title and text.
struct Told {
    juce::String title;
    juce::String text;
};

// Runs `action` on the first message box that comes up, once the windows
// before it are gone.
void WhenAlert(std::function<void(juce::AlertWindow& box)> action)
{
    uitest::WhenModal([action](juce::Component& modal) {
        if (auto* box = dynamic_cast<juce::AlertWindow*>(&modal))
            action(*box);
        else
            WhenAlert(action);
    });
}

// Answers the next message box with its button `answer`; what it showed
// lands in `told`.
void AnswerAlert(Told& told, const juce::String& answer = "Ok")
{
    WhenAlert([&told, answer](juce::AlertWindow& box) {
        told.title = box.getName();
        told.text = box.getDescription().fromFirstOccurrenceOf(told.title + ". ", false, false);
        juce::Button* button = uitest::FindButton(box, answer);
        ASSERT_NE(button, nullptr) << answer;
        uitest::Click(*button);
    });
}

// Saving under a typed name lists the new filter, selects it and runs its
// search; the dialog then proposes that name, and a cancelled dialog tells
// the user a name is needed and saves nothing.
TEST_F(ObjectFilterTest, ASavedFilterIsSelectedAndAppliedAndACancelledNameSavesNothing)
{
    UITEST_REQUIRE_DISPLAY();
    Field(0).SetOperator(kArdoOpContain);
    Field(0).SetValueText(L"Harb", L"");
    juce::String proposed = "?";
    uitest::WhenModal([&proposed](juce::Component& modal) {
        auto* name = uitest::Find<juce::TextEditor>(modal, "teTemplateName");
        ASSERT_NE(name, nullptr);
        proposed = name->getText();
        name->setText("Harbour only");
        uitest::Click(*uitest::Find<juce::TextButton>(modal, "btOk"));
    });
    fBar->SaveCurrentFilter(false);
    EXPECT_EQ(proposed, "");
    ASSERT_EQ(sessiontest::Peer().CountRequests(kSaveFilter), 1u);
    EXPECT_FALSE(LastParams(kSaveFilter)->GetArray(0)->GetArray(0)->GetBool(5)) << "not hidden";
    ASSERT_TRUE(uitest::RunLoopUntil([&] { return fBar->GetCurrentFilterId() != 0; }));
    const int saved = fBar->GetCurrentFilterId();
    EXPECT_EQ(fBar->GetCombo().getSelectedId(), saved);
    EXPECT_EQ(fBar->GetCombo().getText(), "Harbour only");
    EXPECT_EQ(sessiontest::Peer().CountRequests(kSearchLibraries), 1u);
    ASSERT_EQ(fList->GetItems().size(), 1u);
    EXPECT_EQ(fList->GetItems()[0]->GetId(), 800);

    Told told;
    uitest::WhenModal([&](juce::Component& modal) {
        proposed = uitest::Find<juce::TextEditor>(modal, "teTemplateName")->getText();
        AnswerAlert(told);
        uitest::Click(*uitest::Find<juce::TextButton>(modal, "btCancel"));
    });
    fBar->SaveCurrentFilter(false);
    EXPECT_EQ(proposed, "Harbour only");
    EXPECT_EQ(told.title, "Ardo");
    EXPECT_EQ(told.text, "You should write the name of the filter to save.");
    EXPECT_EQ(sessiontest::Peer().CountRequests(kSaveFilter), 1u);
    EXPECT_EQ(fBar->GetCombo().getNumItems(), 1);
}

// Removing needs a selected filter and a Yes.
TEST_F(ObjectFilterTest, RemovingWithoutASelectionOrAYesSendsNothing)
{
    UITEST_REQUIRE_DISPLAY();
    const int named = fBar->GetFilterManager().SaveFilter(false, L"Everything", kFilterUser, kLibraryType,
                                                           fBar->GetFilterEditors());
    ASSERT_NE(named, 0);
    fBar->GetFilterManager().FillCombo();
    uitest::Flush();
    Told told;
    AnswerAlert(told);
    fBar->GetFilterManager().DeleteFilter();
    EXPECT_EQ(told.title, "Ardo");
    EXPECT_EQ(told.text, "You should at least have a selected filter to remove.");

    fBar->GetCombo().setSelectedId(named, juce::dontSendNotification);
    for (const char* answer : {"No", "Yes"}) {
        Told asked;
        AnswerAlert(asked, answer);
        fBar->GetFilterManager().DeleteFilter();
        EXPECT_EQ(asked.text, "Are you sure you want to delete the selected filter.");
    }
    EXPECT_EQ(sessiontest::Peer().CountRequests(kDeleteFilter), 1u) << "the Yes only";
    EXPECT_EQ(fBar->GetCombo().getNumItems(), 0);
    EXPECT_EQ(fBar->GetFilterManager().GetFilters().count(named), 0u);
}

// Runs the message loop until the condition holds (at most ten seconds).
template <class Condition>
bool DispatchUntil(Condition condition)
{
    for (int i = 0; i < 1000 && !condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return condition();
}

class Chosen : public ArdoObjectPropertyComponent::ObjectPropertyListener {
public:
    void ObjectTypeChanged(ArdoObjectProperty* page) override { pages.push_back(page); }
    std::vector<ArdoObjectProperty*> pages;
};

// The types offered, a choice that empties the list, the shown properties
// and the preview and tells the listeners, and the state that brings it
// back.
TEST_F(ObjectFilterTest, ThePaletteOffersTemplatesAndLibrariesAndItsStateChoosesTheTypeAgain)
{
    // Logged in to the server, not in local-login mode, as the plug-in's
    // start-up leaves it.
    ArdoLoginData::GetInstance().SetNotLoggedIn(false);
    auto content = std::make_unique<ArdoObjectPropertyComponent>();
    juce::ComboBox& types = content->GetTypeCombo();
    ASSERT_EQ(types.getNumItems(), 2);
    EXPECT_EQ(types.getItemId(0), 7);
    EXPECT_EQ(types.getItemId(1), kLibraryType);
    Chosen chosen;
    content->AddObjectPropertyListener(&chosen);
    EXPECT_TRUE(chosen.pages.empty()) << "no type chosen yet";

    types.setSelectedId(kLibraryType, juce::sendNotificationSync);
    ArdoObjectProperty* libraries = ArdoObjectPropertyMgr::GetInstance().GetPage(kLibraryType);
    ASSERT_EQ(chosen.pages.size(), 1u);
    EXPECT_EQ(chosen.pages[0], libraries);
    EXPECT_EQ(content->GetFilterBar().GetPage(), libraries);
    content->GetFilterBar().ApplyFilter();
    ASSERT_EQ(content->GetItemsList().GetItems().size(), 2u);
    ASSERT_TRUE(content->GetItemsList().SelectItem(800));
    ASSERT_TRUE(DispatchUntil([&] { return content->GetPendingPreview() != nullptr; })) << "the list tells the palette";
    EXPECT_EQ(content->GetPropertyPanel().GetItems().size(), 1u);
    content->GetTabs().setCurrentTabIndex(ArdoObjectPropertyComponent::kPropertiesTab);

    types.setSelectedId(7, juce::sendNotificationSync);
    EXPECT_TRUE(content->GetItemsList().GetItems().empty());
    EXPECT_TRUE(content->GetPropertyPanel().GetItems().empty());
    EXPECT_EQ(content->GetPendingPreview(), nullptr) << "nor a preview to show";
    EXPECT_EQ(content->GetItemsList().GetItemType(), 7);

    const std::wstring state = content->GetStatus();
    EXPECT_NE(state.find(L"itemType=\"7\""), std::wstring::npos) << state;
    auto again = std::make_unique<ArdoObjectPropertyComponent>();
    again->SetStatus(state);
    EXPECT_TRUE(DispatchUntil([&] { return again->GetTypeCombo().getSelectedId() == 7; }));
    EXPECT_TRUE(DispatchUntil([&] { return again->GetItemsList().GetItemType() == 7; }));
}

// A panel closed before the type its state chose has reached its list (the
// notice is asynchronous), and before it has its size, keeps that state;
// the divider holds its place whatever height the panel is then given.
TEST_F(ObjectFilterTest, APanelClosedBeforeItsRestoredTypeLandsKeepsItsState)
{
    ArdoLoginData::GetInstance().SetNotLoggedIn(false);
    ArdoObjectPropertyComponent content;
    content.SetStatus(L"<OBJECTPROPERTYCOMP itemType=\"8\" splitProp=\"120\" splitFilter=\"90\" dividerPos=\"200\"/>");
    const std::unique_ptr<juce::XmlElement> kept = juce::parseXML(juce::String(content.GetStatus().c_str()));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(content.GetItemsList().GetItemType(), 0) << "the type has not landed yet";
    EXPECT_EQ(kept->getIntAttribute("itemType"), kLibraryType);
    EXPECT_EQ(kept->getDoubleAttribute("splitProp"), 120.0);
    EXPECT_EQ(kept->getDoubleAttribute("splitFilter"), 90.0);
    EXPECT_EQ(kept->getIntAttribute("dividerPos"), 200);
    for (int height : {700, 520}) {
        content.setSize(420, height);
        EXPECT_EQ(content.GetTabs().getHeight(), 200) << height;
    }
    EXPECT_TRUE(DispatchUntil([&] { return content.GetItemsList().GetItemType() == kLibraryType; }));

    // Label widths a panel never shown was not given are left to the
    // panel's width once it is shown, not taken from its default size.
    ArdoObjectPropertyComponent unshown;
    unshown.SetStatus(L"<OBJECTPROPERTYCOMP itemType=\"8\" dividerPos=\"200\"/>");
    unshown.setSize(600, 700);
    const std::unique_ptr<juce::XmlElement> fresh = juce::parseXML(juce::String(unshown.GetStatus().c_str()));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getDoubleAttribute("splitProp"), 0.0);
    EXPECT_EQ(fresh->getDoubleAttribute("splitFilter"), 0.0);
    EXPECT_EQ(fresh->getIntAttribute("dividerPos"), 200);
}

// The filter bar stores the fields as a hidden filter on every switch of
// type and when the panel closes; the server keeps one for each type.
TEST_F(ObjectFilterTest, TenTypeSwitchesLeaveOneHiddenFilterPerType)
{
    ArdoLoginData::GetInstance().SetNotLoggedIn(false);
    ArdoDisplayStatusManager::GetInstance().SetDisabled(false);
    auto content = std::make_unique<ArdoObjectPropertyComponent>();
    content->SetStatusEnabled(true);
    for (int i = 0; i < 10; ++i)
        content->GetTypeCombo().setSelectedId(i % 2 == 0 ? kLibraryType : 7, juce::sendNotificationSync);
    content.reset();
    EXPECT_GE(sessiontest::Peer().CountRequests(kSaveFilter), 10u);
    EXPECT_EQ(fStore->HiddenFilterCount(kFilterUser, kLibraryType), 1);
    EXPECT_EQ(fStore->HiddenFilterCount(kFilterUser, 7), 1);
}

class ObjectFilterWithoutPanelTest : public ObjectFilterTest {
protected:
    std::vector<int> Privileges() const override { return {1091}; }
};

// The palette made in the given login mode offers no object type and says
// so; its tabs are there all the same.
void ExpectNoChoices(bool localLogin)
{
    ArdoLoginData::GetInstance().SetNotLoggedIn(localLogin);
    ArdoObjectPropertyComponent content;
    EXPECT_EQ(content.GetTypeCombo().getNumItems(), 0);
    EXPECT_EQ(content.GetTypeCombo().getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ(content.GetTabs().getNumTabs(), 3);
}

TEST_F(ObjectFilterTest, InLocalLoginModeThePaletteOffersNoChoices) { ExpectNoChoices(true); }

TEST_F(ObjectFilterWithoutPanelTest, WithoutThePrivilegeThePaletteOffersNoChoices) { ExpectNoChoices(false); }


// The panel around the content, as start-up completes: active and enabled
// only with privilege 1087 outside local-login mode; its button says
// "Import " and the chosen type's title and is enabled only for libraries,
// with privilege 1090. In local-login mode the view makes no panel.
void ExpectPanel(bool enabled, bool importsLibraries)
{
    ArdoLoginData::GetInstance().SetNotLoggedIn(false);
    {
        ArdoObjectPropertyPalette panel;
        panel.PostInit();
        ASSERT_NE(panel.GetImportButton(), nullptr);
        juce::TextButton& import = *panel.GetImportButton();
        EXPECT_EQ(panel.isEnabled(), enabled);
        EXPECT_EQ(import.getButtonText(), "Import");
        if (enabled) {
            juce::ComboBox& types = panel.GetContent()->GetTypeCombo();
            types.setSelectedId(kLibraryType, juce::sendNotificationSync);
            EXPECT_EQ(import.getButtonText(), "Import Library");
            EXPECT_EQ(import.isEnabled(), importsLibraries);
            EXPECT_EQ(panel.GetContent()->GetItemsList().GetItemType(), kLibraryType);
            types.setSelectedId(7, juce::sendNotificationSync);
            EXPECT_EQ(import.getButtonText(), "Import Document");
            EXPECT_FALSE(import.isEnabled()) << "only libraries are imported";
        }
    }
    ArdoLoginData::GetInstance().SetNotLoggedIn(true);
    EXPECT_EQ(ArdoObjectPropertyView(nullptr).CreateComponent(), nullptr);
}

class ObjectPanelWithImportsTest : public ObjectFilterTest {
protected:
    std::vector<int> Privileges() const override { return {1087, 1090}; }
};

TEST_F(ObjectPanelWithImportsTest, TheImportButtonNamesTheTypeAndImportsLibraries) { ExpectPanel(true, true); }

TEST_F(ObjectFilterTest, WithoutTheImportPrivilegeThePanelsImportButtonStaysDisabled) { ExpectPanel(true, false); }

class ObjectPanelImportsOnlyTest : public ObjectFilterTest {
protected:
    std::vector<int> Privileges() const override { return {1090}; }
};

TEST_F(ObjectPanelImportsOnlyTest, WithoutThePanelsPrivilegeThePanelStaysDisabled) { ExpectPanel(false, false); }

}  // namespace
