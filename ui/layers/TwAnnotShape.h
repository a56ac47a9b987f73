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

class TwAnnotShape : public TwSerializable {
public:
    enum Kind : int32_t { kTextNote = 1, kStroke = 2, kSelection = 3 };
    using Colour = std::array<double, 4>;

    ~TwAnnotShape() override = default;

    bool Write(TwSerializer& serializer) override;
    bool Read(TwSerializer& serializer) override;

    // Drawing belongs to the layers' user interface; the stored shape draws
    // nothing of its own.
    virtual void Draw(TwDrawContext&) {}
    virtual void DrawSelection(TwDrawContext&) {}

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

    void SetX(double x);
    void SetY(double y);
    void SetColour(const Colour& colour);
    void SetLineWidth(double width);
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
