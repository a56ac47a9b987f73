/*
 * Reads a table's attributes into colon-separated text and applies such text back as overrides on
 * the whole table, a row or a column. Most classes are just a key and an ordered list of fields,
 * each pairing a host class with a kind that selects its interface and text form. For output,
 * WriteFromTable fills fCurrentValue and calls the base Write. For input, SetValueForKey queues
 * the values and ApplyToTable passes them one by one to ApplyValue, which collects host attributes
 * and issues them through ITableCommands. Position alone identifies a field in the text, so
 * changing a field list changes the format in both directions.
 */
#include "TwTableAttributes.h"

#include "IStyles.h"

#include <xercesc/dom/DOM.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

using F = TwTableField;

// The classes are filled in by position, so all four borders must list them in the same order.
const TwStrokeClasses kLeftBorder{46675, 46677, 46676, 46764, 46782, 66601, 66584, 66618};
const TwStrokeClasses kRightBorder{46678, 46680, 46679, 46765, 46783, 66602, 66585, 66619};
const TwStrokeClasses kTopBorder{46681, 46683, 46682, 46766, 46784, 66603, 66586, 66620};
const TwStrokeClasses kBottomBorder{46684, 46686, 46685, 46767, 46785, 66604, 66587, 66621};

// A stroke of rows or columns: colour, gap colour, gap overprint, gap
// tint, overprint, tint, type, weight.
std::vector<TwTableFieldRow> LineStroke(std::initializer_list<uint32_t> c)
{
    // Kinds are matched to classes by position with no bounds check, so the caller may pass at
    // most eight classes. For TCOLSTROKE the first, 46648, becomes the colour and the eighth,
    // 46647, the weight.
    const F kinds[] = {F::kColor, F::kColor, F::kFlag, F::kReal, F::kFlag, F::kReal, F::kStroke, F::kReal};
    std::vector<TwTableFieldRow> fields;
    size_t i = 0;
    for (uint32_t hostClass : c)
        fields.push_back({kinds[i++], hostClass});
    return fields;
}

// Two counts, then two entries of the kinds given.
std::vector<TwTableFieldRow> Pattern(uint32_t count1, uint32_t count2, std::initializer_list<F> kinds,
                                     std::initializer_list<uint32_t> first, std::initializer_list<uint32_t> second)
{
    std::vector<TwTableFieldRow> fields = {{F::kInt, count1}, {F::kInt, count2}};
    // The kinds start again for each entry, so neither entry may be longer than the list of kinds.
    // A fill pattern gets 2 + 4 + 4 = 10 fields, a stroke pattern 2 + 9 + 9 = 20.
    for (const auto& entry : {first, second}) {
        auto kind = kinds.begin();
        for (uint32_t hostClass : entry)
            fields.push_back({*kind++, hostClass});
    }
    return fields;
}

// Copying an initializer_list does not copy its elements. These lists have namespace scope, so
// their elements stay alive for the calls that receive them.
const std::initializer_list<F> kFillEntry = {F::kColor, F::kInt, F::kFlag, F::kReal};
const std::initializer_list<F> kStrokeEntry = {F::kColor, F::kInt,  F::kColor, F::kFlag, F::kReal,
                                               F::kFlag,  F::kReal, F::kStroke, F::kReal};

// Adds the list to the table: the whole table (row -1), a row or a column.
void ApplyList(ITableModel* table, const AttributeBossList& list, int32_t scope, int32_t index)
{
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    if (!commands)
        return;
    // Scope 0 is the whole table and ignores the index, 1 is a row, and any other number is taken
    // as a column.
    if (scope == 0)
        commands->ApplyTableOverrides(list);
    else if (scope == 1)
        commands->ApplyRowOverrides(index, 1, list);
    else
        commands->ApplyColumnOverrides(index, 1, list);
}

}  // namespace

// ---- The base ----

void TwTableAttr::Reset()
{
    TwAttributes::Reset();
    // The queue must be emptied along with the base's value, or the values of one table would be
    // applied again to the next.
    fPending.clear();
}

bool TwTableAttr::SetValueForKey(const std::wstring& key, const std::wstring& value)
{
    if (!TakeValue(key, value))
        return false;
    // A key can come more than once for one table: row and column keys are written once for each
    // line, so three rows give three TRDIMENSIONS values. Each accepted value is therefore queued
    // instead of replacing the one before.
    fPending.push_back(value);
    return true;
}

bool TwTableAttr::WriteFromTable(ITableModel*, DOMDocument* document, DOMElement* element)
{
    return TwAttributes::Write(0, document, element);
}

