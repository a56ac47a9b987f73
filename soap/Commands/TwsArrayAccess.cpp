// Typed access by position to the values of a tws__array: the layer through
// which commands, replies and records read and write their fields.
//
// A getter answers the value of an item of exactly the kind asked for; a
// position out of range, an empty position or an item of another kind gives
// the kind's default (0, false, 0.0, empty text, null). There is no
// conversion between kinds.
//
// A setter of a plain value changes an item of the same kind in place, or
// releases the item that stood there and stores a new one, made in the
// array's context (on the heap when the array has none). Setters do nothing
// at a position that is not below the count.

#include "SoapAlloc.h"
#include "TwFile.h"
#include "TwFileUtils.h"

#include <algorithm>
#include <climits>
#include <exception>

namespace {

// The item at `position`, or null when out of range.
xsd__anyType* At(const tws__array& array, ULONG64 position)
{
    if (array.item == nullptr || array.__sizeitem <= 0 || position >= static_cast<ULONG64>(array.__sizeitem))
        return nullptr;
    return array.item[position];
}

// The address of the item pointer at `position`, or null when out of range.
xsd__anyType** SlotAt(tws__array& array, ULONG64 position)
{
    if (array.item == nullptr || array.__sizeitem <= 0 || position >= static_cast<ULONG64>(array.__sizeitem))
        return nullptr;
    return array.item + position;
}

// The item as the value class with the given type id, or null.
template <class T, long Id>
T* As(xsd__anyType* item)
{
    return item != nullptr && item->soap_type() == Id ? static_cast<T*>(item) : nullptr;
}

#define ARDO_ITEM_AS(T, item) As<T, SOAP_TYPE_##T>(item)

// Frees an item: through the context that holds it, or with delete.
void Release(xsd__anyType* item)
{
    if (item != nullptr)
        ardosoap::DeleteObject(item->soap, item);
}

// Stores `value` at the slot, releasing what stood there.
void Replace(xsd__anyType** slot, xsd__anyType* value)
{
    xsd__anyType* old = *slot;
    *slot = value;
    if (old != value)
        Release(old);
}

// Sets a plain value class (one "__item" member) at a position.
template <class T, long Id, class V>
void SetPlain(tws__array& array, ULONG64 position, const V& value, T* (*create)(struct soap*, int))
{
    xsd__anyType** slot = SlotAt(array, position);
    if (slot == nullptr)
        return;
    if (T* same = As<T, Id>(*slot)) {
        same->__item = value;
        return;
    }
    T* made = create(array.soap, -1);
    if (made != nullptr)
        made->__item = value;
    Replace(slot, made);  // a failed allocation leaves the position empty
}

#define ARDO_SET_PLAIN(T, array, position, value) \
    SetPlain<T, SOAP_TYPE_##T>(array, position, value, &soap_new_##T)

}  // namespace

// Getters ----------------------------------------------------------------------

xsd__anyType* tws__array::GetItem(ULONG64 position) const { return At(*this, position); }

int tws__array::GetInt(ULONG64 position) const
{
    const xsd__int_* value = ARDO_ITEM_AS(xsd__int_, At(*this, position));
    return value != nullptr ? value->__item : 0;
}

bool tws__array::GetBool(ULONG64 position) const
{
    const xsd__boolean_* value = ARDO_ITEM_AS(xsd__boolean_, At(*this, position));
    return value != nullptr && value->__item;
}

double tws__array::GetDouble(ULONG64 position) const
{
    const xsd__double_* value = ARDO_ITEM_AS(xsd__double_, At(*this, position));
    return value != nullptr ? value->__item : 0.0;
}

std::wstring tws__array::GetString(ULONG64 position) const
{
    const xsd__string_* value = ARDO_ITEM_AS(xsd__string_, At(*this, position));
    return value != nullptr ? value->__item : std::wstring();
}

std::string tws__array::GetCString(ULONG64 position) const
{
    const xsd__cstring_* value = ARDO_ITEM_AS(xsd__cstring_, At(*this, position));
    return value != nullptr ? value->__item : std::string();
}

std::string tws__array::GetDateTime(ULONG64 position) const
{
    const xsd__dateTime_* value = ARDO_ITEM_AS(xsd__dateTime_, At(*this, position));
    return value != nullptr ? value->__item : std::string();
}

std::string tws__array::GetDate(ULONG64 position) const
{
    const xsd__date_* value = ARDO_ITEM_AS(xsd__date_, At(*this, position));
    return value != nullptr ? value->__item : std::string();
}

tws__array* tws__array::GetArray(ULONG64 position) const { return ARDO_ITEM_AS(tws__array, At(*this, position)); }

tws__attachedDataFile* tws__array::GetAttachedFile(ULONG64 position) const
{
    return ARDO_ITEM_AS(tws__attachedDataFile, At(*this, position));
}

