/*
 * Carries table-cell formatting in both directions as text made of fields. On export the derived
 * WriteCell methods fill fCurrentValue from the host's cell attributes, through CellFields except
 * for gradients, and TwAttributes::Write drops empty and repeated values. On import SetValueForKey
 * must take a value first; ApplyCell then checks for it and for the table's commands and calls
 * ApplyTaken, which parses the text into an attribute list and hands it to ApplyToCell. Fields are
 * known only by position, so the writing and reading sides must keep the same order.
 */
#include "TwCellAttributes.h"

#include <xercesc/dom/DOM.hpp>

XERCES_CPP_NAMESPACE_USE

namespace {

using F = TwTableField;

// Host classes of one edge, by position: the same place in each of these tables is the same stroke
// property on another edge. The edge attributes keep a reference to their table, not a copy, so
// the tables must have static lifetime.
const TwStrokeClasses kTop{46663, 46671, 46666, 46762, 46780, 66594, 66577, 66611};
const TwStrokeClasses kLeft{46661, 46669, 46665, 46760, 46778, 66592, 66575, 66609};
const TwStrokeClasses kBottom{46664, 46672, 46668, 46763, 46781, 66595, 66578, 66612};
const TwStrokeClasses kRight{46662, 46670, 46667, 46761, 46779, 66593, 66576, 66610};
const TwStrokeClasses kDiagonal{46808, 46809, 46810, 46811, 46812, 66596, 66579, 66613};
// Kept apart from the stroke classes because only the diagonal lines have this extra flag.
constexpr TwTableFieldRow kDiagonalFlag{F::kFlag, 46807};

}  // namespace

// ---- The base ----

bool TwTableCellAttr::WriteCell(ITableModel*, const GridAddress&, DOMDocument* document, DOMElement* element)
{
    // The base Write ignores the text index, so 0 is only a filler. The qualified call goes
    // straight to the comparison with the last value.
    return TwAttributes::Write(0, document, element);
}

bool TwTableCellAttr::ApplyCell(ITableModel* table, int32_t row, int32_t column)
{
    if (!IsSet())
        return false;
    // Asked for here only to learn whether the table has commands; ApplyToCell gets its own
    // pointer.
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    if (commands)
        ApplyTaken(table, row, column);
    return true;
}

const std::wstring& TwTableCellAttr::CellFields(ITableModel* table, const GridAddress& cell,
                                                const std::vector<TwTableFieldRow>& fields) const
{
    static const std::wstring kNone;
    // A table that gave no accessor is asked again on each call. The remembered values survive a
    // change of table, because they are matched by object and not by cell.
    if (table != fMemo.table || !fMemo.accessor) {
        fMemo.accessor.reset(table != nullptr ? static_cast<ITableAttrAccessor*>(table->QueryInterface(IID_ITABLEATTRACCESSOR))
                                              : nullptr);
        fMemo.table = table;
    }
    ITableAttrAccessor* accessor = fMemo.accessor.get();
    if (accessor == nullptr)
        return kNone;
    std::vector<InterfacePtr<IPMUnknown>>& values = fMemo.reading;
    values.clear();
    // The sizes are compared first: while same is true, the index below is also valid in
    // fMemo.fields and fMemo.values.
    bool same = fMemo.fields.size() == fields.size();
    for (size_t i = 0; i < fields.size(); ++i) {
        const TwTableFieldRow& field = fields[i];
        values.emplace_back(
            accessor->QueryCellAttribute(cell, ClassID(field.hostClass), TwTableFieldInterface(field.kind)));
        // One missing attribute makes the whole text empty, so nothing is written for the cell.
        // The memo is left as it was and can still match the next complete cell.
        if (!values.back())
            return kNone;
        // Comparing addresses is enough because the memo holds references to its objects, so no
        // new object can take the address of a remembered one.
        same = same && fMemo.fields[i].kind == field.kind && fMemo.fields[i].hostClass == field.hostClass &&
               fMemo.values[i].get() == values.back().get();
    }
    if (same)
        return fMemo.text;
    std::wstring text;
    for (size_t i = 0; i < fields.size(); ++i)
        text += (text.empty() ? L"" : L":") + TwTableFieldText(*this, fields[i].kind, values[i].get());
    fMemo.fields = fields;
    // The swap gives the new references to the memo and leaves the old ones in the reading buffer,
    // where the next call drops them.
    fMemo.values.swap(values);
    fMemo.text = std::move(text);
    return fMemo.text;
}

