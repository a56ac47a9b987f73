#pragma once

// The autotag layers of a document as a whole (IArdoAutotagDoc), and the
// side file ".xau" beside the document:
//
//   int32 file version (1), int32 last shape id handed out, int32 spread
//   count, then for each spread in the document's order its int32 UID and
//   its layer's record; the same for the master spreads.
//
// The UIDs mean something only in the document written from (or a copy).
// A file is outside input: reading stops with false at the first UID that
// is not a spread with autotag data, or at a record that does not read, and
// keeps what it read before.

#include "CPMUnknown.h"
#include "IArdoAutotagDoc.h"
#include "TwSerializer.h"

#include <cstdint>
#include <functional>
#include <string>

class ArdoAutotagLayer;
class UIDRef;

class ArdoAutotagFile {
public:
    virtual ~ArdoAutotagFile() = default;
    virtual bool WriteContent(TwSerializer& serializer) = 0;
    virtual bool ReadContent(TwSerializer& serializer) = 0;
    virtual std::wstring GetFilePath() = 0;

protected:
    bool WriteAt(const std::wstring& path);
    bool ReadAt(const std::wstring& path);

    int32_t fVersion = 1;
    int32_t fCounter = 0;
};

class ArdoAutotagDoc final : public CPMUnknown<IArdoAutotagDoc>, public ArdoAutotagFile {
public:
    // Reads the document's shape counter when the document keeps one.
    explicit ArdoAutotagDoc(IPMUnknown* boss);

    void DeselectAll() override;
    bool WriteFile() override { return WriteAt(GetFilePath()); }
    bool ReadFile() override { return ReadAt(GetFilePath()); }
    std::wstring GetFilePath() override;
    void DeleteSelected() override;
    void GetSelectedShapes(std::vector<ArdoAutotagShape*>& shapes) override;
    bool CanEdit() override { return true; }
    void InvalidateShape(ArdoAutotagShape* shape) override;
    int32_t NextShapeId() override;
    void ResetAutotagEi() override;
    void GetAllShapes(std::vector<ArdoAutotagShape*>& shapes) override;

    bool WriteContent(TwSerializer& serializer) override;
    bool ReadContent(TwSerializer& serializer) override;

    int32_t GetCounter() const { return fCounter; }

private:
    enum class Order { kSpreadsFirst, kMastersFirst };
    UIDRef GetDocument() const;
    // The layer of every spread and master spread that has one.
    void ForEachLayer(Order order, const std::function<void(ArdoAutotagLayer&)>& work) const;
};

// Tells the open autotag panel that no shape is selected; the panel sets it
// while it is open.
extern void (*gArdoAutotagSelectionCleared)();
