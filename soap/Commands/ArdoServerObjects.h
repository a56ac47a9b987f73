#pragma once

// Server objects: the records that describe publications, issues, pages,
// entities and the other things users browse. Field 0 of such a record is
// the object's type code and field 1 its id; SOBase::Create turns a record
// into an object of the class of its code. The classes (SOPage, SOInfEntity
// ...) and the update group are made from ArdoServerObjectTable.def.
//
// An object wraps the array it was made from (not owned) and is valid as
// long as that array: for a reply, as long as the command that received it.
// Getters never fail; missing fields read as 0, false or empty text.

#include "ArdoRecords.h"

#include <map>
#include <memory>
#include <string>

// The object type codes shared by the whole system.
enum ArdoObjectType : int {
    kArdoObjectNone = 0,
    kArdoObjectPublication = 1,
    kArdoObjectInstanceGroup = 2,
    kArdoObjectInstancePub = 3,
    kArdoObjectObjFunc = 4,
    kArdoObjectPage = 5,
    kArdoObjectEi = 6,
    kArdoObjectDocument = 7,
    kArdoObjectLibrary = 8,
    kArdoObjectAd = 9,
    kArdoObjectFolder = 10,
    kArdoObjectAdvancePage = 11,
    kArdoObjectTask = 12,
    kArdoObjectUser = 13,
    kArdoObjectDepartment = 14,
    kArdoObjectAuxDataInstPut = 15,
    kArdoObjectBinary = 16,
    kArdoObjectAuxDataBinary = 17,
    kArdoObjectSketch = 18,
};

// The key name of each type code ("Page", "Ei" ...), under which the item
// classes identify their type. Looking up a code not in the map (with at())
// throws std::out_of_range.
extern const std::map<int, std::string> ArdoObjectTypeNames;

// One auxiliary-data value of an object, or one user preference. Unlike a
// record, assigning one to another always copies the values: the target
// owns its own array.
class SOAuxData {
public:
    static constexpr int kFieldCount = 11;

    // Kinds of value (field 2).
    enum Kind {
        kText = 1,
        kInteger = 2,
        kDecimal = 3,
        kDate = 4,
        kBoolean = 5,
        kPath = 6,
        kList = 7,
        kColour = 8,
        kMultiList = 10,
    };

    // A fresh value of 11 empty fields: in `context` (which frees it) or on
    // the heap (owned).
    explicit SOAuxData(struct soap* context = nullptr);
    // Wraps an array (not owned).
    explicit SOAuxData(tws__array* array);
    ~SOAuxData();

    SOAuxData(const SOAuxData&) = delete;
    // The target gets a deep copy of the source's array (on the heap,
    // owned); its own array is deleted first when it owns one.
    SOAuxData& operator=(const SOAuxData& other);

    tws__array* GetArray() const { return fArray; }
    struct soap* GetContext() const { return fContext; }
    bool OwnsArray() const { return fOwnsArray; }
    // Fills the empty fields with empty items and returns the array.
    tws__array* GetPreparedArray();

    // The definition id; for a user preference, the preference type.
    int GetDefinitionId() const;
    std::wstring GetName() const;
    int GetKind() const;
    bool GetShown() const;
    bool GetEditable() const;
    // The value item: its type follows the kind (null when missing).
    xsd__anyType* GetValue() const;
    // A further number handed to the property built from the value.
    int GetFurtherValue() const;
    // The second, third and text keys of a user preference.
    int GetSecondKey() const;
    int GetThirdKey() const;
    std::wstring GetTextKey() const;

    void SetDefinitionId(int id);
    void SetName(const std::wstring& name);
    void SetKind(int kind);
    void SetShown(bool shown);
    void SetEditable(bool editable);
    void SetValue(int value);
    void SetValue(double value);
    void SetValue(const std::wstring& value);
    void SetFurtherValue(int value);
    void SetSecondKey(int key);
    void SetThirdKey(int key);
    void SetTextKey(const std::wstring& key);

private:
    template <class Getter>
    auto Read(Getter getter, uint64_t field) const;
    template <class Setter, class Value>
    void Write(Setter setter, uint64_t field, const Value& value);

    tws__array* fArray = nullptr;
    struct soap* fContext = nullptr;
    bool fOwnsArray = false;
};

// The base of the server objects.
class SOBase : public SoapData {
public:
    // A fresh object of `fieldCount` empty fields whose field 0 is the type
    // code.
    SOBase(int typeCode, struct soap* context, int fieldCount);
    // Wraps an array (not owned).
    explicit SOBase(tws__array* array) : SoapData(array) {}

