#include "vex/selectionrect.h"

#include <algorithm>
#include <cmath>

namespace vex {

namespace {

constexpr OrientationMatrix kOrientations[8] = {
    {0, 0, 1, 0, 0, 1},    // unchanged
    {0, 1, 0, -1, 1, 0},   // three quarter turns clockwise
    {1, 1, -1, 0, 0, -1},  // half turn
    {1, 0, 0, 1, -1, 0},   // one quarter turn clockwise
    {1, 0, -1, 0, 0, 1},   // mirrored left to right
    {1, 1, 0, -1, -1, 0},  // three quarter turns, mirrored
    {0, 1, 1, 0, 0, -1},   // half turn, mirrored (= mirrored top to bottom)
    {0, 0, 0, 1, 1, 0},    // one quarter turn, mirrored (= transposed)
};

bool IsFinite(const FloatRect& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// Cuts the span start..start+extent to 0..limit. False when nothing of it
// is left. A span already inside keeps its numbers exactly.
bool CutToRange(float& start, float& extent, double limit)
{
    const double begin = start;
    const double end = begin + static_cast<double>(extent);
    if (begin >= 0.0 && end <= limit)
        return extent > 0.0f;
    const double cutBegin = std::max(begin, 0.0);
    const double cutEnd = std::min(end, limit);
    if (!(cutEnd > cutBegin))
        return false;
    start = static_cast<float>(cutBegin);
    extent = static_cast<float>(cutEnd - cutBegin);
    return true;
}

// Whether the span start..start+extent covers part of 0..size.
bool Overlaps(float start, float extent, int size)
{
    const double begin = start;
    const double end = begin + static_cast<double>(extent);
    return extent > 0.0f && end > 0.0 && begin < static_cast<double>(size);
}

// The pixel under a coordinate, truncated toward zero and held on the
// picture, so that no coordinate beyond int's range is ever converted.
int PixelOnPicture(float coordinate, int size)
{
    return static_cast<int>(std::clamp(static_cast<double>(coordinate), 0.0, static_cast<double>(size - 1)));
}

}  // namespace

int OrientationRow(int quarterTurns, bool mirror)
{
    const int turns = ((quarterTurns % 4) + 4) % 4;
    return (mirror ? 4 : 0) + (4 - turns) % 4;
}

const OrientationMatrix& OrientationMatrixAt(int row)
{
    return kOrientations[row & 7];
}

SelectionRect SelectionRect::EmptyInPixels()
{
    SelectionRect s;
    s.unit = kPixels;
    return s;
}

SelectionRect SelectionRect::FromRelative(const FloatRect& rect)
{
    SelectionRect s(rect);
    s.unit = kRelative;
    return s;
}

SelectionRect SelectionRect::FromPixels(const FloatRect& rect)
{
    SelectionRect s(rect);
    s.unit = kPixels;
    return s;
}

void SelectionRect::SetRect(const FloatRect& rect)
{
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
    valid = true;
}

SelectionRect SelectionRect::Transform(const SelectionRect& selection, int width, int height,
                                       int quarterTurns, bool mirror)
{
    // An image without pixels has no place to map to.
    if (width <= 0 || height <= 0)
        return selection;

    SelectionRect s = selection;
    const bool relative = selection.unit == kRelative;
    SelectionRect nothing;
    nothing.unit = selection.unit;
    if (!IsFinite(s.Rect()))
        return nothing;
    if (relative) {
        // Cut first in relative numbers: a relative 1e30 would overflow as
        // pixels.
        if (!CutToRange(s.x, s.width, 1.0) || !CutToRange(s.y, s.height, 1.0))
            return nothing;
        s.x *= static_cast<float>(width);
        s.width *= static_cast<float>(width);
        s.y *= static_cast<float>(height);
        s.height *= static_cast<float>(height);
    }
    if (!Overlaps(s.x, s.width, width) || !Overlaps(s.y, s.height, height))
        return nothing;

    const bool swapSides = (quarterTurns & 1) != 0;
    const int newWidth = swapSides ? height : width;
    const int newHeight = swapSides ? width : height;
    const OrientationMatrix& m = OrientationMatrixAt(OrientationRow(quarterTurns, mirror));

    // Map the first and the last pixel of the selection; the turned
    // selection spans the pixels between their images. A selection reaching
    // past the picture stops at its edge pixels.
    const int x0 = PixelOnPicture(s.x, width);
    const int y0 = PixelOnPicture(s.y, height);
    const int x1 = PixelOnPicture(s.x + s.width - 1.0f, width);
    const int y1 = PixelOnPicture(s.y + s.height - 1.0f, height);
    const int mx0 = m.tx * (newWidth - 1) + m.a * x0 + m.c * y0;
    const int my0 = m.ty * (newHeight - 1) + m.b * x0 + m.d * y0;
    const int mx1 = m.tx * (newWidth - 1) + m.a * x1 + m.c * y1;
    const int my1 = m.ty * (newHeight - 1) + m.b * x1 + m.d * y1;

    SelectionRect result;
    result.unit = selection.unit;
    result.valid = selection.valid;
    result.x = static_cast<float>(std::min(mx0, mx1));
    result.y = static_cast<float>(std::min(my0, my1));
    result.width = static_cast<float>(std::max(mx0, mx1) - std::min(mx0, mx1) + 1);
    result.height = static_cast<float>(std::max(my0, my1) - std::min(my0, my1) + 1);

    if (relative) {
        result.x /= static_cast<float>(newWidth);
        result.width /= static_cast<float>(newWidth);
        result.y /= static_cast<float>(newHeight);
        result.height /= static_cast<float>(newHeight);
    }
    return result;
}

}  // namespace vex
