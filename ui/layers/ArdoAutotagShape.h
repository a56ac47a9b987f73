#pragma once

// A shape of a spread's autotag layer: a rectangle in spread coordinates
// with a colour, a document-wide shape id and the spread it was drawn on.
//
// Record: int32 kind, int32 version (1), int32 shape id, int32 second
// reserved, int32 owner spread, int32 first reserved, x, y, width, height,
// red, green, blue, opacity (doubles); region shapes add their own fields.
// Width and height are negative while a shape drawn leftwards or upwards
// is being drawn, until Normalise.

#include "TwAnnotShape.h"
#include "TwSerializable.h"

#include <cstdint>
#include <memory>

class TwDrawContext;

class ArdoAutotagShape : public TwSerializable {
public:
    enum Kind : int32_t { kRegion = 1, kSelection = 2 };

    ~ArdoAutotagShape() override = default;

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;
    virtual void Draw(TwDrawContext&) {}
    virtual void DrawSelection(TwDrawContext&) {}
    // What the point hits (a TwAnnotShape::Part); the base is never hit.
    virtual bool HitTest(double x, double y, int32_t& handle);
    // A negative width or height made positive, the position moved by it.
    virtual void Normalise();
    // The bounds grown by 3 on each side.
    virtual void GetStrokeBounds(double& x, double& y, double& width, double& height) const;
    // The rectangle with a positive width and height, the shape unchanged.
    virtual void GetBounds(double& x, double& y, double& width, double& height) const;
    virtual void MoveBy(double, double) {}
    virtual void MoveTo(double x, double y)
    {
        fX = x;
        fY = y;
    }
    // A drag of (dx, dy) on one of the eight handles, from where the drag
    // began; the body is moved with MoveTo.
    virtual void Resize(double dx, double dy, int32_t handle, const TwAnnotPlaceData& placement);
    // A copy with every field, the id and the selected state included.
    virtual std::unique_ptr<ArdoAutotagShape> Clone() const = 0;
    // Within the bounds of what a document may hold (TwLayerBounds):
    // a record read that is not fails.
    virtual bool IsSound() const;

    int32_t GetKind() const { return fKind; }
    double GetX() const { return fX; }
    double GetY() const { return fY; }
    double GetWidth() const { return fWidth; }
    double GetHeight() const { return fHeight; }
    int32_t GetShapeId() const { return fShapeId; }
    int32_t GetOwnerSpread() const { return fOwnerSpread; }
    double GetRed() const { return fRed; }
    double GetGreen() const { return fGreen; }
    double GetBlue() const { return fBlue; }
    double GetOpacity() const { return fOpacity; }
    bool IsSelected() const { return fSelected; }

    void SetSelected(bool selected) { fSelected = selected; }
    void SetX(double x) { fX = x; }
    void SetY(double y) { fY = y; }
    void SetWidth(double width) { fWidth = width; }
    void SetHeight(double height) { fHeight = height; }
    void SetColour(double red, double green, double blue, double opacity);
    void SetShapeId(int32_t id) { fShapeId = id; }
    void SetOwnerSpread(int32_t spread) { fOwnerSpread = spread; }

protected:
    ArdoAutotagShape(Kind kind, double x, double y, double width, double height)
        : fKind(kind), fX(x), fY(y), fWidth(width), fHeight(height)
    {
    }
    ArdoAutotagShape(const ArdoAutotagShape&) = default;

private:
    int32_t fKind;
    double fX;
    double fY;
    double fWidth;
    double fHeight;
    bool fSelected = false;
    double fRed = 0;
    double fGreen = 0;
    double fBlue = 0;
    double fOpacity = 1.0;
    int32_t fShapeId = 0;
    int32_t fOwnerSpread = 0;
    int32_t fReserved1 = 0;
    int32_t fReserved2 = 0;
};

// A new empty shape of the stored kind (1 region); null for any other.
std::unique_ptr<ArdoAutotagShape> ArdoAutotagCreateShape(int32_t kind);
