/*
 * Keeps implementation records and boss classes in tables by id, and flattens a class with its
 * ancestors and add-ins into one list of slots when it is asked for. Registering classes empties
 * the cache of flattened classes and raises the generation; Resolve rebuilds a class at its next
 * query and shares the result. A caller still holding an older result keeps it alive, unchanged,
 * through its shared pointer. Even the const queries can fill the cache, which has no lock.
 */
#include "HostObjectModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

// Multiplies modulo 2^64 and keeps the top bits, which depend on all the bits of the id. The shift
// must be 64 less the number of bits in a place: 62 gives places 0 to 3, 61 gives 0 to 7.
size_t PlaceOf(PMIID interfaceId, uint32_t shift)
{
    return static_cast<size_t>((static_cast<uint64_t>(interfaceId.Get()) * 0x9E3779B97F4A7C15ull) >> shift);
}

}  // namespace

// Walks on from the id's place, wrapping at the end, until it meets the id or an empty place,
// whose slot of -1 is itself the answer. The loop ends because Index leaves at least half of the
// places empty.
int ResolvedClass::SlotOf(PMIID interfaceId) const
{
    if (fByInterface.empty())
        return -1;
    const size_t mask = fByInterface.size() - 1;
    for (size_t at = PlaceOf(interfaceId, fShift);; at = (at + 1) & mask) {
        const auto& [id, slot] = fByInterface[at];
        if (slot < 0 || id == interfaceId)
            return slot;
    }
}

// Doubles the table until it has two places for each slot, lowering the shift by one each time.
// Five slots need 10 places, so the size goes 4, 8, 16 and the shift 62, 61, 60. The slots must
// not change afterwards without another call, since the table holds their positions.
void ResolvedClass::Index()
{
    size_t size = 4;
    fShift = 62;
    while (size < 2 * slots.size()) {
        size *= 2;
        --fShift;
    }
    fByInterface.assign(size, {PMIID{}, -1});
    for (size_t i = 0; i < slots.size(); ++i) {
        for (size_t at = PlaceOf(slots[i].interfaceId, fShift);; at = (at + 1) & (size - 1)) {
            auto& place = fByInterface[at];
            if (place.second < 0 || place.first == slots[i].interfaceId) {
                place = {slots[i].interfaceId, static_cast<int>(i)};
                break;
            }
        }
    }
}

std::string HostHex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

bool HostObjectModel::RegisterImplementation(const ImplementationRecord* record, PluginID plugin)
{
    // The table keeps the pointer and not a copy, so a record must stay in place until
    // ForgetPlugin drops it.
    if (record == nullptr || record->create == nullptr || record->destroy == nullptr) {
        HostReport("an incomplete implementation record was not registered");
        return false;
    }
    if (record->kind != ImplKind::kPlain && record->readWrite == nullptr) {
        HostReport("implementation " + HostHex(record->id.Get()) + " has no stream operation and was not registered");
        return false;
    }
    // The first plug-in to register an id keeps it; a later one leaves the entry untouched.
    auto [it, added] = fRecords.try_emplace(record->id, RecordEntry{record, plugin});
    if (!added) {
        HostReport("implementation " + HostHex(record->id.Get()) + " of plug-in " + HostHex(plugin.Get())
                   + " is registered already by plug-in " + HostHex(it->second.plugin.Get()));
        return false;
    }
    return true;
}

void HostObjectModel::RegisterBossClasses(const PluginResources& resources)
{
    for (const auto& definition : resources.classes) {
        if (fClasses.count(definition.classId) != 0) {
            HostReport("class " + HostHex(definition.classId.Get()) + " of plug-in "
                       + HostHex(resources.pluginId.Get()) + " is defined already");
            continue;
        }
        ClassEntry entry;
        entry.parent = definition.parent;
        entry.interfaces = definition.interfaces;
        entry.plugin = resources.pluginId;
        // Classes are never removed, so the count before insertion is a rising number: 0 for the
        // first class, 1 for the next.
        entry.order = fClasses.size();
        fClasses.emplace(definition.classId, std::move(entry));
    }
    // Runs after all the definitions, so that a plug-in can add to a class from its own resources.
    // An add-in for a class defined by a later call is dropped, not kept waiting.
    for (const auto& addIn : resources.addIns) {
        auto it = fClasses.find(addIn.classId);
        if (it == fClasses.end()) {
            HostReport("plug-in " + HostHex(resources.pluginId.Get()) + " adds to the unknown class "
                       + HostHex(addIn.classId.Get()));
            continue;
        }
        it->second.addIns.insert(it->second.addIns.end(), addIn.interfaces.begin(), addIn.interfaces.end());
    }
    // Everything goes, not just the named classes, because an add-in also changes what the
    // descendants of its class inherit.
    fResolved.clear();
    ++fGeneration;
}

