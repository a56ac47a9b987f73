/*
 * Answers questions about the server's configuration lists from members that are filled on demand.
 * Each getter first runs the matching load method, which hands fLoader a state, the member list
 * and a fetch lambda. On a first question the lambda sends one command, turns the reply's records
 * into cache records in a separate fresh list, and fLoader moves that list into the member only if
 * the command succeeded. A failed fetch also counts as loaded, so the list then stays empty until
 * Forget resets its state, which only the getters with a reload argument do.
 */
#include "ArdoGlobalData.h"

#include "ArdoServerCommands.h"

#include <boost/thread/once.hpp>

#include <memory>

namespace {

// Owns the instance, so references handed out by the getters end when static objects are destroyed
// at unload or exit.
std::unique_ptr<ArdoGlobalData> gGlobalData;
boost::once_flag gGlobalDataOnce = BOOST_ONCE_INIT;

// Stores a record under its id unless the map has one of that id already.
template <class Map, class Record>
void KeepFirst(Map& map, int id, Record&& record)
{
    // emplace leaves an existing entry untouched, yet the record passed in may have been moved
    // from even then, so callers must not use it afterwards.
    map.emplace(id, std::forward<Record>(record));
}

}  // namespace

ArdoGlobalData::ArdoGlobalData() = default;

ArdoGlobalData::~ArdoGlobalData() = default;

ArdoGlobalData& ArdoGlobalData::GetInstance()
{
    // The constructor is private, so std::make_unique could not reach it, while a lambda inside a
    // member function can. If construction throws, the flag stays unset and the next call tries
    // again.
    boost::call_once(gGlobalDataOnce, [] { gGlobalData.reset(new ArdoGlobalData()); });
    return *gGlobalData;
}

// Loads --------------------------------------------------------------------------------

void ArdoGlobalData::LoadUsers()
{
    // The lambda fills `fresh` while fLoader's lock is released, so other questions never see a
    // half-read list, and a failed command discards what was gathered.
    fLoader.Load(fUsersState, fUsers, [](std::map<int, ArdoUserData>& fresh) {
        SCGetUsers command;
        // Which helper is used depends on the reply's shape: ArdoFetchItems reads records that are
        // the result items themselves, ArdoFetchList those in the list at position 0. Choosing the
        // other one would look for the records in the wrong place.
        return ArdoFetchItems<SOUser>(command, [&](const SOUser& user) {
            KeepFirst(fresh, user.GetId(), ArdoUserData(user.GetId(), user.GetFullName(), user.GetLogin()));
        });
    });
}

void ArdoGlobalData::LoadDepartments()
{
    fLoader.Load(fDepartmentsState, fDepartments, [](std::map<int, ArdoDepartmentData>& fresh) {
        SCGetDepartments command;
        return ArdoFetchItems<SODepartment>(command, [&](const SODepartment& object) {
            ArdoDepartmentData department(object.GetId(), object.GetName());
            // Both id sets are copied before the department is moved into the map. Records with a
            // repeated id are not merged: if id 7 comes first with first-set id 1 and again with
            // 2, the kept department has only 1.
            for (int i = 0; i < object.GetSecondIdSetCount(); ++i)
                department.AddSecondId(object.GetSecondIdSet(i));
            for (int i = 0; i < object.GetFirstIdSetCount(); ++i)
                department.AddFirstId(object.GetFirstIdSet(i));
            KeepFirst(fresh, object.GetId(), std::move(department));
        });
    });
}

