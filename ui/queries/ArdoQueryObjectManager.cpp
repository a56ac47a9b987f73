/*
 * Builds a map of query objects keyed by object type and sub id, and answers lookups from it.
 * Build puts in the objects described by the constant tables, then those whose ids and names come
 * from server calls or the CE manager; the auxiliary-data objects make a further call in their
 * constructors to get their fields. The fields hang in a map by id inside their object, which owns
 * them. Choice fields hold just a list number and a parameter, and FillChoices turns these into
 * values and texts from the global caches at the time of asking.
 */
#include "ArdoQueryObjectManager.h"

#include "ArdoCEManager.h"
#include "ArdoGlobalData.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwTranslate.h"

#include <boost/thread/once.hpp>
#include <cwctype>
#include <locale>

namespace {

// One field of a fixed object: kind 's' text, 'i' integer, 'k' key (extra:
// the reference code), 'c' choice (extra: the list number), 'b' boolean,
// 'd' date.
struct FieldRow {
    int objectType;
    // Unique within one object type, but not consecutive: type 3 goes from 11 to 23. Stored
    // queries name fields by these numbers, so renumbering a row would make them point at another
    // field or at none.
    int id;
    const wchar_t* label;
    char kind;
    // Read for kinds 'k' and 'c' alone; rows of the other kinds carry 0 as a filler. For 'c', 0 is
    // a real list number, as in the "Stage" row of type 2.
    int extra;
};

// Forward pages (11) take the rows of pages (5), with field 3 a plain
// integer.
constexpr FieldRow kFixedFields[] = {
    {1, 1, L"ID", 'k', 0}, {1, 2, L"Name", 's', 0}, {1, 3, L"Structural configuration ID", 'i', 0},

    {2, 1, L"ID", 'k', 0}, {2, 2, L"Publication ID", 'k', 3}, {2, 3, L"Name", 's', 0}, {2, 4, L"Date", 'd', 0},
    {2, 5, L"Is a template", 'b', 0}, {2, 6, L"Stage", 'c', 0}, {2, 7, L"Final date", 'd', 0},
    {2, 8, L"Indicative priority", 'i', 0},

    {3, 1, L"ID", 'k', 0}, {3, 2, L"Name", 's', 0}, {3, 3, L"Identity code", 's', 0}, {3, 4, L"Observations", 's', 0},
    {3, 5, L"Stage", 'c', 1}, {3, 6, L"Instance ID", 'i', 0}, {3, 7, L"Indicative priority", 'i', 0},
    {3, 8, L"Transformation", 'c', 2}, {3, 9, L"XML schema", 'c', 3}, {3, 10, L"Content", 'i', 0},
    {3, 11, L"Flat plan type", 'c', 4}, {3, 23, L"Create user", 'c', 9},

    {4, 1, L"ID", 'k', 0}, {4, 2, L"Name", 's', 0}, {4, 3, L"Class", 'c', 5}, {4, 4, L"Observations", 's', 0},
    {4, 5, L"Object ID", 'i', 0}, {4, 6, L"Color", 'i', 0}, {4, 7, L"Publication instance ID", 'i', 0},
    {4, 8, L"Stage", 'c', 6}, {4, 9, L"Indicative priority", 'i', 0}, {4, 10, L"Parent", 'i', 0},
    {4, 11, L"Level", 'i', 0}, {4, 12, L"Structural configuration ID", 'i', 0}, {4, 13, L"XML schema", 'c', 3},
    {4, 14, L"Content", 'i', 0}, {4, 15, L"Contents sequence", 'i', 0},

    {5, 1, L"ID", 'k', 1}, {5, 2, L"Ardo number", 'i', 0}, {5, 3, L"Number of inks", 'c', 18}, {5, 4, L"Name", 's', 0},
    {5, 5, L"Observations", 's', 0}, {5, 6, L"Page location", 's', 0}, {5, 7, L"H. modules", 'i', 0},
    {5, 8, L"V. modules", 'i', 0}, {5, 9, L"Template", 'i', 0}, {5, 10, L"Publication instance", 'i', 0},
    {5, 11, L"Order", 'i', 0}, {5, 12, L"V. gutter", 'i', 0}, {5, 13, L"H. gutter", 'i', 0}, {5, 14, L"Stage", 'c', 7},
    {5, 15, L"Document ID", 'k', 2}, {5, 16, L"Folder ID", 'i', 0}, {5, 17, L"Indicative priority", 'i', 0},
    {5, 18, L"ID of user who checked it out", 'i', 0}, {5, 19, L"Last check in date", 'd', 0},
    {5, 20, L"Folio data", 's', 0}, {5, 21, L"Modified page", 'b', 0}, {5, 24, L"PDF Valid", 'b', 0},

    {6, 1, L"ID", 'k', 0}, {6, 2, L"Name", 's', 0}, {6, 3, L"Stage", 'c', 8}, {6, 4, L"Checked out layout by", 'c', 9},
    {6, 5, L"Observations", 's', 0}, {6, 6, L"Class", 'c', 10}, {6, 7, L"Publication instance", 'k', 3},
    {6, 8, L"Flow", 'i', 0}, {6, 9, L"Session", 'i', 0}, {6, 10, L"Last check in date", 'd', 0},
    {6, 11, L"Created by", 'c', 9}, {6, 12, L"Creation date", 'd', 0}, {6, 13, L"Function object", 'i', 0},
    {6, 14, L"Page", 'i', 0}, {6, 15, L"XML schema", 'c', 3}, {6, 16, L"Content", 'i', 0},
    {6, 17, L"Contents sequence", 'i', 0}, {6, 18, L"Document", 'k', 2}, {6, 21, L"Checked out content by", 'c', 9},

    {7, 1, L"ID", 'i', 0}, {7, 2, L"Name", 's', 0},
    {8, 1, L"ID", 'k', 0}, {8, 2, L"Name", 's', 0},
    {10, 1, L"ID", 'i', 0}, {10, 2, L"Name", 's', 0},

    {12, 1, L"ID", 'k', 0}, {12, 2, L"Action", 'c', 11}, {12, 3, L"User", 'c', 9}, {12, 4, L"Group", 'c', 12},
    {12, 5, L"Assigner", 'c', 9}, {12, 6, L"Name", 's', 0}, {12, 7, L"Observation", 's', 0},
    {12, 8, L"Wanted initial date", 'd', 0}, {12, 9, L"Final date", 'd', 0}, {12, 10, L"Realization percent", 'i', 0},
    {12, 11, L"Real priority", 'i', 0}, {12, 12, L"Initial date", 'd', 0}, {12, 13, L"Final date", 'd', 0},
    {12, 14, L"Assignation date", 'd', 0}, {12, 15, L"Reception date", 'd', 0},
    {12, 16, L"Confirmation date", 'd', 0}, {12, 17, L"Acceptation or rejection date", 'd', 0},
    {12, 18, L"Name extension", 's', 0}, {12, 19, L"Name extension", 's', 0}, {12, 20, L"Is obsolete", 'b', 0},
    {12, 21, L"Accepted", 'c', 16}, {12, 22, L"Instance publication", 'i', 0}, {12, 23, L"User observation", 'b', 0},

    {13, 1, L"ID", 'c', 9}, {13, 2, L"Login", 's', 0}, {13, 3, L"Name", 's', 0},
    {14, 1, L"ID", 'k', 0}, {14, 2, L"Name", 's', 0},

    {16, 1, L"ID", 'k', 0}, {16, 2, L"Name", 's', 0}, {16, 3, L"Checked out by", 'c', 9},
    {16, 4, L"File type", 'c', 13}, {16, 5, L"Current version", 'i', 0}, {16, 6, L"Stage", 'c', 17},
};

// The fixed objects in the order they are built, with their names; the
// function-object kinds (4) come from the server between the first three
// and the others.
struct FixedObject {
    // Becomes the first half of the catalogue key. The sub id stays 0 for these objects, so a type
    // may appear just once in the two tables, or the later entry would replace the earlier.
    int objectType;
    const wchar_t* name;
};
constexpr FixedObject kFirstObjects[] = {{1, L"Root publication"}, {2, L"Instance Group"}, {3, L"Publication instance"}};
constexpr FixedObject kLaterObjects[] = {{5, L"Pages"},         {6, L"Information entity"}, {7, L"Documents"},
                                         {8, L"Library"},       {10, L"Folder"},             {11, L"Forward pages"},
                                         {12, L"Task"},         {13, L"User"},               {14, L"Departments"},
                                         {16, L"Binaries"}};

constexpr int kFunctionObjectType = 4;
constexpr int kPagesType = 5;
constexpr int kForwardPagesType = 11;
// Types 15 and 17 have no rows in kFixedFields, because their fields are read from the server, per
// CE and per binary file type.
constexpr int kInstPubAuxType = 15;
constexpr int kBinaryAuxType = 17;

// Returns a new field that the caller must hand on; AddField takes it over. The label is
// translated here, once, so a field keeps the wording that was current when the catalogue was
// built.
ArdoCQueryField* MakeField(const FieldRow& row)
{
    std::wstring label = TwTranslate(row.label);
    switch (row.kind) {
    case 's': return new ArdoCQueryFieldString(row.id, label);
    case 'i': return new ArdoCQueryFieldInteger(row.id, label);
    case 'k': return new ArdoCQueryFieldKey(row.id, label, row.extra);
    case 'c': return new ArdoCQueryFieldChoice(row.id, label, row.extra);
    case 'b': return new ArdoCQueryFieldBool(row.id, label);
    // Takes 'd', and also any letter not listed above, so a new kind needs its own case or it
    // silently becomes a date.
    default: return new ArdoCQueryFieldDate(row.id, label);
    }
}

// Runs inside the constructors of the derived classes. It relies on GetObjectType and AddField
// alone, which are not virtual and need just the finished base part.
void AddFixedFields(ArdoCQueryObject& object)
{
    const int rowsOf = object.GetObjectType() == kForwardPagesType ? kPagesType : object.GetObjectType();
    // The whole table is scanned for each object. The order of rows does not matter, since the
    // fields are kept in a map by id, but a second row with the same type and id would replace the
    // first.
    for (const FieldRow& row : kFixedFields) {
        if (row.objectType != rowsOf)
            continue;
        // For type 11, row {5, 3} becomes an integer with the same label instead of a choice from
        // list 18; the other type 5 rows are taken as they are.
        if (object.GetObjectType() == kForwardPagesType && row.id == 3)
            object.AddField(new ArdoCQueryFieldInteger(row.id, TwTranslate(row.label)));
        else
            object.AddField(MakeField(row));
    }
}

// An object described wholly by the constant tables. It keeps the base's sub id of 0 and
// translates its name at each call, unlike its field labels, which are fixed at construction.
class ArdoCQueryObjectFixed : public ArdoCQueryObject {
public:
    ArdoCQueryObjectFixed(int objectType, const wchar_t* name) : ArdoCQueryObject(objectType), fName(name)
    {
        AddFixedFields(*this);
    }
    std::wstring GetName() const override { return TwTranslate(fName); }

private:
    // Not owned: the pointer is kept as given, so the text must outlive the object. The string
    // literals of the fixed tables do.
    const wchar_t* fName;
};

// The objects made from server lists: a name and an id, the id as sub id.
class ArdoCQueryObjectNamed : public ArdoCQueryObject {
public:
    ArdoCQueryObjectNamed(int objectType, int id, std::wstring name)
        : ArdoCQueryObject(objectType), fName(std::move(name)), fId(id) {}
    std::wstring GetName() const override { return fName; }
    // Together with the object type this makes the catalogue key, so the objects of one type must
    // have different ids. With ids 7 and 9, type 4 gives the keys (4, 7) and (4, 9).
    int GetSubId() const override { return fId; }

private:
    std::wstring fName;
    int fId;
};

// One function-object kind. The kinds share the type 4 rows as their fields and differ in sub id
// and name alone.
class ArdoCQueryObjectObjFunc : public ArdoCQueryObjectNamed {
public:
    ArdoCQueryObjectObjFunc(int id, std::wstring name) : ArdoCQueryObjectNamed(kFunctionObjectType, id, std::move(name))
    {
        AddFixedFields(*this);
    }
};

// The field of an auxiliary-data definition by its kind; `choiceList` is
// the list number of kind 7, `kind8Integer` whether kind 8 is an integer.
ArdoCQueryField* AuxDataField(int id, const std::wstring& label, int kind, int listId, int choiceList,
                              bool kind8Integer)
{
    switch (kind) {
    case 2:
    case 3: return new ArdoCQueryFieldInteger(id, label);
    // The cast gives both branches of the conditional a common type; two unrelated derived
    // pointers would not compile.
    case 8: return kind8Integer ? static_cast<ArdoCQueryField*>(new ArdoCQueryFieldInteger(id, label))
                                : new ArdoCQueryFieldString(id, label);
    case 4: return new ArdoCQueryFieldDate(id, label);
    case 5: return new ArdoCQueryFieldBool(id, label);
    // The list number comes first and the server's list id second, as the parameter. A kind 7
    // entry with listId 32 and choiceList 14 becomes list 14 with parameter 32, and FillChoices
    // then reads GetDefAuxDataList(32).
    case 7: return new ArdoCQueryFieldChoice(id, label, choiceList, listId);
    default: return new ArdoCQueryFieldString(id, label);
    }
}

// The publication-instance auxiliary data of one CE, with the CE's id as sub id. Constructing one
// makes a blocking sequence of set key, execute and read entries, so the build costs one such call
// per CE.
class ArdoCQueryObjectAuxDataInstPub : public ArdoCQueryObjectNamed {
public:
    ArdoCQueryObjectAuxDataInstPub(int ceId, const std::wstring& ceName)
        : ArdoCQueryObjectNamed(kInstPubAuxType, ceId, TwTranslate(L"CE ") + ceName)
    {
        SCGetDefAuxDataInstPub command;
        command.SetKey(ceId);
        ArdoServerCall call;
        // On failure the object stays without fields but is still put in the catalogue: GetObject
        // finds it, and GetField gives null.
        if (!call.Execute(command, nullptr, true))
            return;
        for (int i = 0; i < command.GetEntryCount(); ++i) {
            int id = 0, kind = 0, listId = 0;
            std::wstring label;
            // An entry that cannot be read is skipped and the rest are kept. Here kind 8 is an
            // integer and choices come from list 14.
            if (command.GetEntry(i, id, kind, label, listId))
                AddField(AuxDataField(id, label, kind, listId, 14, true));
        }
    }
};

class ArdoCQueryObjectAuxDataBinary : public ArdoCQueryObjectNamed {
public:
    // BinaryTypeName is static, so it can be called here before the base part exists.
    ArdoCQueryObjectAuxDataBinary(int fileTypeId, const std::wstring& fileTypeName)
        : ArdoCQueryObjectNamed(kBinaryAuxType, fileTypeId, ArdoQueryObjectManager::BinaryTypeName(fileTypeName))
    {
        SCGetBinFileProperties command;
        command.SetBinaryFileType(fileTypeId);
        ArdoServerCall call;
        // As with the CE data, a failed call leaves an object that has a name and a key but no
        // fields.
        if (!call.Execute(command, nullptr, true))
            return;
        for (int i = 0; i < command.GetBinFilePropertyCount(); ++i) {
            SDBinFileProperty record;
            // Differs from the CE data in two arguments: choices use list 15, and kind 8 becomes a
            // text field.
            if (command.GetBinFileProperty(i, record))
                AddField(AuxDataField(record.GetId(), record.GetName(), record.GetKind(), record.GetListId(), 15, false));
        }
    }
};

// The stage lists of every CE, "CE name-stage name" by stage id; a later
// CE's text replaces an earlier one's.
template <class Stages>
void AddCEStages(std::map<int, std::wstring>& choices, Stages stagesOf)
{
    ArdoCEManager& manager = ArdoCEManager::GetInstance();
    // For a CE "North" with a stage "Proof" of id 12, the entry is 12, "North-Proof". The prefix
    // tells apart stages of different CEs that have the same name.
    for (const auto& [ceId, ce] : manager.GetCEs())
        for (const auto& stage : stagesOf(manager, ceId))
            choices[stage.GetId()] = ce->GetName() + L"-" + stage.GetName();
}

template <class Map>
void AddNamed(std::map<int, std::wstring>& choices, const Map& entries)
{
    for (const auto& entry : entries) {
        // Picks the branch at compile time: containers whose elements have a `second` are read as
        // maps of objects, others as plain lists of objects. The branch not taken is discarded, so
        // one helper serves both shapes. The key is the object's own GetId, not the map's key.
        if constexpr (requires { entry.second; })
            choices[entry.second.GetId()] = entry.second.GetName();
        else
            choices[entry.GetId()] = entry.GetName();
    }
}

}  // namespace

