// Attribute lists and the host's text attribute classes.

#include "AttributeBossList.h"
#include "HostBoss.h"
#include "HostLayoutInternal.h"
#include "HostMemStream.h"
#include "HostSession.h"
#include "ITextModel.h"

#include <algorithm>

namespace {

enum class ValueKind { kReal, kInt, kInt16, kBool, kUID, kString };

struct AttributeClass {
    ClassID classId;
    ValueKind kind;
};

// The host's attribute classes and the kind of their value.
const AttributeClass kAttributeClasses[] = {
    {HostTextAttr::kFontFamily, ValueKind::kUID},      {HostTextAttr::kFontStyle, ValueKind::kString},
    {HostTextAttr::kPointSize, ValueKind::kReal},      {HostTextAttr::kAutoLeading, ValueKind::kBool},
    {HostTextAttr::kLeading, ValueKind::kReal},        {HostTextAttr::kKerningMethod, ValueKind::kInt},
    {HostTextAttr::kTracking, ValueKind::kReal},       {HostTextAttr::kCapitalization, ValueKind::kInt},
    {HostTextAttr::kPosition, ValueKind::kInt},        {HostTextAttr::kUnderline, ValueKind::kInt},
    {HostTextAttr::kLigatures, ValueKind::kBool},      {HostTextAttr::kNoBreak, ValueKind::kBool},
    {HostTextAttr::kStrikethrough, ValueKind::kBool},  {HostTextAttr::kHorizontalScale, ValueKind::kReal},
    {HostTextAttr::kVerticalScale, ValueKind::kReal},  {HostTextAttr::kBaselineShift, ValueKind::kReal},
    {HostTextAttr::kSkewAngle, ValueKind::kReal},      {HostTextAttr::kLanguage, ValueKind::kUID},
    {HostTextAttr::kFillColor, ValueKind::kUID},       {HostTextAttr::kFillTint, ValueKind::kReal},
    {HostTextAttr::kAlignment, ValueKind::kInt},       {HostTextAttr::kLeftIndent, ValueKind::kReal},
    {HostTextAttr::kRightIndent, ValueKind::kReal},    {HostTextAttr::kFirstLineIndent, ValueKind::kReal},
    {HostTextAttr::kSpaceBefore, ValueKind::kReal},    {HostTextAttr::kSpaceAfter, ValueKind::kReal},
    {HostTextAttr::kListLevel, ValueKind::kInt16},
};

const AttributeClass* FindClass(ClassID classId)
{
    for (const auto& entry : kAttributeClasses) {
        if (entry.classId == classId)
            return &entry;
    }
    return nullptr;
}

class PairValueImpl final : public CPMUnknown<ITextAttrPair> {
public:
    using CPMUnknown::CPMUnknown;
    int32_t GetFirst() const override { return fFirst; }
    int32_t GetSecond() const override { return fSecond; }
    void Set(int32_t first, int32_t second) override
    {
        PreDirty();
        fFirst = first;
        fSecond = second;
    }
    void ReadWrite(IPMStream* stream, ImplementationID)
    {
        stream->XferInt32(fFirst);
        stream->XferInt32(fSecond);
    }

private:
    int32_t fFirst = 0;
    int32_t fSecond = 0;
};

using HostInternal::ValueImpl;
using RealValueImpl = ValueImpl<ITextAttrRealNumber, PMReal>;
using IntValueImpl = ValueImpl<ITextAttrInt32, int32_t>;
using Int16ValueImpl = ValueImpl<ITextAttrInt16, int16_t>;
using BoolValueImpl = ValueImpl<ITextAttrBoolean, bool>;
using UIDValueImpl = ValueImpl<ITextAttrUID, UID>;
using StringValueImpl = ValueImpl<ITextAttrString, PMString, const PMString&>;

enum : uint32_t {
    kRealValueImpl = 0x7F0278,
    kIntValueImpl,
    kBoolValueImpl,
    kUIDValueImpl,
    kStringValueImpl,
    kPairValueImpl,
    kInt16ValueImpl,
};

constexpr auto P = ImplKind::kPersistent;
const ImplementationRecord kRecords[] = {
    MakeImplementationRecord<RealValueImpl, P>(kRealValueImpl, "RealValueImpl"),
    MakeImplementationRecord<IntValueImpl, P>(kIntValueImpl, "IntValueImpl"),
    MakeImplementationRecord<BoolValueImpl, P>(kBoolValueImpl, "BoolValueImpl"),
    MakeImplementationRecord<UIDValueImpl, P>(kUIDValueImpl, "UIDValueImpl"),
    MakeImplementationRecord<StringValueImpl, P>(kStringValueImpl, "StringValueImpl"),
    MakeImplementationRecord<PairValueImpl, P>(kPairValueImpl, "PairValueImpl"),
    MakeImplementationRecord<Int16ValueImpl, P>(kInt16ValueImpl, "Int16ValueImpl"),
};

BossInterface ValueInterface(ValueKind kind)
{
    switch (kind) {
    case ValueKind::kReal:
        return {IID_ITEXTATTRREAL, ImplementationID(kRealValueImpl)};
    case ValueKind::kInt:
        return {IID_ITEXTATTRINT, ImplementationID(kIntValueImpl)};
    case ValueKind::kInt16:
        return {IID_ITEXTATTRINT16, ImplementationID(kInt16ValueImpl)};
    case ValueKind::kBool:
        return {IID_ITEXTATTRBOOL, ImplementationID(kBoolValueImpl)};
    case ValueKind::kUID:
        return {IID_ITEXTATTRUID, ImplementationID(kUIDValueImpl)};
    default:
        return {IID_ITEXTATTRSTRING, ImplementationID(kStringValueImpl)};
    }
}

const PluginResources& Resources()
{
    static const PluginResources resources = [] {
        PluginResources r{kHostPluginID, "ArdoHost", {}, {}};
        for (const auto& entry : kAttributeClasses)
            r.classes.push_back({entry.classId, kInvalidClass, {ValueInterface(entry.kind)}, "HostTextAttribute"});
        return r;
    }();
    return resources;
}

template <class Interface, class Value>
IPMUnknown* NewAttribute(ClassID classId, ValueKind kind, Value value)
{
    const AttributeClass* entry = FindClass(classId);
    if (entry == nullptr || entry->kind != kind)
        return nullptr;
    auto* attribute = static_cast<Interface*>(CreateObject(classId, Interface::kDefaultIID));
    if (attribute != nullptr)
        attribute->Set(value);
    return attribute;
}

}  // namespace