void ArdoGlobalData::LoadObjFuncTypes()
{
    fLoader.Load(fObjFuncTypesState, fObjFuncTypes, [](std::map<int, ArdoObjFuncTypeData>& fresh) {
        SCGetObjFuncTypes command;
        return ArdoFetchList<SDObjFuncType>(command, [&](const SDObjFuncType& type) {
            std::vector<ArdoObjFuncName> names;
            // One record object is reused for all names of a type. It starts on a typed null array
            // and is filled by GetObjFuncName, so its values count only after that call has
            // returned true.
            SDObjFuncName record(static_cast<tws__array*>(nullptr));
            for (int i = 0; i < type.GetObjFuncNameCount(); ++i) {
                // Unreadable names are skipped, so positions in `names` can differ from those in
                // the reply: with three names and the second unreadable, the third lands at index
                // 1.
                if (!type.GetObjFuncName(i, record))
                    continue;
                // The initialisation is positional, with int fields 3 to 7 grouped in the inner
                // braces. Reordering members of ArdoObjFuncName would silently shift values
                // between fields of the same type.
                names.push_back(ArdoObjFuncName{record.GetId(),
                                                record.GetName(),
                                                record.GetStringField2(),
                                                {record.GetIntField3(), record.GetIntField4(), record.GetIntField5(),
                                                 record.GetIntField6(), record.GetIntField7()},
                                                record.GetBoolField8(),
                                                record.GetIntField11()});
            }
            // `names` is moved, which is fine because each type record builds its own vector.
            KeepFirst(fresh, type.GetId(),
                      ArdoObjFuncTypeData(type.GetId(), type.GetName(), type.GetIntField2(), type.GetIntField3(),
                                          type.GetIntField5(), std::move(names)));
        });
    });
}

void ArdoGlobalData::LoadActions()
{
    // Actions go into a vector, so they keep the reply order and repeated ids stay as separate
    // entries, unlike in the lists that use KeepFirst.
    fLoader.Load(fActionsState, fActions, [](std::vector<ArdoActionData>& fresh) {
        SCGetActions command;
        return ArdoFetchList<SDAction>(command, [&](const SDAction& record) {
            // The last braces leave pageStages empty; the loop below fills it from the relations
            // that can be read.
            ArdoActionData action{record.GetId(), record.GetFirstText(), record.GetSecondText(), record.GetValue(), {}};
            SDCEPageStageRel relation(static_cast<tws__array*>(nullptr));
            // Assignment through the subscript lets the last relation win: pairs (5, 1) and (5, 2)
            // leave page stage 2 under key 5. This is the opposite of the KeepFirst rule.
            for (int i = 0; i < record.GetCEPageStageRelCount(); ++i)
                if (record.GetCEPageStageRel(i, relation))
                    action.pageStages[relation.GetCEId()] = {relation.GetCEId(), relation.GetPageStageId()};
            fresh.push_back(std::move(action));
        });
    });
}

void ArdoGlobalData::LoadDefAuxDataList(int listKind)
{
    // The subscripts create an empty state and list for a kind asked about for the first time, so
    // each kind is loaded, and can fail, on its own. Map elements do not move when others are
    // added, so references to one kind's list survive the loading of another.
    fLoader.Load(fAuxDataListStates[listKind], fAuxDataLists[listKind], [listKind](AuxDataList& fresh) {
        SCGetDefAuxDataList command;
        // The kind must be set before ArdoFetchList, which sends the command straight away.
        command.SetListKind(listKind);
        return ArdoFetchList<SDDefAuxDataList>(command, [&](const SDDefAuxDataList& record) {
            KeepFirst(fresh, record.GetId(), ArdoDefAuxDataEntry{record.GetId(), record.GetText()});
        });
    });
}

void ArdoGlobalData::LoadEITypes()
{
    fLoader.Load(fEITypesState, fEITypes, [](std::map<int, ArdoEIClassData>& fresh) {
        SCGetEITypes command;
        return ArdoFetchItems<SDEIType>(command, [&](const SDEIType& r) {
            KeepFirst(fresh, r.GetId(),
                      ArdoEIClassData(r.GetId(), r.GetName(), r.GetIntField2(), r.GetMainType(), r.GetAdditionalType()));
        });
    });
}

void ArdoGlobalData::LoadObjFuncClasses()
{
    fLoader.Load(fObjFuncClassesState, fObjFuncClasses, [](std::vector<ArdoObjFuncClassData>& fresh) {
        SCGetObjFuncClass command;
        return ArdoFetchList<SDObjFuncClass>(command, [&](const SDObjFuncClass& r) {
            fresh.emplace_back(r.GetId(), r.GetName(), r.GetIntField2());
        });
    });
}

void ArdoGlobalData::LoadGeneratorTaskNames()
{
    fLoader.Load(fGeneratorTaskNamesState, fGeneratorTaskNames, [](std::vector<ArdoGenTaskNameData>& fresh) {
        SCGetGeneratorsTaskName command;
        return ArdoFetchList<SDGeneratorTaskName>(command, [&](const SDGeneratorTaskName& r) {
            fresh.emplace_back(r.GetId(), r.GetName(), r.GetStringField2(), r.GetBoolField3());
        });
    });
}

