#pragma once

// The CE cache: every CE of the editorial server with its workflow lists,
// fetched once per process and answered from memory. The CE list is fetched
// by the first question; every question names a CE id, and an id the server
// did not list is answered by the default CE (id 0, no name, kind 0), whose
// lists are fetched with CE id 0 like any other's.
//
// Nothing is refreshed: a change on the server shows after a restart. A
// failed fetch is shown by the server call; the list stays empty and a later
// question fetches it again.

#include "ArdoCEData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ArdoCEManager {
public:
    // The single instance, made on first use.
    static ArdoCEManager& GetInstance();
    virtual ~ArdoCEManager();

    ArdoCEManager(const ArdoCEManager&) = delete;
    ArdoCEManager& operator=(const ArdoCEManager&) = delete;

    // Fetches the CE list unless it was fetched; every other operation calls
    // it first.
    void Load();

    const std::map<int, std::unique_ptr<ArdoCEData>>& GetCEs();
    // The CE of that id, else the default CE; never null.
    ArdoCEData* GetCE(int ceId);

    const ArdoCEData::PageStageMap& GetPageStages(int ceId);
    const std::vector<ArdoEiStageData>& GetEiStages(int ceId);
    const std::vector<ArdoGIStageData>& GetGroupInstStages(int ceId);
    const std::vector<ArdoIPStageData>& GetInstPubStages(int ceId);
    const std::vector<ArdoObjFuncStageData>& GetObjFuncStages(int ceId);
    const std::vector<ArdoDefAuxData>& GetDefAuxDataPublicity(int ceId);
    const std::vector<ArdoVirtualPathData>& GetVirtualPaths(int ceId);
    const std::vector<ArdoValidNextStageData>& GetValidNextPageStages(int ceId);
    const std::vector<ArdoValidNextStageData>& GetValidNextEIStages(int ceId);

    // Names are empty, the colour 0, when the CE has no such stage.
    std::wstring GetPageStageName(int ceId, int stageId);
    std::wstring GetEiStageName(int ceId, int stageId);
    std::wstring GetInstPubStageName(int ceId, int stageId);
    int GetPageStageColour(int ceId, int stageId);
    int GetPageStageLimit(int ceId);
    // Every stage at or beyond the CE's limit stage in workflow order is
    // reported as the limit stage; without a limit, or for a stage (or
    // limit) the CE does not have, the stage itself.
    int ClampPageStage(int ceId, int stageId);
    // The value of the CE's first virtual path with that id; 0 when none.
    int GetVirtualPathValue(int ceId, int pathId);
    // The CE's export group.
    int GetCEAttribute(int ceId);
    bool IsTemplateCE(int ceId);

private:
    ArdoCEManager();

    ArdoListLoader fLoader;
    ArdoListLoader::State fCEState;
    std::map<int, std::unique_ptr<ArdoCEData>> fCEs;
    ArdoCEData fDefaultCE;
};
