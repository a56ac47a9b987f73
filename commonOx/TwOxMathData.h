#pragma once

// The math-formula data of a page item, in the item's black-box store (key
// 0xC1A14; records under the older 0xC1A13 are still read): whether the item
// holds a formula, and the formula's source. Loads when constructed, writes
// back when destroyed if a value changed.

#include "TwSerializable.h"
#include "UIDRef.h"

#include <string>

class TwOxMathData : public TwSerializable {
public:
    explicit TwOxMathData(const UIDRef& pageItem);
    ~TwOxMathData() override;
    TwOxMathData(const TwOxMathData&) = delete;
    TwOxMathData& operator=(const TwOxMathData&) = delete;

    static constexpr int32_t kVersion = 1;

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    bool IsMath() const { return fIsMath; }
    const std::string& GetEquation() const { return fEquation; }
    void SetIsMath(bool value);
    void SetEquation(const std::string& value);

private:
    UIDRef fItem;
    bool fDirty = false;
    bool fIsMath = false;
    std::string fEquation;
};