std::wstring tws__array::GetAttachedFileName(ULONG64 position) const
{
    // The name a server gives is reduced to a plain file name: callers join
    // it to the folder the file was saved in.
    const tws__attachedDataFile* file = GetAttachedFile(position);
    return file != nullptr ? TwPlainFileName(file->mName) : std::wstring();
}

const unsigned char* tws__array::GetBinary(ULONG64 position, int& size) const
{
    const xsd__base64Binary_* value = ARDO_ITEM_AS(xsd__base64Binary_, At(*this, position));
    if (value == nullptr || value->__item.__ptr == nullptr) {
        size = 0;
        return nullptr;
    }
    size = value->__item.__size > 0 ? value->__item.__size : 0;
    return value->__item.__ptr;
}

// Setters ----------------------------------------------------------------------

void tws__array::SetInt(ULONG64 position, int value) { ARDO_SET_PLAIN(xsd__int_, *this, position, value); }

void tws__array::SetBool(ULONG64 position, bool value) { ARDO_SET_PLAIN(xsd__boolean_, *this, position, value); }

void tws__array::SetDouble(ULONG64 position, double value)
{
    ARDO_SET_PLAIN(xsd__double_, *this, position, value);
}

void tws__array::SetFloat(ULONG64 position, float value) { ARDO_SET_PLAIN(xsd__float_, *this, position, value); }

void tws__array::SetString(ULONG64 position, const std::wstring& value)
{
    ARDO_SET_PLAIN(xsd__string_, *this, position, value);
}

void tws__array::SetCString(ULONG64 position, const std::string& value)
{
    ARDO_SET_PLAIN(xsd__cstring_, *this, position, value);
}

void tws__array::SetDate(ULONG64 position, const std::string& value)
{
    ARDO_SET_PLAIN(xsd__date_, *this, position, value);
}

void tws__array::SetBinary(ULONG64 position, const unsigned char* bytes, int size)
{
    xsd__anyType** slot = SlotAt(*this, position);
    if (slot == nullptr)
        return;
    if (bytes == nullptr || size < 0)
        size = 0;
    xsd__base64Binary_* value = ARDO_ITEM_AS(xsd__base64Binary_, *slot);
    if (value == nullptr) {
        value = soap_new_xsd__base64Binary_(soap);
        Replace(slot, value);
        if (value == nullptr)
            return;
    }
    value->SetData(bytes, size);
}

void tws__array::SetAttachedFile(ULONG64 position, TwFile* file, const std::string& type, const std::wstring& name)
{
    // The file belongs to the transfer from here on: when it cannot be
    // stored it is deleted.
    xsd__anyType** slot = SlotAt(*this, position);
    tws__attachedDataFile* attached = slot != nullptr ? soap_new_tws__attachedDataFile(soap) : nullptr;
    if (attached == nullptr) {
        delete file;
        if (slot != nullptr)
            Replace(slot, nullptr);
        return;
    }
    attached->SetDataType(type);
    attached->SetStream(file);
    std::wstring shown = name;
    uint64_t size = 0;
    if (file != nullptr) {
        if (shown.empty())
            shown = TwPlainFileName(file->GetPath());
        try {
            size = file->GetSize();
        } catch (const std::exception&) {
            // A missing file: sending reports that it cannot be opened.
        }
    }
    attached->SetName(shown);
    attached->SetSize(static_cast<int>(std::min<uint64_t>(size, INT_MAX)));
    Replace(slot, attached);
}

void tws__array::SetArray(ULONG64 position, tws__array* array)
{
    xsd__anyType** slot = SlotAt(*this, position);
    if (slot == nullptr || (array != nullptr && *slot == array))
        return;
    xsd__anyType* stored = array;
    if (array != nullptr && (soap == nullptr || array->soap != soap))
        stored = array->Clone(soap);  // null when out of memory: the position stays empty
    Replace(slot, stored);
}

void tws__array::SetValue(ULONG64 position, const xsd__anyType* value)
{
    xsd__anyType** slot = SlotAt(*this, position);
    if (slot == nullptr)
        return;
    // The copy belongs to this array's context (or the heap without one),
    // like every item the array makes, so that the array frees it.
    Replace(slot, value != nullptr ? value->Clone(soap) : nullptr);
}

tws__array* tws__array::GetOrCreateArray(ULONG64 position)
{
    xsd__anyType** slot = SlotAt(*this, position);
    if (slot == nullptr)
        return nullptr;
    if (tws__array* list = ARDO_ITEM_AS(tws__array, *slot))
        return list;
    tws__array* list = soap_new_tws__array(soap);
    Replace(slot, list);
    return list;
}

void tws__array::AppendIntToList(ULONG64 position, int value)
{
    tws__array* list = GetOrCreateArray(position);
    if (list == nullptr)
        return;
    const int count = list->__sizeitem;
    xsd__int_* item = soap_new_xsd__int_(list->soap);
    if (item == nullptr)
        return;
    item->__item = value;
    list->Resize(count + 1);
    if (list->__sizeitem != count + 1) {
        Release(item);
        return;
    }
    list->item[count] = item;
}
