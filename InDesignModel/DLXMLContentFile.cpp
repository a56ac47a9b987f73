/*
 * Writes and reads the record of a content file, made up of its path, its state and the type and
 * id of its object. Deserialize ends in Resolve, which accepts a record with both type and id and
 * otherwise asks the server for the owner by the older single id.
 */
#include "DLXMLContentFile.h"

#include "ArdoModelCommands.h"
#include "ArdoRecords.h"
#include "ArdoServerCall.h"
#include "ArdoServerObjects.h"
#include "TwSerializer.h"

#include <string>

// The two zeros fill the places Deserialize reads as legacy id and reserved value. A record
// written with type or id 0 therefore fails to resolve when read back.
bool DLXMLContentFile::Serialize(TwSerializer& serializer)
{
    return serializer.WriteInt32(0) && serializer.WriteInt32(0) && serializer.WriteWString(fPath) &&
           serializer.WriteInt32(fState) && serializer.WriteInt32(fObjectType) && serializer.WriteInt32(fObjectId);
}

bool DLXMLContentFile::Deserialize(TwSerializer& serializer)
{
    int32_t legacyId = 0;
    int32_t reserved = 0;
    if (!serializer.ReadInt32(legacyId) || !serializer.ReadInt32(reserved) || !serializer.ReadWString(fPath) ||
        !serializer.ReadInt32(fState) || !serializer.ReadInt32(fObjectType) || !serializer.ReadInt32(fObjectId))
        return false;
    return Resolve(legacyId);
}

bool DLXMLContentFile::Resolve(int32_t legacyId)
{
    if (fObjectType != 0 && fObjectId != 0)
        return true;
    if (legacyId == 0)
        return false;
    // The object that owned the file under its single id: an entity, a
    // function object or a document.
    struct Line {
        int field1;
        int field3;
        int field5;
    };
    static constexpr Line kLines[] = {{0, 3, 10}, {2, 4, 14}, {2, 6, 16}};
    SCExecuteDynamicQuery query;
    // The three possible kinds of owner go into one query, so a single server call covers them.
    for (const Line& line : kLines) {
        SDQueryDefLine record;
        if (line.field1 != 0)
            record.SetIntField1(line.field1);
        record.SetObjectType(line.field3);
        record.SetIntField5(line.field5);
        record.SetIntField6(6);
        record.SetFirstParameter(std::to_wstring(legacyId));
        query.AddQueryLine(record);
    }
    ArdoServerCall call;
    if (!call.Execute(query, nullptr, true))
        return false;
    for (int i = 0; i < query.GetObjectCount(); ++i) {
        SoapData fields(0);
        if (!query.GetObject(i, fields))
            continue;
        // The first result that yields an object decides type and id; later ones are ignored.
        if (std::unique_ptr<SOBase> object = SOBase::Create(fields.GetArray())) {
            fObjectType = object->GetIntField(0);
            fObjectId = object->GetIntField(1);
            break;
        }
    }
    return true;
}
