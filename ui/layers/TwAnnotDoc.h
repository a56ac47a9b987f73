#pragma once

// The annotation file of a document: beside it, its name with ".xal" for
// its extension.
//
//   uint32 file version (1), uint32 spread count, then for each spread in
//   the document's order its uint32 UID and its layer's record.
//
// The UIDs mean something only in the document written from (or a copy).
// A file is outside input: reading stops at the first UID that is not a
// spread with annotations, or at a record that does not read, and keeps
// what it read before.

#include "CPMUnknown.h"
#include "ITwAnnotDoc.h"
#include "TwSerializer.h"

#include <cstdint>
#include <functional>
#include <string>

class TwAnnotLayer;
class UIDRef;

class TwAnnotFile {
public:
    virtual ~TwAnnotFile() = default;
    bool Write();
    bool Read();
    uint32_t GetVersion() const { return fVersion; }

    virtual bool WriteContent(TwSerializer& serializer) = 0;
    virtual bool ReadContent(TwSerializer& serializer) = 0;
    virtual std::wstring FilePath() = 0;

private:
    uint32_t fVersion = 1;
};

class TwAnnotDoc final : public CPMUnknown<ITwAnnotDoc>, public TwAnnotFile {
public:
    explicit TwAnnotDoc(IPMUnknown* boss) : CPMUnknown<ITwAnnotDoc>(boss) {}

    void DeselectAll() override;
    bool WriteFile() override { return Write(); }
    bool ReadFile() override { return Read(); }
    void GetFilePath(std::wstring& path) override { path = FilePath(); }
    void DeleteSelected() override;
    void CollectShapes(std::vector<TwAnnotShape*>& shapes) override;
    void CollectRemovedShapes(std::vector<TwAnnotShape*>& shapes) override;
    void GetSelection(std::vector<TwAnnotShape*>& shapes) override;
    bool CanEditSelection() override;
    void InvalidateShape(TwAnnotShape* shape) override;
    void DeleteAll() override;

    bool WriteContent(TwSerializer& serializer) override;
    bool ReadContent(TwSerializer& serializer) override;
    std::wstring FilePath() override;

private:
    UIDRef GetDocument() const;
    // The layer of every spread that has one, in the document's order.
    void ForEachLayer(const std::function<void(TwAnnotLayer&)>& work) const;
};

// Redraws the area of the front layout view where the rectangle (x, y,
// width, height) of the shown spread lies, grown by one at its right and
// bottom; nothing without a front layout view or spread.
void TwInvalidateFrontSpreadRect(double x, double y, double width, double height);

// Tells the open annotation panel that nothing is selected; the panel sets
// it while it is open.
extern void (*gTwAnnotSelectionCleared)();
