#pragma once

// A shape of a spread's autotag layer: a rectangle in spread coordinates
// with a colour, a document-wide shape id and the spread it was drawn on.
//
// Record: int32 kind, int32 version (1), int32 shape id, int32 second
// reserved, int32 owner spread, int32 first reserved, x, y, width, height,
// red, green, blue, opacity (doubles); region shapes add their own fields.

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
    // Drawing belongs to the layers' user interface.
    virtual void Draw(TwDrawContext&) {}
    virtual void DrawSelection(TwDrawContext&) {}
    // A copy with every field, the id and the selected state included.
    virtual std::unique_ptr<ArdoAutotagShape> Clone() const = 0;

    int32_t GetKind() const { return fKind; }
    double GetX() const { return fX; }
    double GetY() const { return fY; }
    double GetWidth() const { return fWidth; }
    double GetHeight() const { return fHeight; }
    // The rectangle with a positive width and height.
    void GetBounds(double& x, double& y, double& width, double& height) const;
    int32_t GetShapeId() const { return fShapeId; }
    int32_t GetOwnerSpread() const { return fOwnerSpread; }
    bool IsSelected() const { return fSelected; }

    void SetSelected(bool selected) { fSelected = selected; }
    void SetX(double x) { fX = x; }
    void SetY(double y) { fY = y; }
    void SetWidth(double width) { fWidth = width; }
    void SetHeight(double height) { fHeight = height; }
    void MoveTo(double x, double y)
    {
        fX = x;
        fY = y;
    }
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
