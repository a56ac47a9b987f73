#pragma once

// The select tracker of a layer: a click selects the shape under it (shift
// toggles it), a drag from nothing draws a marquee that selects every shape
// it meets, a drag inside the selection moves it and a drag on a handle
// resizes. While moved or resized the shapes are out of the layer and only
// the sprite draws them (in pasteboard coordinates); the commit puts them
// back, and an abort puts them back where they were.
//
// Policy: the layer's differences (who may edit, what a change writes, who
// shows the selection, the marquee's class).

#include "TwAnnotShape.h"
#include "TwLayerTracker.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

template <class Traits, class Policy>
class TwLayerSelectTracker final : public TwLayerTracker<Traits> {
public:
    using Base = TwLayerTracker<Traits>;
    using Layer = typename Traits::Layer;
    using Shape = typename Traits::Shape;
    using Marquee = typename Policy::Marquee;

    explicit TwLayerSelectTracker(IPMUnknown* boss) : Base(boss) {}
    ~TwLayerSelectTracker() override { PutBack(true); }

    void AbortTracking(IEvent* event) override
    {
        Base::AbortTracking(event);
        PutBack(true);
    }

protected:
    void TrackTo(const PMPoint& start, const PMPoint& current) override
    {
        Layer* layer = this->GetLayer();
        if (layer == nullptr) {
            fLastPoint = current;
            return;
        }
        if (fFirstStep)
            FirstStep(*layer, start, current);
        else if (fMarquee)
            SetMarquee(start, current);
        else if (this->IsDragged())
            Drag(*layer, start, current);
        fLastPoint = current;
    }

    void FinishTrack(const PMPoint&, const PMPoint&) override
    {
        if (!fMarquee && this->IsDragged())
            for (Shape* shape : fSelection)
                Policy::Touch(*shape);
        if (fMarquee) {
            const PMPoint inner = this->ToInner(PMPoint(fMarquee->GetX(), fMarquee->GetY()));
            fMarquee->MoveTo(inner.X(), inner.Y());
        } else if (fTakenOut) {
            for (Shape* shape : fSelection) {
                const PMPoint inner = this->ToInner(PMPoint(shape->GetX(), shape->GetY()));
                shape->MoveTo(inner.X(), inner.Y());
            }
        }
    }

    bool MayContinue() override { return fAllEditable; }

    void Commit() override
    {
        Layer* layer = this->GetLayer();
        if (layer == nullptr)
            return;
        this->ClearSpreadSelection(this->fSpread);
        if (fMarquee) {
            const PMRect band = Traits::BoundsRect(*fMarquee);
            std::vector<Shape*> shapes;
            layer->CollectShapes(shapes);
            for (Shape* shape : shapes) {
                if (Traits::BoundsRect(*shape).Intersects(band)) {
                    layer->SelectShape(shape);
                    this->InvalidateShapeRect(*shape);
                }
            }
            Policy::ShowSelection(layer);
            return;
        }
        if (fTakenOut) {
            for (auto& shape : fOut) {
                shape->Normalise();
                layer->AddShape(std::move(shape));
            }
            fOut.clear();
            fTakenOut = false;
            Policy::Changed(*layer);
            this->MarkModified();
        } else if (!this->fShift) {
            fSelection.clear();
            if (fHit != nullptr)
                fSelection.push_back(fHit);
        }
        for (Shape* shape : fSelection) {
            layer->SelectShape(shape);
            this->InvalidateShapeRect(*shape);
        }
        Policy::ShowSelection(layer);
    }

    std::vector<Shape*> GetFeedbackShapes() override
    {
        if (fMarquee)
            return {fMarquee.get()};
        return fSelection;
    }

