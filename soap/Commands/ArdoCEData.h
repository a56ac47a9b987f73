#pragma once

// One CE of the editorial server: its id, name, kind and attributes, and
// its workflow lists (page, EI, instance-group, publication-instance and
// function-object stages, the allowed page and EI stage transitions, the
// virtual paths and the advertisements' auxiliary-data definitions). Each
// list is fetched from the server the first time it is asked for and then
// answered from memory (see ArdoListLoader for failed loads and for callers
// that ask during a load). ArdoCEManager makes and owns the CEs.

#include "ArdoCacheRecords.h"
#include "ArdoListLoader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ArdoCEData {
public:
    using PageStageMap = std::map<int, std::unique_ptr<ArdoPageStageData>>;

    // Every list empty and not loaded, no limit stage, attributes 0.
    ArdoCEData(int id, const std::wstring& name, int field2, int kind);
    virtual ~ArdoCEData();

    ArdoCEData(const ArdoCEData&) = delete;
    ArdoCEData& operator=(const ArdoCEData&) = delete;

    // The further fields of the server's CE record (4 to 15), kept as they
    // came; the export group (15) is the only one read.
    void SetAttributes(int attribute4, int attribute5, int attribute6, int attribute7, int attribute8, int attribute9,
                       int attribute10, bool attribute11, double attribute12, double attribute13, int attribute14,
                       int exportGroup);

    int GetId() const { return fId; }
    const std::wstring& GetName() const { return fName; }
    int GetField2() const { return fField2; }
    // 1: a template CE.
    int GetKind() const { return fKind; }
    // The export group configured for the CE (0 when none).
    int GetAttribute() const { return fExportGroup; }

    // The lists, loaded on first use. A loaded list never changes.
    const PageStageMap& GetPageStages();
    const std::vector<ArdoEiStageData>& GetEiStages();
    const std::vector<ArdoGIStageData>& GetGroupInstStages();
    const std::vector<ArdoIPStageData>& GetInstPubStages();
    const std::vector<ArdoObjFuncStageData>& GetObjFuncStages();
    const std::vector<ArdoDefAuxData>& GetDefAuxDataPublicity();
    const std::vector<ArdoVirtualPathData>& GetVirtualPaths();
    // One record after a successful load.
    const std::vector<ArdoValidNextStageData>& GetValidNextPageStages();
    const std::vector<ArdoValidNextStageData>& GetValidNextEIStages();

    // The page stage of that id, or null.
    const ArdoPageStageData* GetPageStage(int stageId);
    // The page stage the server sends with the page stages (0 when none).
    int GetPageStageLimit();
    // The name of the first stage with that id; empty when none.
    std::wstring GetEiStageName(int stageId);
    std::wstring GetInstPubStageName(int stageId);

private:
    struct PageStages {
        PageStageMap stages;
        int limit = 0;
    };

    template <class Record, class List, class Command, class Make>
    const List& LoadRecords(ArdoListLoader::State& state, List& list, Make make);
    const std::vector<ArdoValidNextStageData>& LoadTransitions(ArdoListLoader::State& state,
                                                               std::vector<ArdoValidNextStageData>& list,
                                                               SoapCommand&& command);

    int fId;
    ArdoListLoader fLoader;

    ArdoListLoader::State fPageStagesState;
    PageStages fPageStages;
    ArdoListLoader::State fObjFuncStagesState;
    std::vector<ArdoObjFuncStageData> fObjFuncStages;
    ArdoListLoader::State fInstPubStagesState;
    std::vector<ArdoIPStageData> fInstPubStages;
    ArdoListLoader::State fGroupInstStagesState;
    std::vector<ArdoGIStageData> fGroupInstStages;
    ArdoListLoader::State fEiStagesState;
    std::vector<ArdoEiStageData> fEiStages;
    ArdoListLoader::State fDefAuxDataState;
    std::vector<ArdoDefAuxData> fDefAuxData;
    ArdoListLoader::State fVirtualPathsState;
    std::vector<ArdoVirtualPathData> fVirtualPaths;
    ArdoListLoader::State fNextPageStagesState;
    std::vector<ArdoValidNextStageData> fNextPageStages;
    ArdoListLoader::State fNextEIStagesState;
    std::vector<ArdoValidNextStageData> fNextEIStages;

    std::wstring fName;
    int fField2;
    int fKind;
    int fAttributes4to10[7] = {0, 0, 0, 0, 0, 0, 0};
    bool fAttribute11 = false;
    double fAttribute12 = 0.0;
    double fAttribute13 = 0.0;
    int fAttribute14 = 0;
    int fExportGroup = 0;
};
