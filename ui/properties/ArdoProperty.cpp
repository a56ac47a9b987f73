/*
 * Holds one row of a property page, where the kind decides which of the typed value fields counts.
 * Text output, comparison and the conversion to and from SOAP values switch on the same grouping
 * of kinds, so a new kind has to be added to each of those switches. List rows keep the chosen id
 * in the integer field and find its text through ChoiceSource.
 */
#include "ArdoProperty.h"

#include "ArdoGlobalData.h"
#include "soapH.h"
#include "TwUTF8Conv.h"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

ArdoProperty::ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable,
                           bool labelBeside, bool reloadAfterSave)
    : fKind(kind), fEditable(editable), fLabelBeside(labelBeside), fReloadAfterSave(reloadAfterSave), fLabel(label),
      fKey(key)
{
}

ArdoProperty::ArdoProperty(const ArdoPropertyChoices& choices, int kind, const std::wstring& label,
                           const std::string& key, bool editable, int value, bool labelBeside, bool reloadAfterSave)
    : ArdoProperty(kind, label, key, editable, labelBeside, reloadAfterSave)
{
    fChoices = choices;
    fIntValue = value;
}

ArdoProperty::ArdoProperty(int auxDataId, int kind, const std::wstring& label, const std::string& key, int listId,
                           bool editable, const xsd__anyType* value, bool labelBeside, bool reloadAfterSave)
    : ArdoProperty(kind, label, key, editable, labelBeside, reloadAfterSave)
{
    fAuxDataId = auxDataId;
    fListId = listId;
    fAuxData = true;
    // The SOAP object is read only if its dynamic type fits the kind; a null or differing one
    // leaves the field untouched. The item is copied out, and the object is neither kept nor
    // deleted here.
    switch (kind) {
    case kArdoPropText:
    case kArdoPropPath:
    case kArdoPropMultiList:
        if (auto* text = dynamic_cast<const xsd__string_*>(value))
            fTextValue = text->__item;
        break;
    case kArdoPropInteger:
    case kArdoPropList:
    case kArdoPropColour:
        if (auto* number = dynamic_cast<const xsd__int_*>(value))
            fIntValue = number->__item;
        break;
    case kArdoPropDecimal:
        if (auto* number = dynamic_cast<const xsd__double_*>(value))
            fDecimalValue = number->__item;
        break;
    case kArdoPropDate:
        if (auto* date = dynamic_cast<const xsd__date_*>(value))
            fDateValue = date->__item;
        break;
    case kArdoPropBoolean:
        if (auto* flag = dynamic_cast<const xsd__boolean_*>(value))
            fBoolValue = flag->__item;
        break;
    default:
        break;
    }
}

ArdoProperty::ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable,
                           const std::wstring& value, bool labelBeside, bool reloadAfterSave)
    : ArdoProperty(kind, label, key, editable, labelBeside, reloadAfterSave)
{
    fTextValue = value;
}

ArdoProperty::ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable,
                           const std::string& value, bool labelBeside, bool reloadAfterSave)
    : ArdoProperty(kind, label, key, editable, labelBeside, reloadAfterSave)
{
    // The argument type picks the field, not the kind: a narrow string is stored as a date, a wide
    // one as text. A text row built through this overload would have its value ignored by
    // GetValueText.
    fDateValue = value;
}

ArdoProperty::ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, bool value,
                           bool labelBeside, bool reloadAfterSave)
    : ArdoProperty(kind, label, key, editable, labelBeside, reloadAfterSave)
{
    // A pointer converts to bool ahead of std::wstring, so a bare wide literal given as the value
    // would end up in a bool parameter. Pass a real std::wstring for text.
    fBoolValue = value;
}

ArdoProperty::ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable, int value,
                           bool labelBeside, bool reloadAfterSave)
    : ArdoProperty(kind, label, key, editable, labelBeside, reloadAfterSave)
{
    fIntValue = value;
}

ArdoProperty::ArdoProperty(int kind, const std::wstring& label, const std::string& key, bool editable,
                           double value, bool labelBeside, bool reloadAfterSave)
    : ArdoProperty(kind, label, key, editable, labelBeside, reloadAfterSave)
{
    fDecimalValue = value;
}

std::string ArdoProperty::GetKey() const
{
    if (!fAuxData)
        return fKey;
    // The id keeps auxiliary rows with a common base key apart: key "Aux" with id 12 becomes
    // "Aux_12".
    return fKey + "_" + std::to_string(fAuxDataId);
}