    void UpdateCursor() override
    {
        // The cursor of each handle: top-middle and bottom-middle, corners
        // of one diagonal, sides, corners of the other.
        static constexpr int32_t kCursors[] = {280, 277, 279, 278, 278, 279, 277, 280};
        if (fPart >= TwAnnotShape::kTopLeft && fPart <= TwAnnotShape::kBottomRight)
            this->ChangeModalCursor(CursorSpec{TwTrackRules::Cursor(kCursors[fPart - TwAnnotShape::kTopLeft],
                                                                    this->GetAlternateCursorState() != 0)});
        else
            Base::UpdateCursor();
    }

private:
    void FirstStep(Layer& layer, const PMPoint& start, const PMPoint& current)
    {
        fFirstStep = false;
        fTakenOut = false;
        fAllEditable = false;
        fSelection = Traits::Selection(layer);
        const PMPoint inner = this->ToInner(start);
        int32_t part = TwAnnotShape::kNothing;
        fHit = layer.HitTest(inner.X(), inner.Y(), part);
        if (fHit == nullptr) {
            fPart = TwAnnotShape::kNothing;
            fSelection.clear();
            SetMarquee(start, current);
            fAllEditable = true;
            return;
        }
        fPart = part;
        const bool selected = std::find(fSelection.begin(), fSelection.end(), fHit) != fSelection.end();
        if (this->fShift || IsShiftKeyPressed()) {
            if (selected) {
                std::erase(fSelection, fHit);
                return;
            }
            fSelection.push_back(fHit);
        } else if (!selected) {
            fSelection = {fHit};
        }
        fAllEditable = std::all_of(fSelection.begin(), fSelection.end(), [](Shape* s) { return Policy::CanEdit(*s); });
        if (!fAllEditable)
            return;
        fPlaces.clear();
        for (Shape* shape : fSelection) {
            const PMRect bounds = Traits::BoundsRect(*shape);
            fPlaces[shape] = TwAnnotPlaceData{{bounds.Left(), bounds.Top(), bounds.Width(), bounds.Height()},
                                              shape->GetX(),
                                              shape->GetY()};
        }
    }

    void SetMarquee(const PMPoint& start, const PMPoint& current)
    {
        const PMRect band = TwTrackRules::RubberBand(start, current);
        if (!fMarquee) {
            fMarquee = std::make_unique<Marquee>(band.Left(), band.Top(), band.Width(), band.Height());
            return;
        }
        fMarquee->SetX(band.Left());
        fMarquee->SetY(band.Top());
        fMarquee->SetWidth(band.Width());
        fMarquee->SetHeight(band.Height());
    }

    void Drag(Layer& layer, const PMPoint& start, const PMPoint& current)
    {
        if (!fTakenOut) {
            const bool handle = fPart >= TwAnnotShape::kTopLeft && fPart <= TwAnnotShape::kBottomRight;
            if (fSelection.size() >= 2 && handle && fHit != nullptr)
                fSelection = {fHit};
            for (Shape* shape : fSelection) {
                this->InvalidateShapeRect(*shape);
                if (auto owned = layer.RemoveShape(shape))
                    fOut.push_back(std::move(owned));
                const PMPoint at = PlacedAt(shape);
                shape->MoveTo(at.X(), at.Y());
            }
            fTakenOut = true;
            Policy::Changed(layer);
        }
        const PMPoint delta = current - start;
        for (Shape* shape : fSelection) {
            const PMPoint at = PlacedAt(shape);
            if (fPart == TwAnnotShape::kBody) {
                shape->MoveTo(at.X() + delta.X(), at.Y() + delta.Y());
            } else {
                TwAnnotPlaceData place = fPlaces[shape];
                place.x = at.X();
                place.y = at.Y();
                shape->Resize(delta.X(), delta.Y(), fPart, place);
            }
        }
    }

    // The shape's recorded position, in pasteboard coordinates.
    PMPoint PlacedAt(Shape* shape)
    {
        const TwAnnotPlaceData& place = fPlaces[shape];
        return this->ToPasteboard(PMPoint(place.x, place.y));
    }

    // Shapes still out of the layer (a track broken off) go back where they
    // were when the drag began.
    void PutBack(bool restore)
    {
        if (fOut.empty())
            return;
        Layer* layer = this->GetLayer();
        for (auto& shape : fOut) {
            if (restore && fPlaces.count(shape.get()) != 0) {
                const TwAnnotPlaceData& place = fPlaces[shape.get()];
                shape->MoveTo(place.x, place.y);
                if (fPart >= TwAnnotShape::kTopLeft && fPart <= TwAnnotShape::kBottomRight)
                    shape->Resize(0, 0, TwAnnotShape::kBottomRight, place);
            }
            if (layer != nullptr) {
                Shape* raw = shape.get();
                layer->AddShape(std::move(shape));
                layer->SelectShape(raw);
            }
        }
        fOut.clear();
        fTakenOut = false;
        if (layer != nullptr) {
            Policy::Changed(*layer);
            this->MarkModified();
        }
    }

    PMPoint fLastPoint;
    std::map<Shape*, TwAnnotPlaceData> fPlaces;
    std::vector<Shape*> fSelection;
    std::vector<std::unique_ptr<Shape>> fOut;
    bool fTakenOut = false;
    bool fAllEditable = false;
    std::unique_ptr<Marquee> fMarquee;
    bool fFirstStep = true;
    Shape* fHit = nullptr;
    int32_t fPart = TwAnnotShape::kNothing;
};
