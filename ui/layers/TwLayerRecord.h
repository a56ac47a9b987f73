#pragma once

// Reading the shape lists of the layer records: an int32 count, then each
// shape's record, which begins with its int32 kind. The count and the kinds
// come from document data and are not trusted: a negative count, a count
// beyond the data or a kind no shape class knows (whose record length is
// then unknown) fails the read; the shapes read before stay.

#include "TwSerializer.h"

#include <cstdint>
#include <memory>
#include <vector>

template <class Shape>
bool TwWriteShapeList(TwSerializer& s, const std::vector<std::unique_ptr<Shape>>& shapes)
{
    if (!s.WriteInt32(static_cast<int32_t>(shapes.size())))
        return false;
    for (const auto& shape : shapes) {
        if (!shape->Write(s))
            return false;
    }
    return true;
}

// `create` (kind) → a new empty shape or null; `add` (shape) takes a shape
// that read well.
template <class Create, class Add>
bool TwReadShapeList(TwSerializer& s, Create create, Add add)
{
    int32_t count = 0;
    if (!s.ReadInt32(count) || count < 0)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0;
        if (!s.ReadInt32(kind))
            return false;
        s.UnreadInt32();  // the shape reads its kind itself
        auto shape = create(kind);
        if (!shape || !shape->Read(s))
            return false;
        add(std::move(shape));
    }
    return true;
}
