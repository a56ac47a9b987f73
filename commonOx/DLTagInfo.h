#pragma once

// The tag at a text selection, as ArdoModel's text selection suite fills it
// and the tool-information palette shows it.

#include <cstdint>
#include <string>

class DLTagInfo {
public:
    DLTagInfo() = default;
    DLTagInfo(const DLTagInfo&) = default;
    DLTagInfo& operator=(const DLTagInfo&) = default;
    virtual ~DLTagInfo() = default;

    // The element name of the tag.
    const std::wstring& GetName() const { return fName; }
    void SetName(const std::wstring& value) { fName = value; }
    // The text at the selection is tagged.
    bool HasTag() const { return fHasTag; }
    void SetHasTag(bool value) { fHasTag = value; }
    // The selection covers more than one tag.
    bool HasMultipleTags() const { return fHasMultipleTags; }
    void SetHasMultipleTags(bool value) { fHasMultipleTags = value; }
    // The tag's index within its object's content.
    int32_t GetIndex() const { return fIndex; }
    void SetIndex(int32_t value) { fIndex = value; }
    int32_t GetObjectType() const { return fObjectType; }
    void SetObjectType(int32_t value) { fObjectType = value; }
    int32_t GetObjectId() const { return fObjectId; }
    void SetObjectId(int32_t value) { fObjectId = value; }

    // The record as text.
    std::wstring Dump() const;

private:
    std::wstring fName;
    bool fHasTag = false;
    bool fHasMultipleTags = false;
    int32_t fIndex = 0;
    int32_t fObjectType = 0;
    int32_t fObjectId = 0;
};