void ArdoGlobalData::LoadGeneratorDocNames()
{
    fLoader.Load(fGeneratorDocNamesState, fGeneratorDocNames, [](std::vector<ArdoGenDocNameData>& fresh) {
        SCGetGeneratorsDocName command;
        return ArdoFetchList<SDGeneratorDocName>(command, [&](const SDGeneratorDocName& r) {
            fresh.emplace_back(r.GetId(), r.GetName(), r.GetStringField2(), r.GetBoolField3(), r.GetGeneratorType());
        });
    });
}

void ArdoGlobalData::LoadSchemas()
{
    fLoader.Load(fSchemasState, fSchemas, [](std::map<int, ArdoSchemaData>& fresh) {
        SCGetSchemas command;
        // Both filters are opened wide because the cache holds one schema list for all callers;
        // narrowing them here would hide schemas from everyone.
        command.SetEIType(-1);  // every entity type
        command.SetUserId(0);   // every user
        return ArdoFetchList<SDSchema>(command, [&](const SDSchema& r) {
            KeepFirst(fresh, r.GetId(),
                      ArdoSchemaData(r.GetId(), r.GetName(), r.GetBoolField3(), r.GetIntField2(), r.GetIntField4()));
        });
    });
}

void ArdoGlobalData::LoadCustomPIData()
{
    fLoader.Load(fCustomPIDataState, fCustomPIData, [](std::map<int, ArdoCustomPIData>& fresh) {
        SCGetCustomPIData command;
        return ArdoFetchList<SDCustomPIData>(command, [&](const SDCustomPIData& r) {
            // Int field 5 is passed second, ahead of the four strings, so the argument order does
            // not follow the field numbers.
            KeepFirst(fresh, r.GetId(),
                      ArdoCustomPIData(r.GetId(), r.GetIntField5(), r.GetStringField1(), r.GetStringField2(),
                                       r.GetStringField3(), r.GetStringField4()));
        });
    });
}

void ArdoGlobalData::LoadBinaryFileTypes()
{
    fLoader.Load(fBinaryFileTypesState, fBinaryFileTypes, [](std::map<int, ArdoBinaryFileTypeData>& fresh) {
        SCGetBinaryFileType command;
        return ArdoFetchList<SDBinaryFileType>(command, [&](const SDBinaryFileType& r) {
            KeepFirst(fresh, r.GetId(), ArdoBinaryFileTypeData(r.GetId(), r.GetName()));
        });
    });
}

void ArdoGlobalData::LoadBinaryStages(int binaryFileType)
{
    // State and stages are kept per file type, so asking for types 1 and 2 sends two commands,
    // while asking for type 1 again sends none.
    fLoader.Load(fBinaryStageStates[binaryFileType], fBinaryStages[binaryFileType],
                 [binaryFileType](std::vector<ArdoBinaryStageData>& fresh) {
                     SCGetBinaryStage command;
                     command.SetBinaryFileType(binaryFileType);
                     return ArdoFetchList<SDBinaryStage>(command, [&](const SDBinaryStage& r) {
                         // The arguments run 2, 3, 5, 4, 6 by field number, with bool field 5
                         // between two ints. Keep this order, since mixed-up bools and ints would
                         // still convert.
                         fresh.emplace_back(r.GetId(), r.GetName(), r.GetIntField2(), r.GetIntField3(),
                                            r.GetBoolField5(), r.GetIntField4(), r.GetBoolField6());
                     });
                 });
}

void ArdoGlobalData::LoadDummyLayouts()
{
    fLoader.Load(fDummyLayoutsState, fDummyLayouts, [](std::map<int, ArdoDummyLayoutData>& fresh) {
        SCGetDummyLayout command;
        return ArdoFetchItems<SDDummyLayout>(command, [&](const SDDummyLayout& r) {
            KeepFirst(fresh, r.GetId(),
                      ArdoDummyLayoutData(r.GetId(), r.GetName(), r.GetIntField2(), r.GetIntField3(),
                                          r.GetIntField4()));
        });
    });
}

// Getters ------------------------------------------------------------------------------

const std::map<int, ArdoUserData>& ArdoGlobalData::GetUsers()
{
    LoadUsers();
    return fUsers;
}