IPMUnknown* HostNewRealAttribute(ClassID c, PMReal v) { return NewAttribute<ITextAttrRealNumber>(c, ValueKind::kReal, v); }
IPMUnknown* HostNewIntAttribute(ClassID c, int32_t v) { return NewAttribute<ITextAttrInt32>(c, ValueKind::kInt, v); }
IPMUnknown* HostNewInt16Attribute(ClassID c, int16_t v)
{
    return NewAttribute<ITextAttrInt16>(c, ValueKind::kInt16, v);
}
IPMUnknown* HostNewBoolAttribute(ClassID c, bool v) { return NewAttribute<ITextAttrBoolean>(c, ValueKind::kBool, v); }
IPMUnknown* HostNewUIDAttribute(ClassID c, UID v) { return NewAttribute<ITextAttrUID>(c, ValueKind::kUID, v); }
IPMUnknown* HostNewStringAttribute(ClassID c, const PMString& v)
{
    return NewAttribute<ITextAttrString>(c, ValueKind::kString, v);
}

// ---- AttributeBossList ----

ClassID AttributeBossList::GetClassN(int32_t index) const
{
    return index >= 0 && index < CountBosses() ? fEntries[static_cast<size_t>(index)].attributeClass : kInvalidClass;
}

IPMUnknown* AttributeBossList::QueryBossN(int32_t index, PMIID interfaceId) const
{
    if (index < 0 || index >= CountBosses())
        return nullptr;
    const Entry& entry = fEntries[static_cast<size_t>(index)];
    auto resolved = HostSession::GetObjectModel().Resolve(entry.attributeClass);
    if (!resolved)
        return nullptr;
    auto* boss = new HostBoss(std::move(resolved), nullptr, kInvalidUID);
    boss->LoadState(ObjectState{entry.attributeClass, entry.slots});
    IPMUnknown* object = boss->QueryInterface(interfaceId);
    if (object == nullptr) {
        boss->AddRef();
        boss->Release();
    }
    return object;
}

IPMUnknown* AttributeBossList::QueryByClassID(ClassID attributeClass, PMIID interfaceId) const
{
    for (size_t i = 0; i < fEntries.size(); ++i) {
        if (fEntries[i].attributeClass == attributeClass)
            return QueryBossN(static_cast<int32_t>(i), interfaceId);
    }
    return nullptr;
}

