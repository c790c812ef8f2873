// Rectangles, points and selections that follow an image through turns and mirroring.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "vex/geometry.h"
#include "vex/selectionrect.h"

namespace {

using vex::FloatPoint;
using vex::FloatRect;
using vex::IntPoint;
using vex::IntRect;
using vex::SelectionRect;

// A default-constructed rectangle has width and height -1, so an unset rectangle differs from the
// zero-size (0, 0, 0, 0) that Intersect gives when nothing overlaps.
TEST(IntRect, DefaultIsTheEmptyValue)
{
    EXPECT_EQ(IntRect(), IntRect(0, 0, -1, -1));
    EXPECT_EQ(FloatRect(), FloatRect(0, 0, -1, -1));
}

TEST(IntRect, IntersectKeepsOnlyTheOverlap)
{
    struct Case {
        IntRect a, b, expected;
    };
    // Rectangles are half-open, so sharing an edge is no overlap. Corner case: a spans 0..10 and b
    // spans 5..15, leaving 5..10, which is (5, 5, 5, 5). Negative origin: -5..5 against 0..10
    // leaves 0..5.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},     // touching on the right edge
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 0, 0, 0}},     // touching on the bottom edge
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},    // corner overlap
        {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}},    // same, other order
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},      // contained
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},    // far apart
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, {0, 0, 5, 5}},  // negative origin
    };
    for (const Case& c : cases) {
        // Only the two origins are printed, and they differ in every case, which is enough to tell
        // the failing row apart.
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " with " << c.b.x << "," << c.b.y);
        IntRect r = c.a;
        // The in-place Intersect and the static Intersection must agree on every case.
        r.Intersect(c.b);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(IntRect::Intersection(c.a, c.b), c.expected);
    }
}

// The float values are exact in binary, so exact equality is fair here. For the overlap, x is
// 0.5..1.5, giving width 1.0, and y is 0.25..1.5, giving height 1.25.
TEST(FloatRect, IntersectTreatsTouchingAsNoOverlap)
{
    FloatRect touching(0, 0, 1.5f, 1.5f);
    touching.Intersect(FloatRect(1.5f, 0, 1, 1));
    EXPECT_EQ(touching, FloatRect(0, 0, 0, 0));

    FloatRect overlapping(0, 0, 1.5f, 1.5f);
    overlapping.Intersect(FloatRect(0.5f, 0.25f, 2, 2));
    EXPECT_EQ(overlapping, FloatRect(0.5f, 0.25f, 1.0f, 1.25f));
}

TEST(IntRect, InflateMovesEachEdgeByItsOwnAmount)
{
    IntRect r(10, 10, 5, 5);
    // The arguments move left, top, right and bottom: x 10 becomes 9, y 10 becomes 8, width 5+1+3
    // is 9 and height 5+2+4 is 11.
    r.Inflate(1, 2, 3, 4);
    EXPECT_EQ(r, IntRect(9, 8, 9, 11));
    // Negative amounts shrink by the same edges, so the rectangle returns to its start.
    r.Inflate(-1, -2, -3, -4);
    EXPECT_EQ(r, IntRect(10, 10, 5, 5));
}

TEST(Points, ConversionsTruncateTowardZeroAndNarrowTheFactor)
{
    // -1.7 becomes -1, not -2, which shows truncation rather than floor.
    EXPECT_EQ(IntPoint(FloatPoint(-1.7, 2.7)), IntPoint(-1, 2));
    EXPECT_EQ(FloatPoint(vex::DoublePoint(0.1, -2.5)), FloatPoint(0.1f, -2.5f));
    // The factor is rounded to float before it multiplies.
    const FloatPoint scaled = FloatPoint(3.0, 1.0) * 0.1;
    // The comparison is exact, so it pins a product computed in float from the already narrowed
    // factor.
    EXPECT_EQ(scaled.x, 3.0f * 0.1f);
    EXPECT_EQ(FloatPoint(5, 7) - FloatPoint(2, 10), FloatPoint(3, -3));
}

// Independent model of the image changes: turn the image clockwise t times,
// then mirror it left to right. Maps one pixel of a w x h image.
IntPoint MapPixel(IntPoint p, int w, int h, int turns, bool mirror)
{
    // One clockwise turn of a w x h image sends (x, y) to (h-1-y, x), and the image becomes h wide
    // and w tall. In 100 x 50, (0, 0) goes to (49, 0).
    for (int i = 0; i < turns; ++i) {
        p = IntPoint(h - 1 - p.y, p.x);  // one clockwise quarter turn
        std::swap(w, h);
    }
    // The mirror uses the width after all the turns, which is why it follows the loop.
    if (mirror)
        p.x = w - 1 - p.x;
    return p;
}

