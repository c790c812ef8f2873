#pragma once
// The geometry of a selection rectangle in the preview: which handle lies
// under the mouse, the cursor each handle shows, and how a drag by a handle
// (or of the whole rectangle) changes the rectangle. No windows here, so the
// rules can be checked one by one.
#include <wx/cursor.h>

#include "vex/geometry.h"

// Handles by index: the corners and edge midpoints, then the inside.
enum SelectionHandle : int {
    kHandleOutside = -1,
    kHandleTopLeft = 0,
    kHandleTop = 1,
    kHandleTopRight = 2,
    kHandleLeft = 3,
    kHandleRight = 4,
    kHandleBottomLeft = 5,
    kHandleBottom = 6,
    kHandleBottomRight = 7,
    kHandleInside = 8,  // moves the whole rectangle
};

// What a drag does.
enum SelectionDragMode : int {
    kDragNone = 0,
    kDragNew = 1,     // a new rectangle, pulled by its bottom-right handle
    kDragResize = 2,  // one handle of the rectangle
    kDragMove = 3,    // the whole rectangle
};

// How far outside the rectangle a handle can still be caught, and how far
// inside it the move area begins (view pixels).
constexpr int kHandleReach = 7;
// Side of a handle's square as drawn (view pixels).
constexpr int kHandleDrawSide = 7;

// The handle under `point` for a selection shown at `rect` (view pixels):
// outside the rectangle grown by kHandleReach, -1; inside it shrunk by
// kHandleReach, 8; else the first handle whose square (14 pixels wide,
// centred on its corner or edge midpoint, grown by one pixel) holds the
// point; else 8 when the point is on the rectangle, -1 when not.
int SelectionHandleAt(const vex::IntRect& rect, const vex::IntPoint& point);

// The centre of a handle's square (view pixels).
vex::IntPoint SelectionHandleCentre(const vex::IntRect& rect, int handle);

// The cursor shown over a handle (an arrow outside).
wxStockCursor SelectionHandleCursor(int handle);

// The rectangle (source pixels) a drag gives: `start` is the rectangle when
// the drag began, (dx, dy) how far the mouse has moved since, in source
// pixels. A new rectangle or a handle moves the edges the handle names (a
// rectangle pulled past its opposite edge turns over); a move shifts the
// whole rectangle. Edges land on whole pixels, and the result stays inside
// the source (0, 0, sourceWidth, sourceHeight).
vex::FloatRect DragSelection(const vex::FloatRect& start, int mode, int handle, double dx, double dy,
                             double sourceWidth, double sourceHeight);