// Does nothing by default, so a subclass that does not override it accepts values but changes no
// table.
void TwTableAttr::ApplyValue(ITableModel*, const std::wstring&) {}

bool TwTableAttr::ApplyToTable(ITableModel* table)
{
    if (!IsSet())
        return false;
    // Values go out in the order they arrived, so of two for the same target the later is issued
    // last. The queue is kept afterwards; a second call without Reset applies everything again.
    for (const std::wstring& value : fPending)
        ApplyValue(table, value);
    return IsSet();
}

// ---- Table-scope fields ----

std::wstring TwTableFieldsAttr::FieldsText(ITableModel* table) const
{
    InterfacePtr<ITableAttrAccessor> accessor(table, IID_ITABLEATTRACCESSOR);
    if (!accessor)
        return {};
    std::wstring text;
    for (const TwTableFieldRow& field : fFields) {
        InterfacePtr<IPMUnknown> attribute(
            accessor->QueryTableAttribute(ClassID(field.hostClass), TwTableFieldInterface(field.kind)));
        if (!attribute) {
            // When every field is required, one absent attribute empties the whole text. Otherwise
            // the field is left out together with its colon.
            if (fAllRequired)
                return {};
            continue;
        }
        text += (text.empty() ? L"" : L":") + TwTableFieldText(*this, field.kind, attribute.get());
    }
    return text;
}

bool TwTableFieldsAttr::WriteFromTable(ITableModel* table, DOMDocument* document, DOMElement* element)
{
    fCurrentValue = FieldsText(table);
    return TwAttributes::Write(0, document, element);
}

void TwTableFieldsAttr::ApplyValue(ITableModel* table, const std::wstring& value)
{
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    if (!commands)
        return;
    TwFieldReader tokens(TwSplitFields(value));
    AttributeBossList list;
    if (fAllRequired && tokens.Remaining() < fFields.size())
        return;  // a short value of a key that needs every field applies nothing
    // All fields draw from the same reader, each going on where the previous one stopped, so this
    // order must match the one in FieldsText. The attributes are gathered in one list and issued
    // as a single override of the table.
    for (const TwTableFieldRow& field : fFields)
        TwReadTableField(tokens, field, list);
    ApplyList(table, list, 0, 0);
}

TwTHeaderFooterAttr::TwTHeaderFooterAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"THF",
                        {{F::kFlag, 66570}, {F::kFlag, 66571}, {F::kInt, 66569}, {F::kInt, 66568}, {F::kUID, 66641},
                         {F::kFlag, 66648}, {F::kUID, 66640}, {F::kFlag, 66647}})
{
}

TwTPropertyAttr::TwTPropertyAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TPROPERTY",
                        {{F::kUID, 66642}, {F::kNumber, 46641}, {F::kInt, 46723}, {F::kUID, 66643}, {F::kFlag, 66649},
                         {F::kUID, 66644}, {F::kFlag, 66650}, {F::kInt, 66574}})
{
}

bool TwTPropertyAttr::WriteFromTable(ITableModel* table, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    // A null table gives a null database and an invalid UID, so the style lookup is never made
    // through a null pointer.
    InterfacePtr<IStyleInfo> style(table != nullptr ? ::GetDataBase(table) : nullptr,
                                   table != nullptr ? table->GetTableStyleUID() : kInvalidUID, IID_ISTYLEINFO);
    const std::wstring fields = FieldsText(table);
    // The table style's name is added after the listed fields, and without either the style or any
    // field text the value stays empty. TwTableFieldsAttr::ApplyValue reads only the listed
    // fields, so it does not use the name at the end.
    if (style && !fields.empty())
        fCurrentValue = fields + L":" + TwFieldName(style->GetName().GetWideString());
    return TwAttributes::Write(0, document, element);
}

// The closing true makes both spacings required: if either is missing in the table nothing is put
// in the value, and a text with just one field applies nothing.
TwTSpacingsAttr::TwTSpacingsAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TSPACINGS", {{F::kReal, 46690}, {F::kReal, 46691}}, true)
{
}

TwTColStrokeAttr::TwTColStrokeAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TCOLSTROKE", LineStroke({46648, 66600, 66617, 66583, 46795, 46777, 46688, 46647}))
{
}

TwTRowStokeAttr::TwTRowStokeAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TROWSTROKE", LineStroke({46645, 66599, 66616, 66582, 46794, 46776, 46687, 46644}))
{
}

// The position of a class gives its role, not its number: 46744 comes before 46743 on purpose of
// the format, and sorting the two would swap the counts in the text.
TwTColFillPatternAttr::TwTColFillPatternAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TCOLFILLPTN",
                        Pattern(46744, 46743, kFillEntry, {46719, 46721, 46788, 46770}, {46720, 46722, 46789, 46771}))
{
}

