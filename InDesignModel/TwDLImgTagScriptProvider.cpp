/*
 * Gives scripts access to a page item's editorial record through one table of properties.
 * AccessProperty finds the table row of the requested id, loads the record and hands a getter and
 * a setter to ArdoAccessProperty. A set value must first convert to the row's kind; then the row's
 * setter changes the record. The one row without a setter runs PlaceLibraryItem instead, which may
 * start the library-entity command.
 */
#include "TwDLImgTagScriptProvider.h"

#include "ArdoDPlaceProcessor.h"
#include "ArdoScriptAccess.h"
#include "ICommand.h"
#include "InterfacePtr.h"
#include "DLPageItem.h"
#include "ImplementationRegistry.h"
#include "TwModelIDs.h"
#include "TwOxItemData.h"

namespace {

// The kind decides which conversions Converts accepts before a setter runs; getters do not consult
// it.
enum class Kind { kText, kInt, kBool };

// The properties: id, type, the record's getter and setter.
struct ItemProperty {
    ScriptID id;
    Kind kind;
    // Both functions also receive the item, because some rows work on it directly: 'Twaj' returns
    // its UID and 'Twag' writes through a DLPageItem.
    ScriptData (*get)(const TwOxItemData&, const UIDRef&);
    void (*set)(TwOxItemData&, const UIDRef&, const ScriptData&);
};

ScriptData Int(int32_t v) { return ScriptData::Int32(v); }
ScriptData Text(const std::wstring& v) { return ScriptData::Text(PMString(v, PMString::kDontTranslateDuringCall)); }
// A value that does not convert gives 0. On the set path Converts has already refused such a
// value, so this 0 is not stored by mistake.
int32_t IntOf(const ScriptData& v)
{
    int32_t n = 0;
    v.GetInt32(n);
    return n;
}
std::wstring TextOf(const ScriptData& v)
{
    PMString text;
    v.GetText(text);
    return text.GetWideString();
}
// A real Boolean wins; otherwise an integer counts as true unless it is 0, so 5 gives true and 0
// gives false. A value that is neither gives false.
bool BoolOf(const ScriptData& v)
{
    bool b = false;
    int32_t n = 0;
    return v.GetBoolean(b) ? b : (v.GetInt32(n) && n != 0);
}

// Builds a row for a plain integer field. The lambdas capture nothing, which is what lets them
// convert to the function pointers of ItemProperty.
#define ARDO_INT(code, getter, setter)                                                  \
    {code, Kind::kInt, [](const TwOxItemData& d, const UIDRef&) { return Int(d.getter()); }, \
     [](TwOxItemData& d, const UIDRef&, const ScriptData& v) { d.setter(IntOf(v)); }}

// Ids must be unique here, and GetScriptElements announces every row. 'Twae' always reads 0 and
// ignores what is set. The null setter of 'Twaj' is the mark by which AccessProperty chooses
// PlaceLibraryItem, so another row with a null setter would place the item too.
const ItemProperty kProperties[] = {
    {MakeScriptID("Twaa"), Kind::kText, [](const TwOxItemData& d, const UIDRef&) { return Text(d.GetTagName()); },
     [](TwOxItemData& d, const UIDRef&, const ScriptData& v) { d.SetTagName(TextOf(v)); }},
    ARDO_INT(MakeScriptID("Twab"), GetTagIndex, SetTagIndex),
    ARDO_INT(MakeScriptID("Twac"), GetTagObjectType, SetTagObjectType),
    ARDO_INT(MakeScriptID("Twad"), GetTagObjectId, SetTagObjectId),
    {MakeScriptID("Twae"), Kind::kInt, [](const TwOxItemData&, const UIDRef&) { return Int(0); },
     [](TwOxItemData&, const UIDRef&, const ScriptData&) {}},
    ARDO_INT(MakeScriptID("Twaf"), GetBinaryId, SetBinaryId),
    // The EI id is written at once, past the record of the access.
    {MakeScriptID("Twag"), Kind::kInt, [](const TwOxItemData& d, const UIDRef&) { return Int(d.GetEiId()); },
     [](TwOxItemData&, const UIDRef& item, const ScriptData& v) { DLPageItem(item).SetEiId(IntOf(v)); }},
    ARDO_INT(MakeScriptID("Twah"), GetEiType, SetEiType),
    {MakeScriptID("Twai"), Kind::kBool, [](const TwOxItemData& d, const UIDRef&) { return ScriptData::Boolean(d.GetTemplate()); },
     [](TwOxItemData& d, const UIDRef&, const ScriptData& v) { d.SetTemplate(BoolOf(v)); }},
    {MakeScriptID("Twaj"), Kind::kInt, [](const TwOxItemData&, const UIDRef& item) { return Int(int32_t(item.GetUID().Get())); },
     nullptr},
    ARDO_INT(MakeScriptID("Twal"), GetAutotagId, SetAutotagId),
    {MakeScriptID("Twam"), Kind::kBool,
     [](const TwOxItemData& d, const UIDRef&) { return ScriptData::Boolean(d.GetReplaceTags()); },
     [](TwOxItemData& d, const UIDRef&, const ScriptData& v) { d.SetReplaceTags(BoolOf(v)); }},
    ARDO_INT(MakeScriptID("Twan"), GetVirtualPathId, SetVirtualPathId),
    {MakeScriptID("Twao"), Kind::kText, [](const TwOxItemData& d, const UIDRef&) { return Text(d.GetTagRegistration()); },
     [](TwOxItemData& d, const UIDRef&, const ScriptData& v) { d.SetTagRegistration(TextOf(v)); }},
};
#undef ARDO_INT

// The value converted to the property's type; false when it cannot be.
bool Converts(Kind kind, const ScriptData& value)
{
    bool b = false;
    int32_t n = 0;
    PMString t;
    switch (kind) {
    case Kind::kText:
        return value.GetText(t);
    case Kind::kInt:
        return value.GetInt32(n);
    case Kind::kBool:
        // Accepts the same two forms that BoolOf reads; the two must change together, or an
        // accepted value would be stored as false.
        return value.GetBoolean(b) || value.GetInt32(n);
    }
    return false;
}

// 'Twaj': the item came from a library as a new EI, whose id and type the
// same request sets ('Twag', 'Twah'). The first item of an EI (of a type
// above 100) runs the library-entity command, whose notification has the
// document observer create or attach the EI.
void PlaceLibraryItem(const ScriptRequest& request, const UIDRef& item)
{
    constexpr int32_t kLastSharedEiType = 100;
    ScriptData idValue, typeValue;
    int32_t eiId = 0, eiType = 0;
    // Both values must be in the request and be integers, the id must not be 0 and the type must
    // be above the limit: type 100 stops here, type 101 goes on.
    if (!request.GetRecordValue(MakeScriptID("Twag"), idValue) || !idValue.GetInt32(eiId)
        || !request.GetRecordValue(MakeScriptID("Twah"), typeValue) || !typeValue.GetInt32(eiType) || eiId == 0
        || eiType <= kLastSharedEiType)
        return;
    // A false result means the command is not wanted for this item, and the request ends without
    // it.
    if (!ArdoDPlaceProcessor::GetInstance().AddPlacedItem(item, eiId))
        return;
    InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kNewEiFromLibraryCmdBoss));
    if (!command)
        return;
    // The command takes its database and its item from this list, so it must be set before
    // processing.
    command->SetItemList(UIDList(item));
    CmdUtils::ProcessCommand(command);
}

}  // namespace

