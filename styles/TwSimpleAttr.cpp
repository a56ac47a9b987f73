/*
 * Turns one host text attribute into text and back, both ways steered by the grammar of a table
 * row. Write queries the run for the row's host class, formats the result with ValueText and then
 * calls the base. In the other direction SetValueForKey takes the text, and Apply has
 * NewHostAttribute build a host attribute from it for the caller's list.
 */
#include "TwSimpleAttr.h"

#include "TwAttrValues.h"

namespace {

// ValueText casts the queried pointer without a check to the type that belongs to the interface
// chosen here, so the two switches must change together. The default serves the four grammars that
// hold a real; a new grammar not listed would also be queried as a real.
PMIID InterfaceOf(TwGrammar grammar)
{
    switch (grammar) {
    case TwGrammar::kSwitch:
    case TwGrammar::kWriteOnly:
        return IID_ITEXTATTRBOOL;
    case TwGrammar::kText:
        return IID_ITEXTATTRSTRING;
    case TwGrammar::kInt:
    case TwGrammar::kWords:
    case TwGrammar::kBalance:
        return IID_ITEXTATTRINT;
    case TwGrammar::kInt16:
        return IID_ITEXTATTRINT16;
    default:
        return IID_ITEXTATTRREAL;
    }
}

}  // namespace

// Keeps a reference to the row, not a copy, so the row must outlive the attribute. The paragraph
// classes pass constants of namespace scope; a temporary row would dangle.
TwSimpleAttr::TwSimpleAttr(TwStyle* style, const TwSimpleAttrRow& row) : TwAttributes(style, row.key), fRow(row) {}

std::wstring TwSimpleAttr::ValueText(const TwSimpleAttrRow& row, IPMUnknown* attribute)
{
    InterfacePtr<IPMUnknown> value(attribute != nullptr ? attribute->QueryInterface(InterfaceOf(row.grammar))
                                                        : nullptr);
    if (!value)
        return {};
    switch (row.grammar) {
    case TwGrammar::kReal:
        return TwRealText(static_cast<ITextAttrRealNumber*>(value.get())->Get());
    case TwGrammar::kRealOrAuto:
        return TwRealOrAuto(static_cast<ITextAttrRealNumber*>(value.get())->Get());
    case TwGrammar::kNegated:
        return TwRealText(-static_cast<ITextAttrRealNumber*>(value.get())->Get());
    case TwGrammar::kPercent: {
        const double real = static_cast<ITextAttrRealNumber*>(value.get())->Get();
        // The marker is tested before scaling, since -9999 would otherwise come out as -999900. A
        // plain 0.5 is written as 50, and NewHostAttribute divides it back to 0.5.
        return TwNear(real, kTwAutoValue) ? L"auto" : TwRealText(real * 100);
    }
    case TwGrammar::kSwitch:
    case TwGrammar::kWriteOnly:
        return static_cast<ITextAttrBoolean*>(value.get())->Get() ? L"on" : L"off";
    case TwGrammar::kText:
        return static_cast<ITextAttrString*>(value.get())->Get().GetWideString();
    case TwGrammar::kInt:
        return TwIntText(static_cast<ITextAttrInt32*>(value.get())->Get());
    case TwGrammar::kInt16:
        return TwIntText(static_cast<ITextAttrInt16*>(value.get())->Get());
    case TwGrammar::kBalance:
        return static_cast<ITextAttrInt32*>(value.get())->Get() != 0 ? L"on" : L"off";
    case TwGrammar::kWords: {
        const int32_t number = static_cast<ITextAttrInt32*>(value.get())->Get();
        // The sign is checked first because a negative number cast to size_t becomes huge. With
        // three words, 0 to 2 pick a word and -1 or 3 give otherWord, which a row of this grammar
        // must set: its null default cannot be made into a string.
        if (number >= 0 && static_cast<size_t>(number) < row.words.size())
            return row.words.begin()[number];
        return row.otherWord;
    }
    }
    return {};
}

IPMUnknown* TwSimpleAttr::NewHostAttribute(const TwSimpleAttrRow& row, const std::wstring& value)
{
    const ClassID hostClass(row.hostClass);
    switch (row.grammar) {
    case TwGrammar::kReal:
    case TwGrammar::kNegated:
        // Written negated but applied as it reads, as the content's
        // other readers do: a round trip changes the sign.
        return HostNewRealAttribute(hostClass, TwReadReal(value));
    case TwGrammar::kRealOrAuto:
        return HostNewRealAttribute(hostClass, value == L"auto" ? kTwAutoValue : TwReadReal(value));
    case TwGrammar::kPercent:
        return HostNewRealAttribute(hostClass, value == L"auto" ? kTwAutoValue : TwReadReal(value) / 100);
    case TwGrammar::kSwitch:
        return HostNewBoolAttribute(hostClass, value == L"on");
    case TwGrammar::kText:
        return HostNewStringAttribute(hostClass, PMString(value));
    case TwGrammar::kInt:
        return HostNewIntAttribute(hostClass, TwReadInt(value));
    case TwGrammar::kInt16:
        return HostNewInt16Attribute(hostClass, static_cast<int16_t>(TwReadInt(value)));
    case TwGrammar::kBalance:
        return HostNewIntAttribute(hostClass, value == L"off" ? 0 : 2);
    case TwGrammar::kWords: {
        // Starts from the value for unknown words, so a search without a match needs no extra
        // case. With three words the second gives 1. If a word is listed twice, the lower position
        // wins.
        int32_t number = row.otherValue;
        for (size_t i = 0; i < row.words.size(); ++i) {
            if (value == row.words.begin()[i]) {
                number = static_cast<int32_t>(i);
                break;
            }
        }
        return HostNewIntAttribute(hostClass, number);
    }
    case TwGrammar::kWriteOnly:
        return nullptr;
    }
    return nullptr;
}

bool TwSimpleAttr::Write(int32_t textIndex, XERCES_CPP_NAMESPACE::DOMDocument* document,
                         XERCES_CPP_NAMESPACE::DOMElement* element)
{
    fCurrentValue.clear();
    InterfacePtr<IPMUnknown> attribute(
        QueryRunAttribute(textIndex, ClassID(fRow.hostClass), InterfaceOf(fRow.grammar)));
    fCurrentValue = ValueText(fRow, attribute.get());
    return TwAttributes::Write(textIndex, document, element);
}

bool TwSimpleAttr::SetValueForKey(const std::wstring& key, const std::wstring& value)
{
    return TakeValue(key, value);
}

bool TwSimpleAttr::Apply(TwAttrList list)
{
    if (!IsSet())
        return false;
    // A write-only value adds nothing to the list, yet the method still reports it as set. For the
    // others the host attribute is made inside the lambda, so the text is parsed only when
    // AddAttributeFor calls it.
    if (fRow.grammar != TwGrammar::kWriteOnly)
        AddAttributeFor(*list, GetValue(), [this] { return NewHostAttribute(fRow, GetValue()); });
    return IsSet();
}
