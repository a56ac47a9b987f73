/*
 * Turns a query definition fetched from the server into parameter editors, and moves values
 * between those editors, a comma-separated text and a dialog. The constructor does all the
 * fetching and building: a direct query makes editors from its parameter records, another query
 * from the placeholders found in the operands of its lines. The later methods work on the finished
 * editor list and match values to editors purely by position, so the order in which editors are
 * added decides which value belongs to which parameter.
 */
#include "ArdoQuery.h"

#include "ArdoQueryNumbers.h"
#include "ArdoQueryObjectManager.h"
#include "ArdoQueryPramsDlg.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerCommands.h"
#include "TwModalDialog.h"
#include "TwTranslate.h"

#include <cfloat>

// The position in the table is not the id: id 3 is absent and id 11 stands last, so index 3 holds
// id 4, "AND". Look entries up by their id field.
const ArdoQueryKeyword kArdoQueryKeywords[13] = {
    {0, 0, L""},       {1, 1, L"HAVE"},    {2, 1, L"ALL"},     {4, 2, L"AND"},      {5, 2, L"OR"},
    {6, 3, L"="},      {7, 3, L">"},       {8, 3, L"<"},       {9, 3, L"<>"},       {10, 3, L"BETWEEN"},
    {12, 3, L"CONTAIN"}, {13, 3, L"START WITH"}, {11, 4, L"+"},
};

namespace {
constexpr int kDirectQuery = 1;
const std::wstring kCurrentSelection = L"$CS";
}  // namespace

ArdoQuery::QueryDefLine::QueryDefLine(const SDQueryDefLine& record)
    : field0(record.GetIntField0()), field1(record.GetIntField1()), field2(record.GetStringField2()),
      objectType(record.GetObjectType()), subId(record.GetSecondKey()), fieldId(record.GetIntField5()),
      keyword(record.GetIntField6()), firstOperand(record.GetFirstParameter()),
      secondOperand(record.GetSecondParameter()), field9(record.GetStringField9())
{
}

ArdoQueryDefinition::ArdoQueryDefinition(const SDQuery& record)
    : id(record.GetId()), name(record.GetName()), field2(record.GetIntField(2)), field3(record.GetIntField(3)),
      field4(record.GetIntField(4)), flag7(record.GetBoolField(7)), flag8(record.GetBoolField(8))
{
}

// The caller owns the editor returned; AddEditor takes it over at once. The field matters for kind
// 2 alone, and a choice editor made without a field has no choices from here.
ArdoQueryParameter* ArdoQuery::MakeEditor(int kind, const std::wstring& label, int vFlag, const ArdoCQueryField* field)
{
    switch (kind) {
    case 0: return new ArdoQueryParameterString(label, vFlag);
    case 1: return new ArdoQueryParameterInteger(label, vFlag, 0, 2147483647.0, 1);
    case 2: {
        auto* choice = new ArdoQueryParameterChoice(label, vFlag);
        if (field != nullptr) {
            // The map hands the choices over in ascending order of their value, not of their text.
            std::map<int, std::wstring> choices;
            field->FillChoices(choices);
            for (const auto& [value, text] : choices)
                choice->AddChoice(value, text);
        }
        return choice;
    }
    case 3: return new ArdoQueryParameterBool(label, vFlag);
    case 4: return new ArdoQueryParameterDate(label, vFlag);
    case 5: return new ArdoQueryParameterDouble(label, vFlag, 0, DBL_MAX, 0.5);
    case 6: return new ArdoQueryParameterColour(label, vFlag);
    default: return nullptr;
    }
}

// "V?12" sets the flag and gives 12, "?3" clears it and gives 3. An operand with neither prefix
// leaves `vFlag` untouched, so callers initialise it. Since 0 means no placeholder, "?0" is
// treated as an ordinary operand.
int ArdoQuery::PlaceholderNumber(const std::wstring& operand, bool& vFlag)
{
    std::wstring rest;
    if (operand.rfind(L"V?", 0) == 0) {
        vFlag = true;
        rest = operand.substr(2);
    } else if (operand.rfind(L"?", 0) == 0) {
        vFlag = false;
        rest = operand.substr(1);
    } else {
        return 0;
    }
    int number = 0;
    return ArdoQueryNumbers::ReadInt(rest, number) ? number : 0;
}