TEST(SelectionRect, TransformMatchesTurningAndMirroringTheImage)
{
    const int w = 100, h = 50;
    const SelectionRect selection = SelectionRect::FromPixels(FloatRect(10, 5, 20, 10));
    for (int row = 0; row < 8; ++row) {
        const bool mirror = row >= 4;
        // Rows 0 to 3 give 0, 3, 2 and 1 turns, and rows 4 to 7 repeat this mirrored.
        const int turns = (4 - row % 4) % 4;
        SCOPED_TRACE(testing::Message() << "row " << row);
        // The library's numbering of orientations must match this formula, or every later row
        // would test the wrong pair, so the test stops here.
        ASSERT_EQ(vex::OrientationRow(turns, mirror), row);

        // Bounding box of every pixel of the selection after the change.
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        // These bounds cover exactly the pixels of the 20 x 10 selection at (10, 5).
        for (int y = 5; y < 15; ++y) {
            for (int x = 10; x < 30; ++x) {
                const IntPoint p = MapPixel(IntPoint(x, y), w, h, turns, mirror);
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
        const SelectionRect result = SelectionRect::Transform(selection, w, h, turns, mirror);
        // Pixel bounds are inclusive, hence the +1. Row 3 (one turn): x' = 49-y spans 35..44 and
        // y' = x spans 10..29, giving (35, 10, 10, 20).
        EXPECT_EQ(result.Rect(), FloatRect(minX, minY, maxX - minX + 1, maxY - minY + 1));
        EXPECT_EQ(result.unit, SelectionRect::kPixels);
        EXPECT_TRUE(result.valid);
    }
}

TEST(SelectionRect, TransformExamples)
{
    struct Case {
        int turns;
        bool mirror;
        FloatRect expected;
    };
    // One turn of (0, 0, 10, 5) in 100 x 50: x' = 49-y for y 0..4 spans 45..49 and y' spans 0..9,
    // giving (45, 0, 5, 10).
    const Case cases[] = {
        {1, false, {45, 0, 5, 10}},
        {2, false, {90, 45, 10, 5}},
        {0, true, {90, 0, 10, 5}},
        {3, false, {0, 90, 5, 10}},
    };
    const SelectionRect corner = SelectionRect::FromPixels(FloatRect(0, 0, 10, 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << " turns, mirror " << c.mirror);
        EXPECT_EQ(SelectionRect::Transform(corner, 100, 50, c.turns, c.mirror).Rect(), c.expected);
    }
}

TEST(SelectionRect, RelativeSelectionStaysRelativeToTheTurnedImage)
{
    const SelectionRect leftHalf = SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, 1));
    // A relative selection is a fraction of the image, so one turn makes the left half into the
    // top half whatever the size.
    const SelectionRect turned = SelectionRect::Transform(leftHalf, 100, 50, 1, false);
    EXPECT_EQ(turned.Rect(), FloatRect(0, 0, 1, 0.5f));
    EXPECT_EQ(turned.unit, SelectionRect::kRelative);
}

TEST(SelectionRect, FourQuarterTurnsGiveTheSelectionBack)
{
    const SelectionRect selections[] = {
        SelectionRect::FromPixels(FloatRect(10, 5, 20, 10)),
        SelectionRect::FromRelative(FloatRect(0.25f, 0.5f, 0.5f, 0.25f)),
    };
    for (const SelectionRect& start : selections) {
        SelectionRect s = start;
        int w = 64, h = 32;
        for (int i = 0; i < 4; ++i) {
            // Each turn is given the size of the image as it stands now, so w and h are swapped
            // after it: 64 x 32 becomes 32 x 64.
            s = SelectionRect::Transform(s, w, h, 1, false);
            std::swap(w, h);
        }
        // Exact equality after four turns, for both units, so no rounding may build up.
        EXPECT_EQ(s, start);
    }
}

