// The searchable pages: information entities, template documents and
// libraries, with the rows shared by every page.

#include "ArdoObjectPropertyPages.h"

#include "ArdoCEManager.h"
#include "ArdoGlobalData.h"
#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ArdoOperatorFilterComponent.h"
#include "ArdoPrivileges.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwChooseFiles.h"
#include "TwLocalFolder.h"
#include "soapH.h"

#include <algorithm>
#include <set>

// Rows ----------------------------------------------------------------------------------

void ArdoPropertyRows::Text(const wchar_t* label, const char* key, const std::wstring& value, bool beside)
{
    // The last argument is the reload flag that only List lets its caller set, so a saved text
    // doesn't rebuild the panel's rows. "beside" is passed on unchanged; Text is the one row
    // method that leaves it to the caller, the others fix it to true.
    fOut.emplace_back(kArdoPropText, TwTranslate(label), key, Editable(key), value, beside, false);
}

void ArdoPropertyRows::Integer(const wchar_t* label, const char* key, int value)
{
    fOut.emplace_back(kArdoPropInteger, TwTranslate(label), key, Editable(key), value, true, false);
}

void ArdoPropertyRows::Decimal(const wchar_t* label, const char* key, double value)
{
    fOut.emplace_back(kArdoPropDecimal, TwTranslate(label), key, Editable(key), value, true, false);
}

void ArdoPropertyRows::Date(const wchar_t* label, const char* key, const std::string& value)
{
    fOut.emplace_back(kArdoPropDate, TwTranslate(label), key, Editable(key), value, true, false);
}

void ArdoPropertyRows::Boolean(const wchar_t* label, const char* key, bool value)
{
    fOut.emplace_back(kArdoPropBoolean, TwTranslate(label), key, Editable(key), value, true, false);
}

void ArdoPropertyRows::Colour(const wchar_t* label, const char* key, int value)
{
    fOut.emplace_back(kArdoPropColour, TwTranslate(label), key, Editable(key), value, true, false);
}

void ArdoPropertyRows::List(const wchar_t* label, const char* key, int value, const ArdoPropertyChoices& choices,
                            bool reloadAfterSave)
{
    // The choices go first, ahead of the kind, and the row's value is the id of one of them, not a
    // position in the list. Editable(key) is worked out here, once, so a later change of
    // privileges needs the rows to be built again.
    fOut.emplace_back(choices, kArdoPropList, TwTranslate(label), key, Editable(key), value, true, reloadAfterSave);
}

ArdoPropertyChoices ArdoFixedChoices(std::initializer_list<std::pair<int, const wchar_t*>> entries)
{
    ArdoPropertyChoices choices;
    // The order given is kept and the ids are taken as they are, so negative ids are allowed. The
    // texts are translated at the time of the call, which is why callers pass the untranslated
    // words.
    for (const auto& [id, text] : entries)
        choices.push_back({id, TwTranslate(text)});
    return choices;
}

// A single entry with id 0 and a space as its text. It stands for "nothing chosen" in lists whose
// value may be 0, and its text is not translated.
ArdoPropertyChoices ArdoBlankChoice() { return {{0, L" "}}; }

