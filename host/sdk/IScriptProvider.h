#pragma once

// Scripting. A script request names an event (get or set a property), the
// property (a four-character id such as 'Twap'), the object it targets
// (the application, a document, a page, a page item or a story's text) and,
// for a set, the value. The host hands it to the script providers: every
// boss class that carries IScriptProvider and names the property for that
// kind of object among its script elements. The first such provider
// answers; a get puts the property's value into the request's return data.

#include "CPMUnknown.h"
#include "HostClassIDs.h"
#include "PMString.h"
#include "UIDRef.h"

#include <utility>
#include <variant>
#include <vector>

using ScriptID = uint32_t;

// 'Twap' as a ScriptID.
constexpr ScriptID MakeScriptID(const char (&code)[5])
{
    return (static_cast<ScriptID>(static_cast<uint8_t>(code[0])) << 24)
           | (static_cast<ScriptID>(static_cast<uint8_t>(code[1])) << 16)
           | (static_cast<ScriptID>(static_cast<uint8_t>(code[2])) << 8) | static_cast<uint8_t>(code[3]);
}

inline constexpr ScriptID kGetDataEvent = MakeScriptID("getd");
inline constexpr ScriptID kSetDataEvent = MakeScriptID("setd");

// A script value: nothing, a boolean, an integer, a real, a text, an
// object, a byte stream or a list of values.
class ScriptData {
public:
    enum Type { kEmpty, kBoolean, kInt32, kReal, kText, kObject, kStream, kList };

    ScriptData() = default;
    static ScriptData Boolean(bool value) { return ScriptData(value); }
    static ScriptData Int32(int32_t value) { return ScriptData(value); }
    static ScriptData Real(double value) { return ScriptData(value); }
    static ScriptData Text(const PMString& value) { return ScriptData(value); }
    static ScriptData Object(const UIDRef& value) { return ScriptData(value); }
    static ScriptData Stream(const std::vector<uint8_t>& bytes) { return ScriptData(bytes); }
    static ScriptData List(const std::vector<ScriptData>& items) { return ScriptData(items); }

    Type GetType() const { return static_cast<Type>(fValue.index()); }
    bool IsEmpty() const { return GetType() == kEmpty; }
    // False (leaving the out value alone) when the value has another type;
    // an integer reads as a real too.
    bool GetBoolean(bool& value) const { return Get(value); }
    bool GetInt32(int32_t& value) const { return Get(value); }
    bool GetReal(double& value) const
    {
        if (const auto* integer = std::get_if<int32_t>(&fValue)) {
            value = *integer;
            return true;
        }
        return Get(value);
    }
    bool GetText(PMString& value) const { return Get(value); }
    bool GetObject(UIDRef& value) const { return Get(value); }
    bool GetStream(std::vector<uint8_t>& bytes) const { return Get(bytes); }
    bool GetList(std::vector<ScriptData>& items) const { return Get(items); }

private:
    template <class T>
    explicit ScriptData(const T& value) : fValue(value)
    {
    }
    template <class T>
    bool Get(T& value) const
    {
        const T* held = std::get_if<T>(&fValue);
        if (held == nullptr)
            return false;
        value = *held;
        return true;
    }

    std::variant<std::monostate, bool, int32_t, double, PMString, UIDRef, std::vector<uint8_t>, std::vector<ScriptData>>
        fValue;
};

// The kinds of object a property belongs to.
enum class ScriptObjectKind : int32_t { kApplication, kDocument, kPage, kPageItem, kText };

// The object a request targets: the application (no object), a document
// (its root), a page, a page item, or a range of a story's text.
struct ScriptTarget {
    ScriptObjectKind kind = ScriptObjectKind::kApplication;
    UIDRef object;
    int32_t textStart = 0;
    int32_t textLength = 0;
};

class ScriptRequest {
public:
    ScriptRequest(ScriptID event, ScriptID property, const ScriptTarget& target, const ScriptData& value = ScriptData())
        : fEvent(event), fProperty(property), fTarget(target), fValue(value)
    {
    }

    ScriptID GetEvent() const { return fEvent; }
    bool IsGet() const { return fEvent == kGetDataEvent; }
    bool IsSet() const { return fEvent == kSetDataEvent; }
    ScriptID GetProperty() const { return fProperty; }
    const ScriptTarget& GetTarget() const { return fTarget; }
    // The value a set asks for.
    const ScriptData& GetValue() const { return fValue; }

    // A set of several properties at once (a properties record) is one
    // request per property, in the record's order, each carrying the whole
    // record: a provider may read the other values set with its own.
    void SetRecord(const std::vector<std::pair<ScriptID, ScriptData>>& record) { fRecord = record; }
    // The record's value of the property; false when it has none.
    bool GetRecordValue(ScriptID property, ScriptData& value) const
    {
        for (const auto& [id, data] : fRecord) {
            if (id == property) {
                value = data;
                return true;
            }
        }
        return false;
    }

    // What a get answers.
    void SetReturnData(const ScriptData& data) { fReturn = data; }
    const ScriptData& GetReturnData() const { return fReturn; }

    // A provider that refuses the request says why.
    void SetErrorString(const PMString& text) { fError = text; }
    const PMString& GetErrorString() const { return fError; }

private:
    ScriptID fEvent;
    ScriptID fProperty;
    ScriptTarget fTarget;
    ScriptData fValue;
    std::vector<std::pair<ScriptID, ScriptData>> fRecord;
    ScriptData fReturn;
    PMString fError;
};

// One property a provider answers, on one kind of object.
struct ScriptElement {
    ScriptObjectKind kind;
    ScriptID property;
};

class IScriptProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = IID_ISCRIPTPROVIDER;

    virtual void GetScriptElements(std::vector<ScriptElement>& elements) const = 0;
    // Gets or sets the request's property of its target. kSuccess, or an
    // error code (with the request's error string) when it cannot.
    virtual ErrorCode AccessProperty(ScriptRequest& request) = 0;
};

class CScriptProvider : public CPMUnknown<IScriptProvider> {
public:
    explicit CScriptProvider(IPMUnknown* boss) : CPMUnknown<IScriptProvider>(boss) {}
};

namespace ScriptUtils {
// Hands the request to the provider of its property and target kind.
// kFailure with an error string when none answers it or the provider
// fails; the global error code is left alone.
ErrorCode ProcessRequest(ScriptRequest& request);
// The four characters of an id ('Twap'), or its number when they are not
// printable.
std::string ScriptIDText(ScriptID id);
}  // namespace ScriptUtils
