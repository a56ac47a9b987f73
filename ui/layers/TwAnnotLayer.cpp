#include "TwAnnotLayer.h"

#include "ITwAnnotDataPersist.h"
#include "TwLayerRecord.h"

#include <algorithm>

namespace {
constexpr int32_t kLayerVersion = 1;
}

bool TwAnnotLayer::Write(TwSerializer& s)
{
    return s.WriteInt32(kLayerVersion) && TwWriteShapeList(s, fShapes) && TwWriteShapeList(s, fSecondShapes);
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
    return first && TwReadShapeList(s, TwAnnotCreateShape, [this](std::unique_ptr<TwAnnotShape> shape) {
        fSecondShapes.push_back(std::move(shape));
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

void TwAnnotLayer::Clear()
{
    fSelection.clear();
    fShapes.clear();
    fSecondShapes.clear();
    FlagChanged();
}

void TwAnnotLayer::RemoveOtherAuthors(int32_t userId)
{
    const auto other = [userId](const TwAnnotShape* shape) {
        return shape->GetCreatorId() != 0 && shape->GetCreatorId() != userId;
    };
    std::erase_if(fSelection, other);
    std::erase_if(fShapes, [&other](const std::unique_ptr<TwAnnotShape>& shape) { return other(shape.get()); });
    FlagChanged();
}

void TwAnnotLayer::GetShapes(std::vector<TwAnnotShape*>& shapes) const
{
    for (const auto& shape : fShapes)
        shapes.push_back(shape.get());
}

void TwAnnotLayer::FlagChanged()
{
    if (fOwner != nullptr)
        fOwner->FlagChanged();
}