bool AttributeBossList::ContainsClass(ClassID attributeClass) const
{
    return std::any_of(fEntries.begin(), fEntries.end(),
                       [attributeClass](const Entry& e) { return e.attributeClass == attributeClass; });
}

AttributeBossList AttributeBossList::Select(ClassID attributeClass) const
{
    AttributeBossList selected;
    for (const Entry& entry : fEntries) {
        if (entry.attributeClass == attributeClass)
            selected.fEntries.push_back(entry);
    }
    return selected;
}

bool AttributeBossList::ApplyAttribute(const IPMUnknown* attribute)
{
    HostBoss* boss = HostBossOf(attribute);
    if (boss == nullptr || boss->GetDataBase() != nullptr)
        return false;
    ObjectState state = boss->SaveState();
    ApplyEntry(Entry{state.classId, std::move(state.slots)});
    return true;
}

void AttributeBossList::ApplyAttributes(const AttributeBossList& other)
{
    for (const Entry& entry : other.fEntries)
        ApplyEntry(entry);
}

void AttributeBossList::ClearOverride(ClassID attributeClass)
{
    std::erase_if(fEntries, [attributeClass](const Entry& e) { return e.attributeClass == attributeClass; });
}

void AttributeBossList::ReadWrite(IPMStream* stream)
{
    int32_t count = CountBosses();
    stream->XferInt32(count);
    if (stream->IsWriting()) {
        for (Entry& entry : fEntries) {
            int32_t classId = static_cast<int32_t>(entry.attributeClass.Get());
            int32_t slots = static_cast<int32_t>(entry.slots.size());
            stream->XferInt32(classId);
            stream->XferInt32(slots);
            for (auto& [iid, slot] : entry.slots) {
                int32_t rawIid = static_cast<int32_t>(iid.Get());
                int32_t impl = static_cast<int32_t>(slot.implementationId.Get());
                int32_t size = static_cast<int32_t>(slot.bytes.size());
                stream->XferInt32(rawIid);
                stream->XferInt32(impl);
                stream->XferInt32(size);
                stream->XferByte(slot.bytes.data(), size);
            }
        }
        return;
    }
    fEntries.clear();
    auto good = [stream] { return stream->GetStreamState() == IPMStream::kStreamStateGood; };
    for (int32_t i = 0; i < count && good(); ++i) {
        int32_t classId = 0, slots = 0;
        stream->XferInt32(classId);
        stream->XferInt32(slots);
        Entry entry{ClassID(static_cast<uint32_t>(classId)), {}};
        for (int32_t s = 0; s < slots && good(); ++s) {
            int32_t rawIid = 0, impl = 0, size = -1;
            stream->XferInt32(rawIid);
            stream->XferInt32(impl);
            stream->XferInt32(size);
            if (!good() || size < 0 || size > (1 << 24))
                return;
            StoredSlot slot{ImplementationID(static_cast<uint32_t>(impl)), HostBytes(static_cast<size_t>(size))};
            if (stream->XferByte(slot.bytes.data(), size) != size)
                return;
            entry.slots[PMIID(static_cast<uint32_t>(rawIid))] = std::move(slot);
        }
        if (good())
            ApplyEntry(std::move(entry));
    }
}

void AttributeBossList::ApplyEntry(Entry entry)
{
    auto it = std::lower_bound(fEntries.begin(), fEntries.end(), entry.attributeClass,
                               [](const Entry& e, ClassID c) { return e.attributeClass < c; });
    if (it != fEntries.end() && it->attributeClass == entry.attributeClass)
        *it = std::move(entry);
    else
        fEntries.insert(it, std::move(entry));
}

void AttributeBossList::RemapUIDs(const std::function<UID(UID)>& map)
{
    for (Entry& entry : fEntries) {
        const AttributeClass* known = FindClass(entry.attributeClass);
        if (known == nullptr || known->kind != ValueKind::kUID)
            continue;
        auto slot = entry.slots.find(IID_ITEXTATTRUID);
        if (slot == entry.slots.end())
            continue;
        HostMemReadStream in(slot->second.bytes);
        UID value;
        HostInternal::XferUID(&in, value);
        value = value == kInvalidUID ? kInvalidUID : map(value);
        HostMemWriteStream out;
        HostInternal::XferUID(&out, value);
        slot->second.bytes = out.TakeBytes();
    }
}

void RegisterHostTextAttributes(HostObjectModel& model)
{
    RegisterHostPart(model, Resources(), kRecords, std::size(kRecords));
}
