/*
 * Describes a server object as a list of typed properties, decides which keys may be edited, and
 * carries searches from filter conditions to a result list. BuildProperties asks the virtual
 * IsEditable about each key it makes, so a page that overrides the rule changes the properties
 * too. Building and checking auxiliary data walk the same records of the item. RunSearch turns
 * conditions into command parameters and feeds the replies to an ArdoSearchResults, and item
 * references must balance along that path.
 */
#include "ArdoObjectProperty.h"

#include "ArdoDisplayStatusManager.h"
#include "ArdoItemTypes.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwDateUtils.h"
#include "TwTranslate.h"
#include "soapH.h"

#include <typeinfo>

namespace {

// Without this privilege no key passes the base rule, whatever an auxiliary record says.
constexpr int kEditPrivilege = 1007;

// The auxiliary-data records of the list, in order (other elements skipped).
template <class Visit>
void ForEachAuxRecord(const tws__array* list, Visit visit)
{
    // A null list ends the loop before __sizeitem is read. A true result from visit stops the
    // walk, false goes on to the next record.
    for (int i = 0; list != nullptr && i < list->__sizeitem; ++i)
        if (tws__array* element = list->GetArray(static_cast<uint64_t>(i)))
            if (visit(SOAuxData(element)))
                return;
}

}  // namespace

void ArdoFoundItems::Clear()
{
    // The member is emptied before the references are dropped, so code that runs during the
    // release finds an empty list, not pointers that are going away.
    std::vector<ArdoItem*> held;
    held.swap(fItems);
    ArdoReleaseItems(held);
}

void ArdoFoundItems::AddItem(ArdoItem* item)
{
    // The scan comes before Retain, so a duplicate takes no reference and Clear releases exactly
    // what was taken. Two items with id 7 but different types both stay.
    for (ArdoItem* listed : fItems)
        if (listed->GetType() == item->GetType() && listed->GetId() == item->GetId())
            return;
    item->Retain();
    fItems.push_back(item);
}

bool ArdoObjectProperty::HasPrivilege(int privilege)
{
    return ArdoPrivileges::GetInstance().HasPrivilege(privilege, 0, 0);
}

// The first cast that fits wins. A null item fails each cast and ends at {0, 0}, where
// HasPrivilegeIn asks the same question as HasPrivilege.
std::pair<int, int> ArdoObjectProperty::Contexts(ArdoItem* item)
{
    if (auto* ei = dynamic_cast<ArdoItemEi*>(item))
        return {ei->GetCEId(), ei->GetValues().intField10};
    if (auto* page = dynamic_cast<ArdoItemPage*>(item))
        return {page->GetCEId(), page->GetValues().intField11};
    if (auto* instance = dynamic_cast<ArdoItemPubInstance*>(item))
        return {instance->GetCEId(), instance->GetValues().intField8};
    if (auto* group = dynamic_cast<ArdoItemInstanceGroup*>(item))
        return {group->GetCEId(), group->GetValues().intField3};
    if (auto* object = dynamic_cast<ArdoItemObjFunc*>(item))
        return {object->GetCEId(), object->GetValues().intField11};
    return {0, 0};
}

bool ArdoObjectProperty::HasPrivilegeIn(int privilege, ArdoItem* item)
{
    const auto [first, second] = Contexts(item);
    return ArdoPrivileges::GetInstance().HasPrivilege(privilege, first, second);
}

// Keys start with the item's type key, which IsEditable takes apart again, so the two must change
// together.
void ArdoObjectProperty::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    if (item == nullptr)
        return;
    const std::string& type = item->GetTypeKey();
    const auto add = [&](ArdoProperty property) { properties.push_back(std::move(property)); };
    std::string key = type + ".ItemId";
    add(ArdoProperty(kArdoPropInteger, TwTranslate(L"ID"), key, IsEditable(key, item), item->GetId(), true, false));
    key = type + ".ItemName";
    add(ArdoProperty(kArdoPropText, TwTranslate(L"Name"), key, IsEditable(key, item), item->GetName(), true, false));
    if (ShowsObservations()) {
        key = type + ".Observations";
        add(ArdoProperty(kArdoPropText, TwTranslate(L"Observations"), key, IsEditable(key, item), item->GetText(),
                         false, false));
    }
    BuildAuxDataProperties(properties, item);
    // Channel 3 gets the type key plus ".Channel3". The base IsEditable has no special case for
    // it, so the general privilege decides.
    for (const auto& [id, channel] : item->GetChannels()) {
        key = type + ".Channel" + std::to_string(id);
        add(ArdoProperty(kArdoPropBoolean, TwTranslate(L"Channel ") + channel.GetName(), key, IsEditable(key, item),
                         channel.GetFlag(), true, false));
    }
}

