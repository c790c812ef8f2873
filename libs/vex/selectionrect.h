#pragma once
// A selection on an image: a float rectangle either in pixels or relative to
// the image's width and height (0..1), with a flag saying whether anything is
// selected. It follows the image through quarter turns and mirroring.
#include <cstdint>

#include "vex/geometry.h"

namespace vex {

struct SelectionRect : FloatRect {
    enum Unit : int { kRelative = 0, kPixels = 1 };

    int unit = kRelative;
    bool valid = false;

    // Empty, relative, not valid.
    SelectionRect() = default;
    // The rectangle, marked valid; the unit is left to the caller (relative).
    explicit SelectionRect(const FloatRect& rect) : FloatRect(rect), valid(true) {}

    static SelectionRect EmptyInPixels();
    static SelectionRect FromRelative(const FloatRect& rect);
    static SelectionRect FromPixels(const FloatRect& rect);

    bool operator==(const SelectionRect& other) const = default;

    FloatRect Rect() const { return FloatRect(x, y, width, height); }
    bool IsRelative() const { return unit == kRelative; }

    // Sets the rectangle and marks the selection valid; the unit stays.
    void SetRect(const FloatRect& rect);

    // The selection of an image width x height after turning the image by
    // quarterTurns clockwise quarter turns (0..3) and, when mirror is set,
    // mirroring the turned image left to right. The result keeps the
    // selection's unit and valid flag; a relative selection stays relative
    // to the turned image. A selection reaching past the picture is cut to
    // it. One with a coordinate that is no finite number, or with nothing on
    // the picture, selects nothing: the result is the empty rectangle, not
    // valid.
    static SelectionRect Transform(const SelectionRect& selection, int width, int height, int quarterTurns,
                                   bool mirror);
};

// One row of the orientation table: a point (x, y) maps to
// x' = tx (W' - 1) + a x + c y and y' = ty (H' - 1) + b x + d y,
// where W' x H' is the size after the change.
struct OrientationMatrix {
    int tx, ty, a, b, c, d;
};

// Row for a number of clockwise quarter turns and a mirror flag:
// (mirror ? 4 : 0) + ((4 - turns) mod 4).
int OrientationRow(int quarterTurns, bool mirror);
const OrientationMatrix& OrientationMatrixAt(int row);

}  // namespace vex