void TwTableCellAttr::ApplyToCell(ITableModel* table, int32_t row, int32_t column, const AttributeBossList& list)
{
    InterfacePtr<ITableCommands> commands(table, IID_ITABLECOMMANDS);
    if (!commands || table == nullptr)
        return;
    // A position inside a merged cell is moved to that cell's anchor. If (2, 3) belongs to a cell
    // anchored at (1, 3), the overrides go to the whole area of that cell.
    const GridAddress anchor = table->GetCellAnchor({row, column});
    commands->ApplyCellOverrides(table->GetCellArea(anchor), list);
}

// ---- Fields ----

TwTEPropertyAttr::TwTEPropertyAttr(TwStyle* style)
    : TwTECellFieldsAttr(style, L"TEPROPERTY",
                         {{F::kReal, 46709}, {F::kInt, 46817}, {F::kNumber, 46640}, {F::kFlag, 46814}, {F::kUID, 66659}},
                         true)
{
}

// The rows give the order of the fields in the written text, and reading goes by position. Moving
// or removing a row changes the meaning of values already written. The final true selects the
// field readers in ApplyTaken.
TwTEPrioriyAttr::TwTEPrioriyAttr(TwStyle* style)
    : TwTECellFieldsAttr(style, L"TEPRIORITY",
                         {{F::kInt, 46843}, {F::kInt, 46844}, {F::kInt, 46841}, {F::kInt, 46842}, {F::kFlag, 46805},
                          {F::kFlag, 46806}},
                         true)
{
}

// The final false selects the path that checks all numbers before making any attribute.
TwTEInsetAttr::TwTEInsetAttr(TwStyle* style)
    : TwTECellFieldsAttr(style, L"TEINSET",
                         {{F::kReal, 46635}, {F::kReal, 46636}, {F::kReal, 46637}, {F::kReal, 46638}}, false)
{
}

TwTEVJustificationAttr::TwTEVJustificationAttr(TwStyle* style)
    : TwTECellFieldsAttr(style, L"TEVJUSTIFICATION", {{F::kInt, 46711}, {F::kReal, 46712}}, false)
{
}

TwTEFBaselineAttr::TwTEFBaselineAttr(TwStyle* style)
    : TwTECellFieldsAttr(style, L"TEFBASELINE", {{F::kInt, 46710}, {F::kReal, 46802}}, false)
{
}

bool TwTECellFieldsAttr::WriteCell(ITableModel* table, const GridAddress& cell, DOMDocument* document,
                                   DOMElement* element)
{
    // Copies the text, since the reference points into the memo that the next cell may overwrite.
    fCurrentValue = CellFields(table, cell, fFields);
    return TwAttributes::Write(0, document, element);
}

void TwTECellFieldsAttr::ApplyTaken(ITableModel* table, int32_t row, int32_t column)
{
    TwFieldReader tokens(TwSplitFields(GetValue()));
    AttributeBossList list;
    if (fFieldReaders) {
        // All rows draw from the one token reader, so each row starts where the row before it
        // stopped.
        for (const TwTableFieldRow& field : fFields)
            TwReadTableField(tokens, field, list);
    } else {
        // Every number is read before anything is made: a malformed one
        // applies nothing. The fields present are applied.
        std::vector<std::wstring> values;
        // Stops at the shorter of the two: a TEINSET value with two fields sets only 46635 and
        // 46636 and leaves the other two insets alone, and fields beyond the rows are ignored.
        for (size_t i = 0; i < fFields.size() && tokens.HasNext(); ++i) {
            values.push_back(tokens.Next());
            // The result is dropped; the number is parsed here only so that a malformed one throws
            // before any attribute exists.
            if (fFields[i].kind == F::kReal)
                TwReadReal(values.back());
            else
                TwReadInt(values.back());
        }
        for (size_t i = 0; i < values.size(); ++i) {
            InterfacePtr<IPMUnknown> attribute(TwNewTableAttribute(fFields[i].kind, fFields[i].hostClass, values[i]));
            // Nothing has reached the table yet, so leaving here drops the attributes already
            // collected as well.
            if (!attribute)
                return;
            list.ApplyAttribute(attribute.get());
        }
    }
    ApplyToCell(table, row, column, list);
}

