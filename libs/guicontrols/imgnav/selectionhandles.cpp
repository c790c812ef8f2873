/*
 * Geometry of the selection rectangle's eight handles: where each sits, which one a point hits,
 * the cursor it shows, and how a drag changes the rectangle. Dragging works in source pixels,
 * rounds edges to whole pixels and keeps them inside the source.
 */
#include "guicontrols/imgnav/selectionhandles.h"

#include <algorithm>
#include <cmath>

namespace {

bool Holds(int left, int top, int right, int bottom, const vex::IntPoint& p)
{
    // Half-open: the right and bottom edges are not included.
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

// Which edges a handle moves.
struct HandleEdges {
    bool left, top, right, bottom;
};

HandleEdges EdgesOf(int handle)
{
    // Any value other than the eight handles moves no edge.
    switch (handle) {
    case kHandleTopLeft:
        return {true, true, false, false};
    case kHandleTop:
        return {false, true, false, false};
    case kHandleTopRight:
        return {false, true, true, false};
    case kHandleLeft:
        return {true, false, false, false};
    case kHandleRight:
        return {false, false, true, false};
    case kHandleBottomLeft:
        return {true, false, false, true};
    case kHandleBottom:
        return {false, false, false, true};
    case kHandleBottomRight:
        return {false, false, true, true};
    default:
        return {false, false, false, false};
    }
}

double WholePixel(double v, double limit)
{
    return std::clamp(std::round(v), 0.0, limit);
}

}  // namespace

vex::IntPoint SelectionHandleCentre(const vex::IntRect& rect, int handle)
{
    const int left = rect.x, right = rect.x + rect.width;
    const int top = rect.y, bottom = rect.y + rect.height;
    // Integer division: a width of 7 at x 10 puts midX at 13.
    const int midX = rect.x + rect.width / 2, midY = rect.y + rect.height / 2;
    switch (handle) {
    case kHandleTopLeft:
        return {left, top};
    case kHandleTop:
        return {midX, top};
    case kHandleTopRight:
        return {right, top};
    case kHandleLeft:
        return {left, midY};
    case kHandleRight:
        return {right, midY};
    case kHandleBottomLeft:
        return {left, bottom};
    case kHandleBottom:
        return {midX, bottom};
    case kHandleBottomRight:
        return {right, bottom};
    default:
        // Any other value gives the centre.
        return {midX, midY};
    }
}

int SelectionHandleAt(const vex::IntRect& rect, const vex::IntPoint& point)
{
    const int left = rect.x, right = rect.x + rect.width;
    const int top = rect.y, bottom = rect.y + rect.height;
    // Beyond kHandleReach outside the rectangle nothing is hit.
    if (!Holds(left - kHandleReach, top - kHandleReach, right + kHandleReach, bottom + kHandleReach, point))
        return kHandleOutside;
    // Deep inside is tested before the handles; a rectangle no wider than 2 x kHandleReach has no
    // such inner area, so only the handles and the last test decide.
    if (Holds(left + kHandleReach, top + kHandleReach, right - kHandleReach, bottom - kHandleReach, point))
        return kHandleInside;
    // The square of 2 x kHandleReach around the handle, grown by one pixel.
    constexpr int kHalf = kHandleReach + 1;
    // Handles are tried in ascending order from kHandleTopLeft; on a small rectangle where squares
    // overlap, the first hit wins.
    for (int handle = kHandleTopLeft; handle <= kHandleBottomRight; ++handle) {
        const vex::IntPoint c = SelectionHandleCentre(rect, handle);
        if (Holds(c.x - kHalf, c.y - kHalf, c.x + kHalf, c.y + kHalf, point))
            return handle;
    }
    // Between handles: a point on the rectangle itself is inside, one in the outer band is
    // outside.
    return Holds(left, top, right, bottom, point) ? kHandleInside : kHandleOutside;
}

wxStockCursor SelectionHandleCursor(int handle)
{
    switch (handle) {
    case kHandleTopLeft:
    case kHandleBottomRight:
        return wxCURSOR_SIZENWSE;
    case kHandleTop:
    case kHandleBottom:
        return wxCURSOR_SIZENS;
    case kHandleTopRight:
    case kHandleBottomLeft:
        return wxCURSOR_SIZENESW;
    case kHandleLeft:
    case kHandleRight:
        return wxCURSOR_SIZEWE;
    case kHandleInside:
        return wxCURSOR_SIZING;
    default:
        return wxCURSOR_ARROW;
    }
}

vex::FloatRect DragSelection(const vex::FloatRect& start, int mode, int handle, double dx, double dy,
                             double sourceWidth, double sourceHeight)
{
    // Example: x 10, width 50, source width 100, dx 47.6 gives round(57.6) = 58, clamped to 100 -
    // 50 = 50.
    if (mode == kDragMove) {
        // The size stays; the rectangle stops at the source's edges.
        const double width = std::min<double>(start.width, sourceWidth);
        const double height = std::min<double>(start.height, sourceHeight);
        const double x = std::clamp(std::round(start.x + dx), 0.0, sourceWidth - width);
        const double y = std::clamp(std::round(start.y + dy), 0.0, sourceHeight - height);
        return vex::FloatRect(float(x), float(y), float(width), float(height));
    }
    // A new selection grows from its start like a drag of the bottom-right handle.
    const HandleEdges moves = EdgesOf(mode == kDragNew ? int(kHandleBottomRight) : handle);
    double left = start.x, top = start.y;
    double right = start.x + start.width, bottom = start.y + start.height;
    if (moves.left)
        left += dx;
    if (moves.right)
        right += dx;
    if (moves.top)
        top += dy;
    if (moves.bottom)
        bottom += dy;
    // Each edge is rounded and clamped to [0, size] on its own, so a rectangle pushed past a
    // source edge can shrink to zero width or height.
    left = WholePixel(left, sourceWidth);
    right = WholePixel(right, sourceWidth);
    top = WholePixel(top, sourceHeight);
    bottom = WholePixel(bottom, sourceHeight);
    // Pulled past the opposite edge: the rectangle turns over.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // After the swaps width and height are never negative.
    return vex::FloatRect(float(left), float(top), float(right - left), float(bottom - top));
}