void TwDLImgTagScriptProvider::GetScriptElements(std::vector<ScriptElement>& elements) const
{
    for (const ItemProperty& p : kProperties)
        elements.push_back({ScriptObjectKind::kPageItem, p.id});
}

ErrorCode TwDLImgTagScriptProvider::AccessProperty(ScriptRequest& request)
{
    const ItemProperty* property = nullptr;
    for (const ItemProperty& p : kProperties) {
        if (p.id == request.GetProperty())
            property = &p;
    }
    // An id outside the table fails before the record is loaded.
    if (property == nullptr)
        return kFailure;
    const UIDRef item = request.GetTarget().object;
    TwOxItemData data(item);  // written back when it goes, when changed
    return ArdoAccessProperty(
        request, [&] { return property->get(data, item); },
        [&](const ScriptData& value) -> ErrorCode {
            // Checked ahead of both branches, so even 'Twaj' needs an integer value, although
            // PlaceLibraryItem takes its id and type from the request's other values.
            if (!Converts(property->kind, value))
                return kArdoScriptWrongParameter;
            if (property->set != nullptr) {
                property->set(data, item, value);
                return kSuccess;
            }
            PlaceLibraryItem(request, item);
            return kSuccess;
        });
}

CREATE_PMINTERFACE(TwDLImgTagScriptProvider, kTwDLImgTagScriptProviderImpl.Get());
