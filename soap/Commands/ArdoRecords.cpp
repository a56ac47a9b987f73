/*
 * Helpers behind the accessors that the record macros generate, plus the longer methods of two
 * records. They work on the field array of a SoapData: int lists read singly or as pairs, and
 * attachments whose name has to agree with a text field. Reading helpers fall back to 0 or false
 * when a list is missing.
 */
#include "ArdoRecords.h"

#include "ArdoServerObjects.h"
#include "TwFile.h"
#include "TwFileUtils.h"
#include "TwTranslate.h"

#include <algorithm>

namespace ardorecords {

int GetListInt(const SoapData& record, uint64_t field, int index)
{
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
    const tws__array* list = record.GetArrayField(field);
    return list != nullptr && index >= 0 ? list->GetInt(static_cast<uint64_t>(index)) : 0;
}

void AppendListInt(SoapData& record, uint64_t field, int value)
{
    if (tws__array* array = record.GetArray())
        array->AppendIntToList(field, value);
}

int GetPairCount(const SoapData& record, uint64_t first, uint64_t second)
{
    const tws__array* a = record.GetArrayField(first);
    const tws__array* b = record.GetArrayField(second);
    // Lists of 3 and 2 items give 2 pairs.
    return a != nullptr && b != nullptr ? std::min(a->__sizeitem, b->__sizeitem) : 0;
}

bool GetPair(const SoapData& record, uint64_t first, uint64_t second, int index, int& a, int& b)
{
    // When either list is missing, a and b keep their values; an index beyond one list still
    // returns true, with 0 on that side.
    if (record.GetArrayField(first) == nullptr || record.GetArrayField(second) == nullptr)
        return false;
    a = GetListInt(record, first, index);
    b = GetListInt(record, second, index);
    return true;
}

void SetRenamingText(SoapData& record, uint64_t field, uint64_t fileField, const std::wstring& text)
{
    record.SetStringField(field, text);
    if (tws__array* array = record.GetArray())
        if (tws__attachedDataFile* file = array->GetAttachedFile(fileField))
            file->SetName(text);
}

void SetNamedFile(SoapData& record, uint64_t field, uint64_t nameField, TwFile* file, const std::string& type,
                  const std::wstring& name)
{
    // The transfer takes the file: its path is read before it is handed on.
    const std::wstring path = file != nullptr ? file->GetPath() : std::wstring();
    // Without a file the path is empty, so the name field keeps what it held.
    record.SetAttachedFileField(field, file, type, name);
    if (!path.empty())
        record.SetStringField(nameField, TwPlainFileName(path));
}

}  // namespace ardorecords

void SDInfoEILayout::SetBounds(double left, double top, double width, double height, double pageWidth,
                               double pageHeight)
{
    // Horizontal values are measured against the page width, vertical ones against the page
    // height.
    SetLeft(TwRoundPercent(left, pageWidth));
    SetTop(TwRoundPercent(top, pageHeight));
    SetWidth(TwRoundPercent(width, pageWidth));
    SetHeight(TwRoundPercent(height, pageHeight));
}

bool SDUserPref::Matches(const SOAuxData& preference) const
{
    // All four keys must agree. An empty field reads as 0 or empty text and so matches a
    // preference whose key is 0 or empty.
    return preference.GetDefinitionId() == GetIntField(0) && preference.GetSecondKey() == GetIntField(1) &&
           preference.GetThirdKey() == GetIntField(2) && preference.GetTextKey() == GetStringField(3);
}