// Adds to `choices` without clearing it, so a caller who wants this field's list alone must pass
// an empty map. An entry with the same value is overwritten.
void ArdoCQueryFieldChoice::FillChoices(std::map<int, std::wstring>& choices) const
{
    ArdoGlobalData& global = ArdoGlobalData::GetInstance();
    switch (fListKind) {
    case 0:
        // The declared reference return hands the manager's list through without a copy; with
        // plain auto the lambda would return a copy for each CE.
        AddCEStages(choices, [](ArdoCEManager& m, int ce) -> const auto& { return m.GetGroupInstStages(ce); });
        break;
    case 1:
        AddCEStages(choices, [](ArdoCEManager& m, int ce) -> const auto& { return m.GetInstPubStages(ce); });
        break;
    case 3: AddNamed(choices, global.GetSchemas(false)); break;
    case 5: AddNamed(choices, global.GetObjFuncClasses()); break;
    // Page stages come as a map to pointers, not a list of objects, so AddCEStages cannot read
    // them and the loop is written out. The texts have the same "CE name-stage name" form.
    case 7: {
        ArdoCEManager& manager = ArdoCEManager::GetInstance();
        for (const auto& [ceId, ce] : manager.GetCEs())
            for (const auto& [stageId, stage] : manager.GetPageStages(ceId))
                choices[stage->GetId()] = ce->GetName() + L"-" + stage->GetName();
        break;
    }
    case 8:
        AddCEStages(choices, [](ArdoCEManager& m, int ce) -> const auto& { return m.GetEiStages(ce); });
        break;
    case 9: AddNamed(choices, global.GetUsers()); break;
    case 10: AddNamed(choices, global.GetEITypes(false)); break;
    case 11:
        for (const ArdoActionData& action : global.GetActions(false))
            choices[action.id] = action.firstText;
        break;
    case 12: AddNamed(choices, global.GetDepartments()); break;
    case 13: AddNamed(choices, global.GetBinaryFileTypes()); break;
    case 14:
    case 15:
        // Lists 14 and 15 are read the same way. fParameter selects which auxiliary-data list, so
        // two fields with the same list number can offer different choices.
        for (const auto& [key, entry] : global.GetDefAuxDataList(fParameter))
            choices[key] = entry.text;
        break;
    case 16:
        // Zero and -1 are real values in this list, so code using it must not take either one to
        // mean that nothing was chosen.
        choices[1] = TwTranslate(L"accepted");
        choices[-1] = TwTranslate(L"pending");
        choices[0] = TwTranslate(L"rejected");
        break;
    case 17:
        // Stages are grouped by binary file type here, so the prefix is the type's name instead of
        // a CE's. If two types share a stage id, the later type's text stays.
        for (const auto& [typeId, type] : global.GetBinaryFileTypes())
            for (const auto& stage : global.GetBinaryStages(typeId))
                choices[stage.GetId()] = type.GetName() + L"-" + stage.GetName();
        break;
    case 18:
        choices[1] = TwTranslate(L"B/N");
        choices[4] = TwTranslate(L"Color");
        break;
    default: break;  // 2, 4, 6 and unknown lists have no source
    }
}

