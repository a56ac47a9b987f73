/*
 * Lets the user search the items of a page by filter fields, and save, reload and delete sets of
 * field values on the server. SetPage builds one editor per filter field and loads the saved
 * filters; FilterManager copies values between those editors and its records, and ApplyFilter
 * turns the editors in use into conditions for the page's search. fCurrentFilter holds the id of
 * the chosen saved filter, with 0 meaning free values. The status string carries only that id, so
 * free values survive through a hidden filter saved on the server.
 */
#include "ArdoObjectFilterComponent.h"
#include "TwJuceTranslate.h"

#include "ArdoChoiseFilterNameDialog.h"
#include "ArdoItem.h"
#include "ArdoLoginData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "ArdoStateXml.h"
#include "TwItemsList.h"
#include "TwMessageBox.h"
#include "TwModalDialog.h"
#include "TwTranslate.h"

#include <algorithm>

namespace {

constexpr int kInformation = 3;
constexpr int kYes = 1;

void ShowInformation(const wchar_t* message) { TwShowMessage(kInformation, Translated(L"Ardo"), Translated(message)); }

}  // namespace

// The item list as search results ----------------------------------------------------------

void ArdoItemsListResults::Clear() { fList.Clear(); }

// Items of a type other than the list's own are dropped, so a search may report mixed types
// without disturbing the list.
void ArdoItemsListResults::AddItem(ArdoItem* item)
{
    if (item->GetType() == fList.GetItemType())
        fList.AddItem(item);
}

int ArdoItemsListResults::GetRowCount() const { return static_cast<int>(fList.GetItems().size()); }

// Null tells the caller that the list has no status to keep.
ArdoComponentStatus* ArdoItemsListResults::GetKeptStatus() { return fList.IsStatusEnabled() ? &fList : nullptr; }

// The saved filters --------------------------------------------------------------------------

void ArdoObjectFilterComponent::FilterManager::LoadFilters()
{
    if (fBar.fPage == nullptr)
        return;
    SCLoadFilter command;
    command.SetUserId(ArdoLoginData::GetInstance().GetUserId());
    command.SetObjectType(fBar.fPage->GetItemType());
    ArdoServerCall call;
    const bool loaded = call.Execute(command, nullptr, false);
    // The old filters are dropped even if the call failed, so a combo box left over from another
    // page or user is never offered.
    fFallbackId = 0;
    fFilters.clear();
    if (loaded)
        for (int i = 0; i < command.GetFilterCount(); ++i) {
            SDFilter record;
            if (!command.GetFilter(i, record))
                continue;
            StoreFilter(record);
            // If several records are marked as selected, the last one read becomes the fallback
            // that SetStatus uses.
            if (record.GetSelected())
                fFallbackId = record.GetId();
        }
    FillCombo();
}

void ArdoObjectFilterComponent::FilterManager::StoreFilter(const SDFilter& record)
{
    FilterData filter;
    filter.id = record.GetId();
    filter.name = record.GetName();
    // The names cross over here: the record's "selected" flag becomes isDefault, and its "default"
    // flag becomes hidden. SaveFilter writes the flags by the same rule.
    filter.isDefault = record.GetSelected();
    filter.hidden = record.GetIsDefault();
    for (int i = 0; i < record.GetDefFilterCount(); ++i) {
        SDDefFilter line;
        if (!record.GetDefFilter(i, line))
            continue;
        FilterData::DefFilterData data;
        data.serverField = line.GetId();
        data.key = line.GetPropertyKey();
        data.value = line.GetValue();
        data.secondValue = line.GetSecondValue();
        data.filterOperator = line.GetOperator();
        filter.lines.push_back(data);
    }
    fFilters[filter.id] = filter;
}

void ArdoObjectFilterComponent::FilterManager::FillCombo()
{
    // Clearing also drops the selection. The change is reported later, and comboBoxChanged ignores
    // it if no filter is selected by then. Hidden filters stay in fFilters, where SelectFilter can
    // still find them, but get no entry.
    fBar.fCombo.clear(juce::sendNotificationAsync);
    for (const auto& [id, filter] : fFilters)
        if (!filter.hidden)
            fBar.fCombo.addItem(juce::String(filter.name.c_str()), id);
}

