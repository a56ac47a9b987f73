#pragma once

// The property page of one kind of server object: it turns an item of that
// type into the typed, labelled properties an editor panel shows, decides
// key by key which of them the user may change, holds the filter fields of
// the types that can be searched and runs their search, and (libraries
// only) imports files. One page per object type, made and owned by the
// registry ArdoObjectPropertyMgr. Pages never write to the server except in
// a search and an import; edits are saved by whoever shows the properties,
// under each property's key. Message thread only.

#include "ArdoProperty.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class ArdoItem;
class ArdoComponentStatus;
class SoapCommand;

// One condition of a search, made from a filter field whose operator is
// not "Unused".
struct ArdoFilterCondition {
    int auxDataId = 0;
    int filterOperator = 0;  // an ArdoFilterOperator
    std::string key;
    std::wstring value;
    std::wstring secondValue;
    bool auxData = false;
    int kind = 0;
};

// What a search fills: an item list. AddItem retains the item and skips an
// item whose id is already listed.
class ArdoSearchResults {
public:
    virtual ~ArdoSearchResults() = default;
    virtual void Clear() = 0;
    virtual void AddItem(ArdoItem* item) = 0;
    virtual int GetRowCount() const = 0;
    // The list's display state when it keeps one (saved before and loaded
    // after a search), else null.
    virtual ArdoComponentStatus* GetKeptStatus() { return nullptr; }
};

// Found items without a display: one reference held on each, each item
// (type and id) once.
class ArdoFoundItems : public ArdoSearchResults {
public:
    ArdoFoundItems() = default;
    ArdoFoundItems(const ArdoFoundItems&) = delete;
    ArdoFoundItems& operator=(const ArdoFoundItems&) = delete;
    ~ArdoFoundItems() override { Clear(); }
    void Clear() override;
    void AddItem(ArdoItem* item) override;
    int GetRowCount() const override { return static_cast<int>(fItems.size()); }
    const std::vector<ArdoItem*>& GetItems() const { return fItems; }

private:
    std::vector<ArdoItem*> fItems;
};

class ArdoObjectProperty {
public:
    ArdoObjectProperty() = default;
    ArdoObjectProperty(const ArdoObjectProperty&) = delete;
    ArdoObjectProperty& operator=(const ArdoObjectProperty&) = delete;
    virtual ~ArdoObjectProperty() = default;

    virtual int GetItemType() const = 0;
    // Translated on every call.
    virtual std::wstring GetTitle() const = 0;
    virtual void Search(const std::vector<ArdoFilterCondition>& conditions, ArdoSearchResults& results)
    {
        (void)conditions, (void)results;
    }
    // Appends (never clears) the common properties of the item.
    virtual void BuildProperties(std::vector<ArdoProperty>& properties, ArdoItem* item);
    virtual void BuildFilterFields() {}
    virtual bool CanImport() const { return false; }
    virtual void Import() {}
    // The base rule: the "ItemId" key never; else privilege 1007, and for an
    // auxiliary-data key the editable flag of its record.
    virtual bool IsEditable(const std::string& key, ArdoItem* item);
    virtual bool ShowsObservations() const { return false; }

    void AddFilterField(const ArdoProperty& property) { fFilterFields.push_back(property); }
    const std::vector<ArdoProperty>& GetFilterFields() const { return fFilterFields; }
    // The shown auxiliary-data records of the item, keyed type key +
    // ".AuxData" + id.
    void BuildAuxDataProperties(std::vector<ArdoProperty>& properties, ArdoItem* item);

    // A global privilege (contexts 0, 0).
    static bool HasPrivilege(int privilege);
    // The item's privilege contexts: its CE id and the record field its
    // class names (0, 0 for other classes).
    static std::pair<int, int> Contexts(ArdoItem* item);
    static bool HasPrivilegeIn(int privilege, ArdoItem* item);
    static bool StartsWith(const std::string& key, const std::string& prefix) { return key.rfind(prefix, 0) == 0; }

protected:
    // The searches of the searchable pages: the conditions as filter
    // records of `command`, the results into the list.
    static void RunSearch(SoapCommand& command, const std::vector<ArdoFilterCondition>& conditions,
                          ArdoSearchResults& results);
    // The searchable definitions of the reply of a definition command as
    // filter fields keyed `column`; nothing when the command fails.
    void AddAuxDataFilterFields(SoapCommand& command, const std::string& column);
    // Fixed filter fields: editable, label beside, no value.
    struct FilterFieldRow {
        int kind;
        const wchar_t* label;
        const char* key;
    };
    void AddEmptyFilterFields(std::initializer_list<FilterFieldRow> rows);

    std::vector<ArdoProperty> fFilterFields;
};