std::wstring ArdoProperty::ValueText(const std::wstring& text, const std::string& date, int integer, double decimal,
                                     bool boolean) const
{
    std::wostringstream stream;
    // The classic locale gives a decimal point and no digit grouping, whatever the global locale
    // is.
    stream.imbue(std::locale::classic());
    switch (fKind) {
    case kArdoPropText:
    case kArdoPropPath:
    case kArdoPropMultiList:
        return text;
    case kArdoPropInteger:
    case kArdoPropList:
    case kArdoPropColour:
        stream << integer;
        return stream.str();
    case kArdoPropDecimal:
        // Fixed notation with the default six decimals: 2.5 becomes "2.500000", and finer digits
        // are rounded away.
        stream << std::fixed << decimal;
        return stream.str();
    case kArdoPropDate:
        return TwUTF8Conv::Wide(date);
    case kArdoPropBoolean:
        // Without boolalpha this writes "1" or "0".
        stream << boolean;
        return stream.str();
    default:
        return {};
    }
}

std::wstring ArdoProperty::GetValueText() const
{
    return ValueText(fTextValue, fDateValue, fIntValue, fDecimalValue, fBoolValue);
}

std::wstring ArdoProperty::GetSecondValueText() const
{
    return ValueText(fSecondTextValue, fSecondDateValue, fSecondIntValue, fSecondDecimalValue, fSecondBoolValue);
}

ArdoPropertyChoices ArdoAuxDataListChoices(int listId)
{
    ArdoPropertyChoices choices;
    // Id 0 means that the row has no list, so the global data is not asked.
    if (listId == 0)
        return choices;
    for (const auto& [id, entry] : ArdoGlobalData::GetInstance().GetDefAuxDataList(listId))
        choices.push_back({id, entry.text});
    return choices;
}

ArdoPropertyChoices ArdoProperty::ChoiceSource() const
{
    // The row's own choices win; an empty set falls back to the auxiliary list. The result is a
    // fresh copy at each call.
    return fChoices.empty() ? ArdoAuxDataListChoices(fListId) : fChoices;
}

std::wstring ArdoProperty::GetChoiceText() const
{
    // An id without a matching choice gives an empty text.
    for (const ArdoPropertyChoice& choice : ChoiceSource())
        if (choice.id == fIntValue)
            return choice.text;
    return {};
}

void ArdoProperty::SelectChoiceByText(const std::wstring& text)
{
    // The first entry with this text is taken, and an unknown text leaves the selected id as it
    // was.
    for (const ArdoPropertyChoice& choice : ChoiceSource())
        if (choice.text == text) {
            fIntValue = choice.id;
            return;
        }
}

xsd__anyType* ArdoProperty::GetAuxDataValue() const
{
    // Each call allocates a new object that this class does not keep track of. An unknown kind
    // gives null, so callers have to allow for that.
    switch (fKind) {
    case kArdoPropText:
    case kArdoPropPath:
    case kArdoPropMultiList:
        return new xsd__string_(fTextValue);
    case kArdoPropInteger:
    case kArdoPropList:
    case kArdoPropColour:
        return new xsd__int_(fIntValue);
    case kArdoPropDecimal:
        return new xsd__double_(fDecimalValue);
    case kArdoPropDate:
        return new xsd__date_(fDateValue);
    case kArdoPropBoolean:
        return new xsd__boolean_(fBoolValue);
    default:
        return nullptr;
    }
}

bool ArdoProperty::DiffersFrom(const ArdoProperty& other) const
{
    // Key, flags, choices and second values take no part in the comparison.
    if (fLabel != other.fLabel || fKind != other.fKind)
        return true;
    switch (fKind) {
    case kArdoPropText:
    case kArdoPropPath:
    case kArdoPropMultiList:
        return fTextValue != other.fTextValue;
    case kArdoPropInteger:
    case kArdoPropList:
    case kArdoPropColour:
        return fIntValue != other.fIntValue;
    case kArdoPropDecimal:
        // NaN on either side counts as a difference, even when both are NaN.
        return std::isnan(fDecimalValue) || std::isnan(other.fDecimalValue) || fDecimalValue != other.fDecimalValue;
    case kArdoPropDate:
        return fDateValue != other.fDateValue;
    case kArdoPropBoolean:
        return fBoolValue != other.fBoolValue;
    default:
        // An unknown kind has no value to compare and is reported as different.
        return true;
    }
}

void ArdoProperty::AddChoice(ArdoPropertyChoices& choices, int id, const std::wstring& text)
{
    choices.push_back({id, text});
}

int ArdoProperty::ChoicesFromEnumeration(ArdoPropertyChoices& choices, const std::vector<std::wstring>& texts,
                                         const std::wstring* defaultText)
{
    // Ids count from 1, which leaves 0 to say that no default was given or found. Texts A, B, C
    // with default B get ids 1, 2, 3 and return 2. If the default text occurs twice, the later id
    // is returned. Entries are appended and the count ignores those already in the list, so a list
    // that is not empty may end up with repeated ids.
    int chosen = 0;
    int id = 0;
    for (const std::wstring& text : texts) {
        AddChoice(choices, ++id, text);
        if (defaultText != nullptr && *defaultText == text)
            chosen = id;
    }
    return chosen;
}