void ArdoObjectProperty::BuildAuxDataProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    if (item == nullptr)
        return;
    const std::string& type = item->GetTypeKey();
    ForEachAuxRecord(item->GetAuxData(), [&](const SOAuxData& record) {
        // Hidden records get no property, yet IsEditable still consults them when asked for their
        // key.
        if (record.GetShown()) {
            const std::string key = type + ".AuxData" + std::to_string(record.GetDefinitionId());
            properties.emplace_back(record.GetDefinitionId(), record.GetKind(), record.GetName(), key,
                                    record.GetFurtherValue(), IsEditable(key, item), record.GetValue(), true, false);
        }
        return false;
    });
}

bool ArdoObjectProperty::IsEditable(const std::string& key, ArdoItem* item)
{
    // With a null item the type is empty: ".ItemId" is refused and other keys depend on the
    // privilege alone.
    const std::string type = item != nullptr ? item->GetTypeKey() : std::string();
    if (key == type + ".ItemId")
        return false;
    if (!HasPrivilege(kEditPrivilege))
        return false;
    const std::string auxPrefix = type + ".AuxData";
    if (item == nullptr || item->GetAuxData() == nullptr || !StartsWith(key, auxPrefix))
        return true;
    int id = 0;
    try {
        // What follows the prefix is the definition id: ".AuxData12" after the type key gives 12.
        id = TwNarrowStringToInt(key.substr(auxPrefix.size()), "C");
    } catch (const std::bad_cast&) {
        return true;  // not a number: as any other key
    }
    // Stays true when no record has the id; otherwise the first record that has it decides.
    bool editable = true;
    ForEachAuxRecord(item->GetAuxData(), [&](const SOAuxData& record) {
        if (record.GetDefinitionId() != id)
            return false;
        editable = record.GetEditable();
        return true;
    });
    return editable;
}

void ArdoObjectProperty::RunSearch(SoapCommand& command, const std::vector<ArdoFilterCondition>& conditions,
                                   ArdoSearchResults& results)
{
    ArdoServerCall call;
    ArdoComponentStatus* status = results.GetKeptStatus();
    // A list without rows is not saved, so it cannot replace a state stored earlier.
    if (status != nullptr && results.GetRowCount() > 0)
        ArdoDisplayStatusManager::GetInstance().SaveStatus(status);
    for (const ArdoFilterCondition& condition : conditions) {
        SDFilterParameter record;
        record.SetOperator(condition.filterOperator);
        record.SetPropertyIndex(condition.auxDataId);
        record.SetIndexed(condition.auxData);
        record.SetValueKind(condition.kind);
        record.SetValue(condition.value);
        record.SetSecondValue(condition.secondValue);
        record.SetPropertyKey(condition.key);
        command.AddRecordParam(0, record);
    }
    // Emptied before the call, so a failed search leaves no rows of the previous one behind.
    results.Clear();
    if (call.Execute(command, nullptr, true)) {
        const int count = command.GetResultCount(0);
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<SOBase> object = ardocommands::GetResultObject(command, 0, i);
            // The item arrives with a reference owned here. A list that keeps it takes its own,
            // and the Release below drops this one.
            ArdoItem* item = object ? ArdoItem::FromServerItem(*object, false) : nullptr;
            if (item == nullptr)
                continue;
            results.AddItem(item);
            item->Release();
        }
    }
    // Comes after the rows are in, so the state meets the new contents; a failed call gets here as
    // well.
    if (status != nullptr)
        ArdoDisplayStatusManager::GetInstance().LoadStatus(status);
}

// Appends, so running it twice doubles the fields. The fields made here share one key, and the
// definition id tells them apart.
void ArdoObjectProperty::AddAuxDataFilterFields(SoapCommand& command, const std::string& column)
{
    ArdoServerCall call;
    if (!call.Execute(command, nullptr, false))
        return;
    const int count = command.GetResultCount(0);
    for (int i = 0; i < count; ++i) {
        SDDefAuxData definition;
        if (!command.GetResultRecord(0, i, definition) || !definition.GetShown())
            continue;
        AddFilterField(ArdoProperty(definition.GetId(), definition.GetKind(), definition.GetName(), column,
                                    definition.GetPropertyValue(), definition.GetEditable(),
                                    definition.GetDefaultValue(), true, false));
    }
}

void ArdoObjectProperty::AddEmptyFilterFields(std::initializer_list<FilterFieldRow> rows)
{
    // Labels are translated once, here, and stored as text.
    for (const FilterFieldRow& row : rows)
        AddFilterField(ArdoProperty(row.kind, TwTranslate(row.label), row.key, true, false, true, false));
}
