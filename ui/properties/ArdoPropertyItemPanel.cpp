/*
 * Shows the properties of the selected items and turns each edit into one server command covering
 * all of them. SetItem and SetItems first save what is pending, then swap the retained item list,
 * build editors from the first item and, for several items, merge the others in. Edits arrive
 * through PropertyChanged or SaveModified and meet in SaveEdit, where fSaving blocks notifications
 * raised by the save itself. A save may rebuild the panel, so editor pointers must not be used
 * after it without a check.
 */
#include "ArdoPropertyItemPanel.h"

#include "ArdoItem.h"
#include "ArdoItemContainer.h"
#include "ArdoObjectProperty.h"
#include "ArdoObjectPropertyMgr.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"

#include <algorithm>
#include <memory>

namespace {

ArdoObjectProperty* PageOf(ArdoItem* item)
{
    return item != nullptr ? ArdoObjectPropertyMgr::GetInstance().GetPage(item->GetType()) : nullptr;
}

}  // namespace

// Pending edits are not saved here; an owner that wants them kept calls SaveModified first.
ArdoPropertyItemPanel::~ArdoPropertyItemPanel()
{
    Clear();
    ArdoReleaseItems(fItems);
}

// Drops null entries, so the other methods may dereference every item. The filtered list is the
// one retained, which keeps each later release matched to a retain.
void ArdoPropertyItemPanel::TakeItems(const std::vector<ArdoItem*>& items)
{
    ArdoReleaseItems(fItems);
    fItems.clear();
    for (ArdoItem* item : items)
        if (item != nullptr)
            fItems.push_back(item);
    ArdoRetainItems(fItems);
}

void ArdoPropertyItemPanel::SetItem(ArdoItem* item)
{
    SaveModified();
    TakeItems(item != nullptr ? std::vector<ArdoItem*>{item} : std::vector<ArdoItem*>{});
    Rebuild();
}

void ArdoPropertyItemPanel::SetItems(const std::vector<ArdoItem*>& items)
{
    SaveModified();
    TakeItems(items);
    if (fItems.empty()) {
        Clear();
        return;
    }
    Rebuild();
    MergeFurtherItems();
}

// Fills the editors from the first item alone. With several items MergeFurtherItems has to follow,
// or differing values would look common to all.
void ArdoPropertyItemPanel::Rebuild()
{
    Clear();
    if (fItems.empty())
        return;
    ArdoObjectProperty* page = PageOf(fItems.front());
    if (page == nullptr)
        return;
    std::vector<ArdoProperty> properties;
    page->BuildProperties(properties, fItems.front());
    SetProperties(properties);
}

void ArdoPropertyItemPanel::MergeFurtherItems()
{
    // Starts at 1 because item 0 supplied the editors. An item without a page is passed over, and
    // the ones after it are still merged.
    for (size_t i = 1; i < fItems.size(); ++i) {
        ArdoObjectProperty* page = PageOf(fItems[i]);
        if (page == nullptr)
            continue;
        std::vector<ArdoProperty> properties;
        page->BuildProperties(properties, fItems[i]);
        for (const ArdoProperty& property : properties)
            MergeProperty(property);
    }
}

void ArdoPropertyItemPanel::PropertyChanged(ArdoPropertyComponent* editor)
{
    if (!fSaving)
        SaveEdit(editor);
}

void ArdoPropertyItemPanel::SaveModified()
{
    std::vector<ArdoPropertyComponent*> editors;
    GetPropertyComponents(editors);
    // Watching one editor is enough, since a rebuild deletes them all together.
    const SafePointer<juce::Component> first(editors.empty() ? nullptr : editors.front());
    for (ArdoPropertyComponent* editor : editors) {
        // A save that rebuilt the panel deleted every editor of the list.
        if (first == nullptr)
            return;
        if (editor->IsModified()) {
            editor->StoreValue();
            SaveEdit(editor);
        }
    }
}

void ArdoPropertyItemPanel::PutValue(SCSetProperty& command, const ArdoProperty& property)
{
    // Tested before the kind, because an auxiliary-data property has a kind too but travels as a
    // record with its definition id. A null value leaves the record with the id only.
    if (property.IsAuxData()) {
        SDPropAuxData record;
        record.SetDefinitionId(property.GetAuxDataId());
        if (const std::unique_ptr<xsd__anyType> value{property.GetAuxDataValue()})
            record.SetValue(value.get());
        command.SetAuxDataValue(record);
        return;
    }
    switch (property.GetKind()) {
    case kArdoPropDecimal: command.SetDecimalValue(property.GetDecimalValue()); break;
    case kArdoPropDate: command.SetDateValue(property.GetDateValue()); break;
    case kArdoPropBoolean: command.SetBoolValue(property.GetBoolValue()); break;
    case kArdoPropInteger:
    case kArdoPropList:
    case kArdoPropColour: command.SetIntValue(property.GetIntValue()); break;
    default: command.SetTextValue(property.GetValueText()); break;
    }
}

void ArdoPropertyItemPanel::SaveEdit(ArdoPropertyComponent* editor)
{
    // Saves can nest through SaveModified below. Restoring the earlier state, not plain false,
    // keeps the guard up until the outermost save ends.
    const bool wasSaving = fSaving;
    fSaving = true;
    if (!fItems.empty() && editor != nullptr && editor->IsModified()) {
        const ArdoProperty property = editor->GetProperty();
        SCSetProperty command;
        command.SetObjectType(fItems.front()->GetType());
        // Three shown items give one command with three ids, so they succeed or fail as one call.
        for (ArdoItem* item : fItems)
            command.AddObjectId(item->GetId());
        command.SetPropertyKey(property.GetBaseKey());
        PutValue(command, property);
        ArdoServerCall call;
        if (call.Execute(command, nullptr, true)) {
            // Accepting comes first so that the nested SaveModified finds this editor unmodified
            // and does not send it again.
            editor->AcceptValue();
            ArdoUpdateManager::GetInstance().ProcessUpdateGroup(command.GetUpdateGroup());
            if (property.ReloadsAfterSave()) {
                // Rebuild deletes the editors, so edits pending in the others must be saved before
                // it. From there on the editor argument may be dangling.
                SaveModified();
                Rebuild();
                MergeFurtherItems();
            }
            ArdoCallListeners(fListeners, this, [](Listener& listener) { listener.ItemsEdited(); });
        } else {
            editor->RevertValue();
        }
    }
    fSaving = wasSaving;
}

void ArdoPropertyItemPanel::AddListener(Listener* listener)
{
    if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
        fListeners.push_back(listener);
}

void ArdoPropertyItemPanel::RemoveListener(Listener* listener)
{
    fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
}