void ArdoObjectFilterComponent::FilterManager::SelectFilter(int id)
{
    const auto found = fFilters.find(id);
    if (found == fFilters.end())
        return;
    // The loop runs over the editors rather than the saved lines, so that each editor ends in a
    // defined state: one with a matching line takes its operator and values, and one without is
    // set to unused and emptied. Otherwise values of the previous filter would remain and narrow
    // the next search. A saved line whose key has no editor is passed over.
    for (ArdoPropertyComponent* editor : fBar.fEditors) {
        const std::string key = editor->GetProperty().GetKey();
        const auto& lines = found->second.lines;
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const FilterData::DefFilterData& data) { return data.key == key; });
        if (line != lines.end()) {
            editor->SetOperator(line->filterOperator);
            editor->SetValueText(line->value, line->secondValue);
        } else {
            editor->SetOperator(kUnused);
            editor->SetValueText(std::wstring(), std::wstring());
        }
    }
}

// Sends the editors in use as one record and returns the id the server gave it, or 0 if the call
// failed or no record came back. The returned records go into fFilters, but the combo box is not
// refilled; that is left to the caller.
int ArdoObjectFilterComponent::FilterManager::SaveFilter(bool hidden, const std::wstring& name, int userId,
                                                         int objectType,
                                                         const std::vector<ArdoPropertyComponent*>& editors)
{
    SDFilter record;
    record.SetSecondKey(objectType);
    record.SetFirstKey(userId);
    record.SetIsDefault(hidden);
    record.SetSelected(true);
    record.SetName(name);
    for (ArdoPropertyComponent* editor : editors) {
        // An unused editor gets no line, which SelectFilter later reads as "set to unused".
        const int op = editor->GetOperator();
        if (op == kUnused)
            continue;
        const ArdoProperty& property = editor->GetProperty();
        SDDefFilter line;
        line.SetOperator(op);
        line.SetPropertyKey(property.GetKey());
        line.SetValue(property.GetValueText());
        line.SetSecondValue(property.GetSecondValueText());
        record.AddDefFilter(line);
    }
    SCSaveFilter command;
    command.AddFilterParam(record);
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, false))
        return 0;
    int id = 0;
    for (int i = 0; i < command.GetFilterCount(); ++i) {
        SDFilter stored;
        if (!command.GetFilter(i, stored))
            continue;
        StoreFilter(stored);
        id = stored.GetId();
    }
    return id;
}

void ArdoObjectFilterComponent::FilterManager::DeleteFilter()
{
    if (fBar.fPage == nullptr)
        return;
    const int selected = fBar.fCombo.getSelectedId();
    // The combo box reports 0 when nothing is selected, so 0 can't serve as the id of a filter.
    if (selected == 0) {
        ShowInformation(L"You should at least have a selected filter to remove.");
        return;
    }
    if (TwAskYesNo(kInformation, Translated(L"Ardo"), Translated(L"Are you sure you want to delete the selected filter."))
        != kYes)
        return;
    if (fFilters.count(selected) != 0) {
        SCDeleteFilter command;
        command.SetFilterId(selected);
        ArdoServerCall call;
        // The local copy goes only once the server has deleted its own; after a failed call the
        // filter reappears in the refilled combo box, though no longer selected.
        if (call.Execute(command, nullptr, false))
            fFilters.erase(selected);
    }
    FillCombo();
}

// The bar --------------------------------------------------------------------------------------

ArdoObjectFilterComponent::ArdoObjectFilterComponent(TwItemsList& list)
    : ArdoComponentStatus(static_cast<juce::Component&>(*this)), fList(list)
{
    fManager = std::make_unique<FilterManager>(*this);
    UpdateName();
    fApply.setButtonText(Translated(L"Apply Filter"));
    fSave.setButtonText(Translated(L"G"));
    fSave.setTooltip(Translated(L"Save the current values in the database."));
    fRemove.setButtonText(Translated(L"D"));
    fRemove.setTooltip(Translated(L"Remove the filter that is selected in the combobox."));
    fCombo.setTooltip(Translated(L"Filters available to apply."));
    for (juce::Component* child : {static_cast<juce::Component*>(&fPanel), static_cast<juce::Component*>(&fApply),
                                   static_cast<juce::Component*>(&fSave), static_cast<juce::Component*>(&fRemove),
                                   static_cast<juce::Component*>(&fCombo)})
        addAndMakeVisible(child);
    for (juce::Button* button : {&fApply, &fSave, &fRemove})
        button->addListener(this);
    fCombo.addListener(this);
    setSize(600, 400);
}

ArdoObjectFilterComponent::~ArdoObjectFilterComponent()
{
    // The status is saved while the page and the editors are still in place, because GetStatus may
    // have to save their values as a hidden filter.
    if (fStatusEnabled) {
        ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
        ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    }
    fCombo.removeListener(this);
    // fEditors holds plain pointers to the editors shown in the panel, so they are forgotten
    // before the panel is cleared.
    fEditors.clear();
    fPanel.Clear();
}