void ArdoCQueryObject::AddField(ArdoCQueryField* field)
{
    // Indexing makes an empty slot for a new id, and reset deletes the field that held the slot
    // before. Pointers got earlier from FindField for that id are then no longer valid. A null
    // field is ignored.
    if (field != nullptr)
        fFields[field->GetId()].reset(field);
}

const ArdoCQueryField* ArdoCQueryObject::FindField(int fieldId) const
{
    // Uses find, not indexing, since asking for an unknown id must not add an empty slot to the
    // map.
    auto found = fFields.find(fieldId);
    return found != fFields.end() ? found->second.get() : nullptr;
}

ArdoQueryObjectManager::~ArdoQueryObjectManager() = default;

void ArdoQueryObjectManager::Put(std::unique_ptr<ArdoCQueryObject> object)
{
    // Needs a non-null, fully constructed object, as GetSubId is virtual. An object with a key
    // already present replaces and destroys the earlier one.
    const Key key(object->GetObjectType(), object->GetSubId());
    fObjects[key] = std::move(object);
}

std::unique_ptr<ArdoQueryObjectManager> ArdoQueryObjectManager::Build()
{
    // Written with new because the constructor is private and std::make_unique could not reach it.
    std::unique_ptr<ArdoQueryObjectManager> catalogue(new ArdoQueryObjectManager);
    for (const FixedObject& fixed : kFirstObjects)
        catalogue->Put(std::make_unique<ArdoCQueryObjectFixed>(fixed.objectType, fixed.name));
    // One call for the whole build: the per-CE and per-file-type calls made
    // meanwhile lease connections of their own.
    ArdoServerCall call;
    SCGetPossibleObjectFunction kinds;
    // If this call fails, the catalogue simply has no function-object kinds, and the build goes on
    // with the remaining objects.
    if (call.Execute(kinds, nullptr, true)) {
        for (int i = 0; i < kinds.GetObjFuncCount(); ++i) {
            SDObjFunc record;
            if (kinds.GetObjFunc(i, record))
                catalogue->Put(std::make_unique<ArdoCQueryObjectObjFunc>(record.GetId(), record.GetName()));
        }
    }
    for (const FixedObject& fixed : kLaterObjects)
        catalogue->Put(std::make_unique<ArdoCQueryObjectFixed>(fixed.objectType, fixed.name));
    // The CE ids become the sub ids of type 15, so CE 3 is found as GetObject(15, 3).
    for (const auto& [ceId, ce] : ArdoCEManager::GetInstance().GetCEs())
        catalogue->Put(std::make_unique<ArdoCQueryObjectAuxDataInstPub>(ceId, ce->GetName()));
    // Uses the same call object again, after the function-object command. A failure here leaves
    // out the type 17 objects and nothing else.
    SCGetFileTypes fileTypes;
    if (call.Execute(fileTypes, nullptr, true)) {
        for (int i = 0; i < fileTypes.GetFileTypeCount(); ++i) {
            SDInfoBinaries record;
            if (fileTypes.GetFileType(i, record))
                catalogue->Put(
                    std::make_unique<ArdoCQueryObjectAuxDataBinary>(record.GetFileTypeId(), record.GetFileTypeName()));
        }
    }
    return catalogue;
}

