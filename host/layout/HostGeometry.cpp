/*
 * Does the plane arithmetic for the layout code and streams points, rectangles and matrices in a
 * fixed field order. Matrices act on row vectors, so a point is multiplied from the left and
 * a.Concat(b) applies a first, then b. Walking up a page item's parents relies on that order.
 */
#include "HostGeometry.h"

#include "IPMStream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void PMPoint::ReadWrite(IPMStream* stream)
{
    stream->XferReal(fX);
    stream->XferReal(fY);
}

PMRect PMRect::Union(const PMRect& other) const
{
    // An empty rectangle adds nothing, not even its position.
    if (other.IsEmpty())
        return *this;
    if (IsEmpty())
        return other;
    return {std::min(fLeft, other.fLeft), std::min(fTop, other.fTop), std::max(fRight, other.fRight),
            std::max(fBottom, other.fBottom)};
}

void PMRect::ReadWrite(IPMStream* stream)
{
    stream->XferReal(fLeft);
    stream->XferReal(fTop);
    stream->XferReal(fRight);
    stream->XferReal(fBottom);
}

void PMMatrix::PreScale(PMReal sx, PMReal sy)
{
    // Scales the first two rows, so it acts before the existing matrix and leaves the translation
    // alone.
    fA *= sx;
    fB *= sx;
    fC *= sy;
    fD *= sy;
}

void PMMatrix::Rotate(PMReal degrees)
{
    // Counter-clockwise as seen on the page, where y grows downwards.
    const PMReal radians = degrees * std::numbers::pi / 180.0;
    // At 90 degrees (1,0) goes to (0,-1), which is up on the page.
    const PMReal cosine = std::cos(radians);
    const PMReal sine = std::sin(radians);
    *this = Concat(PMMatrix(cosine, -sine, sine, cosine, 0, 0));
}

PMMatrix PMMatrix::Concat(const PMMatrix& then) const
{
    return {fA * then.fA + fB * then.fC,
            fA * then.fB + fB * then.fD,
            fC * then.fA + fD * then.fC,
            fC * then.fB + fD * then.fD,
            fTx * then.fA + fTy * then.fC + then.fTx,
            fTx * then.fB + fTy * then.fD + then.fTy};
}

bool PMMatrix::Invert()
{
    const PMReal determinant = fA * fD - fB * fC;
    // A singular matrix stays unchanged, and Inverse() then returns a plain copy.
    if (std::fabs(determinant) < 1e-12)
        return false;
    const PMMatrix inverse(fD / determinant, -fB / determinant, -fC / determinant, fA / determinant,
                           (fC * fTy - fD * fTx) / determinant, (fB * fTx - fA * fTy) / determinant);
    *this = inverse;
    return true;
}

PMMatrix PMMatrix::Inverse() const
{
    PMMatrix inverse = *this;
    inverse.Invert();
    return inverse;
}

PMReal PMMatrix::GetRotationAngle() const
{
    PMReal degrees = -std::atan2(fB, fA) * 180.0 / std::numbers::pi;
    // Keeps the angle above -180 and up to 180.
    if (degrees <= -180.0)
        degrees += 360.0;
    return degrees == 0.0 ? 0.0 : degrees;
}

PMRect PMMatrix::Transform(const PMRect& r) const
{
    // A turned rectangle yields its enclosing box.
    const PMPoint corners[] = {Transform(r.LeftTop()), Transform(PMPoint(r.Right(), r.Top())),
                               Transform(PMPoint(r.Left(), r.Bottom())), Transform(r.RightBottom())};
    PMRect box(corners[0], corners[0]);
    for (const PMPoint& p : corners) {
        box.Left(std::min(box.Left(), p.X()));
        box.Top(std::min(box.Top(), p.Y()));
        box.Right(std::max(box.Right(), p.X()));
        box.Bottom(std::max(box.Bottom(), p.Y()));
    }
    return box;
}

void PMMatrix::ReadWrite(IPMStream* stream)
{
    for (PMReal* value : {&fA, &fB, &fC, &fD, &fTx, &fTy})
        stream->XferReal(*value);
}
