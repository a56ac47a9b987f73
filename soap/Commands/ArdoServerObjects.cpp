/*
 * Turns the nested arrays of a reply into typed server objects and implements the auxiliary-data
 * value. SOBase::Create reads the type code in field 0 and picks the class through a switch
 * generated from the object table; the ardorecords helpers fetch a nested array from a record and
 * pass it to Create or copy it into a SOAuxData. Server objects are views on arrays they do not
 * own, whereas a SOAuxData may own its array, depending on how it was made. Its accessors all go
 * through Read and Write, which tolerate a missing array.
 */
#include "ArdoServerObjects.h"

#include <new>
#include <type_traits>

// Has an entry for each ArdoObjectType code, 0 to 18, including those for which Create makes no
// object; a new code needs its name here too. The map is filled at run time during static
// initialisation, so static initialisers in other source files cannot rely on it.
const std::map<int, std::string> ArdoObjectTypeNames = {
    {kArdoObjectNone, "None"},
    {kArdoObjectPublication, "Publication"},
    {kArdoObjectInstanceGroup, "InstanceGroup"},
    {kArdoObjectInstancePub, "InstancePub"},
    {kArdoObjectObjFunc, "ObjFunc"},
    {kArdoObjectPage, "Page"},
    {kArdoObjectEi, "Ei"},
    {kArdoObjectDocument, "Document"},
    {kArdoObjectLibrary, "Library"},
    {kArdoObjectAd, "Ad"},
    {kArdoObjectFolder, "Folder"},
    {kArdoObjectAdvancePage, "AdvancePage"},
    {kArdoObjectTask, "Task"},
    {kArdoObjectUser, "User"},
    {kArdoObjectDepartment, "Department"},
    {kArdoObjectAuxDataInstPut, "AuxDataInstPut"},
    {kArdoObjectBinary, "Binary"},
    {kArdoObjectAuxDataBinary, "AuxDataBinary"},
    {kArdoObjectSketch, "Sketch"},
};

// SOBase ---------------------------------------------------------------------------------

SOBase::SOBase(int typeCode, struct soap* context, int fieldCount) : SoapData(fieldCount, context)
{
    // Create finds the class by this field, so it must be written for the record to be recognised
    // when it is read back.
    SetIntField(0, typeCode);
}

std::unique_ptr<SOBase> SOBase::Create(tws__array* array)
{
    if (array == nullptr)
        return nullptr;
    // The temporary wraps the array without owning it, so its destruction leaves the array intact
    // for the real object.
    const int code = SOBase(array).GetObjectType();
    switch (code) {
// For this reading of the table, an object entry becomes one case label with its return statement.
// Two classes with the same code would be duplicate cases and fail to compile.
#define ARDO_OBJECT(Class, code) \
    case code:                   \
        return std::unique_ptr<SOBase>(new (std::nothrow) Class(array));
#define ARDO_FRESH_OBJECT(Class, code, count) ARDO_OBJECT(Class, code)
#define ARDO_OBJECT_GROUP(Class)
#define ARDO_END_OBJECT
// The field entries must expand to nothing, because the table is read here for its codes alone. A
// new field macro in the table needs an empty definition here and an #undef in the shared header.
#define ARDO_INT(Name, k)
#define ARDO_BOOL(Name, k)
#define ARDO_DOUBLE(Name, k)
#define ARDO_TEXT(Name, k)
#define ARDO_DATE(Name, k)
#define ARDO_DATETIME(Name, k)
#define ARDO_LIST(Name, k, Element)
#define ARDO_INT_LIST(Name, k)
#define ARDO_RELATED(Name, k)
#define ARDO_AUX_LIST(Name, k)
#define ARDO_CHANNELS(Name, k)
#define ARDO_OBJECT_LIST(Name, k)
#include "ArdoServerObjectTable.def"
#include "ArdoServerObjectTableUndef.h"
    default:
        return nullptr;
    }
}

namespace ardorecords {

// A missing nested record needs no test of its own, since Create answers null with null.
std::unique_ptr<SOBase> GetRelatedObject(const SoapData& record, uint64_t field)
{
    return SOBase::Create(record.GetArrayField(field));
}

std::unique_ptr<SOBase> GetListObject(const SoapData& record, uint64_t field, int index)
{
    const tws__array* list = record.GetArrayField(field);
    // The sign is tested before the cast, as a negative index would become a very large unsigned
    // one.
    if (list == nullptr || index < 0)
        return nullptr;
    return SOBase::Create(list->GetArray(static_cast<uint64_t>(index)));
}

bool GetAuxData(const SoapData& record, uint64_t field, int index, SOAuxData& aux)
{
    const tws__array* list = record.GetArrayField(field);
    if (list == nullptr || index < 0)
        return false;
    tws__array* element = list->GetArray(static_cast<uint64_t>(index));
    if (element == nullptr)
        return false;
    // This assignment clones the element, so `aux` stays valid after the record's array is gone.
    aux = SOAuxData(element);
    return true;
}

// Although the record is passed as const, this can change it: a missing list is created inside the
// array it wraps. Even asking for the channel count may therefore add an empty list.
tws__array* GetChannelList(const SoapData& record, uint64_t field)
{
    tws__array* array = record.GetArray();
    return array != nullptr ? array->GetOrCreateArray(field) : nullptr;
}

}  // namespace ardorecords