const ImplementationRecord* HostObjectModel::FindRecord(ImplementationID id) const
{
    auto it = fRecords.find(id);
    return it == fRecords.end() ? nullptr : it->second.record;
}

PluginID HostObjectModel::GetImplementationPlugin(ImplementationID id) const
{
    auto it = fRecords.find(id);
    return it == fRecords.end() ? kInvalidPlugin : it->second.plugin;
}

std::vector<ImplementationID> HostObjectModel::GetRegisteredImplementations(PluginID plugin) const
{
    std::vector<ImplementationID> ids;
    for (const auto& [id, entry] : fRecords) {
        if (entry.plugin == plugin)
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Applies the parent first, then the class's own interfaces, then the add-ins, so the last one to
// name an interface wins but the slot keeps its position. If the parent has A with 1 and B with 2,
// the class B with 3 and an add-in A with 4, the slots end as A with 4, B with 3. An unknown
// parent contributes nothing, and the depth limit ends a circle of parents.
void HostObjectModel::ResolveInto(ClassID classId, std::vector<ResolvedSlot>& slots, int depth) const
{
    auto it = fClasses.find(classId);
    if (it == fClasses.end() || depth > 64)
        return;
    const ClassEntry& entry = it->second;
    if (entry.parent != kInvalidClass)
        ResolveInto(entry.parent, slots, depth + 1);
    auto put = [&slots](const BossInterface& item) {
        for (auto& slot : slots) {
            if (slot.interfaceId == item.interfaceId) {
                slot.implementationId = item.implementationId;
                return;
            }
        }
        slots.push_back({item.interfaceId, item.implementationId});
    };
    std::for_each(entry.interfaces.begin(), entry.interfaces.end(), put);
    std::for_each(entry.addIns.begin(), entry.addIns.end(), put);
}

std::shared_ptr<const ResolvedClass> HostObjectModel::Resolve(ClassID classId) const
{
    auto cached = fResolved.find(classId);
    if (cached != fResolved.end())
        return cached->second;
    if (!IsClassDefined(classId))
        return nullptr;
    auto resolved = std::make_shared<ResolvedClass>();
    resolved->classId = classId;
    ResolveInto(classId, resolved->slots, 0);
    resolved->Index();
    fResolved.emplace(classId, resolved);
    return resolved;
}

// A class counts as derived from itself, and the ids are compared before the lookup, so this holds
// even for an undefined id. The step limit ends a circle of parents.
bool HostObjectModel::IsClassDerivedFrom(ClassID classId, ClassID base) const
{
    for (int depth = 0; depth < 64 && classId != kInvalidClass; ++depth) {
        if (classId == base)
            return true;
        auto it = fClasses.find(classId);
        if (it == fClasses.end())
            return false;
        classId = it->second.parent;
    }
    return false;
}

std::vector<ClassID> HostObjectModel::GetClassesWith(PMIID interfaceId) const
{
    std::vector<std::pair<size_t, ClassID>> found;
    // Resolve adds to the cache but not to this map, so the iteration stays valid.
    for (const auto& [classId, entry] : fClasses) {
        auto resolved = Resolve(classId);
        if (resolved && resolved->SlotOf(interfaceId) >= 0)
            found.emplace_back(entry.order, classId);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ClassID> classes;
    for (const auto& item : found)
        classes.push_back(item.second);
    return classes;
}

// Class definitions stay, so a resolved slot can still name an implementation for which FindRecord
// now answers null. The ids become free to register again.
void HostObjectModel::ForgetPlugin(PluginID plugin)
{
    std::erase_if(fRecords, [plugin](const auto& item) { return item.second.plugin == plugin; });
}
