#pragma once

// The editorial data of one page item, kept in the item's black-box store
// (key 0xC1A01; records under the older key 0xC1A00 are still read). Make
// one on the stack: it loads when constructed, setters mark it dirty when a
// value changes, and it writes itself back when destroyed if dirty and not
// removed. Records older than version 2 get a fresh UUID on load and are
// written back as version 7.

#include "TwOxChange.h"
#include "TwSerializable.h"
#include "UIDRef.h"

#include <array>
#include <cstdint>
#include <string>

class TwOxItemData : public TwSerializable {
public:
    explicit TwOxItemData(const UIDRef& pageItem);
    ~TwOxItemData() override;
    TwOxItemData(const TwOxItemData&) = delete;
    TwOxItemData& operator=(const TwOxItemData&) = delete;

    static constexpr int32_t kVersion = 7;

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    // Erases the item's entries (0xC1A01 and 0xC1A00); nothing is written
    // afterwards.
    void RemoveBlob();

    int32_t GetId() const { return fId; }
    int32_t GetType() const { return fType; }
    bool GetTemplate() const { return fTemplate; }
    int32_t GetBoxId() const { return fBoxId; }
    int32_t GetEiId() const { return fEiId; }
    bool GetEiAutomatic() const { return fEiAutomatic; }
    int32_t GetTagObjectType() const { return fTagObjectType; }
    int32_t GetTagObjectId() const { return fTagObjectId; }
    int32_t GetTagIndex() const { return fTagIndex; }
    const std::wstring& GetTagName() const { return fTagName; }
    bool GetHasPreview() const { return fHasPreview; }
    const std::wstring& GetPreviewName() const { return fPreviewName; }
    bool GetPreviewChanged() const { return fPreviewChanged; }
    int32_t GetBinaryId() const { return fBinaryId; }
    const std::wstring& GetUUID() const { return fUUID; }
    bool HasNoUUID() const { return fUUID.empty(); }
    int32_t GetEiType() const { return fEiType; }
    int32_t GetDocumentId() const { return fDocumentId; }
    int32_t GetAutotagId() const { return fAutotagId; }
    int32_t GetVirtualPathId() const { return fVirtualPathId; }
    const std::wstring& GetTagRegistration() const { return fTagRegistration; }
    bool GetReplaceTags() const { return fReplaceTags; }
    // Read only: the third of the record's four flags, and the number that
    // follows its second text (written by other programs).
    bool GetThirdFlag() const { return fReserved2; }
    int32_t GetSecondTextNumber() const { return fReservedInt6; }

    void SetId(int32_t value) { Change(fId, value); }
    void SetType(int32_t value) { Change(fType, value); }
    void SetTemplate(bool value) { Change(fTemplate, value); }
    void SetBoxId(int32_t value) { Change(fBoxId, value); }
    void SetEiId(int32_t value) { Change(fEiId, value); }
    void SetTagObjectType(int32_t value) { Change(fTagObjectType, value); }
    void SetTagObjectId(int32_t value) { Change(fTagObjectId, value); }
    void SetTagIndex(int32_t value) { Change(fTagIndex, value); }
    void SetTagName(const std::wstring& value) { Change(fTagName, value); }
    void SetHasPreview(bool value) { Change(fHasPreview, value); }
    void SetPreviewName(const std::wstring& value) { Change(fPreviewName, value); }
    void SetPreviewChanged(bool value) { Change(fPreviewChanged, value); }
    void SetBinaryId(int32_t value) { Change(fBinaryId, value); }
    void SetEiType(int32_t value) { Change(fEiType, value); }
    void SetDocumentId(int32_t value) { Change(fDocumentId, value); }
    void SetAutotagId(int32_t value) { Change(fAutotagId, value); }
    void SetVirtualPathId(int32_t value) { Change(fVirtualPathId, value); }
    void SetTagRegistration(const std::wstring& value) { Change(fTagRegistration, value); }
    void SetReplaceTags(bool value) { Change(fReplaceTags, value); }
    // Takes 16 bytes as the UUID (formatted as below); always dirty.
    void SetUUID(const std::array<uint8_t, 16>& bytes);

    // 36 characters: the bytes as lower-case hexadecimal, high nibble first,
    // with a hyphen after bytes 4, 6, 8 and 10.
    static std::wstring FormatUUID(const std::array<uint8_t, 16>& bytes);
    // A random version-4 UUID from the system's cryptographic source (its
    // failure raises the UUID library's entropy error).
    static std::array<uint8_t, 16> NewUUIDBytes();

private:
    template <class T>
    void Change(T& field, const T& value)
    {
        TwOxChange(field, value, fDirty);
    }

    UIDRef fItem;
    bool fDirty = false;
    bool fRemoved = false;

    int32_t fId = 0;
    int32_t fType = 0;
    bool fTemplate = false;
    bool fReserved1 = false;
    bool fReserved2 = false;
    bool fReserved3 = false;
    std::wstring fReservedText1;
    int32_t fReservedInt1 = 0;
    int32_t fBoxId = 0;
    int32_t fReservedInt2 = 0;
    int32_t fReservedInt3 = 0;
    int32_t fReservedInt4 = 0;
    int32_t fReservedInt5 = 0;
    std::wstring fReservedText2;
    int32_t fReservedInt6 = 0;
    int32_t fEiId = 0;
    bool fEiAutomatic = false;
    int32_t fTagObjectType = 0;
    int32_t fTagObjectId = 0;
    int32_t fTagIndex = 0;
    std::wstring fTagName;
    bool fHasPreview = false;
    std::wstring fPreviewName;
    bool fPreviewChanged = false;
    int32_t fBinaryId = 0;
    std::wstring fUUID;
    int32_t fEiType = 0;
    int32_t fDocumentId = 0;
    int32_t fAutotagId = 0;
    int32_t fVirtualPathId = 0;
    std::wstring fTagRegistration;
    bool fReplaceTags = false;
};
