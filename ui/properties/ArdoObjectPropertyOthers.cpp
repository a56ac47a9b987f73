// The remaining pages: advertisements, binaries, function objects, tasks,
// sketches and users (departments and folders need no code of their own).

#include "ArdoObjectPropertyPages.h"

#include "ArdoCEManager.h"
#include "ArdoGlobalData.h"
#include "ArdoItemTypes.h"
#include "ArdoLoginData.h"
#include "TwDateUtils.h"

#include <set>

namespace {

// Has the same value as kEditChannels of the entities page; both guard the channel keys of their
// page.
constexpr int kOthersEditChannels = 1093;
// The server's date-times of a task as the task page shows them.
constexpr const wchar_t* kTaskDateTime = L"%d/%m/%Y %H:%M";

}  // namespace

// Advertisements ------------------------------------------------------------------------

void ArdoObjectPropertyAd::BuildFilterFields()
{
    // The keys are plain names without a table alias, and no auxiliary-data definitions are asked
    // for, unlike on the searchable pages.
    AddEmptyFilterFields({
        {kArdoPropText, L"Code", "Code"},
        {kArdoPropInteger, L"Width", "Width"},
        {kArdoPropInteger, L"Height", "Height"},
        {kArdoPropText, L"Observations", "Observations"},
        {kArdoPropInteger, L"Folio", "Folio"},
        {kArdoPropInteger, L"Color", "Color"},
        {kArdoPropInteger, L"Odd Even", "OddEven"},
    });
}

void ArdoObjectPropertyAd::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    // A null item or another class fails the cast and leaves the list untouched; the type code is
    // checked as well, so that a page adds rows only for the type it serves.
    auto* ad = dynamic_cast<ArdoItemPublicity*>(item);
    if (ad == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemPublicity::Values& values = ad->GetValues();
    ArdoPropertyRows rows(*this, item, properties);
    rows.Text(L"Code", "Ad.Code", values.code);
    rows.Integer(L"Horizontal Unit", "Ad.HUnit", values.horizontalUnit);
    rows.Integer(L"Width", "Ad.Width", values.width);
    rows.Integer(L"Vertical Unit", "Ad.VUnit", values.verticalUnit);
    rows.Integer(L"Height", "Ad.Height", values.height);
    rows.Text(L"File", "Ad.File", values.file);
    rows.Text(L"Observations", "Ad.Observations", item->GetText());
    rows.Integer(L"Folio", "Ad.Folio", values.folio);
    rows.Integer(L"Color", "Ad.Color", values.colour);
    rows.List(L"Odd Even", "Ad.OddEven", values.oddEven, ArdoFixedChoices({{0, L"None"}, {1, L"Odd"}, {2, L"Even"}}));
    // One row per definition the advertisement has a value for, keyed by
    // the definition's position in the CE's list.
    const std::vector<ArdoDefAuxData>& definitions = ArdoCEManager::GetInstance().GetDefAuxDataPublicity(ad->GetCEId());
    // The index counts the definitions without a value too, so a key always leads back to its
    // definition. If the second and third of three definitions have values, the keys are
    // "Ad.field_1" and "Ad.field_2". Reordering the CE's list while rows are shown would make
    // their keys point to other definitions.
    for (size_t i = 0; i < definitions.size(); ++i) {
        ArdoItemPublicity::PubField field;
        if (ad->FindField(definitions[i].GetId(), field))
            properties.emplace_back(kArdoPropText, definitions[i].GetName(), "Ad.field_" + std::to_string(i), true,
                                    field.value, true, false);
    }
}

// Binaries ------------------------------------------------------------------------------

void ArdoObjectPropertyBinary::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    auto* binary = dynamic_cast<ArdoItemBinary*>(item);
    if (binary == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemBinary::Values& values = binary->GetValues();
    ArdoGlobalData& global = ArdoGlobalData::GetInstance();
    ArdoPropertyRows rows(*this, item, properties);
    rows.Text(L"Checked out by", "Binary.Checkoutby", values.checkedOutBy);
    rows.Text(L"File name", "Binary.FileName", values.fileName);
    // An empty list adds no row at all. The final true asks for a reload after saving, because the
    // stages offered below depend on the file type and would otherwise still be those of the old
    // one.
    if (ArdoPropertyChoices types = ArdoChoicesOf(global.GetBinaryFileTypes()); !types.empty())
        rows.List(L"File Type", "Binary.ID_BINFILETYPE", binary->GetFileTypeId(), types, true);
    // Only the stages of the binary's present file type are offered, and without such stages the
    // row is left out.
    if (ArdoPropertyChoices stages = ArdoChoicesOf(global.GetBinaryStages(binary->GetFileTypeId())); !stages.empty())
        rows.List(L"Stage", "Binary.Stage", values.stageId, stages);
}

