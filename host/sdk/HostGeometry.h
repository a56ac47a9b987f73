#pragma once

// The host's geometry values: points, rectangles and affine matrices, in
// points (1/72 inch). Y grows downwards, as on a page.
//
// A matrix maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty). Concatenating
// m1 with m2 (m1 * m2) gives the matrix that applies m1 first, then m2.

#include <cstdint>

class IPMStream;

using PMReal = double;

class PMPoint {
public:
    constexpr PMPoint() = default;
    constexpr PMPoint(PMReal x, PMReal y) : fX(x), fY(y) {}

    constexpr PMReal X() const { return fX; }
    constexpr PMReal Y() const { return fY; }
    void X(PMReal x) { fX = x; }
    void Y(PMReal y) { fY = y; }

    friend constexpr PMPoint operator+(PMPoint a, PMPoint b) { return {a.fX + b.fX, a.fY + b.fY}; }
    friend constexpr PMPoint operator-(PMPoint a, PMPoint b) { return {a.fX - b.fX, a.fY - b.fY}; }
    friend constexpr bool operator==(PMPoint, PMPoint) = default;

    void ReadWrite(IPMStream* stream);

private:
    PMReal fX = 0;
    PMReal fY = 0;
};

// Left, top, right, bottom. A rectangle whose right is left of its left (or
// bottom above top) is empty; the default rectangle is empty at the origin.
class PMRect {
public:
    constexpr PMRect() = default;
    constexpr PMRect(PMReal left, PMReal top, PMReal right, PMReal bottom)
        : fLeft(left), fTop(top), fRight(right), fBottom(bottom)
    {
    }
    constexpr PMRect(PMPoint topLeft, PMPoint bottomRight)
        : PMRect(topLeft.X(), topLeft.Y(), bottomRight.X(), bottomRight.Y())
    {
    }

    constexpr PMReal Left() const { return fLeft; }
    constexpr PMReal Top() const { return fTop; }
    constexpr PMReal Right() const { return fRight; }
    constexpr PMReal Bottom() const { return fBottom; }
    constexpr PMReal Width() const { return fRight - fLeft; }
    constexpr PMReal Height() const { return fBottom - fTop; }
    constexpr PMPoint LeftTop() const { return {fLeft, fTop}; }
    constexpr PMPoint RightBottom() const { return {fRight, fBottom}; }
    constexpr PMPoint GetCenter() const { return {(fLeft + fRight) / 2, (fTop + fBottom) / 2}; }
    constexpr bool IsEmpty() const { return fRight <= fLeft || fBottom <= fTop; }
    // True for a point inside or on the border.
    constexpr bool Contains(PMPoint p) const
    {
        return p.X() >= fLeft && p.X() <= fRight && p.Y() >= fTop && p.Y() <= fBottom;
    }
    // True when the two share an area or a border.
    constexpr bool Intersects(const PMRect& other) const
    {
        return other.fLeft <= fRight && other.fRight >= fLeft && other.fTop <= fBottom && other.fBottom >= fTop;
    }

    void Left(PMReal v) { fLeft = v; }
    void Top(PMReal v) { fTop = v; }
    void Right(PMReal v) { fRight = v; }
    void Bottom(PMReal v) { fBottom = v; }
    void MoveRel(PMReal dx, PMReal dy)
    {
        fLeft += dx;
        fRight += dx;
        fTop += dy;
        fBottom += dy;
    }
    // The smallest rectangle holding both (an empty rectangle adds nothing).
    PMRect Union(const PMRect& other) const;

    friend constexpr bool operator==(const PMRect&, const PMRect&) = default;

    void ReadWrite(IPMStream* stream);

private:
    PMReal fLeft = 0;
    PMReal fTop = 0;
    PMReal fRight = 0;
    PMReal fBottom = 0;
};

class PMMatrix {
public:
    constexpr PMMatrix() = default;
    constexpr PMMatrix(PMReal a, PMReal b, PMReal c, PMReal d, PMReal tx, PMReal ty)
        : fA(a), fB(b), fC(c), fD(d), fTx(tx), fTy(ty)
    {
    }

    constexpr PMReal A() const { return fA; }
    constexpr PMReal B() const { return fB; }
    constexpr PMReal C() const { return fC; }
    constexpr PMReal D() const { return fD; }
    constexpr PMReal Tx() const { return fTx; }
    constexpr PMReal Ty() const { return fTy; }
    constexpr PMPoint GetTranslation() const { return {fTx, fTy}; }
    bool IsIdentity() const { return *this == PMMatrix(); }

    // Applies the translation after the matrix.
    void Translate(PMReal dx, PMReal dy)
    {
        fTx += dx;
        fTy += dy;
    }
    // Scales the inner coordinates before the matrix applies.
    void PreScale(PMReal sx, PMReal sy);
    // Rotates (degrees, counter-clockwise on the page) after the matrix.
    void Rotate(PMReal degrees);
    // This matrix followed by `then`.
    PMMatrix Concat(const PMMatrix& then) const;
    // False (and the matrix unchanged) when it cannot be inverted.
    bool Invert();
    PMMatrix Inverse() const;
    // The rotation of the x axis, in degrees (-180, 180].
    PMReal GetRotationAngle() const;

    PMPoint Transform(PMPoint p) const { return {fA * p.X() + fC * p.Y() + fTx, fB * p.X() + fD * p.Y() + fTy}; }
    // The bounding box of the transformed rectangle.
    PMRect Transform(const PMRect& r) const;

    friend PMMatrix operator*(const PMMatrix& first, const PMMatrix& then) { return first.Concat(then); }
    friend constexpr bool operator==(const PMMatrix&, const PMMatrix&) = default;

    void ReadWrite(IPMStream* stream);

private:
    PMReal fA = 1;
    PMReal fB = 0;
    PMReal fC = 0;
    PMReal fD = 1;
    PMReal fTx = 0;
    PMReal fTy = 0;
};
