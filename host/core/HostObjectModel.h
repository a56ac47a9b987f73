#pragma once

// The session's implementation registry and boss classes (host side).

#include "ImplementationRegistry.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ResolvedSlot {
    PMIID interfaceId;
    ImplementationID implementationId;
};

// A class with every interface it has: its parent's, its own and those that
// plug-ins added.
struct ResolvedClass {
    ClassID classId;
    std::vector<ResolvedSlot> slots;

    // The slot of the interface, -1 when the class lacks it.
    int SlotOf(PMIID interfaceId) const;
    // Indexes the interfaces for SlotOf, once the slots are complete (SlotOf
    // finds nothing before; every query of an interface asks it, and a
    // class can have dozens).
    void Index();

private:
    // An open table of the interfaces (a power of two of places, at most
    // half used; slot -1 marks an empty place): one probe finds most.
    std::vector<std::pair<PMIID, int>> fByInterface;
    uint32_t fShift = 32;
};

class HostObjectModel {
public:
    // Problems (a duplicate id, an unknown parent) are reported and the
    // offending entry is left out.
    bool RegisterImplementation(const ImplementationRecord* record, PluginID plugin);
    void RegisterBossClasses(const PluginResources& resources);

    const ImplementationRecord* FindRecord(ImplementationID id) const;
    PluginID GetImplementationPlugin(ImplementationID id) const;
    std::vector<ImplementationID> GetRegisteredImplementations(PluginID plugin) const;

    // Null for an unknown class.
    std::shared_ptr<const ResolvedClass> Resolve(ClassID classId) const;
    bool IsClassDefined(ClassID classId) const { return fClasses.count(classId) != 0; }
    bool IsClassDerivedFrom(ClassID classId, ClassID base) const;
    // Classes having the interface, in the order they were defined.
    std::vector<ClassID> GetClassesWith(PMIID interfaceId) const;

    // Drops the records of a plug-in whose file is about to go.
    void ForgetPlugin(PluginID plugin);

    // Changes whenever classes are registered (objects made before then
    // take up the interfaces added since).
    uint32_t GetGeneration() const { return fGeneration; }

private:
    struct ClassEntry {
        ClassID parent;
        std::vector<BossInterface> interfaces;
        std::vector<BossInterface> addIns;
        PluginID plugin;
        size_t order = 0;
    };
    struct RecordEntry {
        const ImplementationRecord* record = nullptr;
        PluginID plugin;
    };

    void ResolveInto(ClassID classId, std::vector<ResolvedSlot>& slots, int depth) const;

    std::unordered_map<ClassID, ClassEntry> fClasses;
    std::unordered_map<ImplementationID, RecordEntry> fRecords;
    mutable std::unordered_map<ClassID, std::shared_ptr<const ResolvedClass>> fResolved;
    uint32_t fGeneration = 0;
};

// Reports a problem of the host: printed to the standard error and kept by
// the session (HostSession::GetMessages).
void HostReport(const std::string& message);

// "0x" and the hexadecimal digits of an id.
std::string HostHex(uint32_t value);
