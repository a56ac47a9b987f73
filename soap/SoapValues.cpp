// The program's members of the polymorphic values (the xsd value classes and
// tws__empty).

#include "SoapAlloc.h"
#include "TwUTF8Conv.h"

#include <cstring>
#include <locale>
#include <sstream>

namespace {

// Numbers and booleans as the "C" locale writes them in fixed notation with
// six decimals; booleans as digits. Empty text when the stream fails.
template <class T>
std::wstring FormatNumber(const T& value)
{
    // Building the stream or its text can throw, for instance when memory runs out; callers get
    // empty text instead of an exception.
    try {
        std::wostringstream stream;
        // Set before writing, so a global locale with a decimal comma or digit grouping cannot
        // show: 1234.5 gives "1234.500000".
        stream.imbue(std::locale::classic());
        // The fixed format touches only floating-point values: the int 7 gives "7", and 0.0000001
        // gives "0.000000", so small values lose their digits.
        stream << std::fixed << value;
        if (!stream)
            return std::wstring();
        return stream.str();
    } catch (...) {
        return std::wstring();
    }
}

// A copy of a value class: in the context, or with new.
template <class T>
T* CloneValue(struct soap* context, const T& source, T* (*create)(struct soap*, int))
{
    // In gSOAP's creators a count of -1 asks for one single object, not an array.
    T* copy = create(context, -1);
    if (copy != nullptr)
        copy->__item = source.__item;
    return copy;
}

}  // namespace

// xsd__base64Binary --------------------------------------------------------

xsd__base64Binary::xsd__base64Binary() : __ptr(nullptr), __size(0), soap(nullptr) {}

xsd__base64Binary::~xsd__base64Binary()
{
    // Bytes held without a context are released with std::free, so they must come from malloc and
    // not from new[].
    if (soap == nullptr)
        std::free(__ptr);
}

// xsd__anyType ---------------------------------------------------------------

xsd__anyType::xsd__anyType() : soap(nullptr) {}

xsd__anyType::~xsd__anyType() = default;

xsd__anyType* xsd__anyType::Clone(struct soap* context) const { return soap_new_xsd__anyType(context); }

std::wstring xsd__anyType::ToString() const { return std::wstring(); }

// Counterpart of tws__empty, which answers true; text that happens to be empty does not make a
// value empty in this sense.
bool xsd__anyType::IsEmpty() const { return false; }

xsd__anySimpleType::xsd__anySimpleType() = default;

// Text values ---------------------------------------------------------------

xsd__string_::xsd__string_() = default;

xsd__string_::xsd__string_(const std::wstring& value) : __item(value) {}

// The creator passed here fixes the concrete type, so the copy is again an xsd__string_ although
// it is returned as the base type. The other value classes follow the same pattern.
xsd__anyType* xsd__string_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__string_);
}

std::wstring xsd__string_::ToString() const { return __item; }

// Converts on the way in, since this class keeps wide text; xsd__cstring_ keeps narrow text and
// converts in each ToString call.
void xsd__string_::SetUTF8(const std::string& text) { __item = TwUTF8Conv::Wide(text); }

xsd__cstring_::xsd__cstring_() = default;

xsd__cstring_::xsd__cstring_(const std::string& value) : __item(value) {}

xsd__anyType* xsd__cstring_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__cstring_);
}

std::wstring xsd__cstring_::ToString() const { return TwUTF8Conv::Wide(__item); }

xsd__dateTime_::xsd__dateTime_() = default;

xsd__anyType* xsd__dateTime_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__dateTime_);
}

// The moment is kept as text and only widened here; it is neither parsed nor checked.
std::wstring xsd__dateTime_::ToString() const { return TwUTF8Conv::Wide(__item); }

xsd__date_::xsd__date_() = default;

xsd__date_::xsd__date_(const std::string& value) : __item(value) {}

xsd__anyType* xsd__date_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__date_);
}

std::wstring xsd__date_::ToString() const { return TwUTF8Conv::Wide(__item); }

