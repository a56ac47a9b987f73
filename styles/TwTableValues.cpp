/*
 * Converts between the text of table and cell values and the host attributes that hold them.
 * Single fields are dispatched on their TwTableField kind, while whole strokes and gradients have
 * routines of their own. Reading takes tokens from the front of a TwFieldReader, so the order of
 * the calls must match the order in which the text was written. Finished attributes go into a list
 * that the caller supplies.
 */
#include "TwTableValues.h"

namespace {

// Both integers are set before the pair is handed out. A null from the host is passed on, so
// callers have to test the result.
IPMUnknown* NewPair(ClassID c, int32_t first, int32_t second)
{
    auto* pair = TwNewValue<ITextAttrPair>(c);
    if (pair != nullptr)
        pair->Set(first, second);
    return pair;
}

}  // namespace

PMIID TwTableFieldInterface(TwTableField kind)
{
    switch (kind) {
    case TwTableField::kFlag:
        return IID_ITEXTATTRBOOL;
    case TwTableField::kReal:
        return IID_ITEXTATTRREAL;
    case TwTableField::kColor:
    case TwTableField::kUID:
        return IID_ITEXTATTRUID;
    case TwTableField::kStroke:
        return IID_ITEXTATTRPAIR;
    // The plain integer kinds, kInt and kNumber, share this interface.
    default:
        return IID_ITEXTATTRINT;
    }
}

// The static casts trust the caller: the attribute must have been obtained through the interface
// TwTableFieldInterface names for the same kind, as nothing here checks it.
std::wstring TwTableFieldText(const TwAttributes& owner, TwTableField kind, IPMUnknown* attribute)
{
    if (attribute == nullptr)
        return {};
    switch (kind) {
    case TwTableField::kFlag:
        return static_cast<ITextAttrBoolean*>(attribute)->Get() ? L"1" : L"0";
    case TwTableField::kReal:
        return TwRealText(static_cast<ITextAttrRealNumber*>(attribute)->Get());
    case TwTableField::kColor: {
        const UID uid = static_cast<ITextAttrUID*>(attribute)->Get();
        // The UID is written as a signed number, so 0xFFFFFFFF becomes -1, the value that
        // TwNewTableAttribute treats as a colour without a value.
        return TwIntText(static_cast<int32_t>(uid.Get())) + L":" + owner.ColorName(uid);
    }
    case TwTableField::kUID:
        return TwIntText(static_cast<int32_t>(static_cast<ITextAttrUID*>(attribute)->Get().Get()));
    case TwTableField::kStroke: {
        auto* pair = static_cast<ITextAttrPair*>(attribute);
        return TwIntText(pair->GetFirst()) + L":" + TwIntText(pair->GetSecond());
    }
    default:
        return TwIntText(static_cast<ITextAttrInt32*>(attribute)->Get());
    }
}

IPMUnknown* TwNewTableAttribute(TwTableField kind, uint32_t hostClass, const std::wstring& first,
                                const std::wstring& second)
{
    const ClassID c(hostClass);
    switch (kind) {
    case TwTableField::kFlag:
        // The number is cut to 16 bits before the test, so 2 gives true but 65536 gives false.
        return HostNewBoolAttribute(c, static_cast<int16_t>(TwReadInt(first)) != 0);
    case TwTableField::kReal:
        return HostNewRealAttribute(c, TwReadReal(first));
    case TwTableField::kColor:
    case TwTableField::kUID: {
        const int32_t uid = TwReadInt(first);
        // Only colours treat -1 specially. For kUID it goes on to the line below and becomes the
        // UID 0xFFFFFFFF.
        if (uid == -1 && kind == TwTableField::kColor)
            return TwNewValue<ITextAttrUID>(c);  // the attribute without a value
        return HostNewUIDAttribute(c, UID(static_cast<uint32_t>(uid)));
    }
    case TwTableField::kStroke:
        // An empty second token counts as 0, so a stroke type given as a single integer is still
        // accepted.
        return NewPair(c, TwReadInt(first), second.empty() ? 0 : TwReadInt(second));
    default:
        return HostNewIntAttribute(c, TwReadInt(first));
    }
}

// Colour and stroke fields use up two tokens, the other kinds one. The tokens are taken before the
// attribute is made, so when the host returns null the next field still starts at its own token.
void TwReadTableField(TwFieldReader& tokens, const TwTableFieldRow& field, AttributeBossList& list)
{
    if (!tokens.HasNext())
        return;
    const std::wstring first = tokens.Next();
    std::wstring second;
    if (field.kind == TwTableField::kColor)
        tokens.Skip();  // the colour text
    else if (field.kind == TwTableField::kStroke)
        second = tokens.NextOr();
    InterfacePtr<IPMUnknown> attribute(TwNewTableAttribute(field.kind, field.hostClass, first, second));
    if (attribute)
        list.ApplyAttribute(attribute.get());
}