ArdoQuery::ArdoQuery(int queryId) : fId(queryId)
{
    SCGetQueryDef command;
    command.SetQueryId(queryId);
    ArdoServerCall call;
    // Leaving here keeps the members at their defaults, so a type of 0 is how a caller can notice
    // the failure.
    if (!call.Execute(command, nullptr, true))
        return;
    fName = command.GetStringResult5();
    fType = command.GetIntResult0();
    if (fType == kDirectQuery) {
        for (int i = 0; i < command.GetDirectQueryParameterCount(); ++i) {
            SDDirectQueryParameter record;
            if (!command.GetDirectQueryParameter(i, record))
                continue;
            DirectParameter parameter{record.GetId(), record.GetName(), record.GetIntField2(), record.GetIntField3(),
                                      record.GetIntField4()};
            // Stored before the editor is made, and kept even if the kind yields none, so an index
            // into fDirect need not be the same index into fEditors.
            fDirect.push_back(parameter);
            int kind = parameter.kind;
            const ArdoCQueryField* field = nullptr;
            if (parameter.objectType != 0) {
                // A catalogue field that is found replaces the record's own kind and supplies the
                // choices; the label stays the record's. If it is not found, the record's kind
                // stands.
                field = ArdoQueryObjectManager::GetInstance().GetField(parameter.objectType, 0, parameter.fieldId);
                if (field != nullptr)
                    kind = field->GetKind();
            }
            AddEditor(MakeEditor(kind, parameter.label, 0, field));
        }
        fObjectType = command.GetIntResult3();
        fSubId = command.GetIntResult4();
        return;
    }
    int currentType = 0;
    int currentSubId = 0;
    for (int i = 0; i < command.GetQueryDefLineCount(); ++i) {
        SDQueryDefLine record;
        if (!command.GetQueryDefLine(i, record))
            continue;
        QueryDefLine line(record);
        // Must come before the push below, since the empty list is what marks the first line,
        // whose type and sub id become the query's.
        if (fLines.empty()) {
            fObjectType = line.objectType;
            fSubId = line.subId;
        }
        fLines.push_back(line);
        if (line.objectType != 0)
            currentType = line.objectType;
        if (line.subId != 0)
            currentSubId = line.subId;
        // The first operand is read before the second, so for a range with "?1" and "?2" the lower
        // placeholder's editor comes first.
        ReadOperand(line.firstOperand, currentType, currentSubId, line.fieldId);
        ReadOperand(line.secondOperand, currentType, currentSubId, line.fieldId);
    }
}

ArdoQuery::~ArdoQuery() = default;

// Takes ownership. Both lists grow together, keeping the same order; the plain pointers are valid
// only as long as this query lives.
void ArdoQuery::AddEditor(ArdoQueryParameter* editor)
{
    if (editor == nullptr)
        return;
    fEditors.emplace_back(editor);
    fEditorPointers.push_back(editor);
}

void ArdoQuery::ReadOperand(const std::wstring& operand, int objectType, int subId, int fieldId)
{
    if (operand == kCurrentSelection) {
        fUsesSelection = true;
        return;
    }
    bool vFlag = false;
    const int number = PlaceholderNumber(operand, vFlag);
    // A number gets one editor however often it occurs, built from the field where it first
    // appears. It is recorded before the field lookup, so a first occurrence without a field also
    // uses the number up.
    if (number == 0 || !fNumbers.insert(number).second)
        return;
    const ArdoCQueryField* field = ArdoQueryObjectManager::GetInstance().GetField(objectType, subId, fieldId);
    if (field != nullptr)
        AddEditor(MakeEditor(field->GetKind(), field->GetLabel(), vFlag ? 1 : 0, field));
}

bool ArdoQuery::HasParameters() const
{
    // A direct query is judged by its listed parameters, the others by the editors that were
    // really made.
    return fType == kDirectQuery ? !fDirect.empty() : !fEditors.empty();
}

bool ArdoQuery::FirstParameterIsUser() const
{
    if (fLines.empty())
        return false;
    const QueryDefLine& first = fLines.front();
    bool vFlag = false;
    if (PlaceholderNumber(first.firstOperand, vFlag) == 0)
        return false;
    // The first line has no earlier line to inherit from, so its own type and sub id suffice. An
    // unknown field or one of another class gives null here, and so false.
    const auto* field = dynamic_cast<const ArdoCQueryFieldChoice*>(
        ArdoQueryObjectManager::GetInstance().GetField(first.objectType, first.subId, first.fieldId));
    return field != nullptr && field->GetKind() == kQueryFieldChoice &&
           field->GetListKind() == ArdoCQueryFieldChoice::kUserList;
}

// Empty pieces are dropped before matching: "7,,9" gives 7 to the first editor and 9 to the
// second.
void ArdoQuery::ApplyParameterText(const std::wstring& text)
{
    const std::vector<std::wstring> pieces = ArdoQueryNumbers::SplitNonEmpty(text, L',');
    for (size_t i = 0; i < pieces.size() && i < fEditors.size(); ++i)
        fEditors[i]->SetValueText(pieces[i]);
}

std::wstring ArdoQuery::GetParameterText() const
{
    std::wstring text;
    for (size_t i = 0; i < fEditors.size(); ++i)
        text += (i == 0 ? L"" : L",") + fEditors[i]->GetValueText();
    return text;
}

// Appends without clearing, which lets ArdoQueryExecuter put the user id in front.
void ArdoQuery::CollectParameterValues(std::vector<std::wstring>& values) const
{
    for (const auto& editor : fEditors)
        values.push_back(editor->GetValueText());
}

bool ArdoQuery::AskParameters()
{
    if (fEditors.empty())
        return false;
    // The dialog gets pointers to the query's own editors, so what is entered is read back from
    // them afterwards.
    ArdoQueryPramsDlg dialog(fEditorPointers);
    return TwRunModalDialog(&dialog, TwTranslate(L"Query parameters"), false) == 1;
}