bool ArdoObjectPropertyBinary::IsEditable(const std::string& key, ArdoItem* item)
{
    // The base rule can only be narrowed here: once it says no, no privilege below turns that into
    // a yes.
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    if (!base)
        return false;
    if (dynamic_cast<ArdoItemBinary*>(item) == nullptr || item->GetType() != GetItemType())
        return base;
    if (key == "Binary.Checkoutby" || key == "Binary.FileName")
        return false;
    // These two keys need a privilege of their own on top of the base rule, asked without regard
    // to the item's contexts.
    if (key == "Binary.Stage")
        return HasPrivilege(1129);
    if (key == "Binary.ID_BINFILETYPE")
        return HasPrivilege(1130);
    return base;
}

// Function objects ----------------------------------------------------------------------

void ArdoObjectPropertyRealFunctionObject::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    auto* object = dynamic_cast<ArdoItemObjFunc*>(item);
    if (object == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemObjFunc::Values& values = object->GetValues();
    const int type = object->GetObjFuncType();
    // Keeps the entries whose second value is this object's function type. It is used for stages
    // and classes; the schemas are offered unfiltered.
    const auto ofType = [type](const auto& entry) { return entry.GetValue2() == type; };
    // Puts the entry with id 0 in front, so that an object whose stage, schema or class is 0 has a
    // matching choice. Choices with ids 5 and 8 become 0, 5 and 8. The list is taken by value, so
    // the caller's own is not changed.
    const auto blankFirst = [](ArdoPropertyChoices choices) {
        choices.insert(choices.begin(), ArdoBlankChoice().front());
        return choices;
    };
    ArdoGlobalData& global = ArdoGlobalData::GetInstance();
    ArdoPropertyRows rows(*this, item, properties);
    rows.Colour(L"Color", "ObjFunc.Color", values.colour);
    rows.List(L"Stage", "ObjFunc.Stage", values.stageId,
              blankFirst(ArdoChoicesOf(ArdoCEManager::GetInstance().GetObjFuncStages(object->GetCEId()), ofType)));
    rows.List(L"Schema", "ObjFunc.Schema", values.schemaId, blankFirst(ArdoChoicesOf(global.GetSchemas(false))));
    rows.List(L"Class", "ObjFunc.Class", values.classId, blankFirst(ArdoChoicesOf(global.GetObjFuncClasses(), ofType)));
    rows.Integer(L"Contents sequence", "ObjFunc.ContentsSequence", values.contentsSequence);
    rows.Text(L"Styles doc", "ObjFunc.DocStylesName", values.stringField27);
    rows.Boolean(L"Track changes", "ObjFunc.TrackChanges", object->GetTrackChanges());
}

bool ArdoObjectPropertyRealFunctionObject::IsEditable(const std::string& key, ArdoItem* item)
{
    // As on the binary page, a no from the base rule is final, and the checks below can only take
    // the right away.
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    if (!base)
        return false;
    if (dynamic_cast<ArdoItemObjFunc*>(item) == nullptr || item->GetType() != GetItemType())
        return base;
    if (key == "ObjFunc.ContentsSequence" || key == "ObjFunc.DocStylesName")
        return false;
    // Stage, track changes and channels are asked with the item, so the answer can differ between
    // two function objects for the same user.
    if (key == "ObjFunc.Stage")
        return HasPrivilegeIn(27, item);
    if (key == "ObjFunc.TrackChanges")
        return HasPrivilegeIn(1086, item);
    if (StartsWith(key, "ObjFunc.Channel"))
        return HasPrivilegeIn(kOthersEditChannels, item);
    return base;
}

// Tasks ---------------------------------------------------------------------------------