TEST(SelectionRect, ValidFlagAndUnitFollowTheirOwnRules)
{
    // A default selection is relative and invalid, while EmptyInPixels differs only in its unit.
    EXPECT_FALSE(SelectionRect().valid);
    EXPECT_EQ(SelectionRect().unit, SelectionRect::kRelative);
    EXPECT_EQ(SelectionRect::EmptyInPixels().unit, SelectionRect::kPixels);
    EXPECT_FALSE(SelectionRect::EmptyInPixels().valid);

    SelectionRect s = SelectionRect::EmptyInPixels();
    // SetRect marks the selection valid.
    s.SetRect(FloatRect(1, 2, 3, 4));
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.unit, SelectionRect::kPixels);  // SetRect leaves the unit alone
    EXPECT_EQ(s.Rect(), FloatRect(1, 2, 3, 4));

    // An invalid selection stays invalid through a transform.
    EXPECT_FALSE(SelectionRect::Transform(SelectionRect::EmptyInPixels(), 10, 10, 1, false).valid);
}

TEST(SelectionRect, HostileSelectionsAreRefusedOrCutToThePicture)
{
    // Each is tried in every orientation of a 100 x 50 image: a selection
    // that is no number selects nothing, one reaching far past the picture
    // is the part on the picture, and none may overflow on the way.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // -3e38 + 3e38 ends at 0, the picture's first edge, so that case overlaps nothing and is
    // refused. A 3e9 width from x 10 on a 100-wide picture is cut to 90.
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        SelectionRect selection;
        bool refused;
        SelectionRect cut;  // what it selects of the picture, when not refused
    };
    const Case cases[] = {
        {"NaN x", SelectionRect::FromPixels(FloatRect(nan, 0, 10, 10)), true, {}},
        {"NaN height, relative", SelectionRect::FromRelative(FloatRect(0, 0, 0.5f, nan)), true, {}},
        {"infinite width", SelectionRect::FromPixels(FloatRect(0, 0, inf, 10)), true, {}},
        {"minus infinite y", SelectionRect::FromRelative(FloatRect(0, -inf, 1, 1)), true, {}},
        {"relative width 1e8", SelectionRect::FromRelative(FloatRect(0.5f, 0, 1e8f, 1)), false,
         SelectionRect::FromRelative(FloatRect(0.5f, 0, 0.5f, 1))},
        {"relative from -1e30 to 1e30", SelectionRect::FromRelative(FloatRect(-1e30f, 0.5f, 2e30f, 0.5f)),
         false, SelectionRect::FromRelative(FloatRect(0, 0.5f, 1, 0.5f))},
        {"3e9 pixels wide", SelectionRect::FromPixels(FloatRect(10, 5, 3e9f, 10)), false,
         SelectionRect::FromPixels(FloatRect(10, 5, 90, 10))},
        {"-3e9 to 3e9 pixels", SelectionRect::FromPixels(FloatRect(-3e9f, -3e9f, 6e9f, 6e9f)), false,
         SelectionRect::FromPixels(FloatRect(0, 0, 100, 50))},
        {"largest floats, ending where the picture starts",
         SelectionRect::FromPixels(FloatRect(-3e38f, -3e38f, 3e38f, 3e38f)),
         true,
         {}},
        {"largest floats past the picture", SelectionRect::FromPixels(FloatRect(50, 20, 3e38f, 3e38f)), false,
         SelectionRect::FromPixels(FloatRect(50, 20, 50, 30))},
        {"wholly beside the picture", SelectionRect::FromPixels(FloatRect(200, 0, 10, 10)), true, {}},
        {"no width", SelectionRect::FromRelative(FloatRect(0.5f, 0.5f, 0, 0.2f)), true, {}},
    };
    for (const Case& c : cases) {
        for (int row = 0; row < 8; ++row) {
            const bool mirror = row >= 4;
            const int turns = (4 - row % 4) % 4;
            SCOPED_TRACE(testing::Message() << c.name << ", row " << row);
            const SelectionRect result = SelectionRect::Transform(c.selection, 100, 50, turns, mirror);
            // The unit is kept even when the selection is refused.
            EXPECT_EQ(result.unit, c.selection.unit);
            if (c.refused) {
                EXPECT_FALSE(result.valid);
                // A refused result carries the default empty rectangle (0, 0, -1, -1).
                EXPECT_EQ(result.Rect(), FloatRect());
            } else {
                // Compared with transforming the already cut selection, so cutting must give the
                // same answer in every orientation.
                EXPECT_EQ(result, SelectionRect::Transform(c.cut, 100, 50, turns, mirror));
                EXPECT_TRUE(result.valid);
            }
        }
    }
}

}  // namespace
