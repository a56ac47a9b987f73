/*
 * Stores the editorial fields of a page item as one flat, versioned sequence of values. Read and
 * Write must go through the fields in the same order, because the calls pass values without names.
 * Read uses the stored version to decide which later fields to expect, while Write puts out the
 * newest layout. The constructor and destructor each open a serializer of their own, and the dirty
 * and removed flags decide whether anything is written at the end.
 */
#include "TwOxItemData.h"

#include "TwBlackBoxSerializer.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <algorithm>

TwOxItemData::TwOxItemData(const UIDRef& pageItem) : fItem(pageItem)
{
    TwItemBlackBoxSerializer serializer(fItem, false);
    // An item without a record keeps the default values and an empty UUID, and stays unchanged
    // unless a setter is called.
    if (serializer.HasData())
        Read(serializer);
}

TwOxItemData::~TwOxItemData()
{
    // The removed flag wins over the dirty one; otherwise a setter called on this object would
    // bring the erased record back.
    if (fRemoved || !fDirty)
        return;
    TwItemBlackBoxSerializer serializer(fItem, true);
    Write(serializer);
    fDirty = false;
}

void TwOxItemData::RemoveBlob()
{
    TwItemBlackBoxSerializer(fItem, false).Erase();
    fRemoved = true;
}

bool TwOxItemData::Read(TwSerializer& s)
{
    int32_t version = 0;
    // The chain stops at the first failed read: fields before it hold stored values, those after
    // it keep their defaults.
    if (!(s.ReadInt32(version) && s.ReadInt32(fId) && s.ReadInt32(fType) && s.ReadBool(fTemplate)
          && s.ReadBool(fReserved1) && s.ReadBool(fReserved2) && s.ReadBool(fReserved3)
          && s.ReadWString(fReservedText1) && s.ReadInt32(fReservedInt1) && s.ReadInt32(fBoxId)
          && s.ReadInt32(fReservedInt2) && s.ReadInt32(fReservedInt3) && s.ReadInt32(fReservedInt4)
          && s.ReadInt32(fReservedInt5) && s.ReadWString(fReservedText2) && s.ReadInt32(fReservedInt6)
          && s.ReadInt32(fEiId) && s.ReadBool(fEiAutomatic) && s.ReadInt32(fTagObjectType)
          && s.ReadInt32(fTagObjectId) && s.ReadInt32(fTagIndex) && s.ReadWString(fTagName)
          && s.ReadBool(fHasPreview) && s.ReadWString(fPreviewName) && s.ReadBool(fPreviewChanged)))
        return false;
    // Two stored numbers are read only to reach fBinaryId behind them; Write puts zeros in their
    // places.
    int32_t scratch = 0;
    if (!(s.ReadInt32(scratch) && s.ReadInt32(scratch) && s.ReadInt32(fBinaryId)))
        return false;
    // Such records have no UUID at this position. Marking the object dirty saves the new one;
    // otherwise each load would produce a different UUID.
    if (version < 2) {
        fUUID = FormatUUID(NewUUIDBytes());
        fDirty = true;
    } else if (!s.ReadWString(fUUID)) {
        return false;
    }
    if (!s.ReadInt32(fEiType))
        return false;
    // From here on fields depend on the version: a version 4 record supplies the document and
    // autotag ids, and leaves the virtual path, registration and replace flag at their defaults.
    if (version >= 3 && !s.ReadInt32(fDocumentId))
        return false;
    if (version >= 4 && !s.ReadInt32(fAutotagId))
        return false;
    if (version >= 5 && !(s.ReadInt32(fVirtualPathId) && s.ReadWString(fTagRegistration)))
        return false;
    if (version >= 6 && !s.ReadBool(fReplaceTags))
        return false;
    return true;
}

bool TwOxItemData::Write(TwSerializer& s)
{
    // A new field belongs at the end, with a higher kVersion and a matching version test in Read,
    // so that older records still load.
    return s.WriteInt32(kVersion) && s.WriteInt32(fId) && s.WriteInt32(fType) && s.WriteBool(fTemplate)
           && s.WriteBool(fReserved1) && s.WriteBool(fReserved2) && s.WriteBool(fReserved3)
           && s.WriteWString(fReservedText1) && s.WriteInt32(fReservedInt1) && s.WriteInt32(fBoxId)
           && s.WriteInt32(fReservedInt2) && s.WriteInt32(fReservedInt3) && s.WriteInt32(fReservedInt4)
           && s.WriteInt32(fReservedInt5) && s.WriteWString(fReservedText2) && s.WriteInt32(fReservedInt6)
           && s.WriteInt32(fEiId) && s.WriteBool(fEiAutomatic) && s.WriteInt32(fTagObjectType)
           && s.WriteInt32(fTagObjectId) && s.WriteInt32(fTagIndex) && s.WriteWString(fTagName)
           && s.WriteBool(fHasPreview) && s.WriteWString(fPreviewName) && s.WriteBool(fPreviewChanged)
           && s.WriteInt32(0) && s.WriteInt32(0) && s.WriteInt32(fBinaryId) && s.WriteWString(fUUID)
           && s.WriteInt32(fEiType) && s.WriteInt32(fDocumentId) && s.WriteInt32(fAutotagId)
           && s.WriteInt32(fVirtualPathId) && s.WriteWString(fTagRegistration) && s.WriteBool(fReplaceTags);
}

void TwOxItemData::SetUUID(const std::array<uint8_t, 16>& bytes)
{
    fUUID = FormatUUID(bytes);
    fDirty = true;
}

std::wstring TwOxItemData::FormatUUID(const std::array<uint8_t, 16>& bytes)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    // 32 digits and 4 hyphens.
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The byte 0xA7 becomes "a" and then "7".
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
        // The index counts from zero, so 3 means after the fourth byte; the groups come out as
        // 8-4-4-4-12 digits.
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text.push_back(L'-');
    }
    return text;
}

std::array<uint8_t, 16> TwOxItemData::NewUUIDBytes()
{
    // Boost's generator reads the system's cryptographic source and sets the
    // version (4) and variant (binary 10) bits.
    const boost::uuids::uuid uuid = boost::uuids::random_generator()();
    std::array<uint8_t, 16> bytes{};
    std::copy(uuid.begin(), uuid.end(), bytes.begin());
    return bytes;
}