void ArdoObjectPropertyTask::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    auto* task = dynamic_cast<ArdoItemTask*>(item);
    if (task == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemTask::Values& values = task->GetValues();
    ArdoPropertyRows rows(*this, item, properties);
    rows.Text(L"Name extension", "Task.NameText", task->GetNameText());
    // The value is the id of the generator name. Its key is the one IsEditable leaves to the base
    // rule.
    rows.List(L"Generator", "Task.Generator", values.generator,
              ArdoChoicesOf(ArdoGlobalData::GetInstance().GetGeneratorTaskNames()));
    rows.Text(L"Assigner", "Task.Assigner", task->GetAssignerName());
    rows.Text(L"Receptor", "Task.Receptor", task->GetReceptorName());
    rows.Boolean(L"Is Obsolete", "Task.Obsolete", values.isObsolete);
    rows.Text(L"Observations", "Task.Observations", item->GetText(), false);
    rows.Date(L"Wanted initial date", "Task.InitialDate", values.wantedInitialDate);
    rows.Date(L"Wanted final date", "Task.FinalDate", values.wantedFinalDate);
    rows.Date(L"Initial date", "Task.RealInitialDate", values.initialDate);
    rows.Date(L"Final date", "Task.RealFinalDate", values.finalDate);
    // These four date-times are text rows, not date rows, because they show hour and minute and
    // arrive here as formatted text. IsEditable lists their keys as read-only, so the text never
    // has to be turned back into a date.
    rows.Text(L"Assignation date", "Task.AssignationDate", TwFormatServerDateTime(values.assignationDate, kTaskDateTime));
    rows.Text(L"Reception date", "Task.ReceptionDate", TwFormatServerDateTime(values.receptionDate, kTaskDateTime));
    rows.Text(L"Reception's confirmation date", "Task.ConfirmationDate",
              TwFormatServerDateTime(task->GetConfirmationDate(), kTaskDateTime));
    rows.Text(L"Acceptation or rejection date", "Task.ResponseDate",
              TwFormatServerDateTime(task->GetResponseDate(), kTaskDateTime));
    rows.Integer(L"Realization percent", "Task.RealizationPercent", values.realizationPercent);
    // The state has three values, and 0 means rejected, not unanswered; a task without an answer
    // has -1. The choices appear in the order given here.
    rows.List(L"Accepted", "Task.Acepted", values.state,
              ArdoFixedChoices({{1, L"Accepted"}, {0, L"Rejected"}, {-1, L"Pending"}}));
}

bool ArdoObjectPropertyTask::IsEditable(const std::string& key, ArdoItem* item)
{
    // "Task.GeneratorId" names no property; the generator ("Task.Generator")
    // follows the base rule.
    static const std::set<std::string> kReadOnly = {
        "Task.ItemName",         "Task.AssignationDate", "Task.ReceptionDate", "Task.ConfirmationDate",
        "Task.ResponseDate",     "Task.NameText",        "Task.GeneratorId"};
    // The base rule is asked first and its no is final. The set then rules out the names and
    // date-times that can't be edited, and the obsolete mark needs a privilege as well.
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    if (!base)
        return false;
    if (dynamic_cast<ArdoItemTask*>(item) == nullptr || item->GetType() != GetItemType())
        return base;
    if (kReadOnly.count(key) != 0)
        return false;
    if (key == "Task.Obsolete")
        return HasPrivilege(605);
    return base;
}

// Sketches and users --------------------------------------------------------------------

void ArdoObjectPropertySketch::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    auto* sketch = dynamic_cast<ArdoItemSketch*>(item);
    if (sketch == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    // One row is enough, so the row helper is a temporary that is gone after this statement; the
    // row itself stays in properties.
    ArdoPropertyRows(*this, item, properties).Text(L"Propietary", "Sketch.Propietary", sketch->GetValues().ownerName);
}

bool ArdoObjectPropertySketch::IsEditable(const std::string& key, ArdoItem* item)
{
    auto* sketch = dynamic_cast<ArdoItemSketch*>(item);
    if (sketch == nullptr)
        return ArdoObjectProperty::IsEditable(key, item);
    // The owner may rename a sketch without holding the privilege. The base rule is not asked for
    // this key, so this test alone decides, while the other keys follow the base rule.
    if (key == "Sketch.ItemName")
        return HasPrivilege(1103) || ArdoLoginData::GetInstance().GetUserId() == sketch->GetValues().ownerId;
    return ArdoObjectProperty::IsEditable(key, item);
}

void ArdoObjectPropertyUser::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    // The same two checks as on the other pages: the cast for access to the login, the type code
    // for the page. Whether the login can be edited is left to the base rule.
    auto* user = dynamic_cast<ArdoItemUser*>(item);
    if (user == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    ArdoPropertyRows(*this, item, properties).Text(L"Login", "User.Login", user->GetLogin());
}
