#pragma once

// The tag of a box ("caja"), as ArdoModel's page-item selection suite fills
// it for the selected box and applies it to one.

#include <cstdint>
#include <string>

class DLTagCajaInfo {
public:
    DLTagCajaInfo() = default;
    DLTagCajaInfo(const DLTagCajaInfo&) = default;
    DLTagCajaInfo& operator=(const DLTagCajaInfo&) = default;
    virtual ~DLTagCajaInfo() = default;

    // The type code of the object the box is tagged with (6: an EI).
    int32_t GetObjectType() const { return fObjectType; }
    void SetObjectType(int32_t value) { fObjectType = value; }
    // That object's id; for an EI the panels store the id mapped through
    // the open page documents.
    int32_t GetObjectId() const { return fObjectId; }
    void SetObjectId(int32_t value) { fObjectId = value; }
    // The "nodeid" of the content node the box is tagged with.
    int32_t GetNodeId() const { return fNodeId; }
    void SetNodeId(int32_t value) { fNodeId = value; }
    // The element name of the tag.
    std::wstring GetName() const { return fName; }
    void SetName(const std::wstring& value) { fName = value; }

private:
    int32_t fObjectType = 0;
    int32_t fObjectId = 0;
    int32_t fNodeId = 0;
    std::wstring fName;
};