namespace {

// The codes are asked in different ways: kEditChannels in the contexts of the item, kChangeEiStage
// for one particular stage, and the other three without an item.
constexpr int kEditChannels = 1093;
constexpr int kChangeEiStage = 1100;
constexpr int kEditDocument = 1095;
constexpr int kEditLibrary = 1091;
constexpr int kImportLibrary = 1090;

// The users as choices, ascending id.
ArdoPropertyChoices UserChoices() { return ArdoChoicesOf(ArdoGlobalData::GetInstance().GetUsers()); }

// The shown auxiliary-data records of a document or library, all under one
// key; each editable when its record is and the privilege is held.
void AddSharedKeyAuxData(std::vector<ArdoProperty>& properties, ArdoItem* item, const std::string& key,
                         bool privilege)
{
    // The list may be null, for an item without auxiliary data, and single elements may be null
    // too; both are passed over. Records that are not shown add no row. Since the rows share one
    // key, the definition id passed first is what tells them apart.
    const tws__array* list = item->GetAuxData();
    for (int i = 0; list != nullptr && i < list->__sizeitem; ++i) {
        tws__array* element = list->GetArray(static_cast<uint64_t>(i));
        if (element == nullptr)
            continue;
        const SOAuxData record(element);
        if (record.GetShown())
            properties.emplace_back(record.GetDefinitionId(), record.GetKind(), record.GetName(), key,
                                    record.GetFurtherValue(), record.GetEditable() && privilege, record.GetValue(),
                                    true, false);
    }
}

// The EI stages the entity may move to, in the order of the CE's list.
ArdoPropertyChoices NextEiStages(int ceId, int current)
{
    // Collects the targets of the transitions that start at the current stage, then filters the
    // CE's stages by them. With transitions 1 to 2, 1 to 4 and 2 to 3 and current stage 1, the set
    // is {2, 4}, so those two stages are offered. The current stage is offered only if a
    // transition leads from it back to itself.
    ArdoCEManager& ces = ArdoCEManager::GetInstance();
    std::set<int> allowed;
    for (const ArdoValidNextStageData& transitions : ces.GetValidNextEIStages(ceId))
        for (const ArdoValidNextStage& next : transitions.GetTransitions())
            if (next.from == current)
                allowed.insert(next.to);
    return ArdoChoicesOf(ces.GetEiStages(ceId), [&](const auto& stage) { return allowed.count(stage.GetId()) != 0; });
}

}  // namespace

// Information entities ------------------------------------------------------------------

void ArdoObjectPropertyEI::BuildFilterFields()
{
    // The keys are columns and expressions of the server's query, unlike the "Ei." keys of
    // BuildProperties, so they must fit the tables and aliases used there. The two date keys cut
    // the time of day from a Unix time: entities checked in at 09:15 and at 17:40 on one day give
    // the same value and both match that day.
    AddEmptyFilterFields({
        {kArdoPropInteger, L"ID", "ei.ID"},
        {kArdoPropText, L"Name", "ei.NOMBRE"},
        {kArdoPropText, L"Type", "tipo_ei.NOMBRE"},
        {kArdoPropText, L"Stage", "etapas_ei.NAME"},
        {kArdoPropText, L"Schema", "esq.NOMBRE"},
        {kArdoPropText, L"Publication instance", "inst_publicaciones.NOMBRE"},
        {kArdoPropText, L"Checked out by", "usuarios.NOMBRE"},
        {kArdoPropDate, L"Last check in date", "cast(from_unixtime(ei.FECHA_ULTIMO_DEPOSITAR,'%Y-%m-%d') as DATE)"},
        {kArdoPropText, L"Created by", "us2.NOMBRE"},
        {kArdoPropDate, L"Creation date", "cast(from_unixtime(ei.FECHA_CREACION,'%Y-%m-%d') as DATE)"},
    });
    SCGetDefAuxDataEI definitions;
    AddAuxDataFilterFields(definitions, "ei.AUXDATA");
}

void ArdoObjectPropertyEI::Search(const std::vector<ArdoFilterCondition>& conditions, ArdoSearchResults& results)
{
    SCGetEIs command;
    RunSearch(command, conditions, results);
}

