#pragma once
// The query-builder catalogue: for every kind of server object a stored
// query can address, one query object with the fields a query line can name
// (id, kind, translated label and, for choice fields, a numbered choice
// list read from the server-list caches when asked). Stored queries name a
// field by (object type, sub id, field id). Most objects are fixed; the
// function-object kinds, the CEs' publication-instance auxiliary data and
// the binary file types' auxiliary data come from the server when the
// catalogue is built (once per process, on first use).
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Field kinds, shared with the parameter editors of query definitions.
enum ArdoQueryFieldKind { kQueryFieldText = 0, kQueryFieldInteger = 1, kQueryFieldChoice = 2, kQueryFieldBool = 3,
                          kQueryFieldDate = 4 };

class ArdoCQueryField {
public:
    ArdoCQueryField(int id, int kind, std::wstring label) : fId(id), fKind(kind), fLabel(std::move(label)) {}
    virtual ~ArdoCQueryField() = default;
    // Adds the field's choices (value, text) to `choices`; nothing but for
    // choice fields.
    virtual void FillChoices(std::map<int, std::wstring>& choices) const { (void)choices; }
    int GetId() const { return fId; }
    int GetKind() const { return fKind; }
    std::wstring GetLabel() const { return fLabel; }

private:
    int fId;
    int fKind;
    std::wstring fLabel;
};

class ArdoCQueryFieldString : public ArdoCQueryField {
public:
    ArdoCQueryFieldString(int id, std::wstring label) : ArdoCQueryField(id, kQueryFieldText, std::move(label)) {}
};

class ArdoCQueryFieldInteger : public ArdoCQueryField {
public:
    ArdoCQueryFieldInteger(int id, std::wstring label) : ArdoCQueryField(id, kQueryFieldInteger, std::move(label)) {}
};

// An integer field that refers to another object; the reference code is
// kept but not read.
class ArdoCQueryFieldKey : public ArdoCQueryFieldInteger {
public:
    ArdoCQueryFieldKey(int id, std::wstring label, int reference)
        : ArdoCQueryFieldInteger(id, std::move(label)), fReference(reference) {}
    int GetReference() const { return fReference; }

private:
    int fReference;
};

class ArdoCQueryFieldChoice : public ArdoCQueryField {
public:
    // `parameter`: the auxiliary-data list id of lists 14 and 15, else 0.
    ArdoCQueryFieldChoice(int id, std::wstring label, int listKind, int parameter = 0)
        : ArdoCQueryField(id, kQueryFieldChoice, std::move(label)), fParameter(parameter), fListKind(listKind) {}
    void FillChoices(std::map<int, std::wstring>& choices) const override;
    int GetListKind() const { return fListKind; }
    int GetListParameter() const { return fParameter; }

    // The choice list whose values are users.
    static constexpr int kUserList = 9;

private:
    int fParameter;
    int fListKind;
};

class ArdoCQueryFieldBool : public ArdoCQueryField {
public:
    ArdoCQueryFieldBool(int id, std::wstring label) : ArdoCQueryField(id, kQueryFieldBool, std::move(label)) {}
};

class ArdoCQueryFieldDate : public ArdoCQueryField {
public:
    ArdoCQueryFieldDate(int id, std::wstring label) : ArdoCQueryField(id, kQueryFieldDate, std::move(label)) {}
};

class ArdoCQueryObject {
public:
    explicit ArdoCQueryObject(int objectType) : fObjectType(objectType) {}
    virtual ~ArdoCQueryObject() = default;
    ArdoCQueryObject(const ArdoCQueryObject&) = delete;
    ArdoCQueryObject& operator=(const ArdoCQueryObject&) = delete;

    virtual std::wstring GetName() const { return {}; }
    virtual int GetSubId() const { return 0; }
    int GetObjectType() const { return fObjectType; }
    // Takes the field, replacing one with the same id.
    void AddField(ArdoCQueryField* field);
    const ArdoCQueryField* FindField(int fieldId) const;
    const std::map<int, std::unique_ptr<ArdoCQueryField>>& GetFields() const { return fFields; }

private:
    int fObjectType;
    std::map<int, std::unique_ptr<ArdoCQueryField>> fFields;
};

// Lists no object and orders nothing: it only owns what is given to it.
class ArdoQueryObjectSorter {
public:
    virtual ~ArdoQueryObjectSorter() = default;
    void Add(std::unique_ptr<ArdoCQueryObject> object) { fObjects.push_back(std::move(object)); }

private:
    std::vector<std::unique_ptr<ArdoCQueryObject>> fObjects;
};

class ArdoQueryObjectManager {
public:
    using Key = std::pair<int, int>;  // object type, sub id

    // The catalogue, built by the first caller (the others wait).
    static ArdoQueryObjectManager& GetInstance();
    virtual ~ArdoQueryObjectManager();
    ArdoQueryObjectManager(const ArdoQueryObjectManager&) = delete;
    ArdoQueryObjectManager& operator=(const ArdoQueryObjectManager&) = delete;

    // Null when no object has the key or it has no such field.
    const ArdoCQueryField* GetField(int objectType, int subId, int fieldId) const;
    const ArdoCQueryObject* GetObject(int objectType, int subId) const;
    const std::map<Key, std::unique_ptr<ArdoCQueryObject>>& GetObjects() const { return fObjects; }

    // "BT " and the upper-cased text after the name's last "." (the whole
    // name without one).
    static std::wstring BinaryTypeName(const std::wstring& fileTypeName);

    // A catalogue built now, apart from the process's one (tests).
    static std::unique_ptr<ArdoQueryObjectManager> Build();

private:
    ArdoQueryObjectManager() = default;
    void Put(std::unique_ptr<ArdoCQueryObject> object);

    std::map<Key, std::unique_ptr<ArdoCQueryObject>> fObjects;
};
