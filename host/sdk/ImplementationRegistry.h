#pragma once

// How implementations and boss classes reach the host.
//
// Every implementation class has one registration record: its id, and the
// functions that create it for a boss, destroy it, give its size and (for
// persistent and snapshot implementations) transfer its state to or from a
// stream. A plug-in's records are listed by static initialisation when its
// file is loaded (CREATE_PMINTERFACE and friends, below); the host then asks
// the plug-in to hand them to its registry (IObjectModel, on the session).
//
// Boss classes (which implementation answers which interface of a class) are
// the plug-in's resources: a data table the plug-in gives the host at load,
// with classes of its own and additions to the host's classes.

#include "IPMUnknown.h"

#include <string>
#include <vector>

class IPMStream;

enum class ImplKind : uint32_t {
    kPlain = 0,       // state lives only in memory
    kPersistent = 1,  // saved with the document, snapshotted for undo
    kSnapshot = 2,    // not saved; its ReadWrite state takes part in undo
};

struct ImplementationRecord {
    ImplementationID id;
    IPMUnknown* (*create)(IPMUnknown* boss);
    void (*destroy)(IPMUnknown* implementation);
    size_t (*size)();
    void (*readWrite)(IPMUnknown* implementation, IPMStream* stream, ImplementationID id);
    ImplKind kind;
    const char* name;
    ImplementationRecord* next;
};

template <class Impl>
struct ImplementationFunctions {
    static IPMUnknown* Create(IPMUnknown* boss) { return static_cast<IPMUnknown*>(new Impl(boss)); }
    static void Destroy(IPMUnknown* implementation) { delete static_cast<Impl*>(implementation); }
    static size_t Size() { return sizeof(Impl); }
    static void ReadWrite(IPMUnknown* implementation, IPMStream* stream, ImplementationID id)
    {
        static_cast<Impl*>(implementation)->ReadWrite(stream, id);
    }
};

template <class Impl, ImplKind kind>
constexpr ImplementationRecord MakeImplementationRecord(uint32_t id, const char* name)
{
    ImplementationRecord record{ImplementationID(id), &ImplementationFunctions<Impl>::Create,
                                &ImplementationFunctions<Impl>::Destroy, &ImplementationFunctions<Impl>::Size,
                                nullptr, kind, name, nullptr};
    if constexpr (kind != ImplKind::kPlain) {
        static_assert(requires(Impl* impl, IPMStream* stream) { impl->ReadWrite(stream, ImplementationID()); },
                      "a persistent or snapshot implementation needs a public ReadWrite(IPMStream*, ImplementationID)");
        record.readWrite = &ImplementationFunctions<Impl>::ReadWrite;
    }
    return record;
}

// Puts a record at the head of the list of the module (plug-in) it is
// linked into. Defined by the plug-in support library, not by the host.
class ImplementationRegistration {
public:
    explicit ImplementationRegistration(ImplementationRecord& record);
};

// The records of this module, most recently listed first.
ImplementationRecord* GetModuleImplementationList();

#define ARDO_REGISTER_IMPLEMENTATION(Impl, implId, kind)                                            \
    ImplementationRecord Impl##_Record = MakeImplementationRecord<Impl, kind>((implId), #Impl); \
    ImplementationRegistration Impl##_Registration(Impl##_Record)

#define CREATE_PMINTERFACE(Impl, implId) ARDO_REGISTER_IMPLEMENTATION(Impl, implId, ImplKind::kPlain)
#define CREATE_PERSIST_PMINTERFACE(Impl, implId) ARDO_REGISTER_IMPLEMENTATION(Impl, implId, ImplKind::kPersistent)
#define CREATE_SNAPSHOT_PMINTERFACE(Impl, implId) ARDO_REGISTER_IMPLEMENTATION(Impl, implId, ImplKind::kSnapshot)

// Makes the linker keep a registration that nothing else refers to (records
// in a static library are otherwise dropped).
#define REFERENCE_PMINTERFACE(Impl)                                      \
    do {                                                                 \
        extern ImplementationRegistration Impl##_Registration;           \
        asm volatile("" : : "r"(&Impl##_Registration) : "memory");       \
    } while (false)

// One interface of a boss class and the implementation that answers it.
struct BossInterface {
    PMIID interfaceId;
    ImplementationID implementationId;
};

struct BossClassDefinition {
    ClassID classId;
    ClassID parent;  // kInvalidClass: no parent; the class inherits every interface of its parent
    std::vector<BossInterface> interfaces;
    std::string name;
};

// Interfaces a plug-in adds to a class defined elsewhere (the host's).
struct BossAddIn {
    ClassID classId;
    std::vector<BossInterface> interfaces;
};

struct PluginResources {
    PluginID pluginId;
    std::string name;
    std::vector<BossClassDefinition> classes;
    std::vector<BossAddIn> addIns;
};

// Lists the module's resources (one per plug-in).
class PluginResourcesRegistration {
public:
    explicit PluginResourcesRegistration(const PluginResources& (*resources)());
};

// The resources of this module, null when it lists none.
const PluginResources* GetModuleResources();

// The implementation registry and class model of the session (interface
// 0x104).
class IObjectModel : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID{0x104};

    // False, and the record is not taken, when its id is registered already.
    virtual bool RegisterImplementation(const ImplementationRecord* record, PluginID plugin) = 0;
    virtual void RegisterBossClasses(const PluginResources& resources) = 0;

    virtual bool IsImplementationRegistered(ImplementationID id) const = 0;
    virtual PluginID GetImplementationPlugin(ImplementationID id) const = 0;
    // Ids registered by the plug-in, ascending.
    virtual std::vector<ImplementationID> GetRegisteredImplementations(PluginID plugin) const = 0;

    virtual bool IsClassDefined(ClassID classId) const = 0;
    // The implementation behind an interface of a class (inherited and
    // added-in interfaces included), kInvalidImpl when it has none.
    virtual ImplementationID GetImplementation(ClassID classId, PMIID interfaceId) const = 0;
    virtual bool IsClassDerivedFrom(ClassID classId, ClassID base) const = 0;
};

// A new object of the class outside any database, referenced through the
// interface; null when the class or interface is unknown.
IPMUnknown* CreateObject(ClassID classId, PMIID interfaceId);

template <class T>
T* CreateObject2(ClassID classId, PMIID interfaceId = T::kDefaultIID)
{
    return static_cast<T*>(CreateObject(classId, interfaceId));
}
