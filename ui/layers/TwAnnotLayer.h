#pragma once

// The Inkleaf annotations of one spread: the shapes in drawing order (later
// ones on top), the selected ones in selection order, and the shapes the
// user deleted, which stay, and are stored, until DeleteAll. The spread's
// annotation holder owns the layer and is told of every change, so that the
// document saves it.
//
// Record: uint32 version (1), uint32 count and the shapes, uint32 count and
// the removed shapes.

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
    // Every shape, then the selection.
    virtual void Draw(TwDrawContext& context);
    virtual void DrawSelection(TwDrawContext& context);

    // The layer owns the shape from now on.
    void AddShape(std::unique_ptr<TwAnnotShape> shape);
    // Selecting tells no one: the selection is not stored.
    void SelectShape(TwAnnotShape* shape);
    void DeselectAll();
    // The selected shapes move to the removed ones.
    void DeleteSelected();
    // Destroys every shape, the removed ones too.
    void DeleteAll();
    // Destroys the shapes of authors other than the user (shapes without
    // author stay); the removed shapes are left alone.
    void DeleteOtherAuthorsShapes(int32_t userId);
    // Hands the shape back to the caller, who owns it then; null when it is
    // not in the layer.
    std::unique_ptr<TwAnnotShape> RemoveShape(TwAnnotShape* shape);
    void CollectShapes(std::vector<TwAnnotShape*>& shapes) const;
    void CollectRemovedShapes(std::vector<TwAnnotShape*>& shapes) const;
    std::vector<TwAnnotShape*> GetSelection() const { return fSelection; }
    // The topmost shape under the point, with the part hit; null for none.
    TwAnnotShape* HitTest(double x, double y, int32_t& part) const;

    // Tells the owner that the layer changed.
    void FlagChanged();

    // What the document held for the layer could not be read, or broke a
    // bound: the layer was left empty (set by the holder that loads it).
    bool WasDropped() const { return fDropped; }
    void SetDropped(bool dropped) { fDropped = dropped; }

private:
    std::vector<std::unique_ptr<TwAnnotShape>> fShapes;
    std::vector<TwAnnotShape*> fSelection;
    std::vector<std::unique_ptr<TwAnnotShape>> fRemovedShapes;
    ITwAnnotDataPersist* fOwner;
    bool fDropped = false;
};
