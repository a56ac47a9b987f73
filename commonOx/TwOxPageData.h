#pragma once

// The editorial data of one page, kept in ArdoModel's page data (interface
// 0xC1A03): the server page id, its zero-based position as the server
// numbers it, its order and its EI. Loads when constructed, writes back when
// destroyed if a value changed and it was not removed.

#include "TwOxChange.h"
#include "TwSerializable.h"
#include "UIDRef.h"

#include <cstdint>

class TwOxPageData : public TwSerializable {
public:
    explicit TwOxPageData(const UIDRef& page);
    ~TwOxPageData() override;
    TwOxPageData(const TwOxPageData&) = delete;
    TwOxPageData& operator=(const TwOxPageData&) = delete;

    static constexpr int32_t kVersion = 2;

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    // Clears the page's data (the 8-byte blob {1, 0}); nothing is written
    // afterwards.
    void Remove();

    int32_t GetPageId() const { return fPageId; }
    int32_t GetIndex() const { return fIndex; }
    int32_t GetOrder() const { return fOrder; }
    int32_t GetEiId() const { return fEiId; }
    void SetPageId(int32_t value) { Change(fPageId, value); }
    void SetIndex(int32_t value) { Change(fIndex, value); }
    void SetOrder(int32_t value) { Change(fOrder, value); }
    void SetEiId(int32_t value) { Change(fEiId, value); }

private:
    void Change(int32_t& field, int32_t value) { TwOxChange(field, value, fDirty); }

    UIDRef fPage;
    bool fDirty = false;
    bool fRemoved = false;
    int32_t fPageId = 0;
    int32_t fIndex = 0;
    int32_t fOrder = 0;
    int32_t fEiId = 0;
    int32_t fReserved1 = 0;
    int32_t fReserved2 = 1;
};