ArdoQueryObjectManager& ArdoQueryObjectManager::GetInstance()
{
    static boost::once_flag once = BOOST_ONCE_INIT;
    static std::unique_ptr<ArdoQueryObjectManager> instance;
    // The flag is marked done when Build returns. If Build throws, the exception reaches the
    // caller and the next call tries again. Build must not call GetInstance itself, or it would
    // wait on its own flag.
    boost::call_once(once, [] { instance = Build(); });
    return *instance;
}

const ArdoCQueryObject* ArdoQueryObjectManager::GetObject(int objectType, int subId) const
{
    auto found = fObjects.find(Key(objectType, subId));
    return found != fObjects.end() ? found->second.get() : nullptr;
}

const ArdoCQueryField* ArdoQueryObjectManager::GetField(int objectType, int subId, int fieldId) const
{
    const ArdoCQueryObject* object = GetObject(objectType, subId);
    // Returned pointers belong to the catalogue and must not be deleted by the caller.
    return object != nullptr ? object->FindField(fieldId) : nullptr;
}

std::wstring ArdoQueryObjectManager::BinaryTypeName(const std::wstring& fileTypeName)
{
    const size_t dot = fileTypeName.rfind(L'.');
    // "layout.old.pdf" gives "BT PDF" and "pdf" gives the same. A name ending in a dot gives an
    // empty suffix, since substr accepts a start equal to the length.
    std::wstring suffix = dot == std::wstring::npos ? fileTypeName : fileTypeName.substr(dot + 1);
    // A default-constructed locale is a copy of the current global one, so the upper-casing of
    // letters outside ASCII depends on what the process has set.
    const std::locale locale;
    for (wchar_t& c : suffix)
        c = std::toupper(c, locale);
    return L"BT " + suffix;
}
