// The selection's handles and drags without windows: which handle a point
// catches, the cursor over it, and the edges of a drag (each handle through
// real windows is in selection_gui_test.cpp).
#include <gtest/gtest.h>

#include "guicontrols/imgnav/selectionhandles.h"

namespace {

// A selection shown at 100, 50, 120 x 80 in the view.
const vex::IntRect kShown(100, 50, 120, 80);

void ExpectRect(const vex::FloatRect& r, float x, float y, float w, float h, const char* what)
{
    EXPECT_EQ(r, vex::FloatRect(x, y, w, h))
        << what << ": got " << r.x << ", " << r.y << ", " << r.width << " x " << r.height;
}

}  // namespace

TEST(SelectionHandlesTest, EachHandleIsCaughtAroundItsPointAndShowsItsCursor)
{
    struct Case {
        int x, y, handle;
        wxStockCursor cursor;
    };
    const Case cases[] = {
        {100, 50, kHandleTopLeft, wxCURSOR_SIZENWSE},
        {160, 50, kHandleTop, wxCURSOR_SIZENS},
        {220, 50, kHandleTopRight, wxCURSOR_SIZENESW},
        {100, 90, kHandleLeft, wxCURSOR_SIZEWE},
        {220, 90, kHandleRight, wxCURSOR_SIZEWE},
        {100, 130, kHandleBottomLeft, wxCURSOR_SIZENESW},
        {160, 130, kHandleBottom, wxCURSOR_SIZENS},
        {220, 130, kHandleBottomRight, wxCURSOR_SIZENWSE},
        {160, 90, kHandleInside, wxCURSOR_SIZING},
        {50, 90, kHandleOutside, wxCURSOR_ARROW},
        // The reach: 7 pixels outside still catches a corner, 8 does not.
        {93, 43, kHandleTopLeft, wxCURSOR_SIZENWSE},
        {92, 50, kHandleOutside, wxCURSOR_ARROW},
        // Inside, 7 pixels from the edge, is already the move area.
        {107, 57, kHandleInside, wxCURSOR_SIZING},
        // On the edge between two handles: still on the rectangle, so a move.
        {130, 50, kHandleInside, wxCURSOR_SIZING},
        // Just outside the edge between two handles: nothing.
        {130, 45, kHandleOutside, wxCURSOR_ARROW},
        // A square reaches 7 pixels past its centre, the one pixel it is
        // grown by included; past it lies the rectangle (a move) or, on its
        // right edge, nothing.
        {107, 50, kHandleTopLeft, wxCURSOR_SIZENWSE},
        {108, 50, kHandleInside, wxCURSOR_SIZING},
        {100, 57, kHandleTopLeft, wxCURSOR_SIZENWSE},
        {100, 58, kHandleInside, wxCURSOR_SIZING},
        {167, 50, kHandleTop, wxCURSOR_SIZENS},
        {168, 50, kHandleInside, wxCURSOR_SIZING},
        {220, 97, kHandleRight, wxCURSOR_SIZEWE},
        {220, 98, kHandleOutside, wxCURSOR_ARROW},
    };
    for (const Case& c : cases) {
        const int handle = SelectionHandleAt(kShown, vex::IntPoint(c.x, c.y));
        EXPECT_EQ(handle, c.handle) << c.x << ", " << c.y;
        EXPECT_EQ(SelectionHandleCursor(handle), c.cursor) << c.x << ", " << c.y;
    }
}

TEST(SelectionHandlesTest, OnASmallSelectionTheFirstHandleInTheTableWins)
{
    // Ten pixels wide: the move area shrunk by 7 on each side is empty, and
    // the handles overlap.
    const vex::IntRect small(100, 100, 10, 10);
    EXPECT_EQ(SelectionHandleAt(small, vex::IntPoint(105, 105)), kHandleTopLeft);
    EXPECT_EQ(SelectionHandleAt(small, vex::IntPoint(109, 109)), kHandleRight);
    EXPECT_EQ(SelectionHandleAt(small, vex::IntPoint(117, 117)), kHandleOutside);
}

TEST(SelectionHandlesTest, DragsStayInsideTheSourceAndTurnOver)
{
    const vex::FloatRect start(40, 30, 60, 40);
    // A move stops at the edges and keeps the size.
    ExpectRect(DragSelection(start, kDragMove, kHandleInside, 10.4, 5.6, 200, 150), 50, 36, 60, 40, "move");
    ExpectRect(DragSelection(start, kDragMove, kHandleInside, 1000, 1000, 200, 150), 140, 110, 60, 40,
               "move past the bottom right");
    ExpectRect(DragSelection(start, kDragMove, kHandleInside, -1000, -5, 200, 150), 0, 25, 60, 40,
               "move past the left");
    // A handle stops at the source's edge.
    ExpectRect(DragSelection(start, kDragResize, kHandleBottomRight, 500, 500, 200, 150), 40, 30, 160, 120,
               "corner past the edge");
    // Pulled past the opposite edge, the rectangle turns over.
    ExpectRect(DragSelection(start, kDragResize, kHandleRight, -80, 0, 200, 150), 20, 30, 20, 40,
               "right edge past the left one");
    // A new rectangle grows from its one pixel towards the mouse, either way.
    const vex::FloatRect pixel(20, 30, 1, 1);
    ExpectRect(DragSelection(pixel, kDragNew, kHandleOutside, 40, 50, 200, 150), 20, 30, 41, 51, "new");
    ExpectRect(DragSelection(pixel, kDragNew, kHandleOutside, -50, -50, 200, 150), 0, 0, 20, 30,
               "new, up and left past the corner");
}
