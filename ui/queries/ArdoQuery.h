#pragma once
// The client's view of one stored query's definition, fetched from the
// server by id: which parameters the query expects (with their kinds,
// labels and choices, as parameter editors) and whether it works on the
// current selection. A direct query (type 1) lists its parameters; any
// other query is made of definition lines whose operands may be parameter
// placeholders ("?N", "V?N") or the current selection ("$CS"), the
// parameters then taking kind, label and choices from the query-builder
// catalogue.
#include "ArdoQueryParameter.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class ArdoCQueryField;
class SDQuery;
class SDQueryDefLine;

class ArdoQuery {
public:
    struct DirectParameter {
        int number = 0;  // carried, not interpreted
        std::wstring label;
        int kind = 0;
        int objectType = 0;  // of a catalogue field, 0 for none
        int fieldId = 0;
    };

    class QueryDefLine {
    public:
        QueryDefLine() = default;
        explicit QueryDefLine(const SDQueryDefLine& record);
        virtual ~QueryDefLine() = default;
        QueryDefLine(const QueryDefLine&) = default;
        QueryDefLine& operator=(const QueryDefLine&) = default;

        int field0 = 0;
        int field1 = 0;
        std::wstring field2;
        int objectType = 0;
        int subId = 0;
        int fieldId = 0;
        int keyword = 0;  // an id of the keyword table
        std::wstring firstOperand;
        std::wstring secondOperand;
        std::wstring field9;
    };

    // Fetches the definition (command 154) and builds the editors; a failed
    // fetch leaves an empty query (type 0, no editors).
    explicit ArdoQuery(int queryId);
    virtual ~ArdoQuery();
    ArdoQuery(const ArdoQuery&) = delete;
    ArdoQuery& operator=(const ArdoQuery&) = delete;

    int GetId() const { return fId; }
    int GetType() const { return fType; }
    int GetObjectType() const { return fObjectType; }
    int GetSubId() const { return fSubId; }
    const std::wstring& GetName() const { return fName; }
    bool UsesCurrentSelection() const { return fUsesSelection; }
    const std::vector<ArdoQueryParameter*>& GetParameters() const { return fEditorPointers; }
    const std::vector<DirectParameter>& GetDirectParameters() const { return fDirect; }
    const std::vector<QueryDefLine>& GetLines() const { return fLines; }

    bool HasParameters() const;
    bool FirstParameterIsUser() const;
    // Gives the non-empty pieces of the text between "," to the editors in
    // order; surplus pieces are ignored, editors without one keep theirs.
    void ApplyParameterText(const std::wstring& text);
    // The editors' value texts joined by ",".
    std::wstring GetParameterText() const;
    void CollectParameterValues(std::vector<std::wstring>& values) const;
    // Runs the parameters dialog; false at once without editors, else
    // whether it ended with Ok.
    bool AskParameters();

    // A parameter placeholder's number: "?N" or "V?N" with N a whole
    // non-zero int; 0 for any other operand. `vFlag` tells the "V?" form.
    static int PlaceholderNumber(const std::wstring& operand, bool& vFlag);
    // The editor for a parameter kind (0 text, 1 integer, 2 choice, 3
    // boolean, 4 date, 5 decimal, 6 colour) with the field's choices; null
    // for another kind.
    static ArdoQueryParameter* MakeEditor(int kind, const std::wstring& label, int vFlag, const ArdoCQueryField* field);

private:
    void AddEditor(ArdoQueryParameter* editor);
    void ReadOperand(const std::wstring& operand, int objectType, int subId, int fieldId);

    int fId;
    int fType = 0;
    int fObjectType = 0;
    int fSubId = 0;
    std::wstring fName;
    std::vector<DirectParameter> fDirect;
    std::vector<QueryDefLine> fLines;
    std::set<int> fNumbers;
    std::vector<std::unique_ptr<ArdoQueryParameter>> fEditors;
    std::vector<ArdoQueryParameter*> fEditorPointers;
    bool fUsesSelection = false;
};

// One stored query as the server lists it.
class ArdoQueryDefinition {
public:
    ArdoQueryDefinition() = default;
    explicit ArdoQueryDefinition(const SDQuery& record);
    virtual ~ArdoQueryDefinition() = default;
    ArdoQueryDefinition(const ArdoQueryDefinition&) = default;
    ArdoQueryDefinition& operator=(const ArdoQueryDefinition&) = default;

    int id = 0;
    std::wstring name;
    int field2 = 0;
    int field3 = 0;
    int field4 = 0;
    bool flag7 = false;
    bool flag8 = false;
};

// The condition keywords of the query language: (id, class, text).
struct ArdoQueryKeyword {
    int id;
    int keywordClass;
    const wchar_t* text;
};
extern const ArdoQueryKeyword kArdoQueryKeywords[13];