// ---- Strokes ----

TwTETStrokeAttr::TwTETStrokeAttr(TwStyle* style) : TwTEStrokeAttr(style, L"TETSTROKE", kTop) {}
TwTELStrokeAttr::TwTELStrokeAttr(TwStyle* style) : TwTEStrokeAttr(style, L"TELSTROKE", kLeft) {}
TwTEBStrokeAttr::TwTEBStrokeAttr(TwStyle* style) : TwTEStrokeAttr(style, L"TEBSTROKE", kBottom) {}
TwTERStrokeAttr::TwTERStrokeAttr(TwStyle* style) : TwTEStrokeAttr(style, L"TERSTROKE", kRight) {}

bool TwTEStrokeAttr::WriteCell(ITableModel* table, const GridAddress& cell, DOMDocument* document,
                               DOMElement* element)
{
    fCurrentValue = CellFields(table, cell, fRows);
    return TwAttributes::Write(0, document, element);
}

// Static, so that the diagonal lines, which are not derived from this class, can share it. The
// list reaches the cell only when every part could be made; each early return leaves the cell
// unchanged.
void TwTEStrokeAttr::ApplyEdgeStroke(ITableModel* table, const std::wstring& value, int32_t row, int32_t column,
                                     const TwStrokeClasses& classes, const TwTableFieldRow* extraFlag)
{
    TwStrokeValue stroke;
    if (!TwParseStrokeValue(value, stroke))
        return;
    AttributeBossList list;
    if (!TwAddStrokeAttributes(stroke, classes, list))
        return;
    if (extraFlag != nullptr) {
        // The flag follows the stroke's own fields as the twelfth token, index 11. With eleven
        // tokens or fewer it is applied as false, and any text other than "1" is false too.
        const std::vector<std::wstring> tokens = TwSplitFields(value);
        InterfacePtr<IPMUnknown> flag(
            HostNewBoolAttribute(ClassID(extraFlag->hostClass), tokens.size() > 11 && tokens[11] == L"1"));
        if (!flag)
            return;
        list.ApplyAttribute(flag.get());
    }
    ApplyToCell(table, row, column, list);
}

void TwTEStrokeAttr::ApplyTaken(ITableModel* table, int32_t row, int32_t column)
{
    ApplyEdgeStroke(table, GetValue(), row, column, fClasses);
}

TwTEDiagnalsLineAttr::TwTEDiagnalsLineAttr(TwStyle* style) : TwTableCellAttr(style, L"TEDLINE") {}

bool TwTEDiagnalsLineAttr::WriteCell(ITableModel* table, const GridAddress& cell, DOMDocument* document,
                                     DOMElement* element)
{
    // Built once, on the first call, and shared by all objects of the class. The flag must stay
    // last, because ApplyEdgeStroke looks for it after the stroke fields.
    static const std::vector<TwTableFieldRow> kRows = [] {
        std::vector<TwTableFieldRow> rows = TwStrokeFieldRows(kDiagonal);
        rows.push_back(kDiagonalFlag);
        return rows;
    }();
    fCurrentValue = CellFields(table, cell, kRows);
    return TwAttributes::Write(0, document, element);
}

void TwTEDiagnalsLineAttr::ApplyTaken(ITableModel* table, int32_t row, int32_t column)
{
    TwTEStrokeAttr::ApplyEdgeStroke(table, GetValue(), row, column, kDiagonal, &kDiagonalFlag);
}

// ---- Fill ----

TwTEFillColorAttr::TwTEFillColorAttr(TwStyle* style) : TwTableCellAttr(style, L"TEFILLCOLOR") {}

bool TwTEFillColorAttr::WriteCell(ITableModel* table, const GridAddress& cell, DOMDocument* document,
                                  DOMElement* element)
{
    // These three rows give four fields in the text, because a colour is written as its UID
    // followed by its colour text.
    static const std::vector<TwTableFieldRow> kRows{{F::kColor, 46653}, {F::kReal, 46654}, {F::kFlag, 46649}};
    fCurrentValue = CellFields(table, cell, kRows);
    return TwAttributes::Write(0, document, element);
}

