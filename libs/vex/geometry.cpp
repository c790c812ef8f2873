/*
 * Rectangle intersection is shared by IntRect and FloatRect through one template. The rest are the
 * conversions and arithmetic between the int, float and double point and rectangle types.
 */
#include "vex/geometry.h"

#include <algorithm>

namespace vex {

namespace {

// Overlap of two rectangles along one axis, both strictly overlapping.
template <class T> bool Overlaps(T aStart, T aLength, T bStart, T bLength)
{
    // The comparison is strict: spans 0..10 and 10..20 only touch, so they do not overlap.
    return aStart + aLength > bStart && bStart + bLength > aStart;
}

template <class Rect> void IntersectRect(Rect& r, const Rect& other)
{
    if (!Overlaps(r.x, r.width, other.x, other.width) || !Overlaps(r.y, r.height, other.y, other.height)) {
        r.x = r.y = r.width = r.height = 0;
        return;
    }
    // Right and bottom are taken before x and y are overwritten. For example, {0,0,10,10} with
    // {5,3,10,10} gives right 10 and bottom 10, then {5,3,5,7}.
    const auto right = std::min(r.x + r.width, other.x + other.width);
    const auto bottom = std::min(r.y + r.height, other.y + other.height);
    r.x = std::max(r.x, other.x);
    r.y = std::max(r.y, other.y);
    r.width = right - r.x;
    r.height = bottom - r.y;
}

}  // namespace

void IntRect::Inflate(int left, int top, int right, int bottom)
{
    x -= left;
    y -= top;
    // The width grows by both side amounts because x moved left by `left`.
    width += left + right;
    height += top + bottom;
}

void IntRect::Intersect(const IntRect& other)
{
    IntersectRect(*this, other);
}

IntRect IntRect::Intersection(const IntRect& a, const IntRect& b)
{
    // Works on a copy of a, so neither argument changes.
    IntRect result = a;
    result.Intersect(b);
    return result;
}

FloatRect::FloatRect(const DoubleRect& r)
    : x(static_cast<float>(r.x)), y(static_cast<float>(r.y)), width(static_cast<float>(r.width)),
      height(static_cast<float>(r.height))
{}

void FloatRect::Intersect(const FloatRect& other)
{
    IntersectRect(*this, other);
}

// static_cast truncates toward zero, so -1.7 becomes -1.
IntPoint::IntPoint(const FloatPoint& p) : x(static_cast<int>(p.x)), y(static_cast<int>(p.y)) {}

FloatPoint::FloatPoint(const DoublePoint& p) : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)) {}

FloatPoint operator*(const FloatPoint& p, double factor)
{
    const float f = static_cast<float>(factor);
    FloatPoint result;
    result.x = p.x * f;
    result.y = p.y * f;
    return result;
}

FloatPoint operator-(const FloatPoint& a, const FloatPoint& b)
{
    FloatPoint result;
    result.x = a.x - b.x;
    result.y = a.y - b.y;
    return result;
}

}  // namespace vex