void ArdoObjectPropertyEI::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    // Both tests are needed before any row is added: the cast gives access to the entity's values,
    // and the type code must be the one this page serves. A null item fails the cast, so item is
    // not dereferenced.
    auto* ei = dynamic_cast<ArdoItemEi*>(item);
    if (ei == nullptr || item->GetType() != GetItemType())
        return;
    ArdoObjectProperty::BuildProperties(properties, item);
    const ArdoItemEi::Values& values = ei->GetValues();
    ArdoGlobalData& global = ArdoGlobalData::GetInstance();
    ArdoPropertyRows rows(*this, item, properties);
    // Classes, stages and schemas are offered only for an entity that belongs to a CE, as the
    // stage transitions are looked up by CE id. With id 0 the class and schema rows are left out
    // and the stage row has just the blank choice.
    if (const int ce = ei->GetCEId(); ce != 0) {
        rows.List(L"Class", "Ei.Type", values.eiTypeId, ArdoChoicesOf(global.GetEITypes(false)));
        rows.List(L"Stage", "Ei.Stage", values.stageId, NextEiStages(ce, values.stageId));
        rows.List(L"Schema", "Ei.Schema", values.schemaId, ArdoChoicesOf(global.GetSchemas(false)));
    } else {
        rows.List(L"Stage", "Ei.Stage", values.stageId, ArdoBlankChoice());
    }
    rows.Text(L"Publication instance", "Ei.InstancePub", values.pubInstanceName);
    rows.Text(L"Checked out by", "Ei.CheckedoutBy", values.checkedOutBy);
    rows.Date(L"Last check in date", "Ei.LastCheckinDate", values.lastCheckInDate);
    rows.Text(L"Created by", "Ei.CreatedBy", values.createdBy);
    rows.Date(L"Creation date", "Ei.CreationDate", values.creationDate);
    rows.Integer(L"Contents sequence", "Ei.ContentsSequence", values.contentsSequence);
    // Passes false for "beside", unlike the other text rows here. The text comes from the item
    // itself, not from its values.
    rows.Text(L"Observations", "Ei.Observations", item->GetText(), false);
    rows.Boolean(L"Is template", "Ei.IsTemplate", ei->IsTemplate());
}

bool ArdoObjectPropertyEI::IsEditable(const std::string& key, ArdoItem* item)
{
    static const std::set<std::string> kReadOnly = {
        "Ei.CheckedoutBy",  "Ei.LastCheckinDate",      "Ei.InstancePub", "Ei.CreatedBy",
        "Ei.CreationDate", "Ei.ContentsSequence", "Ei.IsTemplate"};
    // Worked out before the cast because it is the whole answer for an item that is not an entity.
    // For an entity, the read-only keys, the channel keys and the stage are decided below without
    // regard to it.
    const bool base = ArdoObjectProperty::IsEditable(key, item);
    auto* ei = dynamic_cast<ArdoItemEi*>(item);
    if (ei == nullptr)
        return base;
    if (kReadOnly.count(key) != 0)
        return false;
    // Matches by prefix, so one rule covers every key that begins with "Ei.Channel", whatever
    // follows.
    if (StartsWith(key, "Ei.Channel"))
        return HasPrivilegeIn(kEditChannels, item);
    if (key == "Ei.Stage") {
        // The privilege is asked for the stage the entity is in now, within its two contexts. A
        // user may therefore be able to move an entity out of one stage but not out of another.
        const auto [first, second] = Contexts(item);
        return ArdoPrivileges::GetInstance().HasObjectPrivilege(kChangeEiStage, ei->GetValues().stageId, first,
                                                                second);
    }
    return base;
}

// Template documents --------------------------------------------------------------------

void ArdoObjectPropertyDocument::BuildFilterFields()
{
    AddEmptyFilterFields({
        {kArdoPropText, L"Name", "t.NAME"},
        {kArdoPropBoolean, L"Checked Out", "CHECKEDOUT"},
    });
    SCGetDefAuxDataDocuments definitions;
    AddAuxDataFilterFields(definitions, "t.AUXDATA");
}

void ArdoObjectPropertyDocument::Search(const std::vector<ArdoFilterCondition>& conditions,
                                        ArdoSearchResults& results)
{
    SCGetTemplates command;
    RunSearch(command, conditions, results);
}