namespace {

// Returns a reference into the map or to `empty`, so `empty` must outlive the caller's use of the
// result. The getters pass the member fEmptyText for that reason; a temporary would dangle.
template <class Map>
const std::wstring& NameIn(Map& map, int id, const std::wstring& empty)
{
    auto found = map.find(id);
    return found != map.end() ? found->second.GetNameRef() : empty;
}

}  // namespace

const std::wstring& ArdoGlobalData::GetUser(int userId)
{
    LoadUsers();
    return NameIn(fUsers, userId, fEmptyText);
}

const std::map<int, ArdoDepartmentData>& ArdoGlobalData::GetDepartments()
{
    LoadDepartments();
    return fDepartments;
}

const std::wstring& ArdoGlobalData::GetObjFuncTypeName(int typeId)
{
    LoadObjFuncTypes();
    return NameIn(fObjFuncTypes, typeId, fEmptyText);
}

const std::vector<ArdoActionData>& ArdoGlobalData::GetActions(bool reload)
{
    // Forget empties the list before the new fetch, so a failed reload leaves it empty rather than
    // with the old actions. If another thread is loading the list at that moment, Forget does
    // nothing and the call below waits for that load and uses its result.
    if (reload)
        fLoader.Forget(fActionsState, fActions);
    LoadActions();
    return fActions;
}

const ArdoGlobalData::AuxDataList& ArdoGlobalData::GetDefAuxDataList(int listKind)
{
    LoadDefAuxDataList(listKind);
    return fAuxDataLists[listKind];
}

const std::map<int, ArdoEIClassData>& ArdoGlobalData::GetEITypes(bool reload)
{
    // References and iterators from an earlier call must not be used after a reload, because the
    // old map's entries are destroyed.
    if (reload)
        fLoader.Forget(fEITypesState, fEITypes);
    LoadEITypes();
    return fEITypes;
}

const std::vector<ArdoObjFuncClassData>& ArdoGlobalData::GetObjFuncClasses()
{
    LoadObjFuncClasses();
    return fObjFuncClasses;
}

const std::vector<ArdoGenTaskNameData>& ArdoGlobalData::GetGeneratorTaskNames()
{
    LoadGeneratorTaskNames();
    return fGeneratorTaskNames;
}

const std::vector<ArdoGenDocNameData>& ArdoGlobalData::GetGeneratorDocNames()
{
    LoadGeneratorDocNames();
    return fGeneratorDocNames;
}

const std::map<int, ArdoSchemaData>& ArdoGlobalData::GetSchemas(bool reload)
{
    // Without `reload` this costs a server call only while the list is not marked loaded.
    if (reload)
        fLoader.Forget(fSchemasState, fSchemas);
    LoadSchemas();
    return fSchemas;
}

const std::map<int, ArdoCustomPIData>& ArdoGlobalData::GetCustomPIData()
{
    LoadCustomPIData();
    return fCustomPIData;
}

const std::map<int, ArdoBinaryFileTypeData>& ArdoGlobalData::GetBinaryFileTypes()
{
    LoadBinaryFileTypes();
    return fBinaryFileTypes;
}

const std::vector<ArdoBinaryStageData>& ArdoGlobalData::GetBinaryStages(int binaryFileType)
{
    LoadBinaryStages(binaryFileType);
    auto found = fBinaryStages.find(binaryFileType);
    return found != fBinaryStages.end() ? found->second : fEmptyStages;
}

std::wstring ArdoGlobalData::GetBinaryStageName(int binaryFileType, int stageId, bool* found)
{
    // The scan follows reply order, and stages are not filtered for repeated ids, so the first of
    // two stages with id 3 gives the name.
    for (const ArdoBinaryStageData& stage : GetBinaryStages(binaryFileType)) {
        if (stage.GetId() == stageId) {
            // `found` separates a stage whose name is empty from a missing stage, as both return
            // an empty text.
            if (found != nullptr)
                *found = true;
            return stage.GetName();
        }
    }
    if (found != nullptr)
        *found = false;
    return std::wstring();
}

const std::map<int, ArdoDummyLayoutData>& ArdoGlobalData::GetDummyLayouts()
{
    LoadDummyLayouts();
    return fDummyLayouts;
}
