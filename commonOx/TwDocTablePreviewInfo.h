#pragma once

// The preview image of one table of a document, as kept in the document's
// data (TwOxDocData's preview table, keyed by the table's UID).

#include "TwSerializable.h"

#include <cstdint>
#include <string>

class TwDocTablePreviewInfo : public TwSerializable {
public:
    TwDocTablePreviewInfo() = default;
    TwDocTablePreviewInfo(int32_t tableId, const std::wstring& fileName, int32_t objectId, int32_t objectType)
        : fTableId(tableId), fFileName(fileName), fObjectId(objectId), fObjectType(objectType)
    {
    }
    TwDocTablePreviewInfo(const TwDocTablePreviewInfo&) = default;
    TwDocTablePreviewInfo& operator=(const TwDocTablePreviewInfo&) = default;
    ~TwDocTablePreviewInfo() override = default;

    // TableId, FileName, ObjectId, ObjectType.
    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    // The table's UID in the document.
    int32_t GetTableId() const { return fTableId; }
    // The preview image's file name ("table_<uuid>.png").
    const std::wstring& GetFileName() const { return fFileName; }
    // The object id and type of the tag of the text that holds the table.
    int32_t GetObjectId() const { return fObjectId; }
    int32_t GetObjectType() const { return fObjectType; }

private:
    int32_t fTableId = 0;
    std::wstring fFileName;
    int32_t fObjectId = 0;
    int32_t fObjectType = 0;
};