// The page's item type is part of the name and the component id: type 12 gives
// "ObjectFilterComponent(12)". Bars for different types can thus be told apart.
void ArdoObjectFilterComponent::UpdateName()
{
    const juce::String name = fPage != nullptr
                                  ? juce::String::formatted("ObjectFilterComponent(%d)", fPage->GetItemType())
                                  : juce::String("ObjectFilterComponent");
    setName(name);
    setComponentID(name);
}

std::wstring ArdoObjectFilterComponent::GetStatusKey() const { return ArdoStatusKeyUnder(*this, fStatusParent); }

void ArdoObjectFilterComponent::SetPage(ArdoObjectProperty* page)
{
    // The order matters: the old page's status is saved before fPage changes, since GetStatus
    // reads the page and its editors. The new status is loaded last, because SetStatus needs the
    // new editors and a filled combo box to find its filter in.
    if (fPage != nullptr && fStatusEnabled)
        ArdoDisplayStatusManager::GetInstance().SaveStatus(this);
    fList.Clear();
    fPage = page;
    if (fPage != nullptr) {
        BuildFilterFields();
        fManager->LoadFilters();
    }
    UpdateName();
    if (fStatusEnabled)
        ArdoDisplayStatusManager::GetInstance().LoadStatus(this);
}

void ArdoObjectFilterComponent::BuildFilterFields()
{
    fEditors.clear();
    fPanel.Clear();
    // A juce::OwnedArray deletes what it still holds when it goes out of scope, so the pointers
    // kept in fEditors rely on AddProperties taking the editors over. A property that creates no
    // editor is left out of both.
    juce::OwnedArray<ArdoPropertyComponent> editors;
    for (const ArdoProperty& property : fPage->GetFilterFields())
        if (ArdoPropertyComponent* editor = property.CreateEditor(true)) {
            editors.add(editor);
            fEditors.push_back(editor);
        }
    fPanel.AddProperties(editors);
}

void ArdoObjectFilterComponent::ApplyFilter()
{
    if (fPage == nullptr)
        return;
    // fSearched ends up true only if at least one condition was set. The search itself runs either
    // way, with an empty list of conditions if no editor is in use.
    fSearched = false;
    std::vector<ArdoFilterCondition> conditions;
    for (ArdoPropertyComponent* editor : fEditors) {
        const int op = editor->GetOperator();
        if (op == kUnused)
            continue;
        const ArdoProperty& property = editor->GetProperty();
        ArdoFilterCondition condition;
        condition.auxDataId = property.GetAuxDataId();
        condition.filterOperator = op;
        // The search takes the base key, whereas saved filters are matched by the full key from
        // GetKey.
        condition.key = property.GetBaseKey();
        condition.value = property.GetValueText();
        condition.secondValue = property.GetSecondValueText();
        condition.auxData = property.IsAuxData();
        condition.kind = property.GetKind();
        conditions.push_back(condition);
        fSearched = true;
    }
    ArdoItemsListResults results(fList);
    fPage->Search(conditions, results);
    fList.RefreshContent();
    // The page is copied so that each listener hears of the page that was searched, even if an
    // earlier listener has switched the bar to another one.
    ArdoObjectProperty* page = fPage;
    ArdoCallListeners(fListeners, this, [page](Listener& listener) { listener.FilterApplied(page); });
}

void ArdoObjectFilterComponent::SaveCurrentFilter(bool hidden)
{
    if (fPage == nullptr)
        return;
    std::wstring name;
    // A hidden save must not ask the user anything, so it takes the page's title as its name. A
    // visible one proposes the text now shown in the combo box.
    if (hidden) {
        name = fPage->GetTitle();
    } else {
        ArdoChoiseFilterNameDialog dialog(fCombo.getText().toWideCharPointer());
        if (TwRunModalDialog(&dialog, TwTranslate(L"Enter filter name"), false) == 1)
            name = dialog.GetName();
    }
    if (name.empty()) {
        ShowInformation(L"You should write the name of the filter to save.");
        return;
    }
    const int id = fManager->SaveFilter(hidden, name, ArdoLoginData::GetInstance().GetUserId(), fPage->GetItemType(),
                                        fEditors);
    // Selecting the new entry sends a change message, so comboBoxChanged later makes it the
    // current filter and applies it. A hidden save leaves the combo box alone, and an id of 0
    // means that nothing was stored.
    if (!hidden && id != 0) {
        fManager->FillCombo();
        fCombo.setSelectedId(id, juce::sendNotificationAsync);
    }
}

