#pragma once

// The global data cache: the editorial server's system-wide configuration
// lists (users, departments, entity types, schemas, function-object classes
// and types, generator names, actions, auxiliary-data value lists, custom
// page-item data, binary file types with their stages, dummy layouts). Each
// list is fetched with one server command the first time it is asked for
// (the auxiliary-data lists and the binary stages once per key) and then
// answered from memory; actions, entity types and schemas can be fetched
// again on request. Each plug-in has its own instance.
//
// In every map the first record of a reply with a given id is kept. A failed
// fetch is shown by the server call; the list stays empty and a later
// question fetches it again. References stay valid until the process ends,
// except those into the three reloadable lists, which a reload replaces.

#include "ArdoActionData.h"
#include "ArdoCacheRecords.h"
#include "ArdoListLoader.h"

#include <map>
#include <string>
#include <vector>

// One entry of an auxiliary-data value list.
struct ArdoDefAuxDataEntry {
    int id = 0;
    std::wstring text;
};

class ArdoGlobalData {
public:
    using AuxDataList = std::map<int, ArdoDefAuxDataEntry>;

    // The single instance, made on first use.
    static ArdoGlobalData& GetInstance();
    virtual ~ArdoGlobalData();

    ArdoGlobalData(const ArdoGlobalData&) = delete;
    ArdoGlobalData& operator=(const ArdoGlobalData&) = delete;

    const std::map<int, ArdoUserData>& GetUsers();
    // The user's name; the empty text for an unknown id.
    const std::wstring& GetUser(int userId);
    const std::map<int, ArdoDepartmentData>& GetDepartments();
    // The function-object type's name; the empty text for an unknown id.
    const std::wstring& GetObjFuncTypeName(int typeId);
    // With `reload` the list is fetched again first.
    const std::vector<ArdoActionData>& GetActions(bool reload);
    // The entries of that kind of list (empty after a failed fetch).
    const AuxDataList& GetDefAuxDataList(int listKind);
    const std::map<int, ArdoEIClassData>& GetEITypes(bool reload);
    const std::vector<ArdoObjFuncClassData>& GetObjFuncClasses();
    const std::vector<ArdoGenTaskNameData>& GetGeneratorTaskNames();
    const std::vector<ArdoGenDocNameData>& GetGeneratorDocNames();
    const std::map<int, ArdoSchemaData>& GetSchemas(bool reload);
    const std::map<int, ArdoCustomPIData>& GetCustomPIData();
    const std::map<int, ArdoBinaryFileTypeData>& GetBinaryFileTypes();
    // The type's stages; the empty list when it has none.
    const std::vector<ArdoBinaryStageData>& GetBinaryStages(int binaryFileType);
    // The name of the type's first stage with that id, empty when none;
    // `found` (when given) tells whether there was one.
    std::wstring GetBinaryStageName(int binaryFileType, int stageId, bool* found);
    const std::map<int, ArdoDummyLayoutData>& GetDummyLayouts();

private:
    ArdoGlobalData();

    void LoadUsers();
    void LoadDepartments();
    void LoadObjFuncTypes();
    void LoadActions();
    void LoadDefAuxDataList(int listKind);
    void LoadEITypes();
    void LoadObjFuncClasses();
    void LoadGeneratorTaskNames();
    void LoadGeneratorDocNames();
    void LoadSchemas();
    void LoadCustomPIData();
    void LoadBinaryFileTypes();
    void LoadBinaryStages(int binaryFileType);
    void LoadDummyLayouts();

    const std::wstring fEmptyText;
    const std::vector<ArdoBinaryStageData> fEmptyStages{};
    ArdoListLoader fLoader;

    std::map<int, ArdoUserData> fUsers;
    ArdoListLoader::State fUsersState;
    std::map<int, ArdoDepartmentData> fDepartments;
    ArdoListLoader::State fDepartmentsState;
    std::map<int, ArdoObjFuncTypeData> fObjFuncTypes;
    ArdoListLoader::State fObjFuncTypesState;
    std::vector<ArdoActionData> fActions;
    ArdoListLoader::State fActionsState;
    std::map<int, AuxDataList> fAuxDataLists;
    std::map<int, ArdoListLoader::State> fAuxDataListStates;
    std::map<int, ArdoEIClassData> fEITypes;
    ArdoListLoader::State fEITypesState;
    std::vector<ArdoObjFuncClassData> fObjFuncClasses;
    ArdoListLoader::State fObjFuncClassesState;
    std::vector<ArdoGenTaskNameData> fGeneratorTaskNames;
    ArdoListLoader::State fGeneratorTaskNamesState;
    std::vector<ArdoGenDocNameData> fGeneratorDocNames;
    ArdoListLoader::State fGeneratorDocNamesState;
    std::map<int, ArdoSchemaData> fSchemas;
    ArdoListLoader::State fSchemasState;
    std::map<int, ArdoCustomPIData> fCustomPIData;
    ArdoListLoader::State fCustomPIDataState;
    std::map<int, ArdoBinaryFileTypeData> fBinaryFileTypes;
    ArdoListLoader::State fBinaryFileTypesState;
    std::map<int, std::vector<ArdoBinaryStageData>> fBinaryStages;
    std::map<int, ArdoListLoader::State> fBinaryStageStates;
    std::map<int, ArdoDummyLayoutData> fDummyLayouts;
    ArdoListLoader::State fDummyLayoutsState;
};