void TwTEFillColorAttr::ApplyTaken(ITableModel* table, int32_t row, int32_t column)
{
    TwFieldReader tokens(TwSplitFields(GetValue()));
    // For the four fields 15, #FF0000, 100 and 0, the UID is 15, the colour text is passed over,
    // the tint is 100 and overprint is off.
    if (tokens.Remaining() < 4)
        return;  // a short value applies nothing
    const int32_t uid = TwReadInt(tokens.Next());
    tokens.Skip();  // the colour text
    const double tint = TwReadReal(tokens.Next());
    const bool overprint = tokens.Next() == L"1";
    // All three are made before the list is filled, and one that is null stops the method before
    // the cell is touched, so colour, tint and overprint change together or not at all.
    InterfacePtr<IPMUnknown> made[] = {
        InterfacePtr<IPMUnknown>(HostNewUIDAttribute(ClassID(46653), UID(static_cast<uint32_t>(uid)))),
        InterfacePtr<IPMUnknown>(HostNewRealAttribute(ClassID(46654), tint)),
        InterfacePtr<IPMUnknown>(HostNewBoolAttribute(ClassID(46649), overprint)),
    };
    AttributeBossList list;
    for (const auto& attribute : made) {
        if (!attribute)
            return;
        list.ApplyAttribute(attribute.get());
    }
    ApplyToCell(table, row, column, list);
}

// ---- Gradients ----

TwTEGradientFillAttr::TwTEGradientFillAttr(TwStyle* style) : TwTEGradientAttr(style, L"TEGFILL", 46797) {}
TwTEGradientStokeAttr::TwTEGradientStokeAttr(TwStyle* style) : TwTEGradientAttr(style, L"TEGSTROKE", 46798) {}

bool TwTEGradientAttr::WriteCell(ITableModel* table, const GridAddress& cell, DOMDocument* document,
                                 DOMElement* element)
{
    // Cleared first, because a cell without a gradient or a table without an accessor would
    // otherwise keep the text of the cell before it.
    fCurrentValue.clear();
    InterfacePtr<ITableAttrAccessor> accessor(table, IID_ITABLEATTRACCESSOR);
    // Takes over the reference the query returns. The gradient is a single host object with its
    // own interface, so it is read directly on each call and not remembered as in CellFields.
    InterfacePtr<ITableAttrGradient> gradient(
        accessor ? static_cast<ITableAttrGradient*>(
                       accessor->QueryCellAttribute(cell, ClassID(fClass), IID_ITABLEATTRGRADIENT))
                 : nullptr);
    if (gradient)
        fCurrentValue = TwGradientText(*gradient);
    return TwAttributes::Write(0, document, element);
}

void TwTEGradientAttr::ApplyTaken(ITableModel* table, int32_t row, int32_t column)
{
    // A malformed number throws while the list is being filled, before ApplyToCell is reached.
    TwFieldReader tokens(TwSplitFields(GetValue()));
    AttributeBossList list;
    TwReadGradient(tokens, fClass, list);
    ApplyToCell(table, row, column, list);
}

// Each attribute keeps the owner as a plain pointer, so the style must outlive the returned list.
std::vector<std::unique_ptr<TwAttributes>> TwMakeCellAttributes(TwStyle* owner)
{
    std::vector<std::unique_ptr<TwAttributes>> list;
    list.push_back(std::make_unique<TwTEPropertyAttr>(owner));
    list.push_back(std::make_unique<TwTEPrioriyAttr>(owner));
    list.push_back(std::make_unique<TwTEInsetAttr>(owner));
    list.push_back(std::make_unique<TwTEVJustificationAttr>(owner));
    list.push_back(std::make_unique<TwTEFBaselineAttr>(owner));
    list.push_back(std::make_unique<TwTETStrokeAttr>(owner));
    list.push_back(std::make_unique<TwTELStrokeAttr>(owner));
    list.push_back(std::make_unique<TwTEBStrokeAttr>(owner));
    list.push_back(std::make_unique<TwTERStrokeAttr>(owner));
    list.push_back(std::make_unique<TwTEDiagnalsLineAttr>(owner));
    list.push_back(std::make_unique<TwTEFillColorAttr>(owner));
    list.push_back(std::make_unique<TwTEGradientFillAttr>(owner));
    list.push_back(std::make_unique<TwTEGradientStokeAttr>(owner));
    return list;
}
