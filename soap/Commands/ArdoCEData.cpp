/*
 * Holds one CE's own values and fetches its workflow lists from the server on demand. Each list
 * getter hands fLoader the list's own state, the member to fill and a lambda that sends a command
 * carrying fId and turns the reply into cache records. Six lists share LoadRecords and the two
 * transition lists share LoadTransitions; the page stages have their own load, as they form a map
 * and bring a limit stage. Lookups by stage id call the list getter first, so callers need not
 * load anything beforehand.
 */
#include "ArdoCEData.h"

#include "ArdoServerCommands.h"

#include <algorithm>
#include <iterator>

ArdoCEData::ArdoCEData(int id, const std::wstring& name, int field2, int kind)
    : fId(id), fName(name), fField2(field2), fKind(kind)
{
}

ArdoCEData::~ArdoCEData() = default;

void ArdoCEData::SetAttributes(int attribute4, int attribute5, int attribute6, int attribute7, int attribute8,
                               int attribute9, int attribute10, bool attribute11, double attribute12,
                               double attribute13, int attribute14, int exportGroup)
{
    // Attribute n lands at index n - 4, so attribute6 is at index 2. std::copy takes its length
    // from this array alone, so the member array must never be the shorter one.
    const int attributes[7] = {attribute4, attribute5, attribute6, attribute7, attribute8, attribute9, attribute10};
    std::copy(std::begin(attributes), std::end(attributes), fAttributes4to10);
    fAttribute11 = attribute11;
    fAttribute12 = attribute12;
    fAttribute13 = attribute13;
    fAttribute14 = attribute14;
    fExportGroup = exportGroup;
}

// The command of a list of this CE: slot 0 the CE id; every readable record
// becomes one cache record, appended in reply order.
template <class Record, class List, class Command, class Make>
const List& ArdoCEData::LoadRecords(ArdoListLoader::State& state, List& list, Make make)
{
    // make is captured by reference, so the fill has to run before LoadRecords returns.
    fLoader.Load(state, list, [this, &make](List& fresh) {
        Command command;
        command.SetIntParam(0, fId);
        return ArdoFetchList<Record>(command, [&](const Record& record) { fresh.push_back(make(record)); });
    });
    return list;
}

const ArdoCEData::PageStageMap& ArdoCEData::GetPageStages()
{
    // Stages and limit sit in one PageStages and come from the same command, so the limit belongs
    // to the stages it was sent with.
    fLoader.Load(fPageStagesState, fPageStages, [this](PageStages& fresh) {
        SCGetCEPageStages command;
        command.SetCEId(fId);
        return ArdoFetchList<SDCEPageStage>(
            command,
            [&](const SDCEPageStage& record) {
                // A later stage of the same id replaces the earlier one.
                fresh.stages[record.GetId()] = std::make_unique<ArdoPageStageData>(
                    record.GetId(), record.GetName(), record.GetColour(), record.GetOrder());
            },
            [&] { fresh.limit = command.GetReferenceStage(); });
    });
    return fPageStages.stages;
}

const std::vector<ArdoEiStageData>& ArdoCEData::GetEiStages()
{
    return LoadRecords<SDEiStage, std::vector<ArdoEiStageData>, SCGetEiStages>(
        fEiStagesState, fEiStages, [](const SDEiStage& r) {
            return ArdoEiStageData(r.GetId(), r.GetName(), r.GetIntField2(), r.GetIntField3());
        });
}

const std::vector<ArdoGIStageData>& ArdoCEData::GetGroupInstStages()
{
    return LoadRecords<SDGroupInstStage, std::vector<ArdoGIStageData>, SCGetGroupInstStages>(
        fGroupInstStagesState, fGroupInstStages, [](const SDGroupInstStage& r) {
            return ArdoGIStageData(r.GetId(), r.GetName(), r.GetIntField2(), r.GetIntField3(), r.GetBoolField4());
        });
}

const std::vector<ArdoIPStageData>& ArdoCEData::GetInstPubStages()
{
    return LoadRecords<SDInstPubStage, std::vector<ArdoIPStageData>, SCGetInstPubStages>(
        fInstPubStagesState, fInstPubStages, [](const SDInstPubStage& r) {
            return ArdoIPStageData(r.GetId(), r.GetName(), r.GetIntField2(), r.GetIntField3());
        });
}

