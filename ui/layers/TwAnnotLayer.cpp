/*
 * Holds a spread's annotations and passes news of their changes on. A shape comes in through Read
 * or AddShape, which set this layer as its back pointer, so that its setters reach FlagChanged
 * here and from there the owner. Being selected is recorded twice, as a flag in the shape and as a
 * raw pointer in fSelection, and the methods here keep the two in step. Since fSelection owns
 * nothing, a pointer must leave it before its shape is destroyed or handed out.
 */
#include "TwAnnotLayer.h"

#include "ITwAnnotDataPersist.h"
#include "TwLayerRecord.h"

#include <algorithm>

namespace {
constexpr int32_t kLayerVersion = 1;
}

bool TwAnnotLayer::Write(TwSerializer& s)
{
    return s.WriteInt32(kLayerVersion) && TwWriteShapeList(s, fShapes) && TwWriteShapeList(s, fRemovedShapes);
}

bool TwAnnotLayer::Read(TwSerializer& s)
{
    int32_t version = 0;
    if (!s.ReadInt32(version))
        return false;
    const bool first = TwReadShapeList(s, TwAnnotCreateShape, [this](std::unique_ptr<TwAnnotShape> shape) {
        shape->SetLayer(this);
        fShapes.push_back(std::move(shape));
        FlagChanged();
    });
    // The removed shapes follow the live ones in the record, so they can be read only once the
    // first list has come through to its end.
    return first && TwReadShapeList(s, TwAnnotCreateShape, [this](std::unique_ptr<TwAnnotShape> shape) {
        fRemovedShapes.push_back(std::move(shape));
    });
}

void TwAnnotLayer::Draw(TwDrawContext& context)
{
    for (const auto& shape : fShapes)
        shape->Draw(context);
    DrawSelection(context);
}

void TwAnnotLayer::DrawSelection(TwDrawContext& context)
{
    for (TwAnnotShape* shape : fSelection)
        shape->DrawSelection(context);
}

void TwAnnotLayer::AddShape(std::unique_ptr<TwAnnotShape> shape)
{
    shape->SetLayer(this);
    fShapes.push_back(std::move(shape));
    FlagChanged();
}

void TwAnnotLayer::SelectShape(TwAnnotShape* shape)
{
    shape->SetSelected(true);
    if (std::find(fSelection.begin(), fSelection.end(), shape) == fSelection.end())
        fSelection.push_back(shape);
}

void TwAnnotLayer::DeselectAll()
{
    for (const auto& shape : fShapes)
        shape->SetSelected(false);
    fSelection.clear();
}

void TwAnnotLayer::DeleteSelected()
{
    for (auto it = fShapes.begin(); it != fShapes.end();) {
        if ((*it)->IsSelected()) {
            (*it)->SetSelected(false);
            fRemovedShapes.push_back(std::move(*it));
            // erase already returns the next element, so the iterator is advanced only in the
            // other branch.
            it = fShapes.erase(it);
        } else {
            ++it;
        }
    }
    fSelection.clear();
    FlagChanged();
}

void TwAnnotLayer::DeleteAll()
{
    fSelection.clear();
    fShapes.clear();
    fRemovedShapes.clear();
    FlagChanged();
}

void TwAnnotLayer::DeleteOtherAuthorsShapes(int32_t userId)
{
    const auto other = [userId](const TwAnnotShape* shape) {
        return shape->GetCreatorId() != 0 && shape->GetCreatorId() != userId;
    };
    // The selection goes first: its test reads through the raw pointers, which would dangle once
    // fShapes had let the shapes go.
    std::erase_if(fSelection, other);
    std::erase_if(fShapes, [&other](const std::unique_ptr<TwAnnotShape>& shape) { return other(shape.get()); });
    FlagChanged();
}

std::unique_ptr<TwAnnotShape> TwAnnotLayer::RemoveShape(TwAnnotShape* shape)
{
    std::erase(fSelection, shape);
    // The shape is written to before the search, so the caller must pass a live, non-null one even
    // when it may not belong to this layer.
    shape->SetSelected(false);
    const auto it = std::find_if(fShapes.begin(), fShapes.end(), [shape](const auto& s) { return s.get() == shape; });
    if (it == fShapes.end())
        return nullptr;
    std::unique_ptr<TwAnnotShape> taken = std::move(*it);
    fShapes.erase(it);
    taken->SetLayer(nullptr);
    FlagChanged();
    return taken;
}

void TwAnnotLayer::CollectShapes(std::vector<TwAnnotShape*>& shapes) const
{
    for (const auto& shape : fShapes)
        shapes.push_back(shape.get());
}

void TwAnnotLayer::CollectRemovedShapes(std::vector<TwAnnotShape*>& shapes) const
{
    for (const auto& shape : fRemovedShapes)
        shapes.push_back(shape.get());
}

TwAnnotShape* TwAnnotLayer::HitTest(double x, double y, int32_t& part) const
{
    // Backwards, since the shape drawn last lies on top.
    for (auto it = fShapes.rbegin(); it != fShapes.rend(); ++it) {
        if ((*it)->HitTest(x, y, part))
            return it->get();
    }
    part = TwAnnotShape::kNothing;
    return nullptr;
}

void TwAnnotLayer::FlagChanged()
{
    if (fOwner != nullptr)
        fOwner->FlagChanged();
}
