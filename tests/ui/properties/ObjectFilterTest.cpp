// The filter bar, its saved filters and the property panel that saves, with
// a user logged in to the stand-in editorial server (no windows): the
// search an apply sends, saved filters stored, listed, selected and
// restored, the messages that stop a save or a removal, and the
// SCSetProperty of an edit with its accepted or reverted editor.

#include "ArdoItemTypes.h"
#include "ArdoLoginData.h"
#include "ArdoObjectFilterComponent.h"
#include "ArdoObjectPropertyComponent.h"
#include "ArdoObjectPropertyMgr.h"
#include "ArdoOperatorFilterComponent.h"
#include "ArdoPrivileges.h"
#include "ArdoPropertyEditors.h"
#include "ArdoPropertyItemPanel.h"
#include "EditorialStore.h"
#include "ItemRecords.h"
#include "SessionTestSupport.h"
#include "TestSupport.h"
#include "TwItemsList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace itemstest;

constexpr int kUser = 4730;
constexpr int kLibraryType = 8;
constexpr int kSearchLibraries = 159;
constexpr int kSetProperty = 171;
constexpr int kSaveFilter = 192;

// Two libraries the store holds (one listed by the search as well).
const char* const kStore =
    "library|800|Harbour ads.indl|ads.indl\nlibrary|801|Weather.indl|weather.indl\n";

// What the user's typing leaves in a text editor before it commits.
void Type(ArdoPropertyComponent* editor, const wchar_t* text)
{
    dynamic_cast<ArdoTextPropertyComponent&>(*editor).GetField().setText(text, false);
}

class ObjectFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        fJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        fSession = std::make_unique<sessiontest::ModelSession>();
        ArdoLoginData::GetInstance().Connect();
        sessiontest::Sessions().AddUser({kUser, L"marta", L"secret", L"Marta Ruiz"});
        ardotest::WriteFile(fFixture.Path() + "/store.txt", kStore);
        ardotest::WriteFile(fFixture.Path() + "/ads.indl", "ads\n");
        ardotest::WriteFile(fFixture.Path() + "/weather.indl", "weather\n");
        fStore = std::make_unique<ardopeer::EditorialStore>(fFixture.Path(), fs::path(fFixture.Path()) / "work");
        fStore->Install(sessiontest::Peer());
        ASSERT_NE(sessiontest::LogIn(kUser), 0);
        std::vector<ardopeer::PeerPrivilegeGroup> groups(1);
        for (int privilege : Privileges())
            groups[0].privileges.emplace_back(privilege, 1);
        sessiontest::Sessions().SetPrivileges(kUser, groups, {});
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
        fJuce.reset();
    }

    // The panel's, editing libraries.
    virtual std::vector<int> Privileges() const { return {1087, 1091}; }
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
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> fJuce;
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

// A hidden filter keeps the fields; it is never listed, and a state without
// a current filter puts its values back without a search. A named filter is
// listed and, chosen, applied.
TEST_F(ObjectFilterTest, HiddenFiltersComeBackWithoutASearchAndNamedOnesAreListed)
{
    Field(0).SetOperator(kArdoOpContain);
    Field(0).SetValueText(L"Weath", L"");
    fBar->SaveCurrentFilter(true);
    const tws__array* saved = LastParams(kSaveFilter)->GetArray(0)->GetArray(0);
    EXPECT_EQ(saved->GetInt(2), kUser);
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

    const int named = fBar->GetFilterManager().SaveFilter(false, L"Weather only", kUser, kLibraryType,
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

// The types offered, a choice that empties the list and the shown
// properties and tells the listeners, and the state that brings it back.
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
    content->GetPropertyPanel().SetItem(content->GetItemsList().GetItems()[0]);
    content->GetTabs().setCurrentTabIndex(ArdoObjectPropertyComponent::kPropertiesTab);

    types.setSelectedId(7, juce::sendNotificationSync);
    EXPECT_TRUE(content->GetItemsList().GetItems().empty());
    EXPECT_TRUE(content->GetPropertyPanel().GetItems().empty());
    EXPECT_EQ(content->GetItemsList().GetItemType(), 7);

    const std::wstring state = content->GetStatus();
    EXPECT_NE(state.find(L"itemType=\"7\""), std::wstring::npos) << state;
    auto again = std::make_unique<ArdoObjectPropertyComponent>();
    again->SetStatus(state);
    EXPECT_TRUE(DispatchUntil([&] { return again->GetTypeCombo().getSelectedId() == 7; }));
    EXPECT_TRUE(DispatchUntil([&] { return again->GetItemsList().GetItemType() == 7; }));
}

class ObjectFilterWithoutPanelTest : public ObjectFilterTest {
protected:
    std::vector<int> Privileges() const override { return {1091}; }
};

TEST_F(ObjectFilterWithoutPanelTest, WithoutThePrivilegeThePaletteOffersNoChoices)
{
    ArdoLoginData::GetInstance().SetNotLoggedIn(false);
    ArdoObjectPropertyComponent content;
    EXPECT_EQ(content.GetTypeCombo().getNumItems(), 0);
    EXPECT_EQ(content.GetTypeCombo().getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ(content.GetTabs().getNumTabs(), 3);
}

}  // namespace
