#pragma once

// A check-in message: the editorial server announced that a document was
// checked in ("nsdl:messageCheckin" on the notification connection). The
// model plug-in queues them; the user-interface plug-in takes them one at a
// time (IArdoCheckinMessage).

#include <cstdint>

class ArdoCheckinMessageData {
public:
    ArdoCheckinMessageData() = default;
    explicit ArdoCheckinMessageData(int32_t documentId) : fDocumentId(documentId) {}
    ArdoCheckinMessageData(const ArdoCheckinMessageData&) = default;
    ArdoCheckinMessageData& operator=(const ArdoCheckinMessageData&) = default;
    virtual ~ArdoCheckinMessageData() = default;

    // The server id of the checked-in document; 0 in an empty record.
    int32_t GetDocumentId() const { return fDocumentId; }
    void SetDocumentId(int32_t documentId) { fDocumentId = documentId; }

private:
    int32_t fDocumentId = 0;
};