TwTRowFillPatternAttr::TwTRowFillPatternAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TROWFILLPTN",
                        Pattern(46742, 46741, kFillEntry, {46715, 46717, 46786, 46768}, {46716, 46718, 46787, 46769}))
{
}

// Each entry lists nine classes in the order of kStrokeEntry; the two entries must stay parallel,
// since the same kinds are laid over both.
TwTColStokePatternAttr::TwTColStokePatternAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TCOLSTROKEPTN",
                        Pattern(46821, 46820, kStrokeEntry,
                                {46730, 46732, 66607, 66624, 66590, 46792, 46774, 46734, 46738},
                                {46731, 46733, 66608, 66625, 66591, 46793, 46775, 46735, 46739}))
{
}

TwTRowStrokePatternAttr::TwTRowStrokePatternAttr(TwStyle* style)
    : TwTableFieldsAttr(style, L"TROWSTROKEPTN",
                        Pattern(46819, 46818, kStrokeEntry,
                                {46724, 46726, 66605, 66622, 66588, 46790, 46772, 46728, 46736},
                                {46725, 46727, 66606, 66623, 66589, 46791, 46773, 46729, 46737}))
{
}

// ---- Borders ----

TwTLBordersAttr::TwTLBordersAttr(TwStyle* style) : TwTBordersAttr(style, L"TLBORDERS", kLeftBorder) {}
TwTRBordersAttr::TwTRBordersAttr(TwStyle* style) : TwTBordersAttr(style, L"TRBORDERS", kRightBorder) {}
TwTTBordersAttr::TwTTBordersAttr(TwStyle* style) : TwTBordersAttr(style, L"TTBORDERS", kTopBorder) {}
TwTBBordersAttr::TwTBBordersAttr(TwStyle* style) : TwTBordersAttr(style, L"TBBORDERS", kBottomBorder) {}

// The four sides share this code and differ only in their key and set of host classes.
bool TwTBordersAttr::WriteFromTable(ITableModel* table, DOMDocument* document, DOMElement* element)
{
    return WriteBorder(table, fClasses, document, element);
}

bool TwTBordersAttr::WriteBorder(ITableModel* table, const TwStrokeClasses& c, DOMDocument* document,
                                 DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITableAttrAccessor> accessor(table, IID_ITABLEATTRACCESSOR);
    if (accessor) {
        const std::vector<TwTableFieldRow> fields = TwStrokeFieldRows(c);
        std::wstring text;
        // A border is written whole or not at all. The loop goes on past a missing attribute, but
        // the text collected so far is then discarded and the value stays empty.
        bool complete = true;
        for (const TwTableFieldRow& field : fields) {
            InterfacePtr<IPMUnknown> attribute(
                accessor->QueryTableAttribute(ClassID(field.hostClass), TwTableFieldInterface(field.kind)));
            complete = complete && attribute;
            if (attribute)
                text += (text.empty() ? L"" : L":") + TwTableFieldText(*this, field.kind, attribute.get());
        }
        if (complete)
            fCurrentValue = text;
    }
    return TwAttributes::Write(0, document, element);
}

void TwTBordersAttr::ApplyValue(ITableModel* table, const std::wstring& value)
{
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    TwStrokeValue stroke;
    if (!commands || !TwParseStrokeValue(value, stroke))
        return;
    AttributeBossList list;
    // If the stroke's attributes cannot all be added, whatever the list holds by then is dropped
    // and the table keeps its border. Borders are set as overrides of the whole table, not of its
    // outer rows or columns.
    if (TwAddStrokeAttributes(stroke, fClasses, list))
        commands->ApplyTableOverrides(list);
}

// ---- Rows and columns ----

TwTRDimenionsAttr::TwTRDimenionsAttr(TwStyle* style)
    : TwTLineAttr(style, L"TRDIMENSIONS", true,
                  {{F::kInt, 46751}, {F::kReal, 46604}, {F::kReal, 46702}, {F::kReal, 46703}})
{
}

TwTRKeepsAttr::TwTRKeepsAttr(TwStyle* style)
    : TwTLineAttr(style, L"TRKEEPS", true, {{F::kInt, 46753}, {F::kInt, 66567}})
{
}

// The false selects columns: the index at the head of each value is then a column number, and both
// the queries and the overrides go to columns.
TwTCDimenionsAttr::TwTCDimenionsAttr(TwStyle* style)
    : TwTLineAttr(style, L"TCDIMENSIONS", false, {{F::kReal, 46605}, {F::kReal, 46815}, {F::kReal, 46816}})
{
}

