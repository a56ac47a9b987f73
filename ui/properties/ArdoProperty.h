#pragma once

// A typed, labelled property value with the key that names it to the server:
// the one value behind property pages, filter fields and schema-driven
// forms. A plain value: copied freely, owning its strings and choices,
// knowing nothing of widgets or of the server connection. It carries a first
// value and a second one (the upper bound of a "Between" filter); only the
// members of its own kind carry meaning.

#include <set>
#include <string>
#include <vector>

class xsd__anyType;
class DLContentSchema;
class ArdoPropertyComponent;

// Kind codes. 9 is only ever the kind of a server-defined auxiliary-data
// field: its editor keeps the value as narrow text in the date member, and
// every value operation here treats it as having no value.
enum ArdoPropertyKind : int {
    kArdoPropText = 1,
    kArdoPropInteger = 2,
    kArdoPropDecimal = 3,
    kArdoPropDate = 4,
    kArdoPropBoolean = 5,
    kArdoPropPath = 6,
    kArdoPropList = 7,
    kArdoPropColour = 8,
    kArdoPropNarrowText = 9,
    kArdoPropMultiList = 10,
};

struct ArdoPropertyChoice {
    int id = 0;
    std::wstring text;
    bool operator==(const ArdoPropertyChoice&) const = default;
};

using ArdoPropertyChoices = std::vector<ArdoPropertyChoice>;

class ArdoProperty {
public:
    // List.
    ArdoProperty(const ArdoPropertyChoices& choices, int kind, const std::wstring& label, const std::string& key,
                 bool editable, int value, bool labelBeside, bool reloadAfterSave);
    // Auxiliary-data field: the value (may be null) is read by kind.
    ArdoProperty(int auxDataId, int kind, const std::wstring& label, const std::string& key, int listId,
                 bool editable, const xsd__anyType* value, bool labelBeside, bool reloadAfterSave);
    // Text, Path, MultiList.
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable,
                 const std::wstring& value, bool labelBeside, bool reloadAfterSave);
    // Date ("%04d-%02d-%02d").
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable,
                 const std::string& value, bool labelBeside, bool reloadAfterSave);
    // Boolean (pages also make empty filter fields of other kinds with it).
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, bool value,
                 bool labelBeside, bool reloadAfterSave);
    // Integer, List, Colour.
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, int value,
                 bool labelBeside, bool reloadAfterSave);
    // Decimal.
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, double value,
                 bool labelBeside, bool reloadAfterSave);
    // Keep string literals away from the boolean constructor.
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, const char* value,
                 bool labelBeside, bool reloadAfterSave) = delete;
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, const wchar_t* value,
                 bool labelBeside, bool reloadAfterSave) = delete;
    ArdoProperty(const ArdoProperty&) = default;
    ArdoProperty& operator=(const ArdoProperty&) = default;
    virtual ~ArdoProperty() = default;

    int GetAuxDataId() const { return fAuxDataId; }
    int GetKind() const { return fKind; }
    int GetListId() const { return fListId; }
    bool IsEditable() const { return fEditable; }
    bool IsAuxData() const { return fAuxData; }
    bool IsLabelBeside() const { return fLabelBeside; }
    bool ReloadsAfterSave() const { return fReloadAfterSave; }
    const std::wstring& GetLabel() const { return fLabel; }
    const std::string& GetBaseKey() const { return fKey; }
    int GetIntValue() const { return fIntValue; }
    double GetDecimalValue() const { return fDecimalValue; }
    bool GetBoolValue() const { return fBoolValue; }
    const std::string& GetDateValue() const { return fDateValue; }
    const std::wstring& GetTextValue() const { return fTextValue; }
    const ArdoPropertyChoices& GetChoices() const { return fChoices; }
    int GetSecondIntValue() const { return fSecondIntValue; }
    double GetSecondDecimalValue() const { return fSecondDecimalValue; }

    void SetTextValue(const std::wstring& value) { fTextValue = value; }
    void SetDateValue(const std::string& value) { fDateValue = value; }
    void SetIntValue(int value) { fIntValue = value; }
    void SetDecimalValue(double value) { fDecimalValue = value; }
    void SetBoolValue(bool value) { fBoolValue = value; }
    void SetSecondIntValue(int value) { fSecondIntValue = value; }
    void SetSecondDecimalValue(double value) { fSecondDecimalValue = value; }

    // The stored key; for an auxiliary-data property "key_auxDataId", so the
    // auxiliary-data filter fields sharing one column get distinct keys.
    std::string GetKey() const;
    // The first or second value as text by kind, in the "C" locale (decimals
    // fixed with six decimals, booleans "1"/"0"); empty for other kinds.
    std::wstring GetValueText() const;
    std::wstring GetSecondValueText() const;
    // The text of the choice with the integer value: from the own choices,
    // else from the auxiliary-data list of the list id; empty when none.
    std::wstring GetChoiceText() const;
    // The integer value becomes the id of the first choice (same source)
    // with exactly that text; unchanged when none has it.
    void SelectChoiceByText(const std::wstring& text);
    // A new value object of the kind's type (owned by the caller, made with
    // new); null for a kind without one.
    xsd__anyType* GetAuxDataValue() const;
    // Label, kind or first value differ (a NaN decimal and kinds outside the
    // table always differ).
    bool DiffersFrom(const ArdoProperty& other) const;

    // The editor of the kind (owned by the caller); null for kinds outside
    // 1 to 10.
    ArdoPropertyComponent* CreateEditor(bool filterMode) const;

    static void AddChoice(ArdoPropertyChoices& choices, int id, const std::wstring& text);
    // Appends one choice per text with ids from 1; answers the id of the
    // (last) entry equal to the default, 0 when none.
    static int ChoicesFromEnumeration(ArdoPropertyChoices& choices, const std::vector<std::wstring>& texts,
                                      const std::wstring* defaultText);
    // Appends one property per attribute the element's type declares (in
    // declaration order), but those in `skip` and those of types without a
    // property kind. Nothing without a model, for an undeclared or
    // simple-typed element.
    static void FromSchema(const DLContentSchema* schema, const std::wstring& elementName,
                           std::vector<ArdoProperty>& properties, const std::set<std::wstring>& skip);

private:
    ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, bool labelBeside,
                 bool reloadAfterSave);

    // The choices GetChoiceText and SelectChoiceByText search.
    ArdoPropertyChoices ChoiceSource() const;
    std::wstring ValueText(const std::wstring& text, const std::string& date, int integer, double decimal,
                           bool boolean) const;

    int fAuxDataId = 0;
    int fKind = 0;
    int fListId = 0;
    bool fEditable = false;
    bool fAuxData = false;
    bool fLabelBeside = false;
    bool fReloadAfterSave = false;
    std::wstring fLabel;
    std::string fKey;
    ArdoPropertyChoices fChoices;
    std::wstring fTextValue;
    std::string fDateValue;
    int fIntValue = 0;
    double fDecimalValue = 0.0;
    bool fBoolValue = false;
    std::wstring fSecondTextValue;
    std::string fSecondDateValue;
    int fSecondIntValue = 0;
    double fSecondDecimalValue = 0.0;
    bool fSecondBoolValue = false;
};

// The entries of the auxiliary-data definition list `listId` from the
// session's list cache, in ascending id order (empty for list id 0).
ArdoPropertyChoices ArdoAuxDataListChoices(int listId);