std::vector<TwTableFieldRow> TwStrokeFieldRows(const TwStrokeClasses& c)
{
    using F = TwTableField;
    // This order has to agree with TwParseStrokeValue. Read field by field, the eight rows take
    // 1+2+2+1+1+2+1+1 = 11 tokens, the count that routine asks for.
    return {{F::kReal, c.weight},    {F::kStroke, c.type},     {F::kColor, c.color},  {F::kReal, c.tint},
            {F::kFlag, c.overprint}, {F::kColor, c.gapColor}, {F::kReal, c.gapTint}, {F::kFlag, c.gapOverprint}};
}

bool TwParseStrokeValue(const std::wstring& value, TwStrokeValue& stroke)
{
    TwFieldReader tokens(TwSplitFields(value));
    // Checked once up front, so that the Next calls below cannot run out and a short value leaves
    // the stroke untouched. Tokens after the eleventh are ignored. A malformed number further on
    // throws with the earlier members already set.
    if (tokens.Remaining() < 11)
        return false;
    stroke.weight = TwReadReal(tokens.Next());
    stroke.typeFirst = TwReadInt(tokens.Next());
    stroke.typeSecond = TwReadInt(tokens.Next());
    stroke.color = TwReadInt(tokens.Next());
    stroke.colorText = tokens.Next();
    stroke.tint = TwReadReal(tokens.Next());
    stroke.overprint = tokens.Next() == L"1";
    stroke.gapColor = TwReadInt(tokens.Next());
    stroke.gapColorText = tokens.Next();
    stroke.gapTint = TwReadReal(tokens.Next());
    stroke.gapOverprint = tokens.Next() == L"1";
    return true;
}

bool TwAddStrokeAttributes(const TwStrokeValue& stroke, const TwStrokeClasses& c, AttributeBossList& list)
{
    auto uid = [](int32_t value) { return UID(static_cast<uint32_t>(value)); };
    // All eight are made before the first is applied, so that a failure halfway cannot leave part
    // of a stroke in the list. The InterfacePtr elements release whatever was made on either way
    // out.
    InterfacePtr<IPMUnknown> made[] = {
        InterfacePtr<IPMUnknown>(HostNewRealAttribute(ClassID(c.weight), stroke.weight)),
        InterfacePtr<IPMUnknown>(NewPair(ClassID(c.type), stroke.typeFirst, stroke.typeSecond)),
        InterfacePtr<IPMUnknown>(HostNewUIDAttribute(ClassID(c.color), uid(stroke.color))),
        InterfacePtr<IPMUnknown>(HostNewRealAttribute(ClassID(c.tint), stroke.tint)),
        InterfacePtr<IPMUnknown>(HostNewBoolAttribute(ClassID(c.overprint), stroke.overprint)),
        InterfacePtr<IPMUnknown>(HostNewUIDAttribute(ClassID(c.gapColor), uid(stroke.gapColor))),
        InterfacePtr<IPMUnknown>(HostNewRealAttribute(ClassID(c.gapTint), stroke.gapTint)),
        InterfacePtr<IPMUnknown>(HostNewBoolAttribute(ClassID(c.gapOverprint), stroke.gapOverprint)),
    };
    for (const auto& attribute : made) {
        if (!attribute)
            return false;
    }
    for (const auto& attribute : made)
        list.ApplyAttribute(attribute.get());
    return true;
}

// The order of the six numbers is the one TwReadGradient expects: centre x, centre y, angle,
// length, highlight angle, highlight length.
std::wstring TwGradientText(const ITableAttrGradient& gradient)
{
    const PMPoint center = gradient.GetCenter();
    return TwRealText(center.X()) + L":" + TwRealText(center.Y()) + L":" + TwRealText(gradient.GetAngle()) + L":" +
           TwRealText(gradient.GetLength()) + L":" + TwRealText(gradient.GetHiliteAngle()) + L":" +
           TwRealText(gradient.GetHiliteLength());
}

void TwReadGradient(TwFieldReader& tokens, uint32_t hostClass, AttributeBossList& list)
{
    // With fewer than six tokens none is taken, so the reader stays where it was.
    if (tokens.Remaining() < 6)
        return;
    double values[6];
    // All tokens are converted before the host object is made, so a malformed number throws
    // without anything having been created or added.
    for (double& value : values)
        value = TwReadReal(tokens.Next());
    InterfacePtr<ITableAttrGradient> gradient(TwNewValue<ITableAttrGradient>(ClassID(hostClass)));
    if (!gradient)
        return;
    gradient->SetCenter(PMPoint(values[0], values[1]));
    gradient->SetAngle(values[2]);
    gradient->SetLength(values[3]);
    // The text holds the highlight angle fifth and its length sixth, while this call passes the
    // length first. Keep the swap if the text order is left alone.
    gradient->SetHilite(values[5], values[4]);
    list.ApplyAttribute(gradient.get());
}