xsd__time_::xsd__time_() = default;

xsd__anyType* xsd__time_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__time_);
}

std::wstring xsd__time_::ToString() const { return TwUTF8Conv::Wide(__item); }

// Numbers and booleans -----------------------------------------------------

xsd__double_::xsd__double_() : __item(0) {}

xsd__double_::xsd__double_(double value) : __item(value) {}

xsd__anyType* xsd__double_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__double_);
}

std::wstring xsd__double_::ToString() const { return FormatNumber(__item); }

xsd__float_::xsd__float_() : __item(0) {}

xsd__float_::xsd__float_(float value) : __item(value) {}

xsd__anyType* xsd__float_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__float_);
}

std::wstring xsd__float_::ToString() const { return FormatNumber(__item); }

xsd__int_::xsd__int_() : __item(0) {}

xsd__int_::xsd__int_(int value) : __item(value) {}

xsd__anyType* xsd__int_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__int_);
}

std::wstring xsd__int_::ToString() const { return FormatNumber(__item); }

xsd__boolean_::xsd__boolean_() : __item(false) {}

xsd__boolean_::xsd__boolean_(bool value) : __item(value) {}

xsd__anyType* xsd__boolean_::Clone(struct soap* context) const
{
    return CloneValue(context, *this, &soap_new_xsd__boolean_);
}

// Gives "1" or "0", not "true" or "false", as the stream is never switched to boolean names.
std::wstring xsd__boolean_::ToString() const { return FormatNumber(__item); }

// xsd__base64Binary_ ---------------------------------------------------------

xsd__base64Binary_::xsd__base64Binary_() = default;

// Does not use CloneValue, because assigning the inner block would copy its pointer and leave two
// values sharing the same bytes.
xsd__anyType* xsd__base64Binary_::Clone(struct soap* context) const
{
    xsd__base64Binary_* copy = soap_new_xsd__base64Binary_(context);
    if (copy == nullptr)
        return nullptr;
    // The copy's bytes are its own, on the C heap, whoever owns the copy: its
    // inner block has no owning context, so its destructor frees them.
    copy->__item.soap = nullptr;
    // A source with no bytes, or with a size of zero or less, skips the allocation and gives a
    // copy without data.
    if (__item.__ptr != nullptr && __item.__size > 0) {
        copy->__item.__ptr = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(__item.__size)));
        if (copy->__item.__ptr == nullptr) {
            // A copy without its bytes would look like a valid empty value, so it is discarded and
            // the caller gets null.
            ardosoap::DeleteObject(context, copy);
            return nullptr;
        }
        std::memcpy(copy->__item.__ptr, __item.__ptr, static_cast<size_t>(__item.__size));
        // The size is set only after the bytes are in place, so it never promises data that is not
        // there.
        copy->__item.__size = __item.__size;
    }
    return copy;
}

// Replaces the bytes with a copy of the caller's; a negative length counts as 0 and leaves the
// value empty.
void xsd__base64Binary_::SetData(const unsigned char* bytes, int length)
{
    if (length < 0)
        length = 0;
    // Allocated and freed under the inner block's own context, the same one its destructor tests
    // before calling std::free.
    unsigned char* block = ardosoap::AllocBlock<unsigned char>(__item.soap, static_cast<size_t>(length));
    if (length > 0 && block == nullptr)
        return;  // out of memory: the value keeps what it held
    if (length > 0)
        std::memcpy(block, bytes, static_cast<size_t>(length));
    // The old block goes only after the new one is filled, so the caller may pass bytes that lie
    // inside the value's present block.
    ardosoap::FreeBlock(__item.soap, __item.__ptr);
    __item.__ptr = block;
    __item.__size = length;
}

// tws__empty ---------------------------------------------------------------

tws__empty::tws__empty() = default;

// There is no content to carry over, so a new object is already a full copy; null when none could
// be made.
xsd__anyType* tws__empty::Clone(struct soap* context) const { return soap_new_tws__empty(context); }

bool tws__empty::IsEmpty() const { return true; }