// SOAuxData ------------------------------------------------------------------------------

namespace {

// Positions in the 11-field array. They are fixed by the record layout, so a new name must not
// shift the others; position 6 has no name here.
enum AuxField : uint64_t {
    kDefinitionId = 0,
    kName = 1,
    kKind = 2,
    kShown = 3,
    kEditable = 4,
    kValue = 5,
    kFurtherValue = 7,
    kSecondKey = 8,
    kThirdKey = 9,
    kTextKey = 10,
};

}  // namespace

SOAuxData::SOAuxData(struct soap* context) : fContext(context)
{
    fArray = soap_new_tws__array(context);
    // With a null context gSOAP allocates with plain new and nobody else frees the array, so this
    // object must. An array made in a context is freed by that context, and deleting it here as
    // well would free it twice.
    fOwnsArray = fArray != nullptr && context == nullptr;
    if (fArray != nullptr)
        fArray->Resize(kFieldCount);
}

// Context and ownership keep their null and false defaults, so the destructor leaves the wrapped
// array alone.
SOAuxData::SOAuxData(tws__array* array) : fArray(array) {}

SOAuxData::~SOAuxData()
{
    if (fOwnsArray)
        delete fArray;
}

SOAuxData& SOAuxData::operator=(const SOAuxData& other)
{
    // Without this test, self-assignment would delete the array and then clone from it.
    if (this == &other)
        return *this;
    if (fOwnsArray)
        delete fArray;
    // The clone is made on the heap, whatever the source used, so the target no longer belongs to
    // a context. An array it had in a context is not deleted here but left to that context.
    fContext = nullptr;
    fArray = other.fArray != nullptr ? static_cast<tws__array*>(other.fArray->Clone(nullptr)) : nullptr;
    fOwnsArray = fArray != nullptr;
    return *this;
}

// Call this after the setters, when the array is about to be sent. The returned pointer still
// belongs to this object or to its context.
tws__array* SOAuxData::GetPreparedArray()
{
    if (fArray != nullptr)
        fArray->FillEmpty();
    return fArray;
}

// Typed access to the array; nothing without one.
template <class Getter>
auto SOAuxData::Read(Getter getter, uint64_t field) const
{
    using Result = std::decay_t<decltype((fArray->*getter)(field))>;
    // Result() is value-initialised, so a missing array reads as 0, false, empty text or a null
    // item, depending on the getter. The deduced return type requires this definition to stand
    // above the accessors that use it.
    return fArray != nullptr ? (fArray->*getter)(field) : Result();
}

// Without an array the value is dropped silently, and the setters give no sign of it.
template <class Setter, class Value>
void SOAuxData::Write(Setter setter, uint64_t field, const Value& value)
{
    if (fArray != nullptr)
        (fArray->*setter)(field, value);
}

int SOAuxData::GetDefinitionId() const { return Read(&tws__array::GetInt, kDefinitionId); }
std::wstring SOAuxData::GetName() const { return Read(&tws__array::GetString, kName); }
int SOAuxData::GetKind() const { return Read(&tws__array::GetInt, kKind); }
bool SOAuxData::GetShown() const { return Read(&tws__array::GetBool, kShown); }
bool SOAuxData::GetEditable() const { return Read(&tws__array::GetBool, kEditable); }
// The item remains part of the array; callers must neither delete it nor keep it beyond the
// array's life.
xsd__anyType* SOAuxData::GetValue() const { return Read(&tws__array::GetItem, kValue); }
int SOAuxData::GetFurtherValue() const { return Read(&tws__array::GetInt, kFurtherValue); }
int SOAuxData::GetSecondKey() const { return Read(&tws__array::GetInt, kSecondKey); }
int SOAuxData::GetThirdKey() const { return Read(&tws__array::GetInt, kThirdKey); }
std::wstring SOAuxData::GetTextKey() const { return Read(&tws__array::GetString, kTextKey); }

void SOAuxData::SetDefinitionId(int id) { Write(&tws__array::SetInt, kDefinitionId, id); }
void SOAuxData::SetName(const std::wstring& name) { Write(&tws__array::SetString, kName, name); }
void SOAuxData::SetKind(int kind) { Write(&tws__array::SetInt, kKind, kind); }
void SOAuxData::SetShown(bool shown) { Write(&tws__array::SetBool, kShown, shown); }
void SOAuxData::SetEditable(bool editable) { Write(&tws__array::SetBool, kEditable, editable); }
// The three overloads write the same field, so the last call wins. None of them touches the kind,
// which has to be set separately to match.
void SOAuxData::SetValue(int value) { Write(&tws__array::SetInt, kValue, value); }
void SOAuxData::SetValue(double value) { Write(&tws__array::SetDouble, kValue, value); }
void SOAuxData::SetValue(const std::wstring& value) { Write(&tws__array::SetString, kValue, value); }
void SOAuxData::SetFurtherValue(int value) { Write(&tws__array::SetInt, kFurtherValue, value); }
void SOAuxData::SetSecondKey(int key) { Write(&tws__array::SetInt, kSecondKey, key); }
void SOAuxData::SetThirdKey(int key) { Write(&tws__array::SetInt, kThirdKey, key); }
void SOAuxData::SetTextKey(const std::wstring& key) { Write(&tws__array::SetString, kTextKey, key); }
