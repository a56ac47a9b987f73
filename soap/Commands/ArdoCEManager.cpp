/*
 * Answers questions about CEs from one process-wide map, which a single server command fills.
 * Questions reach the map through GetCE or GetCEs, and both call Load first, so callers need
 * nothing beyond GetInstance. The CE found then fetches its own workflow list when that is first
 * needed, so a first question can cost two server calls, one for the CEs and one for the list.
 */
#include "ArdoCEManager.h"

#include "ArdoServerCommands.h"

#include <boost/thread/once.hpp>

namespace {

std::unique_ptr<ArdoCEManager> gManager;
boost::once_flag gManagerOnce = BOOST_ONCE_INIT;

}  // namespace

ArdoCEManager::ArdoCEManager() : fDefaultCE(0, std::wstring(), 0, 0) {}

ArdoCEManager::~ArdoCEManager() = default;

ArdoCEManager& ArdoCEManager::GetInstance()
{
    // The constructor is private, so std::make_unique could not call it, while new inside this
    // member's lambda can. Threads that arrive together wait here until the one object exists.
    boost::call_once(gManagerOnce, [] { gManager.reset(new ArdoCEManager()); });
    return *gManager;
}

void ArdoCEManager::Load()
{
    fLoader.Load(fCEState, fCEs, [](std::map<int, std::unique_ptr<ArdoCEData>>& fresh) {
        SCGetCE command;
        return ArdoFetchList<SDCE>(command, [&](const SDCE& record) {
            auto ce = std::make_unique<ArdoCEData>(record.GetId(), record.GetName(), record.GetIntField2(),
                                                   record.GetKind());
            // Has to come before the CE is moved into the map, since ce is null afterwards.
            ce->SetAttributes(record.GetAttribute4(), record.GetAttribute5(), record.GetAttribute6(),
                              record.GetAttribute7(), record.GetAttribute8(), record.GetAttribute9(),
                              record.GetAttribute10(), record.GetAttribute11(), record.GetAttribute12(),
                              record.GetAttribute13(), record.GetAttribute14(), record.GetExportGroup());
            fresh[record.GetId()] = std::move(ce);  // a later CE of the same id replaces the earlier one
        });
    });
}

const std::map<int, std::unique_ptr<ArdoCEData>>& ArdoCEManager::GetCEs()
{
    Load();
    return fCEs;
}

ArdoCEData* ArdoCEManager::GetCE(int ceId)
{
    Load();
    auto found = fCEs.find(ceId);
    // All ids missing from the map share this one default CE and therefore its lists. After a
    // failed CE fetch the map is empty, so every id ends here.
    return found != fCEs.end() ? found->second.get() : &fDefaultCE;
}

const ArdoCEData::PageStageMap& ArdoCEManager::GetPageStages(int ceId) { return GetCE(ceId)->GetPageStages(); }

const std::vector<ArdoEiStageData>& ArdoCEManager::GetEiStages(int ceId) { return GetCE(ceId)->GetEiStages(); }

const std::vector<ArdoGIStageData>& ArdoCEManager::GetGroupInstStages(int ceId)
{
    return GetCE(ceId)->GetGroupInstStages();
}

const std::vector<ArdoIPStageData>& ArdoCEManager::GetInstPubStages(int ceId)
{
    return GetCE(ceId)->GetInstPubStages();
}

const std::vector<ArdoObjFuncStageData>& ArdoCEManager::GetObjFuncStages(int ceId)
{
    return GetCE(ceId)->GetObjFuncStages();
}

const std::vector<ArdoDefAuxData>& ArdoCEManager::GetDefAuxDataPublicity(int ceId)
{
    return GetCE(ceId)->GetDefAuxDataPublicity();
}

const std::vector<ArdoVirtualPathData>& ArdoCEManager::GetVirtualPaths(int ceId)
{
    return GetCE(ceId)->GetVirtualPaths();
}

const std::vector<ArdoValidNextStageData>& ArdoCEManager::GetValidNextPageStages(int ceId)
{
    return GetCE(ceId)->GetValidNextPageStages();
}

const std::vector<ArdoValidNextStageData>& ArdoCEManager::GetValidNextEIStages(int ceId)
{
    return GetCE(ceId)->GetValidNextEIStages();
}

std::wstring ArdoCEManager::GetPageStageName(int ceId, int stageId)
{
    const ArdoPageStageData* stage = GetCE(ceId)->GetPageStage(stageId);
    return stage != nullptr ? stage->GetName() : std::wstring();
}

std::wstring ArdoCEManager::GetEiStageName(int ceId, int stageId) { return GetCE(ceId)->GetEiStageName(stageId); }

std::wstring ArdoCEManager::GetInstPubStageName(int ceId, int stageId)
{
    return GetCE(ceId)->GetInstPubStageName(stageId);
}

int ArdoCEManager::GetPageStageColour(int ceId, int stageId)
{
    const ArdoPageStageData* stage = GetCE(ceId)->GetPageStage(stageId);
    return stage != nullptr ? stage->GetColour() : 0;
}

int ArdoCEManager::GetPageStageLimit(int ceId) { return GetCE(ceId)->GetPageStageLimit(); }

int ArdoCEManager::ClampPageStage(int ceId, int stageId)
{
    ArdoCEData* ce = GetCE(ceId);
    const int limit = ce->GetPageStageLimit();
    // 0 stands for no limit and is also what a failed page stage load leaves, so the stage then
    // passes unchanged.
    if (limit == 0)
        return stageId;
    const ArdoPageStageData* stage = ce->GetPageStage(stageId);
    const ArdoPageStageData* limitStage = ce->GetPageStage(limit);
    if (stage == nullptr || limitStage == nullptr)
        return stageId;
    // Compares places in the workflow, not ids. With limit stage 30 at order 3, stage 12 at order
    // 5 becomes 30, while stage 40 at order 2 stays 40. Another stage at order 3 also becomes 30.
    return stage->GetOrder() >= limitStage->GetOrder() ? limit : stageId;
}

int ArdoCEManager::GetVirtualPathValue(int ceId, int pathId)
{
    for (const ArdoVirtualPathData& path : GetCE(ceId)->GetVirtualPaths())
        if (path.GetId() == pathId)
            return path.GetValue();
    return 0;
}

int ArdoCEManager::GetCEAttribute(int ceId) { return GetCE(ceId)->GetAttribute(); }

// The default CE has kind 0, so an id the server did not list is never a template.
bool ArdoCEManager::IsTemplateCE(int ceId) { return GetCE(ceId)->GetKind() == 1; }
