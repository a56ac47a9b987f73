#pragma once

// ArdoModel's observer of a document's database (interface 0xC1A2D): tells
// the tag listeners of tagged page items that go away, and queues new
// frames for the deferred place processing. Stands aside while the model
// utilities' observers are suspended.

#include "IDatabaseObserver.h"

class DLDatabaseObserver final : public CDatabaseObserver {
public:
    explicit DLDatabaseObserver(IPMUnknown* boss) : CDatabaseObserver(boss) {}
    ~DLDatabaseObserver() override = default;

    void WillDelete(IDataBase* dataBase, UID uid, ClassID classId, int32_t value, bool flag) override;
    void Created(IDataBase* dataBase, UID uid, ClassID classId) override;
};