bool TwTLineAttr::WriteFromTable(ITableModel* table, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    // A null table counts as having no lines, so nothing is written and the result is true.
    const int32_t count = table == nullptr ? 0 : fRows ? table->GetTotalRows() : table->GetTotalCols();
    for (int32_t index = 0; index < count; ++index) {
        // Each row or column becomes a value of its own. The first failed write ends the loop, so
        // the lines after it are not written.
        if (!WriteLine(table, index, document, element))
            return false;
    }
    return true;
}

bool TwTLineAttr::WriteLine(ITableModel* table, int32_t index, DOMDocument* document, DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<ITableAttrAccessor> accessor(table, IID_ITABLEATTRACCESSOR);
    if (accessor) {
        // The line's index leads the value so that ApplyValue can find the row or column again. It
        // also means the text is never empty, so each field can add its colon without a test. For
        // TRKEEPS, row 2 with the values 1 and 3 gives "2:1:3".
        std::wstring text = TwIntText(index);
        bool complete = true;
        for (const TwTableFieldRow& field : fFields) {
            const ClassID c(field.hostClass);
            const PMIID iid = TwTableFieldInterface(field.kind);
            InterfacePtr<IPMUnknown> attribute(fRows ? accessor->QueryRowAttribute(index, c, iid)
                                                     : accessor->QueryColAttribute(index, c, iid));
            complete = complete && attribute;
            if (attribute)
                text += L":" + TwTableFieldText(*this, field.kind, attribute.get());
        }
        // The text already holds the index, so it cannot show by being empty that a field was
        // missing; the flag does. An incomplete line leaves the value empty.
        if (complete)
            fCurrentValue = text;
    }
    return TwAttributes::Write(0, document, element);
}

void TwTLineAttr::ApplyValue(ITableModel* table, const std::wstring& value)
{
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    if (!commands)
        return;
    TwFieldReader tokens(TwSplitFields(value));
    // The index counts as one more field: TRDIMENSIONS needs 1 + 4 = 5, TCDIMENSIONS 4 and TRKEEPS
    // 3. Surplus fields are ignored.
    if (tokens.Remaining() < fFields.size() + 1)
        return;  // every field is needed
    const int32_t index = TwReadInt(tokens.Next());
    std::vector<std::wstring> values;
    // Takes the fields in the order WriteLine put them after the index, so values[i] belongs to
    // fFields[i] in the loop below.
    for (size_t i = 0; i < fFields.size(); ++i)
        values.push_back(tokens.Next());
    AttributeBossList list;
    for (size_t i = 0; i < fFields.size(); ++i) {
        InterfacePtr<IPMUnknown> attribute(TwNewTableAttribute(fFields[i].kind, fFields[i].hostClass, values[i]));
        // One field that gives no attribute drops the whole value. The override is issued only
        // after the loop, so a line never gets just some of its fields.
        if (!attribute)
            return;
        list.ApplyAttribute(attribute.get());
    }
    ApplyList(table, list, fRows ? 1 : 2, index);
}

// A TwStyle that is given this list visits the attributes in this order. A new attribute class has
// to be added here too, or styles built from the list will neither write nor accept its key.
std::vector<std::unique_ptr<TwAttributes>> TwMakeTableAttributes(TwStyle* owner)
{
    std::vector<std::unique_ptr<TwAttributes>> list;
    list.push_back(std::make_unique<TwTHeaderFooterAttr>(owner));
    list.push_back(std::make_unique<TwTPropertyAttr>(owner));
    list.push_back(std::make_unique<TwTLBordersAttr>(owner));
    list.push_back(std::make_unique<TwTRBordersAttr>(owner));
    list.push_back(std::make_unique<TwTTBordersAttr>(owner));
    list.push_back(std::make_unique<TwTBBordersAttr>(owner));
    list.push_back(std::make_unique<TwTSpacingsAttr>(owner));
    list.push_back(std::make_unique<TwTRDimenionsAttr>(owner));
    list.push_back(std::make_unique<TwTRKeepsAttr>(owner));
    list.push_back(std::make_unique<TwTCDimenionsAttr>(owner));
    list.push_back(std::make_unique<TwTColStrokeAttr>(owner));
    list.push_back(std::make_unique<TwTColFillPatternAttr>(owner));
    list.push_back(std::make_unique<TwTColStokePatternAttr>(owner));
    list.push_back(std::make_unique<TwTRowStokeAttr>(owner));
    list.push_back(std::make_unique<TwTRowFillPatternAttr>(owner));
    list.push_back(std::make_unique<TwTRowStrokePatternAttr>(owner));
    return list;
}
