#pragma once

// The Inkleaf annotations of one spread: the shapes in drawing order, the
// selected ones, and a second list that only reading fills (kept and
// written back as read). The spread's annotation holder owns the layer and
// is told of every change, so that the document saves it.
//
// Record: int32 version (1), int32 count and the shapes, int32 count and
// the second shapes.

#include "TwAnnotShape.h"
#include "TwSerializable.h"

#include <cstdint>
#include <memory>
#include <vector>

class ITwAnnotDataPersist;
class TwDrawContext;

class TwAnnotLayer : public TwSerializable {
public:
    explicit TwAnnotLayer(ITwAnnotDataPersist* owner = nullptr) : fOwner(owner) {}
    ~TwAnnotLayer() override = default;
    TwAnnotLayer(const TwAnnotLayer&) = delete;
    TwAnnotLayer& operator=(const TwAnnotLayer&) = delete;

    bool Write(TwSerializer& serializer) override;
    // Appends what it reads; a failure part-way keeps the shapes read so far.
    bool Read(TwSerializer& serializer) override;
    virtual void Draw(TwDrawContext& context);
    virtual void DrawSelection(TwDrawContext& context);

    void AddShape(std::unique_ptr<TwAnnotShape> shape);
    void Clear();
    // Removes the shapes of authors other than the user (shapes without
    // author stay).
    void RemoveOtherAuthors(int32_t userId);
    void GetShapes(std::vector<TwAnnotShape*>& shapes) const;
    size_t GetSecondShapeCount() const { return fSecondShapes.size(); }

    // Tells the owner that the layer changed.
    void FlagChanged();

private:
    std::vector<std::unique_ptr<TwAnnotShape>> fShapes;
    std::vector<TwAnnotShape*> fSelection;
    std::vector<std::unique_ptr<TwAnnotShape>> fSecondShapes;
    ITwAnnotDataPersist* fOwner;
};