const std::vector<ArdoObjFuncStageData>& ArdoCEData::GetObjFuncStages()
{
    return LoadRecords<SDObjFuncStage, std::vector<ArdoObjFuncStageData>, SCGetObjFuncStages>(
        fObjFuncStagesState, fObjFuncStages, [](const SDObjFuncStage& r) {
            // Values reach the cache record by position, in the order of that record's own fields:
            // here field 6 goes before field 5.
            return ArdoObjFuncStageData(r.GetId(), r.GetName(), r.GetIntField2(), r.GetIntField3(), r.GetBoolField4(),
                                        r.GetIntField6(), r.GetBoolField5());
        });
}

const std::vector<ArdoDefAuxData>& ArdoCEData::GetDefAuxDataPublicity()
{
    return LoadRecords<SDDefAuxData, std::vector<ArdoDefAuxData>, SCGetDefAuxDataPublicity>(
        fDefAuxDataState, fDefAuxData, [](const SDDefAuxData& r) {
            return ArdoDefAuxData(r.GetId(), r.GetName(), r.GetKind(), r.GetPropertyValue());
        });
}

const std::vector<ArdoVirtualPathData>& ArdoCEData::GetVirtualPaths()
{
    return LoadRecords<SDVirtualPath, std::vector<ArdoVirtualPathData>, SCGetVirtualPath>(
        fVirtualPathsState, fVirtualPaths, [](const SDVirtualPath& r) {
            return ArdoVirtualPathData(r.GetId(), r.GetKind(), r.GetPathValue(), r.GetName(), r.GetStringField3(),
                                       r.GetStringField4());
        });
}

// The transitions of one reply make one record.
const std::vector<ArdoValidNextStageData>& ArdoCEData::LoadTransitions(ArdoListLoader::State& state,
                                                                       std::vector<ArdoValidNextStageData>& list,
                                                                       SoapCommand&& command)
{
    // The command is a temporary of the calling getter and is captured by reference; it lives
    // until that getter's call to LoadTransitions has ended.
    fLoader.Load(state, list, [this, &command](std::vector<ArdoValidNextStageData>& fresh) {
        command.SetIntParam(0, fId);
        std::vector<ArdoValidNextStage> transitions;
        // A failed fetch leaves before anything is appended, so transitions read up to then are
        // dropped. A good reply of 1 to 2 and 1 to 3 gives one record with two transitions; a good
        // reply without any still gives one record, with an empty list.
        if (!ArdoFetchList<SDValidNextStage>(command, [&](const SDValidNextStage& record) {
                transitions.emplace_back(record.GetFromStage(), record.GetToStage());
            }))
            return false;
        fresh.emplace_back(fId, std::move(transitions));
        return true;
    });
    return list;
}

const std::vector<ArdoValidNextStageData>& ArdoCEData::GetValidNextPageStages()
{
    return LoadTransitions(fNextPageStagesState, fNextPageStages, SCGetValidNextPageStages());
}

const std::vector<ArdoValidNextStageData>& ArdoCEData::GetValidNextEIStages()
{
    return LoadTransitions(fNextEIStagesState, fNextEIStages, SCGetValidNextEIStages());
}

const ArdoPageStageData* ArdoCEData::GetPageStage(int stageId)
{
    // The map owns the stages, so the pointer returned below is only borrowed and ends with this
    // CE.
    const PageStageMap& stages = GetPageStages();
    auto found = stages.find(stageId);
    return found != stages.end() ? found->second.get() : nullptr;
}

int ArdoCEData::GetPageStageLimit()
{
    // Called only for its load, which also sets the limit; the map it returns is not needed.
    GetPageStages();
    return fPageStages.limit;
}

namespace {

// Searches in reply order and stops at the first match. If two stages share id 4, the earlier name
// wins here, whereas the page stage map keeps the later one.
template <class List>
std::wstring FirstNamed(const List& stages, int stageId)
{
    for (const auto& stage : stages)
        if (stage.GetId() == stageId)
            return stage.GetName();
    return std::wstring();
}

}  // namespace

std::wstring ArdoCEData::GetEiStageName(int stageId) { return FirstNamed(GetEiStages(), stageId); }

std::wstring ArdoCEData::GetInstPubStageName(int stageId) { return FirstNamed(GetInstPubStages(), stageId); }