void ArdoObjectFilterComponent::SetStatusEnabled(bool on)
{
    // Turning the status on restores it at once, which can run a search through SetStatus. Turning
    // it off does not save it first.
    fStatusEnabled = on;
    if (on) {
        ArdoDisplayStatusManager::GetInstance().AddComponent(this);
        ArdoDisplayStatusManager::GetInstance().LoadStatus(this);
    } else {
        ArdoDisplayStatusManager::GetInstance().RemoveComponent(this);
    }
}

void ArdoObjectFilterComponent::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void ArdoObjectFilterComponent::RemoveListener(Listener* listener)
{
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}

std::wstring ArdoObjectFilterComponent::GetStatus()
{
    // Free values have no id to put in the status, so they are saved as a hidden filter marked as
    // selected, the mark by which LoadFilters finds its fallback. Reading the status can therefore
    // cause a server call. The string then holds currentFilter="0".
    if (fCurrentFilter == 0)
        SaveCurrentFilter(true);
    juce::XmlElement element("OBJECTFILTERCOMPONENT");
    element.setAttribute("currentFilter", fCurrentFilter);
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toWideCharPointer();
}

void ArdoObjectFilterComponent::SetStatus(const std::wstring& status)
{
    const std::unique_ptr<juce::XmlElement> element = ArdoParseStateXml(status);
    if (element == nullptr || !element->hasTagName("OBJECTFILTERCOMPONENT"))
        return;
    const int current = element->getIntAttribute("currentFilter");
    if (current != 0) {
        fCurrentFilter = current;
        // No notification is sent, as comboBoxChanged would run the same search a second time. An
        // id that is not in the combo box, such as that of a deleted filter, reads back as 0 and
        // falls through to the fallback below.
        fCombo.setSelectedId(current, juce::dontSendNotification);
        if (fCombo.getSelectedId() == current) {
            fManager->SelectFilter(current);
            ApplyFilter();
            return;
        }
    }
    // The fallback only fills in the editors; unlike a named filter it starts no search.
    fCurrentFilter = 0;
    if (fManager->GetFallbackId() != 0)
        fManager->SelectFilter(fManager->GetFallbackId());
}

void ArdoObjectFilterComponent::buttonClicked(juce::Button* button)
{
    if (button == &fApply) {
        if (fPage == nullptr)
            return;
        // The values on screen may have been edited since a filter was chosen, so the search
        // counts as free values: the combo box is emptied and the current id becomes 0, which
        // makes the next GetStatus save them.
        fCombo.setSelectedId(0, juce::dontSendNotification);
        fCurrentFilter = 0;
        ApplyFilter();
    } else if (button == &fSave) {
        SaveCurrentFilter(false);
    } else if (button == &fRemove) {
        fManager->DeleteFilter();
    }
}

void ArdoObjectFilterComponent::comboBoxChanged(juce::ComboBox* box)
{
    // An empty selection, as left by FillCombo, is not a choice of the user and must not overwrite
    // the editors or start a search.
    if (box != &fCombo || fCombo.getSelectedId() == 0)
        return;
    fCurrentFilter = fCombo.getSelectedId();
    fManager->SelectFilter(fCurrentFilter);
    ApplyFilter();
}

// "Apply Filter" at the bottom left, the save and remove buttons at the
// bottom right, the saved filters' combo box between them; in a bar too
// narrow for the combo box to show a filter's name there (a docked panel),
// the combo box takes a row of its own above the buttons, as wide as the
// bar.
void ArdoObjectFilterComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The width left between the 8 + 120 + 8 on the left and the 66 + 8 on the right is w - 210,
    // so a bar 600 wide leaves 390. The own row costs the panel 32 more in height: 24 for the
    // combo box and a gap of 8.
    const int between = (w - 66 - 8) - (8 + 120 + 8);
    const bool ownRow = between < kComboMinWidth;
    fPanel.setBounds(8, 8, w - 16, h - (ownRow ? 80 : 48));
    fApply.setBounds(8, h - 32, 120, 24);
    fRemove.setBounds(w - 33, h - 32, 25, 24);
    fSave.setBounds(w - 66, h - 32, 25, 24);
    if (ownRow)
        fCombo.setBounds(8, h - 64, w - 16, 24);
    else
        fCombo.setBounds(8 + 120 + 8, h - 32, between, 24);
}