    // A new object of the class of the record's type code, wrapping the same
    // array; null without an array, for a code without a class (0, 11, 15,
    // 17, anything beyond 18, or a type field that is not an int) or when
    // memory runs out.
    static std::unique_ptr<SOBase> Create(tws__array* array);

    int GetObjectType() const { return GetIntField(0); }
    int GetId() const { return GetIntField(1); }
};

namespace ardorecords {

// The object in `field` (SOBase::Create of the nested record), or null.
std::unique_ptr<SOBase> GetRelatedObject(const SoapData& record, uint64_t field);
// Object `index` of the list in `field`, or null.
std::unique_ptr<SOBase> GetListObject(const SoapData& record, uint64_t field, int index);
// Copies auxiliary value `index` of the list in `field` into `aux`; false
// when the list or the element is missing.
bool GetAuxData(const SoapData& record, uint64_t field, int index, SOAuxData& aux);
// The channel list in `field`, made empty when the field holds none (null
// when the record is too short to hold it).
tws__array* GetChannelList(const SoapData& record, uint64_t field);

}  // namespace ardorecords

#define ARDO_OBJECT(Class, code)                                  \
    class Class : public SOBase {                                 \
    public:                                                       \
        static constexpr int kTypeCode = code;                    \
        explicit Class(tws__array* array) : SOBase(array) {}
#define ARDO_FRESH_OBJECT(Class, code, count)                                        \
    ARDO_OBJECT(Class, code)                                                         \
    static constexpr int kFieldCount = count;                                        \
    explicit Class(struct soap* context = nullptr) : SOBase(kTypeCode, context, kFieldCount) {}
#define ARDO_OBJECT_GROUP(Class)       \
    class Class : public SoapData {    \
    public:                            \
        explicit Class(tws__array* array) : SoapData(array) {}
#define ARDO_END_OBJECT \
    }                   \
    ;

#define ARDO_GETTER(Name, k, Type, Getter) \
    Type Get##Name() const { return Getter(k); }
#define ARDO_INT(Name, k) ARDO_GETTER(Name, k, int, GetIntField)
#define ARDO_BOOL(Name, k) ARDO_GETTER(Name, k, bool, GetBoolField)
#define ARDO_DOUBLE(Name, k) ARDO_GETTER(Name, k, double, GetDoubleField)
#define ARDO_TEXT(Name, k) ARDO_GETTER(Name, k, std::wstring, GetStringField)
#define ARDO_DATE(Name, k) ARDO_GETTER(Name, k, std::string, GetDateField)
#define ARDO_DATETIME(Name, k) ARDO_GETTER(Name, k, std::string, GetDateTimeField)
#define ARDO_LIST(Name, k, Element)                                    \
    int Get##Name##Count() const { return GetArrayFieldCount(k); }     \
    bool Get##Name(int index, Element& record) const { return GetRecordField(k, index, record); }
#define ARDO_INT_LIST(Name, k)                                          \
    int Get##Name##Count() const { return GetArrayFieldCount(k); }      \
    int Get##Name(int index) const { return ardorecords::GetListInt(*this, k, index); }
#define ARDO_RELATED(Name, k) \
    std::unique_ptr<SOBase> Get##Name() const { return ardorecords::GetRelatedObject(*this, k); }
#define ARDO_AUX_LIST(Name, k)                                          \
    int Get##Name##Count() const { return GetArrayFieldCount(k); }      \
    bool Get##Name(int index, SOAuxData& aux) const { return ardorecords::GetAuxData(*this, k, index, aux); }
#define ARDO_CHANNELS(Name, k)                                                         \
    int Get##Name##Count() const                                                       \
    {                                                                                  \
        const tws__array* list = ardorecords::GetChannelList(*this, k);                \
        return list != nullptr ? list->__sizeitem : 0;                                 \
    }                                                                                  \
    SDChannel Get##Name(int index) const                                               \
    {                                                                                  \
        const tws__array* list = ardorecords::GetChannelList(*this, k);                \
        return SDChannel(list != nullptr && index >= 0 ? list->GetArray(static_cast<uint64_t>(index)) : nullptr); \
    }
#define ARDO_OBJECT_LIST(Name, k)                                       \
    int Get##Name##Count() const { return GetArrayFieldCount(k); }      \
    std::unique_ptr<SOBase> Get##Name(int index) const { return ardorecords::GetListObject(*this, k, index); }

#include "ArdoServerObjectTable.def"
#include "ArdoServerObjectTableUndef.h"
#undef ARDO_GETTER