void ArdoObjectPropertyDocument::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    // Tests only the type code, and the null item first since there is no cast to catch it. The
    // base page's BuildProperties is not called, so this method supplies the complete set of rows.
    if (item == nullptr || item->GetType() != GetItemType())
        return;
    const bool privilege = HasPrivilege(kEditDocument);
    auto* document = dynamic_cast<ArdoItemDocument*>(item);
    properties.emplace_back(kArdoPropText, TwTranslate(L"Name"), "documentos.ItemName", privilege, item->GetName(),
                            true, false);
    // Shown for information only, hence the fixed false. An item of this type code that is not an
    // ArdoItemDocument counts as not checked out.
    properties.emplace_back(kArdoPropBoolean, TwTranslate(L"Checked Out"), "documentos.Checkedout", false,
                            document != nullptr && document->GetCheckedOut(), true, false);
    AddSharedKeyAuxData(properties, item, "documentos.AuxData", privilege);
}

// Libraries -----------------------------------------------------------------------------

void ArdoObjectPropertyLibrary::BuildFilterFields()
{
    AddEmptyFilterFields({
        {kArdoPropText, L"Name", "l.NAME"},
    });
    // Added on its own because a list field needs its choices, which the entries above cannot
    // carry. It starts at 0, the empty value.
    AddFilterField(ArdoProperty(UserChoices(), kArdoPropList, TwTranslate(L"Checked Out By"), "l.CHECKEDOUTBY", true,
                                0, true, false));
    SCGetDefAuxDataLibraries definitions;
    AddAuxDataFilterFields(definitions, "l.AUXDATA");
}

void ArdoObjectPropertyLibrary::Search(const std::vector<ArdoFilterCondition>& conditions,
                                       ArdoSearchResults& results)
{
    SCGetLibraries command;
    RunSearch(command, conditions, results);
}

void ArdoObjectPropertyLibrary::BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item)
{
    if (item == nullptr || item->GetType() != GetItemType())
        return;
    const bool privilege = HasPrivilege(kEditLibrary);
    auto* library = dynamic_cast<ArdoItemLibrary*>(item);
    properties.emplace_back(kArdoPropText, TwTranslate(L"Name"), "Library.ItemName", privilege, item->GetName(), true,
                            false);
    // The value is a user id, so the users are given as choices to show a name for it, although
    // the row can't be edited. It is 0 if the item is not an ArdoItemLibrary.
    properties.emplace_back(UserChoices(), kArdoPropList, TwTranslate(L"Checked Out By"), "Library.CheckedoutBy",
                            false, library != nullptr ? library->GetValues().checkedOutBy : 0, true, false);
    AddSharedKeyAuxData(properties, item, "Library.AuxData", privilege);
}

bool ArdoObjectPropertyLibrary::CanImport() const { return HasPrivilege(kImportLibrary); }

void ArdoObjectPropertyLibrary::Import()
{
    // The chooser starts in the working folder.
    const std::vector<std::wstring> paths =
        TwChooseFilesToOpen(TwTranslate(L"Choose a library to import..."), L"", L"*.indl", true);
    // An empty list means that nothing was chosen, and then the server is not called.
    if (!paths.empty())
        ImportFiles(paths);
}

void ArdoObjectPropertyLibrary::ImportFiles(const std::vector<std::wstring>& paths)
{
    ArdoServerCall call;
    SCImportLibraries command;
    for (const std::wstring& path : paths) {
        // The library's name is the file name without its folder and last extension:
        // "in/news.v2.indl" gives "news.v2". Either kind of slash ends the folder part, and a path
        // without one is used whole.
        const size_t separator = path.find_last_of(L"/\\");
        std::wstring name = separator == std::wstring::npos ? path : path.substr(separator + 1);
        if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos)
            name.erase(dot);
        SDLibrary record;
        record.SetName(name);
        // release() gives up the unique_ptr's ownership, so the open file is not closed at the end
        // of this block and goes on with the record.
        if (std::unique_ptr<TwFile> file = TwOpenUploadFile(path))
            record.SetFile(file.release());
        command.AddLibrary(record);
    }
    // One call carries the libraries of all the paths. The update group can be read only after it,
    // and is null when the reply holds no updates to pass on.
    call.Execute(command, nullptr, true);
    if (tws__array* group = command.GetUpdateGroup())
        ArdoUpdateManager::GetInstance().ProcessUpdateGroup(group);
}
