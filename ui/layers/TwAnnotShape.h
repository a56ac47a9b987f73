#pragma once

// An annotation on a spread of the Inkleaf layer: a text note or a freehand
// stroke. A shape knows its position, colour, line width, author and times,
// and the layer that holds it, which it tells of every change so that the
// spread's data is saved with the document.
//
// Stored record (the header every shape writes; the kinds add their own
// data behind it):
//   int32 kind, uint32 header version (2), uint32 reserved A, uint32 spread
//   id, uint32 reserved B, int32 author id, wide author name, created and
//   modified (int64; uint32 in header version 1), x, y, colour r, g, b, a,
//   line width (doubles), wide local password.

#include "TwSerializable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TwAnnotLayer;
class TwDrawContext;

struct TwAnnotRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Where a shape was when a drag began: its bounds and its position.
struct TwAnnotPlaceData {
    TwAnnotRect bounds;
    double x = 0;
    double y = 0;
};

class TwAnnotShape : public TwSerializable {
public:
    enum Kind : int32_t { kTextNote = 1, kStroke = 2, kSelection = 3 };
    // What a point hits: nothing, one of the eight handles (top-left,
    // top-middle, top-right, middle-left, middle-right, bottom-left,
    // bottom-middle, bottom-right) or the body.
    enum Part : int32_t {
        kNothing = 0,
        kTopLeft,
        kTopMiddle,
        kTopRight,
        kMiddleLeft,
        kMiddleRight,
        kBottomLeft,
        kBottomMiddle,
        kBottomRight,
        kBody
    };
    using Colour = std::array<double, 4>;

    ~TwAnnotShape() override = default;

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    virtual void Draw(TwDrawContext&) {}
    // A blue frame around the bounds.
    virtual void DrawSelection(TwDrawContext& context);
    // The shape under (x, y) and which part of it; the base is never hit.
    virtual bool HitTest(double x, double y, int32_t& part);
    virtual void Normalise() {}
    // The bounds grown by the line width, at least 6.
    virtual void GetStrokeBounds(double& x, double& y, double& width, double& height);
    virtual void GetBounds(double& x, double& y, double& width, double& height);
    virtual void MoveBy(double, double) {}
    virtual void MoveTo(double x, double y);
    virtual void Resize(double dx, double dy, int32_t part, const TwAnnotPlaceData& placement);
    virtual void SetLineWidth(double width);
    // Within the bounds of what a document may hold (TwLayerBounds): a
    // record read that is not fails.
    virtual bool IsSound() const;

    // Whether the current user may change the shape: its author, by server
    // user id, or in local mode the local user logged in under its author
    // name with its password.
    static bool CanEdit(const TwAnnotShape& shape);

    int32_t GetKind() const { return fKind; }
    double GetX() const { return fX; }
    double GetY() const { return fY; }
    const Colour& GetColour() const { return fColour; }
    double GetLineWidth() const { return fLineWidth; }
    int32_t GetCreatorId() const { return fAuthorId; }
    const std::wstring& GetAuthorName() const { return fAuthorName; }
    int64_t GetCreated() const { return fCreated; }
    int64_t GetModified() const { return fModified; }
    uint32_t GetSpreadUID() const { return fSpreadId; }
    bool IsSelected() const { return fSelected; }
    TwAnnotLayer* GetLayer() const { return fLayer; }
    const std::wstring& GetLocalPassword() const { return fLocalPassword; }

    void SetX(double x);
    void SetY(double y);
    void SetColour(const Colour& colour);
    void SetColour(double red, double green, double blue, double alpha) { SetColour(Colour{red, green, blue, alpha}); }
    void SetSpreadUID(uint32_t uid);
    void SetAuthor(int32_t id, const std::wstring& name, const std::wstring& localPassword);
    // Modified becomes now; a shape never stamped takes it as created too.
    void Touch();
    void SetSelected(bool selected) { fSelected = selected; }
    // No notification.
    void SetLayer(TwAnnotLayer* layer) { fLayer = layer; }

protected:
    TwAnnotShape(Kind kind, double x, double y) : fKind(kind), fX(x), fY(y) {}
    // Tells the layer, when the shape has one.
    void Changed();

private:
    int32_t fKind;
    double fX;
    double fY;
    bool fSelected = false;
    Colour fColour{0, 0, 0, 1};
    double fLineWidth = 0;
    uint32_t fReservedA = 0;
    uint32_t fSpreadId = 0;
    uint32_t fReservedB = 0;
    int32_t fAuthorId = 0;
    int64_t fCreated = 0;
    int64_t fModified = 0;
    std::wstring fAuthorName;
    std::wstring fLocalPassword;
    TwAnnotLayer* fLayer = nullptr;
};

// A new empty shape of the stored kind (1 text note, 2 stroke); null for
// any other kind.
std::unique_ptr<TwAnnotShape> TwAnnotCreateShape(int32_t kind);

// Reads one stored shape, its kind taken from the record; null (the kind
// consumed) for a kind that is neither a note nor a stroke. The shape is
// returned whether or not the rest of its record read well.
std::unique_ptr<TwAnnotShape> ReadShape(TwSerializer& serializer);

// The rubber band of the selection tracker (kind 3): a raw rectangle that is
// never stored and never hit.
class TwAnnotSelectShape : public TwAnnotShape {
public:
    TwAnnotSelectShape(double x, double y, double width, double height)
        : TwAnnotShape(kSelection, x, y), fWidth(width), fHeight(height)
    {
    }
    void SetWidth(double width) { fWidth = width; }
    void SetHeight(double height) { fHeight = height; }
    void Draw(TwDrawContext& context) override;
    void GetBounds(double& x, double& y, double& width, double& height) override;
    void GetStrokeBounds(double& x, double& y, double& width, double& height) override;

private:
    double fWidth;
    double fHeight;
};
